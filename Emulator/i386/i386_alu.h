// Flag primitives of the i386 core. Each returns the result truncated to w bits (8, 16, 32) and
// stores the flag bytes eagerly. Arithmetic is done in a wider unsigned type so that carry and
// borrow come out as bit w, with no signed overflow and no shift by the full width.
#pragma once

#include "Emulator/i386/i386.h"

// A width of 32 gets its own case because 1u << 32 is undefined; w 8 gives 0xFF.
inline uint32_t i386_width_mask(int w) { return w == 32 ? 0xFFFFFFFFu : ((1u << w) - 1u); }
// The sign bit at width w: v 0x8000 at w 16 gives 1.
inline uint32_t i386_msb(uint32_t v, int w) { return (v >> (w - 1)) & 1u; }

// PF comes from the low byte only, whatever the width.
inline void i386_set_szp(i386_state* s, uint32_t res, int w) {
    res &= i386_width_mask(w);
    s->zf = res == 0;
    s->sf = uint8_t(i386_msb(res, w));
    s->pf = uint8_t(i386_parity[res & 0xFF]);
}

// Narrow widths work in 32 bits: operands below 2^w leave bit w as the carry or borrow.
inline uint32_t i386_alu_add_c(i386_state* s, uint32_t dst, uint32_t src, uint32_t carry, int w) {
    // Operands must already be below 2^w, as the wrappers ensure. The largest narrow sum, 2(2^w -
    // 1) + 1, fits in 32 bits, so the carry is bit w: at w 8, 0xFF + 0x01 gives result 0 and CF 1.
    uint32_t res, cf;
    if (w < 32) {
        uint32_t wide = dst + src + carry;
        res = wide & i386_width_mask(w);
        cf = (wide >> w) & 1u;
    } else {
        uint64_t wide = uint64_t(dst) + uint64_t(src) + carry;
        res = uint32_t(wide);
        cf = uint32_t(wide >> 32) & 1u;
    }
    s->cf = uint8_t(cf);
    // OF is set when the result's sign differs from both operands': 0x7F + 0x01 at w 8 gives 0x80
    // with OF 1.
    s->of = uint8_t(i386_msb((src ^ res) & (dst ^ res), w));
    // AF is the carry out of bit 3, read at bit 4 of dst ^ src ^ res.
    s->af = uint8_t(((dst ^ src ^ res) >> 4) & 1u);
    i386_set_szp(s, res, w);
    return res;
}
inline uint32_t i386_alu_sub_c(i386_state* s, uint32_t dst, uint32_t src, uint32_t borrow, int w) {
    uint32_t res, cf;
    if (w < 32) {
        // The wrapped difference carries the borrow in bit w: 0x00 - 0x01 at w 8 gives 0xFFFFFFFF,
        // so the result is 0xFF and CF is 1.
        uint32_t wide = dst - src - borrow;
        res = wide & i386_width_mask(w);
        cf = (wide >> w) & 1u;
    } else {
        uint64_t wide = uint64_t(dst) - uint64_t(src) - borrow;
        res = uint32_t(wide);
        cf = uint32_t(wide >> 32) & 1u;
    }
    s->cf = uint8_t(cf);
    // OF is set when the operand signs differ and the result's sign differs from dst's: 0x80 -
    // 0x01 at w 8 gives 0x7F with OF 1.
    s->of = uint8_t(i386_msb((dst ^ src) & (dst ^ res), w));
    s->af = uint8_t(((dst ^ src ^ res) >> 4) & 1u);
    i386_set_szp(s, res, w);
    return res;
}

inline uint32_t i386_alu_add(i386_state* s, uint32_t dst, uint32_t src, int w) {
    return i386_alu_add_c(s, dst & i386_width_mask(w), src & i386_width_mask(w), 0, w);
}
inline uint32_t i386_alu_adc(i386_state* s, uint32_t dst, uint32_t src, int w) {
    // The carry-in is the current CF.
    return i386_alu_add_c(s, dst & i386_width_mask(w), src & i386_width_mask(w), s->cf & 1u, w);
}
inline uint32_t i386_alu_sub(i386_state* s, uint32_t dst, uint32_t src, int w) {
    return i386_alu_sub_c(s, dst & i386_width_mask(w), src & i386_width_mask(w), 0, w);
}
inline uint32_t i386_alu_sbb(i386_state* s, uint32_t dst, uint32_t src, int w) {
    return i386_alu_sub_c(s, dst & i386_width_mask(w), src & i386_width_mask(w), s->cf & 1u, w);
}

// CF and OF are cleared and AF is left unchanged.
inline uint32_t i386_alu_logic_flags(i386_state* s, uint32_t res, int w) {
    res &= i386_width_mask(w);
    s->cf = 0;
    s->of = 0;
    i386_set_szp(s, res, w);
    return res;
}
inline uint32_t i386_alu_and(i386_state* s, uint32_t dst, uint32_t src, int w) {
    return i386_alu_logic_flags(s, dst & src, w);
}
inline uint32_t i386_alu_or(i386_state* s, uint32_t dst, uint32_t src, int w) {
    return i386_alu_logic_flags(s, dst | src, w);
}
inline uint32_t i386_alu_xor(i386_state* s, uint32_t dst, uint32_t src, int w) {
    return i386_alu_logic_flags(s, dst ^ src, w);
}

// CF is untouched. OF is set only when dst is the largest positive value: 0x7FFF at w 16 becomes
// 0x8000.
inline uint32_t i386_alu_inc(i386_state* s, uint32_t dst, int w) {
    uint32_t m = i386_width_mask(w);
    dst &= m;
    uint32_t res = (dst + 1u) & m;
    s->of = dst == (m >> 1);
    s->af = uint8_t(((dst ^ res) >> 4) & 1u);
    i386_set_szp(s, res, w);
    return res;
}
inline uint32_t i386_alu_dec(i386_state* s, uint32_t dst, int w) {
    uint32_t m = i386_width_mask(w);
    dst &= m;
    uint32_t res = (dst - 1u) & m;
    // OF is set only when dst is the most negative value: 0x80 at w 8 becomes 0x7F.
    s->of = dst == ((m >> 1) + 1u);
    s->af = uint8_t(((dst ^ res) >> 4) & 1u);
    i386_set_szp(s, res, w);
    return res;
}
