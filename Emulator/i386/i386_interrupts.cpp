// i386 protected-mode interrupt and exception delivery through the IDT: interrupt, trap and task
// gates, the change to an inner stack, and the double and triple fault.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Emulator/common/GuestLog.h"
#include "Emulator/i386/i386_internal.h"

// Raises exception `vector` on top of a failed delivery. The `depth` argument counts nested
// failures: i386_enter_interrupt_protected treats 2 as a double fault and 4 or more as a triple
// fault. For example, a fault at depth 0 comes here with 1. A fault while delivering that one
// comes with 2 and becomes vector 8 at depth 3. A further fault gives 4 and resets the core.
void i386_protected_fault(i386_state* s, int vector, uint32_t error_code, int depth,
                          const char* format, ...) {
    // The message prints only when guest_log_count returns nonzero for this format, and that count
    // is then passed to guest_log_note.
    if (uint64_t count = guest_log_count(format)) {
        va_list args;
        va_start(args, format);
        std::vprintf(format, args);
        va_end(args);
        size_t n = std::strlen(format);
        // The n == 0 test keeps an empty format from reading format[-1]. Messages without a
        // trailing newline get one.
        if (n == 0 || format[n - 1] != '\n') std::putchar('\n');
        guest_log_note(count);
    }
    i386_enter_interrupt(s, vector, 0, depth);
    // fault_reset is set by the triple-fault reset, and then there is no exception frame to hold
    // an error code.
    if (!s->fault_reset) i386_push32(s, error_code);
}

// Decodes the 8-byte descriptor named by g->selector from the LDT (selector bit 2) or the GDT. The
// target offset is split across both doublewords: low 16 bits in the first, high 16 in the second.
void i386_fetch_gate(i386_state* s, i386_gate* g) {
    uint16_t sel = g->selector;
    uint32_t base = (sel & 4) ? s->ldt_seg.base : s->gdt_base;
    uint32_t limit = (sel & 4) ? s->ldt_seg.limit : s->gdt_limit;
    // Leaves *g unchanged when the table is empty or the 8 bytes at the selector run past its
    // limit. For example, selector 0x28 with GDT limit 0x2F passes, since 0x28 + 7 = 0x2F.
    if (limit == 0 || uint32_t(sel) + 7 > limit) return;
    uint32_t addr = base + (sel & 0xFFF8u);
    uint32_t lo = i386_read32(s, addr);
    uint32_t hi = i386_read32(s, addr + 4);
    g->target_selector = uint16_t(lo >> 16);
    g->target_offset = (lo & 0xFFFF) | (hi & 0xFFFF0000u);
    g->access = uint8_t(hi >> 8);
    g->dpl = uint8_t((hi >> 13) & 3);
    g->param_count = uint8_t(hi & 0x1F);
    g->present = uint8_t((hi >> 15) & 1);
}

namespace {

// Delivery through a task gate: the new task runs, nothing is pushed and no back link is made.
void deliver_task_gate(i386_state* s, uint16_t tss, int depth) {
    i386_segment t{};
    t.selector = tss;
    i386_fetch_descriptor(s, &t);
    // The error code is the selector with its table and RPL bits cleared.
    const uint32_t code = tss & 0xFFF8u;
    if (tss & 4) {
        i386_protected_fault(s, 10, code, depth + 1, "\nIRQ: Task gate: TSS is not in the GDT.");
        return;
    }
    if (tss > s->gdt_limit) {
        i386_protected_fault(s, 10, code, depth + 1, "\nIRQ: Task gate: TSS is past GDT limit.");
        return;
    }
    // Only types 1 and 9 (available 16-bit and 32-bit TSS) survive the OR with 8. Busy types 3 and
    // 11 give 11, and 0 gives 8, so they raise #TS.
    if (((t.attributes & 0x0F) | 8) != 9) {
        i386_protected_fault(s, 10, code, depth + 1,
                             "\nIRQ: Task gate: TSS is not an available TSS.");
        return;
    }
    if (!i386_present(t.attributes)) {
        i386_protected_fault(s, 11, code, depth + 1, "\nIRQ: Task gate: TSS is not present.");
        return;
    }
    // Bit 3 of the type picks the 32-bit TSS layout.
    if (t.attributes & 8)
        i386_switch_task_32(s, tss, 0);
    else
        i386_switch_task_16(s, tss, 0);
}

}  // namespace

// Reads the IDT entry and turns nesting depth into a double fault or reset. It validates the gate,
// then hands task gates off or checks the target code segment. On a move to a more privileged,
// non-conforming segment, it switches to the stack named in the TSS for that level. It then pushes
// FLAGS, CS and the return address at the gate's width and loads CS:EIP.
void i386_enter_interrupt_protected(i386_state* s, int vector, int return_to_next, int depth) {
    // IDT entries are 8 bytes, so vector 0x21 reads idt_base + 0x108 and idt_base + 0x10C.
    const uint32_t entry = s->idt_base + 8u * uint32_t(vector);
    const uint32_t lo = i386_read32(s, entry);
    const uint32_t hi = i386_read32(s, entry + 4);

    // Depth 2 becomes vector 8 with error code 0 at depth 3, so one more failure reaches depth 4.
    if (depth == 2) {
        guest_log("\nIRQ: Double fault.\n");
        i386_enter_interrupt(s, 8, 0, 3);
        if (!s->fault_reset) i386_push32(s, 0);
        return;
    }
    if (depth >= 4) {
        guest_log("\nIRQ: Triple fault. CPU reset.\n");
        // The board's memory and port callbacks stay: the core goes on running from the reset
        // vector on the same board.
        i386_reset_keep_callbacks(s);
        s->fault_reset = 1;
        return;
    }

    // IDT error code: the entry offset with bit 1 set to mark the IDT. For example, vector 13
    // gives 0x6A.
    const uint32_t vector_code = 8u * uint32_t(vector) + 2;
    // With limit 0x7FF, vectors 0 to 255 pass (255 * 8 = 0x7F8).
    if (8u * uint32_t(vector) > s->idt_limit) {
        i386_protected_fault(s, 13, vector_code, depth + 1, "\nIRQ: Vector is past IDT limit.");
        return;
    }
    // The 5-bit field includes the descriptor's S bit. Any code or data descriptor therefore
    // yields 16 or more and fails. 5 is a task gate, 6/7 are 16-bit interrupt/trap gates, and
    // 14/15 are 32-bit ones.
    const int type = int((hi >> 8) & 0x1F);
    if (type != 5 && type != 6 && type != 7 && type != 14 && type != 15) {
        i386_protected_fault(s, 13, vector_code, depth + 1,
                             "\nIRQ: Vector segment is not an interrupt, trap or task gate.");
        return;
    }
    if (!(hi & 0x8000u)) {
        i386_protected_fault(s, 11, vector_code, depth + 1, "\nIRQ: Vector segment is not present.");
        return;
    }
    const uint16_t sel = uint16_t(lo >> 16);
    if (type == 5) {
        deliver_task_gate(s, sel, depth);
        return;
    }

    // The gate width decides both the push size and which TSS stack-slot layout is read below.
    const bool gate32 = type >= 14;
    const uint32_t offset = (lo & 0xFFFF) | (hi & 0xFFFF0000u);
    i386_segment e{};
    e.selector = sel;
    i386_fetch_descriptor(s, &e);
    if ((sel & 0xFFF8u) == 0) {
        i386_protected_fault(s, 13, 0, depth + 1, "\nIRQ: Gate segment is null.");
        return;
    }
    if (i386_past_table_limit(s, sel)) {
        i386_protected_fault(s, 13, sel, depth + 1,
                             (sel & 4) ? "\nIRQ: Gate segment is past LDT limit."
                                       : "\nIRQ: Gate segment is past GDT limit.");
        return;
    }
    if (!i386_is_code(e.attributes)) {
        i386_protected_fault(s, 13, sel, depth + 1, "IRQ: Gate descriptor is not a code segment.");
        return;
    }
    if (!i386_present(e.attributes)) {
        i386_protected_fault(s, 11, sel, depth + 1, "IRQ: Gate segment is not present.");
        return;
    }

    const int d = i386_dpl(e.attributes);
    const bool conforming = i386_conforming(e.attributes);
    // A non-conforming target with numerically lower DPL means a move to an inner privilege level.
    if (!conforming && d < s->cpl) {
        // Inner level: the new stack comes from the current TSS.
        const uint32_t tss = s->task_seg.base;
        // A 32-bit TSS holds ESPn at 4 + 8n and SSn at 8 + 8n. A 16-bit TSS holds SPn at 2 + 4n
        // and SSn at 4 + 4n. For example, d = 0 with a 32-bit gate reads SS0 at tss + 8.
        const uint16_t n = gate32 ? uint16_t(i386_read32(s, tss + 8 + 8u * uint32_t(d)))
                                  : i386_read16(s, tss + 4 + 4u * uint32_t(d));
        i386_segment k{};
        k.selector = n;
        i386_fetch_descriptor(s, &k);
        // The old SS:SP is saved before SS is reloaded, because it is pushed onto the new stack.
        const uint16_t old_ss = s->seg[I386_SS].selector;
        const uint32_t old_sp = gate32 ? s->gpr[I386_ESP] : (s->gpr[I386_ESP] & 0xFFFF);
        const uint32_t ncode = n & 0xFFF8u;
        if (ncode == 0) {
            i386_protected_fault(s, 13, 0, depth + 1, "IRQ: New stack selector is null.");
            return;
        }
        if (i386_past_table_limit(s, n)) {
            i386_protected_fault(s, 10, ncode, depth + 1,
                                 (n & 4) ? "IRQ: New stack selector is past LDT limit."
                                         : "IRQ: New stack selector is past GDT limit.");
            return;
        }
        if (i386_rpl(n) != d) {
            i386_protected_fault(s, 10, ncode, depth + 1,
                                 "IRQ: New stack selector RPL is not equal to code segment DPL.");
            return;
        }
        if (i386_dpl(k.attributes) != d) {
            i386_protected_fault(s, 10, ncode, depth + 1,
                                 "IRQ: New stack segment DPL is not equal to code segment DPL.");
            return;
        }
        // Masks the S, executable and writable bits and requires S = 1, not executable, writable:
        // a writable data segment.
        if ((k.attributes & 0x1A) != 0x12) {
            i386_protected_fault(s, 10, ncode, depth + 1,
                                 "IRQ: New stack segment is not a writable data segment.");
            return;
        }
        if (!i386_present(k.attributes)) {
            i386_protected_fault(s, 12, ncode, depth + 1, "IRQ: New stack segment is not present.");
            return;
        }
        const uint32_t p = gate32 ? i386_read32(s, tss + 4 + 8u * uint32_t(d))
                                  : i386_read16(s, tss + 2 + 4u * uint32_t(d));
        // The new stack must hold five pushes (SS, SP, FLAGS, CS, IP): 20 bytes for a 32-bit gate
        // or 10 for a 16-bit one. So p must be at least 20 or 10.
        if (p <= (gate32 ? 19u : 9u)) {
            i386_protected_fault(s, 12, 0, depth + 1,
                                 "IRQ: New stack has no space for return addresses.");
            return;
        }
        if (offset > e.limit) {
            i386_protected_fault(s, 13, 0, depth + 1, "IRQ: New EIP is past code segment limit.");
            return;
        }
        // SS changes only after every check above passes, so a fault raised there leaves the old
        // stack in place.
        s->seg[I386_SS].selector = n;
        i386_reload_segment(s, I386_SS);
        if (gate32) {
            s->gpr[I386_ESP] = p;
            i386_push32(s, old_ss);
            i386_push32(s, old_sp);
        } else {
            i386_set_reg16(s, 2 * I386_ESP, p);
            i386_push16(s, old_ss);
            i386_push16(s, old_sp);
        }
        s->cpl = uint8_t(d);
    } else {
        // A conforming target keeps the current CPL. A non-conforming one at the same level must
        // have DPL equal to CPL.
        if (!conforming && d != s->cpl) {
            i386_protected_fault(s, 13, sel, depth + 1,
                                 "IRQ: Gate descriptor is non-conforming, and DPL does not equal CPL.");
            return;
        }
        const uint32_t needs = gate32 ? 10 : 6;
        // This compares the raw ESP value, before anything is pushed on the current stack.
        if (s->gpr[I386_ESP] < needs) {
            i386_protected_fault(s, 12, 0, depth + 1, "IRQ: Stack has no space left (needs %i bytes).\n",
                                 int(needs));
            return;
        }
        if (offset > e.limit) {
            i386_protected_fault(s, 13, 0, depth + 1, "IRQ: Gate segment offset is past segment limit.");
            return;
        }
    }

    // The saved address is the next instruction when return_to_next is set or for vectors 3, 4 and
    // 9. Otherwise it is insn_eip, the start of the current instruction.
    const bool next = return_to_next || vector == 3 || vector == 4 || vector == 9;
    const uint32_t ret = next ? s->eip : s->insn_eip;
    // Bits 16 and 17 and the top byte are cleared in the pushed flags image.
    const uint32_t flags = i386_compose_eflags(s) & 0x00FCFFFFu;
    if (gate32) {
        i386_push32(s, flags);
        i386_push32(s, s->seg[I386_CS].selector);
        i386_push32(s, ret);
    } else {
        i386_push16(s, flags);
        i386_push16(s, s->seg[I386_CS].selector);
        i386_push16(s, ret);
    }
    // For example, selector 0x0B entered at CPL 0 loads CS = 0x08.
    s->seg[I386_CS].selector = uint16_t((sel & 0xFFFC) | s->cpl);
    s->eip = offset;
    // Interrupt gates (6, 14) clear IF, while trap gates (7, 15) leave it set.
    if (type == 6 || type == 14) s->iflag = 0;
    s->tf = 0;
    s->nt = 0;
    // CS is reloaded after both selector and EIP are set, then the fetch region is looked up again
    // for the new CS:EIP.
    i386_reload_segment(s, I386_CS);
    i386_refresh_fetch(s);
}
