// NEC arithmetic, logic and flag instructions.
#include "Emulator/nec/nec_hot.h"

namespace nec_detail {
namespace {

// Form 0: r/m8, r8.
template <int K>
NEC_COLD void rm8_r8_mem(nec_state* s, uint8_t m, uint32_t v) {
    // The effective address is computed once and used for both the read and the write-back. K 7
    // discards the result, so memory is left unwritten and 11 cycles are charged instead of 16.
    uint32_t ea = nec_ea_table[m](s);
    uint32_t r = alu_op<8>(s, K, rd8(s, ea), v);
    if (K != 7) {
        wr8(s, ea, (uint8_t)r);
        charge(s, 16);
    } else {
        charge(s, 11);
    }
}
template <int K>
void op_rm8_r8(nec_state* s) {
    uint8_t m = fetch8(s);
    // The reg field is the source; it is read before the split so the memory form receives it as
    // v.
    uint32_t v = regb(s, modrm_reg_byte[m]);
    // ModR/M values from 0xC0 up name a register in the rm field; all lower values address memory
    // and go to the out-of-line form.
    if (m < 0xC0) return rm8_r8_mem<K>(s, m, v);
    uint8_t& d = regb(s, modrm_rm_byte[m]);
    uint32_t r = alu_op<8>(s, K, d, v);
    if (K != 7) d = (uint8_t)r;
    charge(s, 2);
}


// Form 2: r8, r/m8.
template <int K>
NEC_COLD void r8_rm8_mem(nec_state* s, uint8_t m) {
    // Here the register is the destination and memory the source; the cost is charged before the
    // operation, and K 7 again leaves the register unchanged.
    uint8_t& d = regb(s, modrm_reg_byte[m]);
    uint32_t v = rd8(s, nec_ea_table[m](s));
    charge(s, 11);
    uint32_t r = alu_op<8>(s, K, d, v);
    if (K != 7) d = (uint8_t)r;
}
template <int K>
void op_r8_rm8(nec_state* s) {
    uint8_t m = fetch8(s);
    if (m < 0xC0) return r8_rm8_mem<K>(s, m);
    uint8_t& d = regb(s, modrm_reg_byte[m]);
    uint32_t v = regb(s, modrm_rm_byte[m]);
    charge(s, 2);
    uint32_t r = alu_op<8>(s, K, d, v);
    if (K != 7) d = (uint8_t)r;
}

// Form 3: r16, r/m16.
template <int K>
NEC_COLD void r16_rm16_mem(nec_state* s, uint8_t m) {
    uint16_t& d = s->regs[modrm_reg_word[m]];
    uint32_t ea = nec_ea_table[m](s);
    uint32_t v = rd16(s, ea);
    // A word at an odd address costs four more cycles: ea 0x1001 charges 15, ea 0x1000 charges 11.
    charge(s, (ea & 1) ? 15 : 11);
    uint32_t r = alu_op<16>(s, K, d, v);
    if (K != 7) d = (uint16_t)r;
}
template <int K>
void op_r16_rm16(nec_state* s) {
    uint8_t m = fetch8(s);
    if (m < 0xC0) return r16_rm16_mem<K>(s, m);
    uint16_t& d = s->regs[modrm_reg_word[m]];
    uint32_t v = s->regs[modrm_rm_word[m]];
    charge(s, 2);
    uint32_t r = alu_op<16>(s, K, d, v);
    if (K != 7) d = (uint16_t)r;
}

// Forms 4 and 5 work on AL or AW with an immediate and cost 4 cycles at either width.
template <int K>
void op_al_imm(nec_state* s) {
    uint32_t r = alu_op<8>(s, K, regb(s, AL), fetch8(s));
    if (K != 7) regb(s, AL) = (uint8_t)r;
    charge(s, 4);
}

template <int K>
void op_aw_imm(nec_state* s) {
    uint32_t r = alu_op<16>(s, K, s->regs[AW], fetch16(s));
    if (K != 7) s->regs[AW] = (uint16_t)r;
    charge(s, 4);
}

// 80, 82: r/m8, imm8.
void op_grp1_8(nec_state* s) {
    uint8_t m = fetch8(s);
    // The reg field selects the operation, so 80 and 82 run the same eight operations as the
    // families installed below.
    int k = (m >> 3) & 7;
    if (m >= 0xC0) {
        uint8_t& d = regb(s, modrm_rm_byte[m]);
        uint32_t r = alu_op<8>(s, k, d, fetch8(s));
        if (k != 7) d = (uint8_t)r;
        charge(s, 4);
        return;
    }
    // The immediate comes after any displacement bytes, so it is fetched only once the effective
    // address has been worked out; K 7 skips the write and costs 13 instead of 18.
    uint32_t ea = nec_ea_table[m](s);
    uint32_t d = rd8(s, ea);
    uint32_t r = alu_op<8>(s, k, d, fetch8(s));
    if (k != 7) {
        wr8(s, ea, (uint8_t)r);
        charge(s, 18);
    } else {
        charge(s, 13);
    }
}


void op_test_rm8_r8(nec_state* s) {
    uint8_t m = fetch8(s);
    uint32_t v = regb(s, modrm_reg_byte[m]);
    uint32_t d = rm_read8(s, m);
    alu_logic<8>(s, d & v);
    charge(s, m >= 0xC0 ? 2 : 10);
}

void op_test_rm16_r16(nec_state* s) {
    uint8_t m = fetch8(s);
    uint32_t v = s->regs[modrm_reg_word[m]];
    uint32_t d = rm_read16(s, m);
    alu_logic<16>(s, d & v);
    // Memory form: 14 cycles when the address in last_ea is odd, 10 when even.
    charge(s, m >= 0xC0 ? 2 : ((last_ea & 1) ? 14 : 10));
}

void op_test_al(nec_state* s) {
    alu_logic<8>(s, regb(s, AL) & fetch8(s));
    charge(s, 4);
}

void op_test_aw(nec_state* s) {
    alu_logic<16>(s, s->regs[AW] & fetch16(s));
    charge(s, 4);
}


// TEST with an immediate: CF = OF = 0, SZP, AF kept.
template <int W>
void test_imm(nec_state* s, uint32_t d, uint32_t v) {
    s->carry_val = 0;
    s->over_val = 0;
    set_szp<W>(s, d & v);
}

void op_f6(nec_state* s) {
    uint8_t m = fetch8(s);
    int op = (m >> 3) & 7;
    const bool reg = m >= 0xC0;
    // The reg field picks the operation: 0 TEST with an immediate, 2 NOT, 3 NEG, and 4 to 7 go to
    // mul_div8.
    switch (op) {
    case 0: {
        uint32_t d = rm_read8(s, m);
        test_imm<8>(s, d, fetch8(s));
        charge(s, reg ? 4 : 11);
        break;
    }
    case 1:
        // Sub-op 1 still reads its operand, so any displacement bytes are consumed; it then only
        // logs and charges no cycles.
        rm_read8(s, m);
        NEC_MSG(s, "Undefined opcode 0xf6 0x08\n");
        break;
    case 2:
        rm_write8(s, m, ~rm_read8(s, m));
        charge(s, reg ? 2 : 16);
        break;
    case 3: {
        uint32_t v = rm_read8(s, m);
        // NEG subtracts from zero and sets CF exactly when the operand is non-zero: 0 gives 0 with
        // CF 0, 1 gives 0xFF in the low byte with CF 1.
        uint32_t r = 0u - v;
        s->carry_val = v != 0;
        set_szp<8>(s, r);
        rm_write8(s, m, r);
        charge(s, reg ? 2 : 16);
        break;
    }
    default:
        mul_div8(s, op, m);
        break;
    }
}

void op_f7(nec_state* s) {
    uint8_t m = fetch8(s);
    int op = (m >> 3) & 7;
    const bool reg = m >= 0xC0;
    // Same layout as op_f6 on words, with a 16-bit immediate for TEST and mul_div16 for sub-ops 4
    // to 7.
    switch (op) {
    case 0: {
        uint32_t d = rm_read16(s, m);
        test_imm<16>(s, d, fetch16(s));
        charge(s, reg ? 4 : 11);
        break;
    }
    case 1:
        rm_read16(s, m);
        NEC_MSG(s, "Undefined opcode 0xf7 0x08\n");
        break;
    case 2:
        rm_write16(s, m, ~rm_read16(s, m));
        charge(s, reg ? 2 : 16);
        break;
    case 3: {
        uint32_t v = rm_read16(s, m);
        uint32_t r = 0u - v;
        s->carry_val = v != 0;
        set_szp<16>(s, r);
        rm_write16(s, m, r);
        charge(s, reg ? 2 : 16);
        break;
    }
    default:
        mul_div16(s, op, m);
        break;
    }
}


void op_cbw(nec_state* s) {
    // AH is filled with copies of AL's sign bit: AL 0x80 gives AH 0xFF, AL 0x7F gives AH 0.
    regb(s, AH) = (regb(s, AL) & 0x80) ? 0xFF : 0x00;
    charge(s, 2);
}
void op_cwd(nec_state* s) {
    s->regs[DW] = (s->regs[AW] & 0x8000) ? 0xFFFF : 0x0000;
    charge(s, 4);
}
void op_cmc(nec_state* s) {
    s->carry_val = CF(s) ? 0 : 1;
    charge(s, 2);
}
void op_clc(nec_state* s) {
    s->carry_val = 0;
    charge(s, 2);
}
void op_stc(nec_state* s) {
    s->carry_val = 1;
    charge(s, 2);
}
void op_cli(nec_state* s) {
    s->int_flag = 0;
    charge(s, 2);
}
void op_sti(nec_state* s) {
    s->int_flag = 1;
    charge(s, 2);
}
void op_cld(nec_state* s) {
    s->dir_flag = 0;
    charge(s, 2);
}
void op_std(nec_state* s) {
    s->dir_flag = 1;
    charge(s, 2);
}
void op_sahf(nec_state* s) {
    // Each carrier is written so that the flag derived from it matches the bit in AH: ZF is set
    // when zero_val is zero, so bit 6 set stores 0; parity_val 0 and 1 differ in low-byte parity,
    // so bit 2 chooses between them; sign_val -1 is negative for SF.
    uint32_t f = regb(s, AH);
    s->carry_val = f & 1;
    s->parity_val = (f & 4) ? 0 : 1;
    s->aux_val = f & 0x10;
    s->zero_val = (f & 0x40) ? 0 : 1;
    s->sign_val = (f & 0x80) ? -1 : 0;
    charge(s, 3);
}
void op_lahf(nec_state* s) {
    regb(s, AH) = (uint8_t)compose_flags(s);
    charge(s, 3);
}

template <int K>
void install_family(nec_handler* t) {
    t[8 * K + 0] = op_rm8_r8<K>;
    t[8 * K + 1] = op_rm16_r16<K>;
    t[8 * K + 2] = op_r8_rm8<K>;
    t[8 * K + 3] = op_r16_rm16<K>;
    t[8 * K + 4] = op_al_imm<K>;
    t[8 * K + 5] = op_aw_imm<K>;
}

template <int R>
void install_incdec(nec_handler* t) {
    t[0x40 + R] = op_inc<R>;
    t[0x48 + R] = op_dec<R>;
    if (R < 7) install_incdec<(R < 7 ? R + 1 : 7)>(t);
}

}  // namespace

void install_alu(nec_handler* t) {
    install_family<0>(t);
    install_family<1>(t);
    install_family<2>(t);
    install_family<3>(t);
    install_family<4>(t);
    install_family<5>(t);
    install_family<6>(t);
    install_family<7>(t);
    install_incdec<0>(t);
    // 80 and 82 share one handler; 81 and 83 differ only in the template flag.
    t[0x80] = op_grp1_8;
    t[0x81] = op_grp1_16<false>;
    t[0x82] = op_grp1_8;
    t[0x83] = op_grp1_16<true>;
    t[0x84] = op_test_rm8_r8;
    t[0x85] = op_test_rm16_r16;
    t[0xA8] = op_test_al;
    t[0xA9] = op_test_aw;
    t[0xF6] = op_f6;
    t[0xF7] = op_f7;
    t[0xFE] = op_fe;
    t[0x98] = op_cbw;
    t[0x99] = op_cwd;
    t[0xF5] = op_cmc;
    t[0xF8] = op_clc;
    t[0xF9] = op_stc;
    t[0xFA] = op_cli;
    t[0xFB] = op_sti;
    t[0xFC] = op_cld;
    t[0xFD] = op_std;
    t[0x9E] = op_sahf;
    t[0x9F] = op_lahf;
}

}  // namespace nec_detail
