// i386 immediate group, TEST, XCHG, MOV, segment moves, LEA and POP r/m (80-8F); NOP/XCHG with
// the accumulator, sign extensions, flag transfers (90-9F but 9A); MOV with a memory offset and
// TEST with an immediate (A0-A3, A8, A9); immediate moves and LES/LDS (B0-BF, C4-C7).
#include "Emulator/i386/i386_internal.h"

namespace {

inline uint32_t sext8(uint32_t v) { return uint32_t(int32_t(int8_t(uint8_t(v)))); }

// The op argument is the ModR/M reg field, 0 to 7, in the same order as the two-operand families.
// Value 7 compares through the default subtraction, and callers discard the result.
inline uint32_t group_alu(i386_state* s, int op, uint32_t d, uint32_t v, int w) {
    switch (op) {
    case 0: return i386_alu_add(s, d, v, w);
    case 1: return i386_alu_or(s, d, v, w);
    case 2: return i386_alu_adc(s, d, v, w);
    case 3: return i386_alu_sbb(s, d, v, w);
    case 4: return i386_alu_and(s, d, v, w);
    case 5: return i386_alu_sub(s, d, v, w);
    case 6: return i386_alu_xor(s, d, v, w);
    default: return i386_alu_sub(s, d, v, w);
    }
}

// 80/82 (W 8), 81 (W 16/32), 83 (W 16/32 with IMM8 sign-extended).
template <int W, bool IMM8>
void group_imm(i386_state* s) {
    uint8_t modrm = i386_fetch_byte(s);
    int op = (modrm >> 3) & 7;
    // The immediate is fetched lazily, so it comes after any displacement consumed by address
    // formation. With IMM8 the byte is sign-extended and then masked: 0xFF becomes 0xFFFF at width
    // 16 and 0xFFFFFFFF at width 32.
    auto imm = [&]() { return IMM8 ? (sext8(i386_fetch_byte(s)) & i386_width_mask(W)) : i386_fetch_w(s, W); };
    if (modrm >= 0xC0) {
        uint32_t r = group_alu(s, op, i386_rm_get(s, modrm, W), imm(), W);
        // Only reg field 7 (CMP) skips the write-back.
        if (op != 7) i386_rm_set(s, modrm, W, r);
        i386_charge(s, op == 7 ? 58 : 48);
    } else {
        uint32_t a;
        if (!i386_modrm_address(s, modrm, &a)) return;
        // The memory operand is read before the immediate is fetched, and both happen after the
        // address is formed.
        uint32_t d = i386_read_w(s, a, W);
        uint32_t r = group_alu(s, op, d, imm(), W);
        if (op != 7) i386_write_w(s, a, W, r);
        i386_charge(s, op == 7 ? 59 : 49);
    }
}

template <int W>
void test_rm_r(i386_state* s) {
    uint8_t modrm = i386_fetch_byte(s);
    if (modrm >= 0xC0) {
        // TEST is an AND kept only for its flags; the result is dropped.
        i386_alu_and(s, i386_rm_get(s, modrm, W), i386_reg_get(s, modrm, W), W);
        i386_charge(s, 64);
    } else {
        uint32_t a;
        if (!i386_modrm_address(s, modrm, &a)) return;
        i386_alu_and(s, i386_read_w(s, a, W), i386_reg_get(s, modrm, W), W);
        i386_charge(s, 65);
    }
}

template <int W>
void xchg_rm_r(i386_state* s) {
    uint8_t modrm = i386_fetch_byte(s);
    // The register value is saved first, because the next step overwrites that register.
    uint32_t r = i386_reg_get(s, modrm, W);
    if (modrm >= 0xC0) {
        i386_reg_set(s, modrm, W, i386_rm_get(s, modrm, W));
        i386_rm_set(s, modrm, W, r);
        i386_charge(s, 24);
    } else {
        uint32_t a;
        if (!i386_modrm_address(s, modrm, &a)) return;
        // Memory is read before it is written, so the old memory value reaches the register.
        i386_reg_set(s, modrm, W, i386_read_w(s, a, W));
        i386_write_w(s, a, W, r);
        i386_charge(s, 25);
    }
}

template <int W>
void mov_rm_r(i386_state* s) {
    uint8_t modrm = i386_fetch_byte(s);
    if (modrm >= 0xC0) {
        i386_rm_set(s, modrm, W, i386_reg_get(s, modrm, W));
        i386_charge(s, 0);
    } else {
        uint32_t a;
        if (!i386_modrm_address(s, modrm, &a)) return;
        i386_write_w(s, a, W, i386_reg_get(s, modrm, W));
        i386_charge(s, 1);
    }
}

template <int W>
void mov_r_rm(i386_state* s) {
    uint8_t modrm = i386_fetch_byte(s);
    if (modrm >= 0xC0) {
        i386_reg_set(s, modrm, W, i386_rm_get(s, modrm, W));
        i386_charge(s, 0);
    } else {
        uint32_t a;
        if (!i386_modrm_address(s, modrm, &a)) return;
        i386_reg_set(s, modrm, W, i386_read_w(s, a, W));
        i386_charge(s, 2);
    }
}

// 8C: reg 6 and 7 name no segment register; the 386 treats them as invalid encodings.
void mov_rm_sreg(i386_state* s) {
    uint8_t modrm = i386_fetch_byte(s);
    int sr = (modrm >> 3) & 7;
    if (sr > 5) {
        i386_invalid_opcode(s);
        return;
    }
    // Only the selector is stored, never the cached base or limit. The register form writes 16
    // bits through rm_set.
    uint32_t v = s->seg[sr].selector;
    if (modrm >= 0xC0) {
        i386_rm_set(s, modrm, 16, v);
        i386_charge(s, 9);
    } else {
        uint32_t a;
        if (!i386_modrm_address(s, modrm, &a)) return;
        i386_write16(s, a, v);
        i386_charge(s, 10);
    }
}

void mov_sreg_rm(i386_state* s) {
    uint8_t modrm = i386_fetch_byte(s);
    int sr = (modrm >> 3) & 7;
    // Values above 5 are rejected before any operand byte is read or any state changes.
    if (sr > 5) {
        i386_invalid_opcode(s);
        return;
    }
    uint32_t v;
    if (modrm >= 0xC0) {
        v = i386_rm_get(s, modrm, 16);
        i386_charge(s, 7);
    } else {
        uint32_t a;
        if (!i386_modrm_address(s, modrm, &a)) return;
        v = i386_read16(s, a);
        i386_charge(s, 8);
    }
    if (sr == I386_SS && s->iflag) {
        // No maskable interrupt between MOV SS and the instruction after it (the ESP load).
        s->iflag = 0;
        // IF is cleared and sti_pending is set, so the run loop restores IF one instruction later.
        // A clear IF is left clear.
        s->sti_pending = 1;
    }
    s->seg[sr].selector = uint16_t(v);
    // The selector is stored before the reload, which rebuilds the segment from it.
    i386_reload_segment(s, sr);
}

template <int W>
void lea(i386_state* s) {
    uint8_t modrm = i386_fetch_byte(s);
    uint32_t off;
    int sg;
    // Only the offset is kept, and the segment from the effective address is ignored. No memory is
    // read.
    if (!modrm_to_EA(s, modrm, &off, &sg)) return;
    i386_reg_set(s, modrm, W, off);
    i386_charge(s, 30);
}

template <int W>
void pop_rm(i386_state* s) {
    uint8_t modrm = i386_fetch_byte(s);
    // If address formation fails after this line, the value has already been popped.
    uint32_t v = i386_pop_w(s, W);  // an ESP-based address uses the popped ESP
    if (modrm >= 0xC0) {
        i386_rm_set(s, modrm, W, v);
    } else {
        uint32_t a;
        if (!i386_modrm_address(s, modrm, &a)) return;
        i386_write_w(s, a, W, v);
    }
    i386_charge(s, 20);
}

// 0x90 is the accumulator exchange with register 0, so it only charges. XCHGA starts at register
// 1.
void nop(i386_state* s) { i386_charge(s, 213); }

template <int R, int W>
void xchg_acc(i386_state* s) {
    // The 16-bit form swaps only the low words, through index 0 and index 2 * R, and leaves the
    // upper halves in place.
    if (W == 16) {
        uint32_t a = s->gpr[I386_EAX] & 0xFFFF;
        i386_set_reg16(s, 0, s->gpr[R]);
        i386_set_reg16(s, 2 * R, a);
    } else {
        uint32_t a = s->gpr[I386_EAX];
        s->gpr[I386_EAX] = s->gpr[R];
        s->gpr[R] = a;
    }
    i386_charge(s, 24);
}

template <int W>
void cbw(i386_state* s) {
    // For example, AL 0x80 becomes AX 0xFF80, and the 32-bit form extends AX 0x8000 to EAX
    // 0xFFFF8000.
    if (W == 16) i386_set_reg16(s, 0, sext8(s->gpr[I386_EAX]));
    else s->gpr[I386_EAX] = uint32_t(int32_t(int16_t(uint16_t(s->gpr[I386_EAX]))));
    i386_charge(s, 111);
}

template <int W>
void cwd(i386_state* s) {
    // Bit 15 or bit 31 of the accumulator fills DX or EDX with ones or zeros.
    if (W == 16) i386_set_reg16(s, 2 * I386_EDX, (s->gpr[I386_EAX] & 0x8000) ? 0xFFFF : 0);
    else s->gpr[I386_EDX] = (s->gpr[I386_EAX] & 0x80000000u) ? 0xFFFFFFFFu : 0;
    i386_charge(s, 112);
}

// The handler changes no state and charges nothing.
void wait_op(i386_state*) {}

template <int W>
void pushf(i386_state* s) {
    uint32_t f = i386_compose_eflags(s);
    if (W == 16) i386_push16(s, f & 0xFFFF);
    else i386_push32(s, f & 0x00FCFFFFu);
    i386_charge(s, 43);
}

template <int W>
void popf(i386_state* s) {
    // The popped value goes to decompose at the handler's width, and any filtering happens inside
    // that routine.
    i386_decompose_eflags(s, i386_pop_w(s, W));
    i386_charge(s, 42);
}

void sahf(i386_state* s) {
    uint32_t ah = (s->gpr[I386_EAX] >> 8) & 0xFF;
    // Only bits 0, 1, 2, 4, 6 and 7 come from AH, and the upper 24 bits of the current flags are
    // kept.
    i386_decompose_eflags(s, (i386_compose_eflags(s) & 0xFFFFFF00u) | (ah & 0xD7));
    i386_charge(s, 44);
}

void lahf(i386_state* s) {
    // Position 1 is AH, matching MOVR8(4, 1) for opcode 0xB4.
    i386_set_reg8(s, 1, i386_compose_eflags(s) & 0xD7);
    i386_charge(s, 41);
}

inline uint32_t moffs_linear(i386_state* s) {
    // The offset width follows the address size, not the operand size. The segment is DS unless
    // overridden, and the sum is not masked.
    uint32_t off = s->address32 ? i386_fetch_dword(s) : i386_fetch_word(s);
    int sg = s->override_on ? int(s->override_seg) : I386_DS;
    return s->seg[sg].base + off;
}

inline void set_acc(i386_state* s, int w, uint32_t v) {
    if (w == 8) i386_set_reg8(s, 0, v);
    else if (w == 16) i386_set_reg16(s, 0, v);
    else s->gpr[I386_EAX] = v;
}

// The byte load costs 2 and the byte store 4; word and doubleword the other way round.
template <int W>
void mov_acc_moffs(i386_state* s) {
    uint32_t a = moffs_linear(s);
    set_acc(s, W, i386_read_w(s, a, W));
    i386_charge(s, W == 8 ? 4 : 6);
}

template <int W>
void mov_moffs_acc(i386_state* s) {
    uint32_t a = moffs_linear(s);
    i386_write_w(s, a, W, s->gpr[I386_EAX]);
    i386_charge(s, W == 8 ? 6 : 5);
}

template <int W>
void test_acc_imm(i386_state* s) {
    uint32_t imm = i386_fetch_w(s, W);
    // The accumulator is masked to W bits first, so the AND sees AL, AX or EAX.
    i386_alu_and(s, s->gpr[I386_EAX] & i386_width_mask(W), imm, W);
    i386_charge(s, W == 8 ? 53 : 68);
}

template <int POS>
void mov_r8_imm(i386_state* s) {
    // POS is 4 times the register index plus the byte within it: AL to BL are 0, 4, 8 and 12, and
    // AH to BH are 1, 5, 9 and 13.
    i386_set_reg8(s, POS, i386_fetch_byte(s));
    i386_charge(s, 3);
}

template <int R, int W>
void mov_r_imm(i386_state* s) {
    if (W == 16) i386_set_reg16(s, 2 * R, i386_fetch_word(s));
    else s->gpr[R] = i386_fetch_dword(s);
    i386_charge(s, 3);
}

template <int W>
void mov_rm_imm(i386_state* s) {
    uint8_t modrm = i386_fetch_byte(s);
    if (modrm >= 0xC0) {
        i386_rm_set(s, modrm, W, i386_fetch_w(s, W));
        i386_charge(s, 3);
    } else {
        uint32_t a;
        if (!i386_modrm_address(s, modrm, &a)) return;
        // The immediate is fetched after the address, because it follows any displacement.
        i386_write_w(s, a, W, i386_fetch_w(s, W));
        i386_charge(s, 4);
    }
}

// The register form has no pointer to load: the far-pointer routine reports it and raises the
// invalid-opcode exception, which charges nothing.
template <int W, int SEG>
void load_far(i386_state* s) {
    uint8_t modrm = i386_fetch_byte(s);
    // This steps back over the ModR/M byte, so the far-pointer routine reads it again itself.
    s->eip--;
    s->fetch_linear--;
    if (W == 16) load_far_pointer16(s, SEG);
    else load_far_pointer32(s, SEG);
    // Only the memory form charges here.
    if (modrm < 0xC0) i386_charge(s, SEG == I386_ES ? 32 : 31);
}

#define BOTH(op, h) {op, I386_OP_VALID, h, h}
#define SIZED(op, h) {op, I386_OP_VALID, h<16>, h<32>}
#define XCHGA(r) {0x90 + r, I386_OP_VALID, xchg_acc<r, 16>, xchg_acc<r, 32>}
#define MOVR8(r, pos) BOTH(0xB0 + r, mov_r8_imm<pos>)
// B8 to BF write a full register or its low word, according to operand size.
#define MOVRI(r) {0xB8 + r, I386_OP_VALID, mov_r_imm<r, 16>, mov_r_imm<r, 32>}

// 0x90 to 0x97 pair NOP with XCHGA 1 to 7. 0x9A is left to the control-transfer table.
const i386_opcode_entry move_entries[] = {
    {0x80, I386_OP_VALID, group_imm<8, false>, group_imm<8, false>},
    {0x81, I386_OP_VALID, group_imm<16, false>, group_imm<32, false>},
    {0x82, I386_OP_VALID, group_imm<8, false>, group_imm<8, false>},
    {0x83, I386_OP_VALID, group_imm<16, true>, group_imm<32, true>},
    BOTH(0x84, test_rm_r<8>),
    SIZED(0x85, test_rm_r),
    BOTH(0x86, xchg_rm_r<8>),
    SIZED(0x87, xchg_rm_r),
    BOTH(0x88, mov_rm_r<8>),
    SIZED(0x89, mov_rm_r),
    BOTH(0x8A, mov_r_rm<8>),
    SIZED(0x8B, mov_r_rm),
    BOTH(0x8C, mov_rm_sreg),
    SIZED(0x8D, lea),
    BOTH(0x8E, mov_sreg_rm),
    SIZED(0x8F, pop_rm),
    BOTH(0x90, nop),
    XCHGA(1), XCHGA(2), XCHGA(3), XCHGA(4), XCHGA(5), XCHGA(6), XCHGA(7),
    SIZED(0x98, cbw),
    SIZED(0x99, cwd),
    BOTH(0x9B, wait_op),
    SIZED(0x9C, pushf),
    SIZED(0x9D, popf),
    BOTH(0x9E, sahf),
    BOTH(0x9F, lahf),
    BOTH(0xA0, mov_acc_moffs<8>),
    SIZED(0xA1, mov_acc_moffs),
    BOTH(0xA2, mov_moffs_acc<8>),
    SIZED(0xA3, mov_moffs_acc),
    BOTH(0xA8, test_acc_imm<8>),
    SIZED(0xA9, test_acc_imm),
    MOVR8(0, 0), MOVR8(1, 4), MOVR8(2, 8), MOVR8(3, 12),
    MOVR8(4, 1), MOVR8(5, 5), MOVR8(6, 9), MOVR8(7, 13),
    MOVRI(0), MOVRI(1), MOVRI(2), MOVRI(3), MOVRI(4), MOVRI(5), MOVRI(6), MOVRI(7),
    {0xC4, I386_OP_VALID, load_far<16, I386_ES>, load_far<32, I386_ES>},
    {0xC5, I386_OP_VALID, load_far<16, I386_DS>, load_far<32, I386_DS>},
    BOTH(0xC6, mov_rm_imm<8>),
    SIZED(0xC7, mov_rm_imm),
};

}  // namespace

// The count is derived from the array size.
extern const i386_opcode_family i386_ops_move_family = {
    move_entries, sizeof(move_entries) / sizeof(move_entries[0])};
