// The busiest short instructions, in a header so that the run loop can run them in place; their
// opcode-table entries are the same functions.
#pragma once

#include "Emulator/nec/necpriv.h"

namespace nec_detail {

// Code bytes of one in-place instruction. record_fetch reads them through the record (IP and the
// queue counter advance per byte). pointer_fetch is used when the run loop found the whole
// instruction inside the trusted range without IP wrapping: bytes are read from a host pointer
// and IP and the queue counter advance once, at sync(). Every handler calls sync() after its
// last code byte and before anything else reads the record (memory, effective addresses, IP).
struct record_fetch {
    nec_state* s;
    NEC_HOT uint8_t b8() { return fetch8(s); }
    NEC_HOT uint16_t b16() { return fetch16(s); }
    NEC_HOT void sync() {}
};
struct pointer_fetch {
    nec_state* s;
    const uint8_t* p;  // code byte at the record's IP
    uint32_t ip;       // the record's IP
    uint32_t n;        // bytes taken since
    NEC_HOT uint8_t b8() { return p[n++]; }
    NEC_HOT uint16_t b16() {
        uint16_t v;
        std::memcpy(&v, p + n, 2);
        n += 2;
        return v;
    }
    NEC_HOT void sync() {
        ip += n;
        p += n;
        s->ip = (uint16_t)ip;
        s->prefetch_count -= (int32_t)n;
        n = 0;
    }
};

NEC_HOT int branch_cost(const nec_state* s, int row) {
    unsigned model = s->cpu_type / 8;
    return nec_branch_cost[row * 3 + (model < 3 ? model : 1)];
}

template <int CC>
NEC_HOT bool condition(const nec_state* s) {
    switch (CC) {
    case 0x0: return OF(s);
    case 0x1: return !OF(s);
    case 0x2: return CF(s);
    case 0x3: return !CF(s);
    case 0x4: return ZF(s);
    case 0x5: return !ZF(s);
    case 0x6: return CF(s) || ZF(s);
    case 0x7: return !CF(s) && !ZF(s);
    case 0x8: return SF(s);
    case 0x9: return !SF(s);
    case 0xA: return PF(s);
    case 0xB: return !PF(s);
    // JL and JGE include ZF so that they stay exact complements.
    case 0xC: return SF(s) != OF(s) && !ZF(s);
    case 0xD: return SF(s) == OF(s) || ZF(s);
    case 0xE: return ZF(s) || SF(s) != OF(s);
    default: return !ZF(s) && SF(s) == OF(s);
    }
}

// Each in-place handler is hot_x(s, f) with either fetch; its opcode-table entry op_x reads the
// bytes through the record.
#define NEC_TABLE_ENTRY(name)              \
    NEC_HOT void op_##name(nec_state* s) { \
        record_fetch f{s};                 \
        hot_##name(s, f);                  \
    }
#define NEC_TABLE_ENTRY_T(T, name)         \
    template <T X>                         \
    NEC_HOT void op_##name(nec_state* s) { \
        record_fetch f{s};                 \
        hot_##name<X>(s, f);               \
    }

template <int CC, class F>
NEC_HOT void hot_jcc(nec_state* s, F& f) {
    int8_t d = (int8_t)f.b8();
    f.sync();
    flush(s);
    if (!condition<CC>(s)) {
        charge(s, 4);
        return;
    }
    uint32_t old = pc_linear(s);
    s->ip = (uint16_t)(s->ip + d);
    charge(s, branch_cost(s, 0));
    refresh(s, old);
}
NEC_TABLE_ENTRY_T(int, jcc)

template <class F>
NEC_HOT void hot_loop(nec_state* s, F& f) {
    int8_t d = (int8_t)f.b8();
    f.sync();
    s->regs[CW]--;
    if (s->regs[CW] != 0) {
        s->ip = (uint16_t)(s->ip + d);
        charge(s, 13);
    } else {
        charge(s, 5);
    }
}
NEC_TABLE_ENTRY(loop)

template <class F>
NEC_HOT void hot_jmp_short(nec_state* s, F& f) {
    int8_t d = (int8_t)f.b8();
    f.sync();
    s->ip = (uint16_t)(s->ip + d);
    charge(s, 12);
}
NEC_TABLE_ENTRY(jmp_short)

// Form 1: r/m16, r16. Memory forms of the busy handlers run out of line, so that the register
// forms save no registers.
template <int K>
NEC_COLD inline void rm16_r16_mem(nec_state* s, uint8_t m, uint32_t v) {
    uint32_t ea = nec_ea_table[m](s);
    uint32_t r = alu_op<16>(s, K, rd16(s, ea), v);
    if (K != 7) {
        wr16(s, ea, (uint16_t)r);
        charge(s, (ea & 1) ? 24 : 16);
    } else {
        charge(s, (ea & 1) ? 15 : 11);
    }
}
template <int K, class F>
NEC_HOT void hot_rm16_r16(nec_state* s, F& f) {
    uint8_t m = f.b8();
    f.sync();
    uint32_t v = s->regs[modrm_reg_word[m]];
    if (m < 0xC0) return rm16_r16_mem<K>(s, m, v);
    uint16_t& d = s->regs[modrm_rm_word[m]];
    uint32_t r = alu_op<16>(s, K, d, v);
    if (K != 7) d = (uint16_t)r;
    charge(s, 2);
}
NEC_TABLE_ENTRY_T(int, rm16_r16)

// 81: r/m16, imm16; 83: r/m16, imm8 sign-extended. The memory form reads its immediate through
// the record, after the displacement.
template <bool SX>
NEC_COLD inline void grp1_16_mem(nec_state* s, uint8_t m) {
    int k = (m >> 3) & 7;
    uint32_t ea = nec_ea_table[m](s);
    uint32_t d = rd16(s, ea);
    uint32_t v = SX ? (uint32_t)(uint16_t)(int16_t)(int8_t)fetch8(s) : fetch16(s);
    uint32_t r = alu_op<16>(s, k, d, v);
    if (k != 7) {
        wr16(s, ea, (uint16_t)r);
        charge(s, (ea & 1) ? 26 : 18);
    } else {
        charge(s, (ea & 1) ? 17 : 13);
    }
}
template <bool SX, class F>
NEC_HOT void hot_grp1_16(nec_state* s, F& f) {
    uint8_t m = f.b8();
    if (m < 0xC0) {
        f.sync();
        return grp1_16_mem<SX>(s, m);
    }
    int k = (m >> 3) & 7;
    uint32_t v = SX ? (uint32_t)(uint16_t)(int16_t)(int8_t)f.b8() : f.b16();
    f.sync();
    uint16_t& d = s->regs[modrm_rm_word[m]];
    uint32_t r = alu_op<16>(s, k, d, v);
    if (k != 7) d = (uint16_t)r;
    charge(s, 4);
}
NEC_TABLE_ENTRY_T(bool, grp1_16)

template <int R, class F>
NEC_HOT void hot_inc(nec_state* s, F& f) {
    f.sync();
    s->regs[R] = (uint16_t)alu_inc<16>(s, s->regs[R]);
    charge(s, 2);
}
NEC_TABLE_ENTRY_T(int, inc)

template <int R, class F>
NEC_HOT void hot_dec(nec_state* s, F& f) {
    f.sync();
    s->regs[R] = (uint16_t)alu_dec<16>(s, s->regs[R]);
    charge(s, 2);
}
NEC_TABLE_ENTRY_T(int, dec)

template <class F>
NEC_HOT void hot_mov_rm16_r16(nec_state* s, F& f) {
    uint8_t m = f.b8();
    f.sync();
    uint16_t v = s->regs[modrm_reg_word[m]];
    if (m >= 0xC0) {
        s->regs[modrm_rm_word[m]] = v;
        charge(s, 2);
    } else {
        uint32_t ea = nec_ea_table[m](s);
        wr16(s, ea, v);
        charge(s, (ea & 1) ? 13 : 9);
    }
}
NEC_TABLE_ENTRY(mov_rm16_r16)

template <class F>
NEC_HOT void hot_mov_r8_rm8(nec_state* s, F& f) {
    uint8_t m = f.b8();
    f.sync();
    regb(s, modrm_reg_byte[m]) = (uint8_t)rm_read8(s, m);
    charge(s, m >= 0xC0 ? 2 : 11);
}
NEC_TABLE_ENTRY(mov_r8_rm8)

template <class F>
NEC_HOT void hot_mov_r16_rm16(nec_state* s, F& f) {
    uint8_t m = f.b8();
    f.sync();
    s->regs[modrm_reg_word[m]] = (uint16_t)rm_read16(s, m);
    charge(s, m >= 0xC0 ? 2 : ((last_ea & 1) ? 15 : 11));
}
NEC_TABLE_ENTRY(mov_r16_rm16)

template <int R, class F>
NEC_HOT void hot_mov_r8_imm(nec_state* s, F& f) {
    uint8_t v = f.b8();
    f.sync();
    regb(s, ((R & 3) << 1) | (R >> 2)) = v;
    charge(s, 4);
}
NEC_TABLE_ENTRY_T(int, mov_r8_imm)

template <int R, class F>
NEC_HOT void hot_mov_r16_imm(nec_state* s, F& f) {
    uint16_t v = f.b16();
    f.sync();
    s->regs[R] = v;
    charge(s, 4);
}
NEC_TABLE_ENTRY_T(int, mov_r16_imm)

template <int R, class F>
NEC_HOT void hot_push_r(nec_state* s, F& f) {
    f.sync();
    s->regs[SP] = (uint16_t)(s->regs[SP] - 2);
    wr16(s, ((uint32_t)s->sregs[SEG_SS] << 4) + s->regs[SP], s->regs[R]);  // PUSH SP stores the decremented SP
    charge(s, 8);
}
NEC_TABLE_ENTRY_T(int, push_r)

template <int R, class F>
NEC_HOT void hot_pop_r(nec_state* s, F& f) {
    f.sync();
    uint16_t v = pop(s);
    s->regs[R] = v;
    charge(s, 8);
}
NEC_TABLE_ENTRY_T(int, pop_r)

template <class F>
NEC_HOT void hot_fe(nec_state* s, F& f) {
    const uint8_t m = f.b8();
    f.sync();
    const int op = (m >> 3) & 7;
    uint32_t v = rm_read8(s, m);
    if (op == 0) rm_write8(s, m, alu_inc<8>(s, v));
    else if (op == 1) rm_write8(s, m, alu_dec<8>(s, v));
    else {
        NEC_MSG(s, "FE Pre with unimplemented mod\n");
        return;
    }
    charge(s, m >= 0xC0 ? 2 : 16);
}
NEC_TABLE_ENTRY(fe)

#undef NEC_TABLE_ENTRY_T
#undef NEC_TABLE_ENTRY

}  // namespace nec_detail
