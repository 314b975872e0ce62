// i386 prefixes, segment and register push/pop, PUSHA/POPA, BOUND, ARPL, push immediate,
// IMUL with immediate, INS/OUTS and the short conditional jumps (one-byte opcodes below 80).
#include "Emulator/i386/i386_internal.h"

// Raised by i386_prefix once a prefix run reaches I386_MAX_INSN_LENGTH bytes; vector 13 is the
// general-protection fault.
void i386_instruction_too_long(i386_state* s) {
    // Real mode has no error codes; protected mode pushes 0.
    if (s->cr[0] & 1)
        i386_raise_fault_code(s, 13, 0);
    else
        i386_raise_fault(s, 13);
}

// A whole run of prefixes is decoded here, one byte per loop pass, so a long run costs no host
// stack; the architecture's instruction-length limit bounds it.
void i386_prefix(i386_state* s) {
    // The code-segment size is captured before the instruction runs. That lets the tail tell
    // whether the instruction switched CS to the other size.
    const uint32_t cs_is32 = s->seg[I386_CS].is32;
    // The toggles are XORed, so a repeated 66 or 67 cancels. Example: 66 66 leaves op_toggle at 0
    // and the operand size as it started. They record what must be undone once the instruction is
    // done.
    int op_toggle = 0, addr_toggle = 0;
    uint8_t b = s->opcode;
    bool rep = false;
    for (;;) {
        switch (b) {
        case 0x26: case 0x36: case 0x3E:
            s->override_on = 1;
            // The segment index comes from opcode bits: (b >> 3) & 3 gives 0, 2 and 3 for 26, 36
            // and 3E.
            s->override_seg = uint32_t((b >> 3) & 3);
            i386_charge(s, 0);
            break;
        case 0x2E:
            s->override_on = 1;
            s->override_seg = I386_CS;
            break;
        case 0x64: case 0x65:
            s->override_on = 1;
            // FS and GS take indices 4 and 5, from 64 and 65 minus 0x60.
            s->override_seg = uint32_t(b - 0x60);
            i386_charge(s, 1);
            break;
        case 0x66:
            s->operand32 ^= 1;
            // The tables are swapped at once because the next byte is dispatched through cur_table
            // at the new operand size.
            i386_select_tables(s);
            op_toggle ^= 1;
            break;
        case 0x67:
            s->address32 ^= 1;
            addr_toggle ^= 1;
            break;
        case 0xF0:
            i386_charge(s, 241);
            break;
        case 0xF2: case 0xF3:
            rep = true;
            break;
        default:
            break;
        }
        // F2 and F3 end the loop here: i386_rep_prefix takes over the rest of the instruction,
        // with true for F2. Size toggles are still undone below.
        if (rep) {
            i386_rep_prefix(s, b == 0xF2);
            break;
        }
        bool prefix = b == 0x26 || b == 0x2E || b == 0x36 || b == 0x3E || b == 0x64 || b == 0x65 ||
                      b == 0x66 || b == 0x67 || b == 0xF0;
        // The first byte that is not a prefix runs through the current table, and that ends the
        // loop.
        if (!prefix) {
            s->cur_table[b](s);
            break;
        }
        // eip - insn_eip counts the bytes consumed so far. Before the fault is raised, both size
        // toggles are undone and cleared, so the fault sees the sizes from before the prefixes.
        if (s->eip - s->insn_eip >= I386_MAX_INSN_LENGTH) {
            if (op_toggle) {
                s->operand32 ^= 1;
                i386_select_tables(s);
                op_toggle = 0;
            }
            if (addr_toggle) s->address32 ^= 1;
            addr_toggle = 0;
            i386_instruction_too_long(s);
            return;
        }
        b = i386_fetch_byte(s);
        // s->opcode is kept in step so the handler dispatched next sees the byte actually being
        // executed.
        s->opcode = b;
    }
    // An instruction that loaded a code segment of the other size keeps the size it set.
    if (op_toggle && s->seg[I386_CS].is32 == cs_is32) {
        s->operand32 ^= 1;
        i386_select_tables(s);
    }
    // The address size is always restored; only the operand size depends on the CS check above.
    if (addr_toggle) s->address32 ^= 1;
}

namespace {

template <int SEG, int W>
void push_seg(i386_state* s) {
    i386_push_w(s, W, s->seg[SEG].selector);
    i386_charge(s, 17);
}

template <int SEG, int W>
void pop_seg(i386_state* s) {
    // The interrupt hold applies only to POP SS and only when interrupts were enabled; otherwise
    // iflag is left alone.
    if (SEG == I386_SS && s->iflag) {
        // Hold interrupts off until the instruction after this one (normally the ESP load).
        s->iflag = 0;
        s->sti_pending = 1;
    }
    // The selector is stored first, and then i386_reload_segment rebuilds that segment from it.
    s->seg[SEG].selector = uint16_t(i386_pop_w(s, W));
    i386_reload_segment(s, SEG);
    i386_charge(s, 22);
}

template <int R, int W>
void push_reg(i386_state* s) {
    // A 16-bit push sends only the low half of the register.
    i386_push_w(s, W, W == 16 ? (s->gpr[R] & 0xFFFF) : s->gpr[R]);
    i386_charge(s, 16);
}

template <int R, int W>
void pop_reg(i386_state* s) {
    uint32_t v = i386_pop_w(s, W);
    if (W == 16) i386_set_reg16(s, 2 * R, v);
    else s->gpr[R] = v;
    i386_charge(s, 21);
}

template <int W>
void pusha(i386_state* s) {
    uint32_t m = W == 16 ? 0xFFFFu : 0xFFFFFFFFu;
    // SP is captured before the loop, so the slot for ESP holds its value from before PUSHA
    // started. Example: W=16, SP=0x100: eight pushes in register order 0-7, the SP slot holds
    // 0x100, and SP ends at 0xF0.
    uint32_t sp = s->gpr[I386_ESP] & m;
    for (int r = 0; r < 8; ++r) i386_push_w(s, W, r == I386_ESP ? sp : (s->gpr[r] & m));
    i386_charge(s, 19);
}

template <int W>
void popa(i386_state* s) {
    // Registers are popped in the reverse of PUSHA's order. The ESP slot is skipped by adjusting
    // the stack by W/8 bytes instead of popping into ESP.
    for (int r = 7; r >= 0; --r) {
        if (r == I386_ESP) {
            i386_stack_adjust(s, W / 8);
            continue;
        }
        uint32_t v = i386_pop_w(s, W);
        if (W == 16) i386_set_reg16(s, 2 * r, v);
        else s->gpr[r] = v;
    }
    i386_charge(s, 23);
}

// Sign-extends a 16-bit value to 32 bits; any other width passes through unchanged.
inline int32_t sext(uint32_t v, int w) {
    return w == 16 ? int32_t(int16_t(uint16_t(v))) : int32_t(v);
}

template <int W>
void bound(i386_state* s) {
    uint8_t modrm = i386_fetch_byte(s);
    int32_t lo, hi;
    if (modrm >= 0xC0) {
        // The register form uses that one register as both the lower and the upper bound.
        lo = hi = sext(i386_rm_get(s, modrm, W), W);
    } else {
        uint32_t a;
        if (!i386_modrm_address(s, modrm, &a)) return;
        lo = sext(i386_read_w(s, a, W), W);
        hi = sext(i386_read_w(s, a + W / 8, W), W);
    }
    int32_t idx = sext(i386_reg_get(s, modrm, W), W);
    // The comparison is signed and inclusive. Example: W=16, index 0xFFFF is -1, which fails
    // against a lower bound of 0 and raises vector 5.
    if (idx >= lo && idx <= hi) {
        i386_charge(s, 199);
    } else {
        i386_charge(s, 200);
        i386_raise_fault(s, 5);
    }
}

void arpl(i386_state* s) {
    uint8_t modrm = i386_fetch_byte(s);
    uint32_t src = i386_reg_get(s, modrm, 16);
    if (modrm >= 0xC0) {
        uint32_t d = i386_rm_get(s, modrm, 16);
        // The destination's RPL is raised to the source's only when it is lower, and ZF reports
        // whether it changed. Example: d=0x0010, src=0x0003 gives 0x0013 and ZF=1.
        if ((d & 3) < (src & 3)) {
            i386_rm_set(s, modrm, 16, (d & 0xFFFC) | (src & 3));
            s->zf = 1;
        } else {
            s->zf = 0;
        }
    } else {
        uint32_t a;
        if (!i386_modrm_address(s, modrm, &a)) return;
        uint32_t d = i386_read16(s, a);
        if ((d & 3) < (src & 3)) {
            i386_write16(s, a, (d & 0xFFFC) | (src & 3));
            s->zf = 1;
        } else {
            s->zf = 0;
        }
    }
}

template <int W>
void push_imm(i386_state* s) {
    i386_push_w(s, W, i386_fetch_w(s, W));
    i386_charge(s, 18);
}

void push_imm8(i386_state* s) {
    // The byte is sign-extended and then pushed at the current operand size. Example: 0xFF pushes
    // 0xFFFFFFFF, or 0xFFFF in 16-bit mode.
    uint32_t v = uint32_t(int32_t(int8_t(i386_fetch_byte(s))));
    if (s->operand32) i386_push32(s, v);
    else i386_push16(s, v & 0xFFFF);
    i386_charge(s, 18);
}

template <int W, bool IMM8>
void imul_imm(i386_state* s) {
    uint8_t modrm = i386_fetch_byte(s);
    uint32_t src, a;
    const bool reg = modrm >= 0xC0;
    // i386_rm_read returns false when the operand cannot be read, and the handler then stops
    // before fetching the immediate.
    if (!i386_rm_read(s, modrm, W, &src, &a)) return;
    i386_charge(s, W == 16 ? (reg ? 93 : 94) : (reg ? 95 : 96));
    // The immediate follows the ModR/M operand bytes, so it is fetched only after i386_rm_read has
    // consumed any displacement.
    int64_t imm = IMM8 ? int64_t(int8_t(i386_fetch_byte(s))) : int64_t(sext(i386_fetch_w(s, W), W));
    int64_t product = int64_t(sext(src, W)) * imm;  // at most 2^62 in magnitude
    uint32_t low = uint32_t(uint64_t(product)) & (W == 16 ? 0xFFFFu : 0xFFFFFFFFu);
    i386_reg_set(s, modrm, W, low);
    // CF and OF are both set when the truncated result, sign-extended back, differs from the full
    // product. Example: W=16, src 0x4000 times 2 is 32768; low 0x8000 reads back as -32768, so
    // CF=OF=1.
    s->cf = s->of = int64_t(sext(low, W)) != product;
}

void insb(i386_state* s) { i386_string_in(s, 1); }
template <int W>
void insw(i386_state* s) { i386_string_in(s, W / 8); }
void outsb(i386_state* s) { i386_string_out(s, 1); }
template <int W>
void outsw(i386_state* s) { i386_string_out(s, W / 8); }


// Short jumps move eip and fetch_linear together and skip the fetch-region lookup.
template <int CC>
void jcc8(i386_state* s) {
    // The displacement is sign-extended, and unsigned addition wraps, so a jump can go backward.
    // Example: 0xFE gives 0xFFFFFFFE, which lands eip back on this two-byte jump.
    uint32_t disp = uint32_t(int32_t(int8_t(i386_fetch_byte(s))));
    if (i386_condition<CC>(s)) {
        s->eip += disp;
        s->fetch_linear += disp;
        i386_charge(s, 182);
    } else {
        i386_charge(s, 184);
    }
}

// BOTH puts one handler in both operand-size columns; SIZED picks the 16- and 32-bit instances of
// a template.
#define BOTH(op, h) {op, I386_OP_VALID, h, h}
#define SIZED(op, h) {op, I386_OP_VALID, h<16>, h<32>}
#define PUSHPOP(r)                                                            \
    {0x50 + r, I386_OP_VALID, push_reg<r, 16>, push_reg<r, 32>},              \
    {0x58 + r, I386_OP_VALID, pop_reg<r, 16>, pop_reg<r, 32>}
#define JCC(cc) BOTH(0x70 + cc, jcc8<cc>)

const i386_opcode_entry stack_entries[] = {
    {0x06, I386_OP_VALID, push_seg<I386_ES, 16>, push_seg<I386_ES, 32>},
    {0x07, I386_OP_VALID, pop_seg<I386_ES, 16>, pop_seg<I386_ES, 32>},
    {0x0E, I386_OP_VALID, push_seg<I386_CS, 16>, push_seg<I386_CS, 32>},
    BOTH(0x0F, i386_escape_0f),
    {0x16, I386_OP_VALID, push_seg<I386_SS, 16>, push_seg<I386_SS, 32>},
    {0x17, I386_OP_VALID, pop_seg<I386_SS, 16>, pop_seg<I386_SS, 32>},
    {0x1E, I386_OP_VALID, push_seg<I386_DS, 16>, push_seg<I386_DS, 32>},
    {0x1F, I386_OP_VALID, pop_seg<I386_DS, 16>, pop_seg<I386_DS, 32>},
    BOTH(0x26, i386_prefix), BOTH(0x2E, i386_prefix), BOTH(0x36, i386_prefix),
    BOTH(0x3E, i386_prefix), BOTH(0x64, i386_prefix), BOTH(0x65, i386_prefix),
    BOTH(0x66, i386_prefix), BOTH(0x67, i386_prefix),
    BOTH(0xF0, i386_prefix), BOTH(0xF2, i386_prefix), BOTH(0xF3, i386_prefix),
    PUSHPOP(0), PUSHPOP(1), PUSHPOP(2), PUSHPOP(3), PUSHPOP(4), PUSHPOP(5), PUSHPOP(6), PUSHPOP(7),
    SIZED(0x60, pusha),
    SIZED(0x61, popa),
    SIZED(0x62, bound),
    BOTH(0x63, arpl),
    SIZED(0x68, push_imm),
    {0x69, I386_OP_VALID, imul_imm<16, false>, imul_imm<32, false>},
    BOTH(0x6A, push_imm8),
    {0x6B, I386_OP_VALID, imul_imm<16, true>, imul_imm<32, true>},
    BOTH(0x6C, insb),
    SIZED(0x6D, insw),
    BOTH(0x6E, outsb),
    SIZED(0x6F, outsw),
    JCC(0x0), JCC(0x1), JCC(0x2), JCC(0x3), JCC(0x4), JCC(0x5), JCC(0x6), JCC(0x7),
    JCC(0x8), JCC(0x9), JCC(0xA), JCC(0xB), JCC(0xC), JCC(0xD), JCC(0xE), JCC(0xF),
};

}  // namespace

// The entry count is derived from the array size, as in the other opcode families.
extern const i386_opcode_family i386_ops_stack_family = {
    stack_entries, sizeof(stack_entries) / sizeof(stack_entries[0])};
