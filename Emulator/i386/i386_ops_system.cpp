// i386 system instructions of the 0F page: SLDT/STR/LLDT/LTR/VERR/VERW, SGDT/SIDT/LGDT/LIDT/
// SMSW/LMSW, LAR, LSL, CLTS, LOADALL and the control, debug and test register moves.
//
// Encodings this core leaves out print their message and raise the invalid-opcode exception:
// guest code must never be able to end the process.
#include "Emulator/common/GuestLog.h"
#include <cstdio>

#include "Emulator/i386/i386_internal.h"

namespace {

// Bit 0 of CR0 is PE, and bit 17 of the saved EFLAGS is VM. Either PE being clear or VM being set
// counts as real or virtual-8086 mode.
inline bool real_or_v86(const i386_state* s) {
    return !(s->cr[0] & 1) || (s->eflags_keep & 0x00020000u);
}

// Vector 6 is invalid opcode, raised through i386_enter_interrupt with zero for the two further
// arguments.
inline void raise_ud(i386_state* s) { i386_enter_interrupt(s, 6, 0, 0); }

// A descriptor read through a cleared record: fields stay zero for a selector past its table.
inline i386_segment probe(i386_state* s, uint16_t selector) {
    // The record is zeroed first, so any field that i386_fetch_descriptor does not fill reads as
    // 0.
    i386_segment rec{};
    rec.selector = selector;
    i386_fetch_descriptor(s, &rec);
    return rec;
}

// Reads a selector operand: the register's low half, or a memory read of `mw` bits.
inline bool read_selector(i386_state* s, uint8_t modrm, int w, int mw, uint16_t* sel) {
    // The register form reads the register at width w and keeps its low 16 bits; the memory form
    // reads mw bits.
    if (modrm >= 0xC0) {
        *sel = uint16_t(i386_rm_get(s, modrm, w));
        return true;
    }
    uint32_t a;
    if (!i386_modrm_address(s, modrm, &a)) return false;
    *sel = uint16_t(i386_read_w(s, a, mw));
    return true;
}

template <int W>
void group_0f00(i386_state* s) {
    uint8_t modrm = i386_fetch_byte(s);
    const int op = (modrm >> 3) & 7;
    const bool reg = modrm >= 0xC0;
    // /6 and /7 are rejected before the mode check, so they raise #UD in every mode.
    if (op >= 6) {
        guest_log(W == 16 ? "i386: group0F00_16 /%d unimplemented" : "i386: group0F00_32 /%d unimplemented", op);
        raise_ud(s);
        return;
    }
    // In real or virtual-8086 mode every form from /0 to /5 raises #UD; only VERR and VERW also
    // log.
    if (real_or_v86(s)) {
        raise_ud(s);
        if (op == 4) guest_log("i386: VERR: Exception - Running in real mode or virtual 8086 mode.\n");
        if (op == 5) guest_log("i386: VERW: Exception - Running in real mode or virtual 8086 mode.\n");
        return;
    }
    switch (op) {
    case 0:
    case 1: {  // SLDT, STR
        uint32_t v = op == 0 ? s->ldt_seg.selector : s->task_seg.selector;
        if (reg) {
            i386_rm_set(s, modrm, W, v);
        } else {
            uint32_t a;
            if (!i386_modrm_address(s, modrm, &a)) return;
            i386_write_w(s, a, W, v);
        }
        i386_charge(s, op == 0 ? (reg ? 231 : 232) : (reg ? 235 : 236));
        return;
    }
    case 2:
    // The selector is stored before the descriptor is read. A selector beyond its table leaves
    // limit, base and attributes at zero, because probe starts from a cleared record.
    case 3: {  // LLDT, LTR: no checks, no busy bit
        uint16_t sel;
        if (!read_selector(s, modrm, W, W, &sel)) return;
        i386_sys_segment& t = op == 2 ? s->ldt_seg : s->task_seg;
        t.selector = sel;
        i386_charge(s, op == 2 ? (reg ? 221 : 222) : (reg ? 227 : 228));
        i386_segment rec = probe(s, sel);
        t.limit = rec.limit;
        t.base = rec.base;
        t.attributes = rec.attributes;
        return;
    }
    case 4: {  // VERR
        uint16_t sel;
        if (!read_selector(s, modrm, W, W, &sel)) return;
        i386_charge(s, reg ? 237 : 238);
        i386_segment rec = probe(s, sel);
        // Type is the low four attribute bits, bit 4 separates code and data segments from system
        // descriptors, and bits 5-6 hold DPL.
        uint32_t type = rec.attributes & 0xF, dpl = (rec.attributes >> 5) & 3, rpl = sel & 3u;
        // Data segments pass whatever their privilege. Code passes only when readable and either
        // conforming or DPL >= RPL. Example: type 0xA with DPL 3 and RPL 0 passes, while DPL 0
        // with RPL 3 fails.
        bool ok = (rec.attributes & 0x10) &&
                  (!(type & 8) || ((type & 2) && ((type & 4) || dpl >= rpl)));
        s->zf = ok;
        return;
    }
    default: {  // VERW
        uint16_t sel;
        // VERW reads a 16-bit memory operand whatever W is. Only a writable data segment with DPL
        // >= RPL sets ZF.
        if (!read_selector(s, modrm, W, 16, &sel)) return;
        i386_charge(s, reg ? 239 : 240);
        i386_segment rec = probe(s, sel);
        uint32_t type = rec.attributes & 0xF, dpl = (rec.attributes >> 5) & 3, rpl = sel & 3u;
        s->zf = (rec.attributes & 0x10) && !(type & 8) && (type & 2) && dpl >= rpl;
        return;
    }
    }
}

template <int W>
void group_0f01(i386_state* s) {
    // The CS offset is kept only for the log message.
    const uint32_t at = s->eip - 1;  // CS offset of the byte 01
    uint8_t modrm = i386_fetch_byte(s);
    const int op = (modrm >> 3) & 7;
    const bool reg = modrm >= 0xC0;
    // /5 and /7 always raise #UD. In the 32-bit form /4 and /6 also raise it, so SMSW and LMSW
    // exist only in the 16-bit column.
    if (op == 5 || op == 7 || (W == 32 && op >= 4)) {
        guest_log("i386: unimplemented opcode 0x0f 01 /%d at %08X", op, at);
        raise_ud(s);
        return;
    }
    if (op == 4) {  // SMSW
        if (reg) {
            i386_rm_set(s, modrm, 16, s->cr[0]);
            i386_charge(s, 233);
        } else {
            uint32_t a;
            if (!i386_modrm_address(s, modrm, &a)) return;
            i386_write16(s, a, s->cr[0]);
            i386_charge(s, 234);
        }
        return;
    }
    if (op == 6) {  // LMSW: PE can be set, never cleared
        uint32_t v;
        if (reg) {
            v = i386_rm_get(s, modrm, 16);
            i386_charge(s, 223);
        } else {
            uint32_t a;
            if (!i386_modrm_address(s, modrm, &a)) return;
            i386_charge(s, 224);
            v = i386_read16(s, a);
        }
        // The upper half of CR0 is kept, and the low half is replaced, with the old PE ORed back
        // in. Example: CR0=1 and v=0 leaves CR0=1. The cost column is then re-chosen from the new
        // PE.
        s->cr[0] = (s->cr[0] & 0xFFFF0000u) | (v & 0xFFFF) | (s->cr[0] & 1);
        i386_select_cost(s);
        return;
    }
    // The register form names an offset in CS, whatever override is in force.
    uint32_t a;
    if (reg) {
        a = s->seg[I386_CS].base + i386_rm_get(s, modrm, W);
    } else if (!i386_modrm_address(s, modrm, &a)) {
        return;
    }
    // The 16-bit form keeps 24 base bits. Example: base 0x12345678 is stored or loaded as
    // 0x00345678.
    const uint32_t base_mask = W == 16 ? 0x00FFFFFFu : 0xFFFFFFFFu;
    switch (op) {
    // The table register image is a 16-bit limit at a, then a 32-bit base at a+2. SGDT and SIDT
    // write that image; LGDT and LIDT read it.
    case 0:
        i386_write16(s, a, s->gdt_limit);
        i386_write32(s, a + 2, s->gdt_base & base_mask);
        i386_charge(s, 229);
        return;
    case 1:
        i386_write16(s, a, s->idt_limit);
        i386_write32(s, a + 2, s->idt_base & base_mask);
        i386_charge(s, 230);
        return;
    case 2:
        s->gdt_limit = i386_read16(s, a);
        s->gdt_base = i386_read32(s, a + 2) & base_mask;
        i386_charge(s, 219);
        return;
    default:
        s->idt_limit = i386_read16(s, a);
        s->idt_base = i386_read32(s, a + 2) & base_mask;
        i386_charge(s, 220);
        return;
    }
}

template <int W>
void lar(i386_state* s) {
    uint8_t modrm = i386_fetch_byte(s);
    if (real_or_v86(s)) {
        raise_ud(s);
        guest_log("i386: LAR: Exception - running in real mode or virtual 8086 mode.\n");
        return;
    }
    uint16_t sel;
    if (!read_selector(s, modrm, W, W, &sel)) return;
    i386_charge(s, modrm >= 0xC0 ? 217 : 218);
    // A null selector clears ZF and leaves the destination register unchanged.
    if (sel == 0) {
        s->zf = 0;
        if (W == 16) guest_log("i386: LAR: Selector %04x is invalid type.\n", sel);
        return;
    }
    i386_segment rec = probe(s, sel);
    uint32_t type = rec.attributes & 0xF;
    // Code and data segments are always accepted. System descriptors are refused only for types 0,
    // 8, 10 and 13.
    bool ok = (rec.attributes & 0x10) || !(type == 0 || type == 8 || type == 10 || type == 13);
    // The attributes land shifted up by eight bits. Example: attributes 0x9A give 0x9A00.
    if (ok) i386_reg_set(s, modrm, W, uint32_t(rec.attributes) << 8);
    s->zf = ok;
}

// LSL charges nothing and checks neither type nor privilege.
template <int W>
void lsl(i386_state* s) {
    uint8_t modrm = i386_fetch_byte(s);
    // Only PE is tested here, so unlike LAR, LSL runs in virtual-8086 mode.
    if (!(s->cr[0] & 1)) {
        raise_ud(s);
        return;
    }
    uint16_t sel;
    if (!read_selector(s, modrm, W, W, &sel)) return;
    if (sel == 0) {
        s->zf = 0;
        return;
    }
    // A selector beyond its table still sets ZF, with a limit of 0 from the cleared record.
    i386_reg_set(s, modrm, W, probe(s, sel).limit);
    s->zf = 1;
}

void clts(i386_state* s) {
    // In protected mode CLTS needs CPL 0, otherwise it raises fault 13 with error code 0. It
    // clears CR0 bit 3, which is TS.
    if ((s->cr[0] & 1) && s->cpl != 0) {
        i386_raise_fault_code(s, 13, 0);
        return;
    }
    s->cr[0] &= ~8u;
    i386_charge(s, 39);
}

void loadall(i386_state* s) {
    guest_log("LOADALL instruction hit!");
    i386_charge(s, 1);
}

void unimplemented(i386_state* s) {
    // fetch_linear - 1 is the linear address of the last byte fetched, which is the opcode byte.
    guest_log("i386: Unimplemented opcode %02X at %08X", s->opcode, s->fetch_linear - 1);
    raise_ud(s);
}

// The register moves always take rm as a 32-bit register, whatever the mod bits.
void mov_r32_cr(i386_state* s) {
    uint8_t modrm = i386_fetch_byte(s);
    int n = (modrm >> 3) & 7;
    s->gpr[modrm & 7] = n <= 4 ? s->cr[n] : 0;  // CR5-CR7 do not exist: they read 0
    i386_charge(s, 206);
}

void mov_r32_dr(i386_state* s) {
    uint8_t modrm = i386_fetch_byte(s);
    int n = (modrm >> 3) & 7;
    // DR4 and DR5 are read from dr[4] and dr[5] like the others, but those two reads charge
    // nothing.
    s->gpr[modrm & 7] = s->dr[n];
    if (n <= 3) i386_charge(s, 207);
    else if (n >= 6) i386_charge(s, 208);
}

void mov_cr_r32(i386_state* s) {
    uint8_t modrm = i386_fetch_byte(s);
    int n = (modrm >> 3) & 7;
    uint32_t v = s->gpr[modrm & 7];
    // Writes to CR1 and CR5-CR7 log and raise #UD. CR2 through CR4 are stored as given.
    switch (n) {
    case 0:  // the new PE picks the cost column
        s->cr[0] = v;
        i386_select_cost(s);
        i386_charge(s, 203);
        return;
    case 2: s->cr[2] = v; i386_charge(s, 204); return;
    case 3: s->cr[3] = v; i386_charge(s, 205); return;
    case 4: s->cr[4] = v; i386_charge(s, 1); return;
    default:
        guest_log("i386: mov_cr_r32 CR%d !", n);
        raise_ud(s);
        return;
    }
}

void mov_dr_r32(i386_state* s) {
    uint8_t modrm = i386_fetch_byte(s);
    int n = (modrm >> 3) & 7;
    // Writes to DR4 and DR5 are refused with #UD. DR0-DR3 are charged one cost index and DR6-DR7
    // another.
    if (n == 4 || n == 5) {
        guest_log("i386: mov_dr_r32 DR%d !", n);
        raise_ud(s);
        return;
    }
    s->dr[n] = s->gpr[modrm & 7];
    i386_charge(s, n <= 3 ? 210 : 209);
}

// Test registers: the ModR/M byte is consumed and nothing else happens.
void mov_tr(i386_state* s) {
    i386_fetch_byte(s);
    i386_charge(s, 1);
}

// F0 marks an entry as belonging to the 0F page by adding I386_OP_0F to its flags.
#define F0(op, h16, h32) {op, I386_OP_VALID | I386_OP_0F, h16, h32}
#define F0B(op, h) F0(op, h, h)

const i386_opcode_entry system_entries[] = {
    F0(0x00, group_0f00<16>, group_0f00<32>),
    F0(0x01, group_0f01<16>, group_0f01<32>),
    F0(0x02, lar<16>, lar<32>),
    F0(0x03, lsl<16>, lsl<32>),
    F0B(0x06, clts),
    F0B(0x07, loadall),
    F0B(0x0B, unimplemented),
    F0B(0xAA, unimplemented),
    F0B(0x20, mov_r32_cr),
    F0B(0x21, mov_r32_dr),
    F0B(0x22, mov_cr_r32),
    F0B(0x23, mov_dr_r32),
    F0B(0x24, mov_tr),
    F0B(0x26, mov_tr),
};

}  // namespace

// The entry count is derived from the array size.
extern const i386_opcode_family i386_ops_system_family = {
    system_entries, sizeof(system_entries) / sizeof(system_entries[0])};
