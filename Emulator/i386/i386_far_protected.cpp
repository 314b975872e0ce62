// i386 far CALL, JMP, RET and IRET in protected mode: code segments, call gates, task gates and
// TSS descriptors, with the privilege and stack changes they make.
#include "Emulator/common/GuestLog.h"
#include <cstdio>
#include <initializer_list>

#include "Emulator/i386/i386_internal.h"

// Raises the protected-mode fault with the given vector and error code, then returns from the
// enclosing function, which needs an i386_state* named s. Anything changed before the FAIL stays
// changed.
#define FAIL(vector, code, ...)                                       \
    do {                                                              \
        i386_protected_fault(s, (vector), (code), 0, __VA_ARGS__);    \
        return;                                                       \
    } while (0)

namespace {

// Builds a segment record for a selector from its descriptor table entry; fields
// i386_fetch_descriptor leaves unfilled read 0.
i386_segment descriptor(i386_state* s, uint16_t selector) {
    i386_segment d{};
    d.selector = selector;
    i386_fetch_descriptor(s, &d);
    return d;
}

// The caller's CS and EIP, as doublewords or words.
void push_return_address(i386_state* s, bool wide) {
    // CS goes first and EIP second, so EIP lands at the lower address and is popped first, as RETF
    // and IRET do. A wide push gives CS a whole doubleword.
    if (wide) {
        i386_push32(s, s->seg[I386_CS].selector);
        i386_push32(s, s->eip);
    } else {
        i386_push16(s, s->seg[I386_CS].selector);
        i386_push16(s, s->eip);
    }
}

// The commit step of each transfer that reaches it. It sets CS and EIP, reloads the CS descriptor,
// then refreshes the fetch region so the next fetch uses the new code segment.
void finish(i386_state* s, uint16_t cs, uint32_t eip) {
    s->seg[I386_CS].selector = cs;
    s->eip = eip;
    i386_reload_segment(s, I386_CS);
    i386_refresh_fetch(s);
}

uint32_t sp_of(const i386_state* s, bool wide) {
    return wide ? s->gpr[I386_ESP] : (s->gpr[I386_ESP] & 0xFFFF);
}

// A 16-bit stack writes SP only, keeping ESP's upper half.
void set_sp(i386_state* s, bool wide, uint32_t v) {
    if (wide)
        s->gpr[I386_ESP] = v;
    else
        i386_set_reg16(s, 2 * I386_ESP, v);
}

void switch_task(i386_state* s, const i386_segment& tss, uint16_t selector, int nested) {
    // Attribute bit 3 separates 32-bit TSS types (9, 11) from 16-bit ones (1, 3). nested is 1 from
    // CALL and 0 from JMP.
    if (tss.attributes & 8)
        i386_switch_task_32(s, selector, nested);
    else
        i386_switch_task_16(s, selector, nested);
}

// CALL through a call gate. It checks the gate against CPL and RPL, then validates the target code
// segment. A conforming or same-level target is called on the current stack. A more privileged
// target gets a new SS:ESP from the TSS, the old SS:ESP pushed on it, the parameters copied
// across, and the return address pushed.
void call_gate(i386_state* s, uint16_t sel) {
    i386_gate g{};
    g.selector = sel;
    i386_fetch_gate(s, &g);
    guest_log("CALL: Call gate at %08x (%i parameters)\n", s->fetch_linear, int(g.param_count));
    const int cpl = s->cpl;
    const uint32_t scode = sel & 0xFFF8u;
    // Type 12 is a 32-bit gate and type 4 a 16-bit one. The type sets the push width and whether
    // the target offset is cut to 16 bits.
    const bool gate32 = (g.access & 0x0F) == 12;
    // The gate's DPL must be numerically at least CPL and RPL: a DPL 0 gate called from CPL 3
    // gives #GP.
    if (g.dpl < cpl) FAIL(13, scode, "CALL: Call gate DPL %i is less than CPL %i.\n", int(g.dpl), cpl);
    if (g.dpl < i386_rpl(sel))
        FAIL(13, scode, "CALL: Call gate DPL %i is less than RPL %i.\n", int(g.dpl), i386_rpl(sel));
    if (!g.present) FAIL(11, scode, "CALL: Call gate is not present.");

    const uint16_t q = g.target_selector;
    const uint32_t qcode = q & 0xFFF8u;
    // Selectors 0 through 7 (index 0 in either table, any RPL) count as null.
    if (q < 8) FAIL(13, 0, "CALL: Call gate: Segment is null.");
    if (i386_past_table_limit(s, q))
        FAIL(13, qcode, (q & 4) ? "CALL: Call gate: Segment is past LDT limit"
                                : "CALL: Call gate: Segment is past GDT limit");
    const i386_segment e = descriptor(s, q);
    if (!i386_is_code(e.attributes)) FAIL(13, qcode, "CALL: Call gate: Segment is not a code segment.");
    const int l = i386_dpl(e.attributes);
    if (l > cpl) FAIL(13, qcode, "CALL: Call gate: Segment DPL %i is greater than CPL %i.\n", l, cpl);
    // A 286 gate carries a 16-bit offset.
    const uint32_t target = gate32 ? g.target_offset : (g.target_offset & 0xFFFF);

    // Since l > cpl has already faulted, l >= cpl means the same level, so there is no stack
    // switch.
    if (i386_conforming(e.attributes) || l >= cpl) {
        // The return address takes 8 bytes (two doublewords) or 4 (two words).
        if (gate32 ? s->gpr[I386_ESP] <= 7 : (s->gpr[I386_ESP] & 0xFFFF) <= 3)
            FAIL(12, 0, "CALL: Stack has no room for return address.");
        if (target > e.limit) FAIL(13, 0, "CALL: EIP is past segment limit.");
        push_return_address(s, gate32);
        s->cs_far_loaded = 1;
        finish(s, q, target);
        return;
    }

    // Inner level L: the stack for L comes from the current TSS, the parameters from the old one.
    const uint32_t tss = s->task_seg.base;
    // TSS stack slots for level l: in a 32-bit TSS ESPl is at 4 + 8l and SSl at 8 + 8l; in a
    // 16-bit TSS SPl is at 2 + 4l and SSl at 4 + 4l. For l = 0 in a 32-bit TSS, SS0 is at tss + 8.
    const uint16_t n = gate32 ? uint16_t(i386_read32(s, tss + 8 + 8u * uint32_t(l)))
                              : i386_read16(s, tss + 4 + 4u * uint32_t(l));
    const i386_segment k = descriptor(s, n);
    const uint32_t ncode = n & 0xFFF8u;
    // The stack selector came from the TSS, so its faults use vector 10 rather than 13.
    if (ncode == 0) FAIL(10, 0, "CALL: Call gate: TSS selector is null");
    if (i386_past_table_limit(s, n))
        FAIL(10, ncode, (n & 4) ? "CALL: Call gate: TSS selector is past LDT limit"
                                : "CALL: Call gate: TSS selector is past GDT limit");
    if (i386_rpl(n) != l)
        FAIL(10, ncode, "CALL: Call gate: Stack selector RPL does not equal code segment DPL %i\n", l);
    if (i386_dpl(k.attributes) != l)
        FAIL(10, ncode, "CALL: Call gate: Stack DPL does not equal code segment DPL %i\n", l);
    // Mask 0x1A keeps the descriptor-type, code and writable bits; 0x12 means writable data.
    // Access 0x92 passes, read-only 0x90 fails.
    if ((k.attributes & 0x1A) != 0x12)
        FAIL(10, ncode, "CALL: Call gate: Stack segment is not a writable data segment");
    if (!i386_present(k.attributes))
        FAIL(12, ncode, "CALL: Call gate: Stack segment is not a writable data segment");
    // The gate's count field is 5 bits, so 0 to 31 parameters.
    const uint32_t count = g.param_count & 0x1Fu;
    uint32_t p;
    if (gate32) {
        p = i386_read32(s, tss + 4 + 8u * uint32_t(l));
        if (p < count + 16)
            FAIL(12, 0, "CALL: Call gate: New stack has no room for 32-bit return address and parameters.");
        if (target > e.limit) FAIL(13, 0, "CALL: Call gate: EIP is past segment limit.");
    } else {
        p = i386_read16(s, tss + 2 + 4u * uint32_t(l));
        if (p < count + 8)
            FAIL(12, 0, "CALL: Call gate: New stack has no room for 16-bit return address and parameters.");
        if (target > e.limit) FAIL(13, 0, "CALL: Call gate: IP is past segment limit.");
    }

    // The old SS and stack pointer are taken before the switch, with the gate's width deciding
    // between SP and ESP.
    const uint16_t old_ss = s->seg[I386_SS].selector;
    const uint32_t old_sp = sp_of(s, gate32);
    // SS switches first, so the following pushes land on the new stack.
    s->seg[I386_SS].selector = n;
    i386_reload_segment(s, I386_SS);
    set_sp(s, gate32, p);
    if (gate32) {
        i386_push32(s, old_ss);
        i386_push32(s, old_sp);
    } else {
        i386_push16(s, old_ss);
        i386_push16(s, old_sp);
    }
    // Parameters are copied as words for both gate sizes.
    const uint32_t old_base = descriptor(s, old_ss).base;
    for (uint32_t i = count; i-- > 0;) i386_push16(s, i386_read16(s, old_base + old_sp + 2 * i));
    // CPL changes before the return address is pushed and before CS is reloaded, so the reload
    // happens at the new level.
    s->cpl = uint8_t(l);
    push_return_address(s, gate32);
    s->cs_far_loaded = 1;
    // The new CS gets RPL l, the target's level.
    finish(s, uint16_t((q & 0xFFFC) | l), target);
}

}  // namespace

// Far CALL in protected mode, dispatched on the descriptor: a code segment directly, an available
// TSS or a task gate by task switch, a call gate through call_gate. operand32 sets the push width
// only for a direct call; call_gate uses the gate type instead.
void i386_far_call_protected(i386_state* s, uint16_t sel, uint32_t offset, int operand32) {
    const uint32_t scode = sel & 0xFFF8u;
    const int cpl = s->cpl;
    // Masking 0xFFF8 drops RPL and TI, so the error code carries only the index, and any selector
    // 0 through 7 is null.
    if (scode == 0) FAIL(13, 0, "CALL: Selector is null.");
    if (i386_past_table_limit(s, sel))
        FAIL(13, scode, (sel & 4) ? "CALL: Selector is past LDT limit." : "CALL: Selector is past GDT limit.");
    const i386_segment d = descriptor(s, sel);
    const int dpl = i386_dpl(d.attributes);

    if (i386_is_code(d.attributes)) {
        uint16_t cs;
        // A nonconforming target needs RPL <= CPL and DPL == CPL, and its selector takes RPL =
        // CPL. A conforming target needs DPL <= CPL and keeps the selector as given. In both cases
        // cpl is not changed.
        if (!i386_conforming(d.attributes)) {
            if (i386_rpl(sel) > cpl)
                FAIL(13, scode, "CALL: RPL %i is greater than CPL %i\n", i386_rpl(sel), cpl);
            if (dpl != cpl) FAIL(13, scode, "CALL: Code segment DPL %i is not equal to CPL %i\n", dpl, cpl);
            cs = uint16_t((sel & 0xFFFC) | cpl);
        } else {
            if (dpl > cpl) FAIL(13, scode, "CALL: Code segment DPL %i is greater than CPL %i\n", dpl, cpl);
            cs = sel;
        }
        if (!i386_present(d.attributes)) FAIL(11, scode, "CALL: Code segment is not present.");
        if (operand32 ? s->gpr[I386_ESP] <= 7 : (s->gpr[I386_ESP] & 0xFFFF) <= 3)
            FAIL(12, 0, "CALL: Stack has no room for return address.");
        if (offset > d.limit) FAIL(13, 0, "CALL: EIP is past segment limit.");
        push_return_address(s, operand32);
        s->cs_far_loaded = 1;
        finish(s, cs, offset);
        return;
    }
    // Bit 4 set but not code means data. What remains is a system descriptor, typed by the low
    // nibble.
    if (d.attributes & 0x10) FAIL(13, scode, "CALL: Segment is a data segment.");

    const int type = d.attributes & 0x0F;
    switch (type) {
    // Available 16-bit and 32-bit TSS.
    case 1:
    case 9:
        guest_log("CALL: Available TSS at %08x\n", s->fetch_linear);
        if (dpl < cpl) FAIL(10, scode, "CALL: TSS: DPL is less than CPL.");
        if (dpl < i386_rpl(sel)) FAIL(10, scode, "CALL: TSS: DPL is less than RPL.");
        // Bit 1 set means the busy types 3 and 11.
        if (d.attributes & 2) FAIL(10, scode, "CALL: TSS: TSS is busy.");
        if (!i386_present(d.attributes)) FAIL(11, scode, "CALL: TSS: Segment is not present.");
        switch_task(s, d, sel, 1);
        return;
    // Task gate: the gate is checked first, then the TSS it names must be in the GDT, within its
    // limit, not busy and present.
    case 5: {
        guest_log("CALL: Task gate at %08x\n", s->fetch_linear);
        i386_gate g{};
        g.selector = sel;
        i386_fetch_gate(s, &g);
        if (g.dpl < cpl) FAIL(10, scode, "CALL: Task Gate: Gate DPL is less than CPL.");
        if (g.dpl < i386_rpl(sel)) FAIL(10, scode, "CALL: Task Gate: Gate DPL is less than RPL.");
        if (!g.present) FAIL(11, scode, "CALL: Task Gate: Gate is not present.");
        const uint16_t tsel = g.target_selector;
        const uint32_t tcode = tsel & 0xFFF8u;
        const i386_segment t = descriptor(s, tsel);
        if (tsel & 4) FAIL(10, tcode, "CALL: Task Gate: TSS is not global.");
        if (tcode > s->gdt_limit) FAIL(10, tcode, "CALL: Task Gate: TSS is past GDT limit.");
        if (t.attributes & 2) FAIL(10, tcode, "CALL: Task Gate: TSS is busy.");
        if (!i386_present(t.attributes)) FAIL(11, tcode, "CALL: Task Gate: TSS is not present.");
        switch_task(s, t, tsel, 1);
        return;
    }
    case 4:
    // 16-bit and 32-bit call gates.
    case 12:
        call_gate(s, sel);
        return;
    default:
        FAIL(13, scode, "CALL: Invalid special segment type (%i) to jump to.\n", type);
    }
}

// Far JMP in protected mode. It uses the same descriptor dispatch as CALL, but pushes no return
// address and never changes privilege or stack, so a gate must lead to a target reachable at the
// current CPL.
void i386_far_jump_protected(i386_state* s, uint16_t sel, uint32_t offset, int operand32) {
    // Here the error code masks only RPL, so it keeps the TI bit.
    const uint32_t scode = sel & 0xFFFCu;
    const int cpl = s->cpl;
    // With 16-bit operands the offset is cut to 16 bits before the limit check.
    const uint32_t neweip = operand32 ? offset : (offset & 0xFFFF);
    if ((sel & 0xFFF8u) == 0) FAIL(13, 0, "JMP: Segment is null.");
    if (i386_past_table_limit(s, sel))
        FAIL(13, scode, (sel & 4) ? "JMP: Segment is past LDT limit." : "JMP: Segment is past GDT limit.");
    i386_segment d = descriptor(s, sel);
    int dpl = i386_dpl(d.attributes);

    if (i386_is_code(d.attributes)) {
        const bool conforming = i386_conforming(d.attributes);
        if (!conforming) {
            if (i386_rpl(sel) > cpl) FAIL(13, scode, "JMP: RPL %i is less than CPL %i\n", i386_rpl(sel), cpl);
            if (dpl != cpl) FAIL(13, scode, "JMP: DPL %i is not equal CPL %i\n", dpl, cpl);
        } else if (dpl > cpl) {
            FAIL(13, scode, "JMP: DPL %i is less than CPL %i\n", dpl, cpl);
        }
        if (!i386_present(d.attributes)) FAIL(11, scode, "JMP: Segment is not present");
        if (neweip > d.limit) FAIL(13, 0, "JMP: Offset is past segment limit");
        s->cs_far_loaded = 1;
        // A conforming target keeps its selector; otherwise RPL is replaced by CPL.
        finish(s, conforming ? sel : uint16_t((sel & 0xFFFC) | cpl), neweip);
        return;
    }
    if (d.attributes & 0x10) FAIL(13, scode, "JMP: Segment is a data segment");

    const int type = d.attributes & 0x0F;
    switch (type) {
    case 1:
    case 9:
        guest_log("JMP: Available 386 TSS at %08x\n", s->fetch_linear);
        d = descriptor(s, sel);
        dpl = i386_dpl(d.attributes);
        if (dpl < cpl) FAIL(13, scode, "JMP: TSS: DPL %i is less than CPL %i\n", dpl, cpl);
        if (dpl < i386_rpl(sel))
            FAIL(13, scode, "JMP: TSS: DPL %i is less than TSS RPL %i\n", dpl, i386_rpl(sel));
        if (!i386_present(d.attributes)) FAIL(13, scode, "JMP: TSS: Segment is not present");
        // JMP switches tasks with nested 0.
        switch_task(s, d, sel, 0);
        return;
    case 4:
    case 12: {
        guest_log("JMP: Call gate at %08x\n", s->fetch_linear);
        i386_gate g{};
        g.selector = sel;
        i386_fetch_gate(s, &g);
        if (g.dpl < cpl) FAIL(13, scode, "JMP: Call Gate: DPL %i is less than CPL %i\n", int(g.dpl), cpl);
        if (g.dpl < i386_rpl(sel))
            FAIL(13, scode, "JMP: Call Gate: DPL %i is less than RPL %i\n", int(g.dpl), i386_rpl(sel));
        if (!g.present) FAIL(11, scode, "JMP: Call Gate: Segment is not present");
        const uint16_t q = g.target_selector;
        const uint32_t qcode = q & 0xFFFCu;
        if (q == 0) FAIL(13, 0, "JMP: Call Gate: Gate selector is null");
        if (i386_past_table_limit(s, q))
            FAIL(13, qcode, (q & 4) ? "JMP: Call Gate: Gate Selector is past LDT segment limit"
                                    : "JMP: Call Gate: Gate Selector is past GDT segment limit");
        const i386_segment e = descriptor(s, q);
        const int edpl = i386_dpl(e.attributes);
        if (!i386_is_code(e.attributes)) FAIL(13, qcode, "JMP: Call Gate: Gate does not point to a code segment");
        // No privilege change: a conforming target needs DPL <= CPL, a nonconforming one DPL ==
        // CPL.
        if (i386_conforming(e.attributes) && edpl > cpl)
            FAIL(13, qcode, "JMP: Call Gate: Gate DPL is greater than CPL");
        if (!i386_conforming(e.attributes) && edpl != cpl)
            FAIL(13, qcode, "JMP: Call Gate: Gate DPL does not equal CPL");
        if (!i386_present(e.attributes)) FAIL(11, qcode, "JMP: Call Gate: Gate Segment is not present");
        // Here the operand size, not the gate type, decides whether the offset is cut to 16 bits.
        const uint32_t target = operand32 ? g.target_offset : (g.target_offset & 0xFFFF);
        if (target > e.limit) FAIL(13, 0, "JMP: Call Gate: Gate offset is past Gate segment limit");
        s->cs_far_loaded = 1;
        finish(s, uint16_t((q & 0xFFFC) | cpl), target);
        return;
    }
    case 5: {
        guest_log("JMP: Task gate at %08x\n", s->fetch_linear);
        i386_gate g{};
        g.selector = sel;
        i386_fetch_gate(s, &g);
        if (g.dpl < cpl || g.dpl < i386_rpl(sel))
            FAIL(13, scode, "JMP: Task Gate: Gate DPL %i is less than CPL %i\n", int(g.dpl), cpl);
        if (!g.present) FAIL(13, scode, "JMP: Task Gate: Gate is not present.");
        const uint16_t tsel = g.target_selector;
        const uint32_t tcode = tsel & 0xFFFCu;
        const i386_segment t = descriptor(s, tsel);
        if (tsel & 4) FAIL(13, tcode, "JMP: Task Gate TSS: TSS must be global.");
        if ((tsel & 0xFFF8u) > s->gdt_limit) FAIL(13, tcode, "JMP: Task Gate TSS: TSS is past GDT limit.");
        // After masking 0x1F (system bit clear), only the available types 1 and 9 pass; the busy
        // types 3 and 11 are refused.
        const int ttype = t.attributes & 0x1F;
        if (ttype != 1 && ttype != 9)
            FAIL(13, tcode, "JMP: Task Gate TSS: Segment is not an available TSS.");
        if (!i386_present(t.attributes)) FAIL(11, tcode, "JMP: Task Gate TSS: TSS is not present.");
        switch_task(s, t, tsel, 0);
        return;
    }
    default:
        FAIL(13, scode, "JMP: Invalid segment type (%i) to jump to.\n", type);
    }
}

// IRET in protected mode. It first pops EIP, CS and EFLAGS at the operand width, then branches.
// With NT set it returns to the back-linked task. A VM bit in the popped flags faults. A return at
// the same level only reloads CS. A return to an outer level also pops ESP and SS, then nulls data
// segment registers the new level may not use.
void i386_iret_protected(i386_state* s, int operand32) {
    const bool wide = operand32 != 0;
    // Kept so the VM path can put the popped frame back.
    const uint32_t esp_before = s->gpr[I386_ESP];
    uint32_t eip, flags;
    uint16_t cs;
    if (wide) {
        eip = i386_pop32(s);
        cs = uint16_t(i386_pop32(s));
        flags = i386_pop32(s);
    } else {
        eip = i386_pop16(s);
        cs = i386_pop16(s);
        flags = i386_pop16(s);
    }
    // Bit 17 (VM) of eflags_keep is tested after the pops have already moved ESP.
    if (s->eflags_keep & 0x00020000u) FAIL(13, 0, "IRET: Is in Virtual 8086 mode.");

    if (s->nt) {
        guest_log("IRET: Nested task return.");
        // The back link is the selector at offset 0 of the current TSS. It must be a GDT entry of
        // type 0x0B, a busy 32-bit TSS, and the switch is always the 32-bit one with nested 0.
        const uint32_t b = i386_read32(s, s->task_seg.base);
        const uint32_t bcode = b & 0xFFFFFFF8u;
        if ((b & 4) || bcode > s->gdt_limit)
            FAIL(10, bcode, "IRET: Task return: Back-linked TSS is not in GDT.");
        const i386_segment t = descriptor(s, uint16_t(b));
        if ((t.attributes & 0x1F) != 0x0B)
            FAIL(10, bcode, "IRET: Task return: Back-linked TSS is not a busy TSS.");
        if (!i386_present(t.attributes)) FAIL(11, bcode, "IRET: Task return: Back-linked TSS is not present.");
        i386_switch_task_32(s, uint16_t(b), 0);
        return;
    }
    if (flags & 0x00020000u) {
        // Returning to virtual-8086 mode is not supported: rather than report a return that did
        // not happen, leave the frame on the stack and fault on the IRET.
        guest_log("IRET: Unimplemented return to Virtual 8086 mode.");
        s->gpr[I386_ESP] = esp_before;
        i386_enter_interrupt(s, 13, 0, 0);
        // The error code 0 is pushed only if the fault delivery did not reset the core.
        if (!s->fault_reset) i386_push32(s, 0);
        return;
    }

    // sp is widened to 64 bits so sp + 6 cannot wrap. For example, a 16-bit SP of 0xFFFE against
    // limit 0xFFFF gives 0x10002, which faults.
    const uint64_t sp = sp_of(s, wide);
    if (uint64_t(s->seg[I386_SS].limit) < sp + (wide ? 6 : 4)) FAIL(12, 0, "IRET: Data on stack is past SS limit.");
    const int rpl = i386_rpl(cs);
    const int cpl = s->cpl;
    const uint32_t ccode = cs & 0xFFF8u;
    // A return to a more privileged level is refused.
    if (rpl < cpl) FAIL(13, ccode, "IRET: Return CS RPL is less than CPL.");

    if (rpl == cpl) {
        if (uint64_t(s->seg[I386_SS].limit) < sp + (wide ? 12 : 6))
            FAIL(12, 0, "IRET: Data on stack is past SS limit.");
        if (ccode == 0) FAIL(13, 0, "IRET: Return CS selector is null.");
        if (i386_past_table_limit(s, cs)) {
            if (cs & 4) FAIL(13, ccode, "IRET: Return CS selector (%04x) is past LDT limit.\n", unsigned(cs));
            FAIL(13, ccode, "IRET: Return CS selector is past GDT limit.");
        }
        const i386_segment e = descriptor(s, cs);
        const int dpl = i386_dpl(e.attributes);
        if (!i386_is_code(e.attributes)) FAIL(13, ccode, "IRET: Return CS segment is not a code segment.");
        if (!i386_conforming(e.attributes) && dpl != cpl)
            FAIL(13, ccode, "IRET: Non-conforming return CS DPL is not equal to CPL.");
        if (i386_conforming(e.attributes) && dpl > cpl)
            FAIL(13, ccode, "IRET: Conforming return CS DPL is greater than CPL.");
        if (!i386_present(e.attributes)) FAIL(11, ccode, "IRET: Return CS segment is not present.");
        if (eip > e.limit) FAIL(13, 0, "IRET: Return EIP is past return CS limit.");
        i386_decompose_eflags(s, flags);
        finish(s, cs, eip);
        return;
    }

    // An outer-level return: the outer stack pointer and SS follow EFLAGS on the stack.
    uint32_t new_sp;
    uint16_t ss;
    if (wide) {
        new_sp = i386_pop32(s);
        ss = uint16_t(i386_pop32(s));
    } else {
        new_sp = i386_pop16(s);
        ss = i386_pop16(s);
    }
    if (s->seg[I386_SS].limit < sp_of(s, wide)) FAIL(12, 0, "IRET: ESP is past SS limit.");
    const i386_segment e = descriptor(s, cs);
    const i386_segment k = descriptor(s, ss);
    if (ccode == 0) FAIL(13, 0, "IRET: Return CS selector is null.");
    if (i386_past_table_limit(s, cs))
        FAIL(13, ccode, (cs & 4) ? "IRET: Return CS selector is past LDT limit."
                                 : "IRET: Return CS selector is past GDT limit.");
    const int dpl = i386_dpl(e.attributes);
    if (!i386_is_code(e.attributes)) FAIL(13, ccode, "IRET: Return CS segment is not a code segment.");
    if (!i386_conforming(e.attributes) && dpl != rpl)
        FAIL(13, ccode, "IRET: Non-conforming return CS DPL does not equal CS RPL.");
    if (i386_conforming(e.attributes) && dpl <= cpl)
        FAIL(13, ccode, "IRET: Conforming return CS DPL is not greater than CPL.");
    if (!i386_present(e.attributes)) FAIL(11, ccode, "IRET: Return CS segment is not present.");
    const uint32_t scode = ss & 0xFFF8u;
    if (scode == 0) FAIL(13, 0, "IRET: Return SS selector is null.");
    if (i386_past_table_limit(s, ss))
        FAIL(13, scode, (ss & 4) ? "IRET: Return SS selector is past LDT limit."
                                 : "IRET: Return SS selector is past GDT limit.");
    if (i386_rpl(ss) != rpl) FAIL(13, scode, "IRET: Return SS RPL is not equal to return CS RPL.");
    if (!i386_is_data(k.attributes)) FAIL(13, scode, "IRET: Return SS segment is not a data segment.");
    if (!(k.attributes & 2)) FAIL(13, scode, "IRET: Return SS segment is not writable.");
    if (i386_dpl(k.attributes) != rpl) FAIL(13, scode, "IRET: Return SS DPL does not equal SS RPL.");
    if (!i386_present(k.attributes)) FAIL(11, scode, "IRET: Return SS segment is not present.");
    if (eip > e.limit) FAIL(13, 0, "IRET: EIP is past return CS limit.");

    if (!wide) eip &= 0xFFFF;
    // The order matters: flags, stack pointer, SS selector, then CPL, then the SS reload and the
    // data segment checks, which compare against the new CPL, then CS last.
    i386_decompose_eflags(s, flags);
    set_sp(s, wide, new_sp);
    s->seg[I386_SS].selector = ss;
    s->cpl = uint8_t(rpl);
    i386_reload_segment(s, I386_SS);
    // Each of DS, ES, FS and GS is tested against the new CPL.
    for (int index : {I386_DS, I386_ES, I386_FS, I386_GS}) i386_clear_inaccessible_segment(s, index);
    finish(s, cs, eip);
}

// RETF in protected mode. release, the immediate of RETF imm16, is the number of parameter bytes
// dropped after CS:EIP is popped. At the same level it is applied once; on an outer-level return
// it is applied to the old stack and again to the new one. For example, wide RETF 8 to an outer
// level pops EIP and CS, skips 8 bytes, pops ESP and SS, switches stacks and adds 8 to the new
// ESP.
void i386_retf_protected(i386_state* s, uint32_t release, int operand32) {
    const bool wide = operand32 != 0;
    // The immediate is 16 bits.
    release &= 0xFFFF;
    uint32_t eip;
    uint16_t cs;
    if (wide) {
        eip = i386_pop32(s);
        cs = uint16_t(i386_pop32(s));
    } else {
        eip = i386_pop16(s);
        cs = i386_pop16(s);
    }
    set_sp(s, wide, sp_of(s, wide) + release);
    const i386_segment e = descriptor(s, cs);
    const int rpl = i386_rpl(cs);
    const int cpl = s->cpl;
    const uint32_t ccode = cs & 0xFFF8u;
    const int dpl = i386_dpl(e.attributes);
    const bool conforming = i386_conforming(e.attributes);
    if (rpl < cpl) FAIL(13, ccode, "RETF: Return segment RPL is less than CPL.");

    if (rpl == cpl) {
        if (ccode == 0) FAIL(13, 0, "RETF: Return segment RPL is less than CPL.");
        if (i386_past_table_limit(s, cs))
            FAIL(13, ccode, (cs & 4) ? "RETF: Return segment is past LDT limit."
                                     : "RETF: Return segment is past GDT limit.");
        if (!i386_is_code(e.attributes)) FAIL(13, ccode, "RETF: Return segment is not a code segment.");
        if (!conforming && dpl != cpl)
            FAIL(13, ccode, "RETF: Non-conforming code segment DPL does not equal CPL.");
        if (conforming && dpl > cpl) FAIL(13, ccode, "RETF: Conforming code segment DPL is greater than CPL.");
        if (!i386_present(e.attributes)) FAIL(11, ccode, "RETF: Code segment is not present.");
        if (eip > e.limit) FAIL(13, 0, "RETF: EIP is past code segment limit.");
        // A 16-bit stack compares SP with only the low word of the SS limit.
        if (!wide && (s->seg[I386_SS].limit & 0xFFFF) < sp_of(s, false))
            FAIL(12, 0, "RETF: SP is past stack segment limit.");
        if (wide && s->seg[I386_SS].limit < sp_of(s, true))
            FAIL(12, 0, "RETF: ESP is past stack segment limit.");
        finish(s, cs, wide ? eip : (eip & 0xFFFF));
        return;
    }

    uint32_t new_sp;
    uint16_t ss;
    if (wide) {
        new_sp = i386_pop32(s);
        ss = uint16_t(i386_pop32(s));
    } else {
        new_sp = i386_pop16(s);
        ss = i386_pop16(s);
    }
    // Computed without wrapping: a stack pointer near 4 GiB must not pass the limit check.
    if (uint64_t(release) + (wide ? 16 : 8) + new_sp > s->seg[I386_SS].limit)
        FAIL(12, 0, wide ? "RETF: ESP is past stack segment limit." : "RETF: SP is past stack segment limit.");
    if (ccode == 0) FAIL(13, 0, "RETF: CS segment is null.");
    if (i386_past_table_limit(s, cs))
        FAIL(13, ccode, (cs & 4) ? "RETF: CS segment selector is past LDT limit."
                                 : "RETF: CS segment selector is past GDT limit.");
    if (!i386_is_code(e.attributes)) FAIL(13, ccode, "RETF: CS segment is not a code segment.");
    if (!conforming && dpl != rpl)
        FAIL(13, ccode, "RETF: Non-conforming CS segment DPL is not equal to return selector RPL.");
    if (conforming && dpl > rpl)
        FAIL(13, ccode, "RETF: Conforming CS segment DPL is greater than return selector RPL.");
    if (!i386_present(e.attributes)) FAIL(11, ccode, "RETF: CS segment is not present.");
    if (eip > e.limit) FAIL(13, 0, "RETF: EIP is past return CS segment limit.");
    const i386_segment k = descriptor(s, ss);
    const uint32_t scode = ss & 0xFFF8u;
    if (scode == 0) FAIL(13, 0, "RETF: SS segment is null.");
    if (i386_past_table_limit(s, ss))
        FAIL(13, scode, (ss & 4) ? "RETF: SS segment selector is past LDT limit."
                                 : "RETF: SS segment selector is past GDT limit.");
    if (i386_rpl(ss) != rpl) FAIL(13, scode, "RETF: SS segment RPL is not equal to CS segment RPL.");
    // The same 0x1A mask test as the call gate: SS must be writable data.
    if ((k.attributes & 0x1A) != 0x12) FAIL(13, scode, "RETF: SS segment is not a writable data segment.");
    if (i386_dpl(k.attributes) != rpl) FAIL(13, scode, "RETF: SS DPL is not equal to CS segment RPL.");
    if (!i386_present(k.attributes)) FAIL(13, scode, "RETF: SS segment is not present.");

    // CPL takes the return RPL before SS is reloaded and before the data segments are tested.
    s->cpl = uint8_t(rpl);
    set_sp(s, wide, new_sp);
    s->seg[I386_SS].selector = ss;
    i386_reload_segment(s, I386_SS);
    // The second release, on the outer stack.
    set_sp(s, wide, sp_of(s, wide) + release);
    for (int index : {I386_DS, I386_ES, I386_FS, I386_GS}) i386_clear_inaccessible_segment(s, index);
    finish(s, cs, wide ? eip : (eip & 0xFFFF));
}

// After a return to an outer level, a segment register is replaced with the null selector and
// reloaded in two cases. The first is a descriptor that is neither readable code nor data. The
// second is data or nonconforming readable code whose DPL is below CPL or below the selector's
// RPL. For example, at CPL 3 a DS holding DPL 0 data becomes 0.
void i386_clear_inaccessible_segment(i386_state* s, int index) {
    const uint16_t sel = s->seg[index].selector;
    const i386_segment d = descriptor(s, sel);
    const uint32_t a = d.attributes;
    // Mask 0x1A keeps the descriptor-type, code and readable bits; 0x1A means readable code.
    const bool readable_code = (a & 0x1A) == 0x1A;
    const bool data = i386_is_data(a);
    bool clear = !readable_code && !data;
    if ((data || (readable_code && !i386_conforming(a))) &&
        (i386_dpl(a) < s->cpl || i386_dpl(a) < i386_rpl(sel)))
        clear = true;
    if (!clear) return;
    s->seg[index].selector = 0;
    i386_reload_segment(s, index);
}
