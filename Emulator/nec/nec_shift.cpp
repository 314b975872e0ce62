// NEC shifts, rotates, multiplication, division and decimal adjustment.
#include "Emulator/nec/necpriv.h"

namespace nec_detail {
namespace {

// Computes the shift and rotate groups, the three-operand IMUL forms and the decimal adjustments.
// It also holds the multiply and divide bodies mul_div8 and mul_div16, which lie outside the
// anonymous namespace and take their operation from the caller. Shift handlers take the operation
// from the ModRM reg field and read the operand. They then charge base cycles, compute the result
// and flags in shift_one or shift_count, and write back to the same operand. Flags go to the
// state's *_val fields, with sign, zero and parity set through set_szp.
constexpr unsigned kMaxShift = 40;  // any count above the widest operand gives the same result

template <int W>
inline uint32_t top(uint32_t v) { return (v >> (W - 1)) & 1; }

// Counted form, n != 0 and reg field != 6. Returns the result.
template <int W>
uint32_t shift_count(nec_state* s, int op, uint32_t v, unsigned n) {
    const uint32_t mask = wmask<W>();
    switch (op) {
    // Rotates run bit by bit, looping up to 255 times; CF is the last bit moved across, and no
    // other flag changes.
    case 0: {  // ROL
        uint32_t cf = 0;
        for (unsigned i = 0; i < n; i++) {
            cf = top<W>(v);
            v = ((v << 1) | cf) & mask;
        }
        s->carry_val = cf;
        return v;
    }
    case 1: {  // ROR
        uint32_t cf = 0;
        for (unsigned i = 0; i < n; i++) {
            cf = v & 1;
            v = (v >> 1) | (cf << (W - 1));
        }
        s->carry_val = cf;
        return v;
    }
    // RCL rotates v and CF as one W+1-bit value: W = 8, v = 0x80, CF = 0, n = 1 gives 0x00 with CF
    // = 1.
    case 2: {  // RCL
        uint32_t cf = CF(s);
        for (unsigned i = 0; i < n; i++) {
            uint32_t t = (v << 1) | cf;
            cf = (t >> W) & 1;
            v = t & mask;
        }
        s->carry_val = cf;
        return v;
    }
    // RCR puts CF above bit W-1 and shifts right: W = 8, v = 0x01, CF = 1 gives 0x80 with CF = 1.
    case 3: {  // RCR
        uint32_t cf = CF(s);
        for (unsigned i = 0; i < n; i++) {
            uint32_t t = (cf << W) | v;
            cf = t & 1;
            v = t >> 1;
        }
        s->carry_val = cf;
        return v;
    }
    case 4: {  // SHL
        // Counts of 40 and above are clamped so that the 64-bit shift stays defined; the low 32
        // bits, which are all that set_szp and the result see, are then zero.
        uint64_t r = (uint64_t)v << (n < kMaxShift ? n : kMaxShift);
        s->carry_val = (uint32_t)(r & wcarry<W>());
        set_szp<W>(s, (uint32_t)r);
        return (uint32_t)r & mask;
    }
    case 5: {  // SHR
        // Shifting by n - 1 first leaves the last bit to fall out in bit 0 of t: v = 0x0C, n = 3
        // gives CF = 1 and result 0x01.
        unsigned k = n - 1;
        uint32_t t = k < 32 ? v >> k : 0;
        s->carry_val = t & 1;
        uint32_t r = t >> 1;
        set_szp<W>(s, r);
        return r & mask;
    }
    default: {  // SAR
        unsigned k = n - 1;
        // k is capped at 31, so large counts fill with the sign bit: W = 8, v = 0x80, n = 9 gives
        // CF = 1 and result 0xFF.
        int32_t t = sext<W>(v) >> (k < 31 ? k : 31);
        s->carry_val = (uint32_t)t & 1;
        int32_t r = t >> 1;
        set_szp<W>(s, (uint32_t)r);
        return (uint32_t)r & mask;
    }
    }
}

// By-1 forms.
template <int W>
uint32_t shift_one(nec_state* s, int op, uint32_t v) {
    const uint32_t mask = wmask<W>();
    uint32_t r;
    // Each by-1 form also sets over_val; for left shifts and rotates it is bit W-1 of v ^ (v <<
    // 1), which is set when the top two bits of v differ.
    switch (op) {
    case 0:
        s->carry_val = top<W>(v);
        r = ((v << 1) | top<W>(v)) & mask;
        s->over_val = top<W>(v ^ (v << 1));
        return r;
    case 1:
        s->carry_val = v & 1;
        r = (v >> 1) | ((v & 1) << (W - 1));
        s->over_val = top<W>(r) ^ top<W>(v);
        return r;
    case 2:
        r = ((v << 1) | CF(s)) & mask;
        s->carry_val = top<W>(v);
        s->over_val = top<W>(v ^ (v << 1));
        return r;
    case 3:
        r = (CF(s) << (W - 1)) | (v >> 1);
        s->carry_val = v & 1;
        s->over_val = top<W>(v ^ r);
        return r;
    case 4:
        r = (v << 1) & mask;
        s->carry_val = top<W>(v);
        set_szp<W>(s, r);
        s->over_val = top<W>(v ^ (v << 1));
        return r;
    case 5:
        r = v >> 1;
        s->carry_val = v & 1;
        set_szp<W>(s, r);
        s->over_val = top<W>(v);
        return r;
    default:
        r = (uint32_t)(sext<W>(v) >> 1) & mask;
        s->carry_val = v & 1;
        set_szp<W>(s, r);
        s->over_val = 0;
        return r;
    }
}

template <int W>
inline uint32_t read_rm(nec_state* s, uint8_t m) {
    return W == 8 ? rm_read8(s, m) : rm_read16(s, m);
}
template <int W>
inline void write_rm(nec_state* s, uint8_t m, uint32_t v) {
    if (W == 8) rm_write8(s, m, v);
    else rm_write16(s, m, v);
}

// D0 / D1.
template <int W>
void op_shift1(nec_state* s) {
    uint8_t m = fetch8(s);
    int op = (m >> 3) & 7;
    // The operand is read, consuming any displacement, before the reg field is checked, so the
    // undefined field 6 still consumes it and charges the base cycles.
    uint32_t v = read_rm<W>(s, m);
    charge(s, m >= 0xC0 ? 6 : 16);
    if (op == 6) {
        if (W == 8) NEC_MSG(s, "Undefined opcode 0xd0 0x30 (SHLA)\n");
        else NEC_MSG(s, "Undefined opcode 0xd1 0x30 (SHLA)\n");
        return;
    }
    if (op >= 4) charge(s, 1);
    write_rm<W>(s, m, shift_one<W>(s, op, v));
}

// D2 / D3 (count in CL) and C0 / C1 (immediate count).
template <int W, bool IMM>
void op_shiftn(nec_state* s) {
    uint8_t m = fetch8(s);
    int op = (m >> 3) & 7;
    uint32_t v = read_rm<W>(s, m);
    unsigned n = IMM ? fetch8(s) : regb(s, CL);
    charge(s, m >= 0xC0 ? 7 : 19);
    // A zero count leaves the operand and flags untouched but keeps the base charge; CL = 5 on a
    // register costs 7 + 5 = 12.
    if (n == 0) return;
    if (op == 6) {
        const uint8_t opcode = IMM ? (W == 8 ? 0xC0 : 0xC1) : (W == 8 ? 0xD2 : 0xD3);
        NEC_MSG(s, "Undefined opcode 0x%02x 0x30 (SHLA)\n", opcode);
        return;
    }
    charge(s, (int)n);
    write_rm<W>(s, m, shift_count<W>(s, op, v, n));
}

void divide_error(nec_state* s) { nec_interrupt(s, 0, NEC_SRC_INSTRUCTION); }

void op_imul_imm(nec_state* s, bool imm8) {
    uint8_t m = fetch8(s);
    int32_t src = (int16_t)rm_read16(s, m);
    int32_t imm = imm8 ? (int32_t)(int8_t)fetch8(s) : (int32_t)(int16_t)fetch16(s);
    // The 16-bit signed operands multiply exactly in int32; 0x4000 * 2 stores 0x8000 and sets CF
    // and OF, since the product lies outside int16.
    int32_t p = src * imm;
    s->regs[modrm_reg_word[m]] = (uint16_t)p;
    uint32_t out = (p < -0x8000 || p > 0x7FFF) ? 1 : 0;
    s->carry_val = out;
    s->over_val = out;
    if (imm8) charge(s, m >= 0xC0 ? 31 : 39);
    else charge(s, m >= 0xC0 ? 38 : 47);
}
void op_imul_imm16(nec_state* s) { op_imul_imm(s, false); }
void op_imul_imm8(nec_state* s) { op_imul_imm(s, true); }

void op_daa(nec_state* s) {
    uint32_t al = regb(s, AL);
    // The low nibble is adjusted first and its carry is ORed into carry_val: AL = 0x9A with flags
    // clear becomes 0xA0, then 0x00 with CF = 1.
    if (AF(s) || (al & 0x0F) > 9) {
        uint32_t t = al + 6;
        al = t & 0xFF;
        s->aux_val = 1;
        s->carry_val |= t & 0x100;
    }
    if (CF(s) || al > 0x9F) {
        al = (al + 0x60) & 0xFF;
        s->carry_val = 1;
    }
    regb(s, AL) = (uint8_t)al;
    set_szp<8>(s, al);
    charge(s, 3);
}
void op_das(nec_state* s) {
    uint32_t al = regb(s, AL);
    if (AF(s) || (al & 0x0F) > 9) {
        // A borrow wraps t past zero and sets bit 8, which raises CF: AL = 0x03 with AF set gives
        // t = 0xFFFFFFFD.
        uint32_t t = al - 6;
        al = t & 0xFF;
        s->aux_val = 1;
        s->carry_val |= t & 0x100;
    }
    if (CF(s) || al > 0x9F) {
        al = (al - 0x60) & 0xFF;
        s->carry_val = 1;
    }
    regb(s, AL) = (uint8_t)al;
    set_szp<8>(s, al);
    charge(s, 3);
}
void op_aaa(nec_state* s) {
    uint8_t& al = regb(s, AL);
    uint8_t& ah = regb(s, AH);
    if (AF(s) || (al & 0x0F) > 9) {
        // AL = 0x0B becomes 0x11 and then 0x01, AH gains 1, and AF and CF are set; AH gains 2 if
        // AL + 6 exceeds 0xF9.
        al = (uint8_t)(al + 6);
        ah = (uint8_t)(ah + (al > 0xF9 ? 2 : 1));
        s->aux_val = s->carry_val = 1;
    } else {
        s->aux_val = s->carry_val = 0;
    }
    al &= 0x0F;
    charge(s, 7);
}
void op_aas(nec_state* s) {
    uint8_t& al = regb(s, AL);
    uint8_t& ah = regb(s, AH);
    if (AF(s) || (al & 0x0F) > 9) {
        al = (uint8_t)(al - 6);
        ah = (uint8_t)(ah - (al < 6 ? 2 : 1));
        s->aux_val = s->carry_val = 1;
    } else {
        s->aux_val = s->carry_val = 0;
    }
    al &= 0x0F;
    charge(s, 7);
}
void op_aam(nec_state* s) {
    fetch8(s);  // always base 10
    uint8_t al = regb(s, AL);
    regb(s, AH) = al / 10;
    regb(s, AL) = al % 10;
    uint32_t aw = s->regs[AW];
    // The sign, zero and parity fields get the whole AW word, whereas AAD passes only AL through
    // set_szp<8>.
    s->sign_val = (int32_t)aw;
    s->zero_val = aw;
    s->parity_val = aw;
    charge(s, 15);
}
void op_aad(nec_state* s) {
    fetch8(s);  // always base 10
    // AH = 3, AL = 7 gives 37, or 0x25, in AL; the sum is truncated to 8 bits and AH is cleared.
    uint32_t al = (regb(s, AH) * 10u + regb(s, AL)) & 0xFF;
    regb(s, AL) = (uint8_t)al;
    regb(s, AH) = 0;
    set_szp<8>(s, al);
    charge(s, 7);
}

}  // namespace

// op 4 multiplies unsigned, 5 multiplies signed and 6 divides unsigned; any other value takes the
// signed divide. The operand read consumes any displacement first.
void mul_div8(nec_state* s, int op, uint8_t m) {
    const bool reg = m >= 0xC0;
    uint32_t v = rm_read8(s, m);
    switch (op) {
    case 4: {
        uint32_t r = regb(s, AL) * v;
        s->regs[AW] = (uint16_t)r;
        s->carry_val = s->over_val = (r > 0xFF);
        charge(s, reg ? 30 : 36);
        break;
    }
    case 5: {
        int32_t r = (int32_t)(int8_t)regb(s, AL) * (int32_t)(int8_t)v;
        s->regs[AW] = (uint16_t)r;
        s->carry_val = s->over_val = (s->regs[AW] > 0xFF);
        charge(s, reg ? 30 : 36);
        break;
    }
    case 6: {
        if (v == 0) {
            divide_error(s);
            charge(s, reg ? 43 : 53);
            break;
        }
        uint32_t q = s->regs[AW] / v;
        // A quotient over 0xFF enters interrupt 0 without storing, for example AW = 0x1000 divided
        // by 0x10.
        if (q > 0xFF) {
            divide_error(s);
            break;
        }
        uint32_t r = s->regs[AW] % v;
        regb(s, AL) = (uint8_t)q;
        regb(s, AH) = (uint8_t)r;
        charge(s, reg ? 43 : 53);
        break;
    }
    default: {
        if (v == 0) {
            divide_error(s);
            charge(s, reg ? 43 : 53);
            break;
        }
        int32_t d = (int16_t)s->regs[AW];
        int32_t dv = (int8_t)v;
        // C++ division truncates toward zero and the remainder takes the dividend's sign: -7 / 2
        // gives AL = 0xFD and AH = 0xFF.
        int32_t q = d / dv;
        int32_t r = d % dv;
        if (q >= 256) {
            divide_error(s);
            break;
        }
        regb(s, AL) = (uint8_t)q;
        regb(s, AH) = (uint8_t)r;
        charge(s, reg ? 43 : 53);
        break;
    }
    }
}

void mul_div16(nec_state* s, int op, uint8_t m) {
    const bool reg = m >= 0xC0;
    uint32_t v = rm_read16(s, m);
    switch (op) {
    case 4: {
        uint32_t r = (uint32_t)s->regs[AW] * v;
        s->regs[AW] = (uint16_t)r;
        s->regs[DW] = (uint16_t)(r >> 16);
        s->carry_val = s->over_val = (s->regs[DW] != 0);
        charge(s, reg ? 30 : 36);
        break;
    }
    case 5: {
        int32_t r = (int32_t)(int16_t)s->regs[AW] * (int32_t)(int16_t)v;
        s->regs[AW] = (uint16_t)r;
        s->regs[DW] = (uint16_t)((uint32_t)r >> 16);
        s->carry_val = s->over_val = (s->regs[DW] != 0);
        charge(s, reg ? 30 : 36);
        break;
    }
    case 6: {
        if (v == 0) {
            divide_error(s);
            charge(s, reg ? 43 : 53);
            break;
        }
        // DW = 0x0001, AW = 0x0000 divided by 2 gives AW = 0x8000 and DW = 0.
        uint32_t d = ((uint32_t)s->regs[DW] << 16) | s->regs[AW];
        uint32_t q = d / v;
        if (q > 0xFFFF) {
            divide_error(s);
            break;
        }
        s->regs[AW] = (uint16_t)q;
        s->regs[DW] = (uint16_t)(d % v);
        charge(s, reg ? 43 : 53);
        break;
    }
    default: {
        if (v == 0) {
            divide_error(s);
            charge(s, reg ? 43 : 53);
            break;
        }
        // 64-bit so that -2^31 / -1 cannot trap on the host.
        int64_t d = (int32_t)(((uint32_t)s->regs[DW] << 16) | s->regs[AW]);
        int64_t dv = (int16_t)v;
        int64_t q = d / dv;
        int64_t r = d % dv;
        if (q >= 65536) {
            divide_error(s);
            break;
        }
        s->regs[AW] = (uint16_t)q;
        s->regs[DW] = (uint16_t)r;
        charge(s, reg ? 43 : 53);
        break;
    }
    }
}

void install_shift(nec_handler* t) {
    t[0xD0] = op_shift1<8>;
    t[0xD1] = op_shift1<16>;
    t[0xD2] = op_shiftn<8, false>;
    t[0xD3] = op_shiftn<16, false>;
    t[0xC0] = op_shiftn<8, true>;
    t[0xC1] = op_shiftn<16, true>;
    t[0x69] = op_imul_imm16;
    t[0x6B] = op_imul_imm8;
    t[0x27] = op_daa;
    t[0x2F] = op_das;
    t[0x37] = op_aaa;
    t[0x3F] = op_aas;
    t[0xD4] = op_aam;
    t[0xD5] = op_aad;
}

}  // namespace nec_detail
