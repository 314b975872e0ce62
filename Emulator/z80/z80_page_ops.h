// Operations of the CB, DDCB/FDCB and DD/FD pages, shared by the 256-entry handler tables and the
// run loop, which dispatches the frequent ones inline. Internal to the core.
#pragma once

#include <cstdio>

#include "Emulator/z80/z80_internal.h"

namespace z80i {

// Builds F for BIT. Carry is kept from the current F and H is always set. The other flags come
// from z80_flags_bit, indexed by the tested value v & mask with its Y and X bits dropped. Y and X
// come from yx_source instead. For BIT 3 on 0x0C the index is 0x08; on 0x04 it is 0.
Z80_INLINE uint8_t bit_flags(z80_state* s, uint8_t v, uint8_t mask, uint8_t yx_source) {
    return uint8_t((F(s) & Z80_CF) | Z80_HF | (z80_flags_bit[v & mask] & ~(Z80_YF | Z80_XF)) |
                   (yx_source & (Z80_YF | Z80_XF)));
}

template <int op>
Z80_INLINE void cb_op(z80_state* s) {
    // Decodes the CB byte: group 0 is a rotate or shift chosen by n, 1 is BIT, 2 is RES, 3 is SET.
    // n is the bit number and z the operand, with 6 meaning (HL). For example, 0x46 is BIT 0,(HL)
    // and 0xFE is SET 7,(HL).
    constexpr int group = op >> 6, n = (op >> 3) & 7, z = op & 7;
    constexpr uint8_t mask = uint8_t(1 << n);
    if constexpr (z == 6) {
        // The memory form reads first, then writes the result back to the same address. BIT only
        // reads, and takes Y and X from memptr's high byte.
        uint32_t a = s->hl.d;
        uint8_t v = rd(s, a);
        if constexpr (group == 0) wr(s, a, rot8<n>(s, v));
        else if constexpr (group == 1) F(s) = bit_flags(s, v, mask, s->memptr.b.h);  // no write
        else if constexpr (group == 2) wr(s, a, uint8_t(v & ~mask));
        else wr(s, a, uint8_t(v | mask));
    } else {
        // The register form works on a reference, so the result lands in place. BIT takes Y and X
        // from the tested register itself.
        uint8_t& r = reg8<z>(s);
        if constexpr (group == 0) r = rot8<n>(s, r);
        else if constexpr (group == 1) F(s) = bit_flags(s, r, mask, r);
        else if constexpr (group == 2) r = uint8_t(r & ~mask);
        else r = uint8_t(r | mask);
    }
}

// z selects a register that also receives the result (6: none); BIT ignores it.
template <int op>
Z80_INLINE void xycb_op(z80_state* s) {
    constexpr int group = op >> 6, n = (op >> 3) & 7, z = op & 7;
    constexpr uint8_t mask = uint8_t(1 << n);
    // effective_address must already hold (IX+d); xy_op sets it through indexed_address before
    // dispatching here.
    uint32_t a = s->effective_address;
    uint8_t v = rd(s, a);
    if constexpr (group == 1) {
        // Y and X come from the address's high byte: IX 0x12F0 with d +0x20 gives 0x1310, so they
        // are bits of 0x13.
        F(s) = bit_flags(s, v, mask, uint8_t(a >> 8));
    } else {
        uint8_t result;
        if constexpr (group == 0) result = rot8<n>(s, v);
        else if constexpr (group == 2) result = uint8_t(v & ~mask);
        else result = uint8_t(v | mask);
        if constexpr (z != 6) reg8<z>(s) = result;
        wr(s, a, result);
    }
}

template <bool IY>
Z80_INLINE z80_word& xy(z80_state* s) {
    if constexpr (IY) return s->iy;
    else return s->ix;
}

// Byte registers with H and L replaced by the halves of the index register.
template <bool IY, int code>
Z80_INLINE uint8_t& xreg(z80_state* s) {
    if constexpr (code == 4) return xy<IY>(s).b.h;
    else if constexpr (code == 5) return xy<IY>(s).b.l;
    else return reg8<code>(s);
}

// (IX+d): the address goes to effective_address and memptr before memory is touched.
template <bool IY, bool kDirect = true>
Z80_INLINE uint32_t indexed_address(z80_state* s) {
    // The displacement byte is signed and the sum wraps to 16 bits: IX 0x0001 with byte 0xFE (-2)
    // gives 0xFFFF.
    int8_t d = int8_t(fetch_argument_byte<kDirect>(s));
    uint32_t ea = uint32_t(xy<IY>(s).w.l + d) & 0xFFFF;
    s->effective_address = ea;
    s->memptr.d = ea;
    return ea;
}

constexpr bool uses_half(int code) { return code == 4 || code == 5; }

// Opcodes that have an indexed form; every other one runs as its unprefixed twin after a log line.
constexpr bool has_indexed_form(int op) {
    // Twenty-four opcodes are listed outright, the load block adds 38 and the ALU block 24. That
    // makes the 86 that the count check beside the DD/FD pages expects.
    const int x = op >> 6, y = (op >> 3) & 7, z = op & 7;
    switch (op) {
        case 0x09: case 0x19: case 0x29: case 0x39:
        case 0x21: case 0x22: case 0x2A: case 0x23: case 0x2B:
        case 0x24: case 0x25: case 0x2C: case 0x2D: case 0x26: case 0x2E:
        case 0x34: case 0x35: case 0x36:
        case 0xE1: case 0xE3: case 0xE5: case 0xE9: case 0xF9: case 0xCB:
            return true;
        default: break;
    }
    if (x == 1) {
        // 0x76 (HALT) has y and z both 6 and would pass the next test, so it is excluded first.
        if (op == 0x76) return false;
        if (y == 6 || z == 6) return true;
        return uses_half(y) || uses_half(z);
    }
    if (x == 2) return z == 6 || uses_half(z);
    return false;
}

template <bool IY, int op, bool kDirect = true>
Z80_INLINE void xy_op(z80_state* s) {
    // p is the register-pair field; kDirect is only passed on to each argument fetch.
    constexpr int x = op >> 6, y = (op >> 3) & 7, z = op & 7, p = y >> 1;
    z80_word& XY = xy<IY>(s);

    // Without an indexed form, the prefix only logs and the same byte runs as a plain opcode.
    if constexpr (!has_indexed_form(op)) {
        guest_log("Z80 ill. opcode $%02x $%02x\n", s->fetch_opcode((s->pc.d - 1) & 0xFFFF),
                    s->fetch_opcode(s->pc.d));
        z80_exec_unprefixed(s, uint8_t(op));
    } else if constexpr (op == 0xCB) {
        // DDCB/FDCB: displacement and sub-opcode come through fetch_argument and do not count in R.
        indexed_address<IY, kDirect>(s);
        // The sub-opcode follows the displacement in the byte stream, and its cycles are charged
        // before its handler runs.
        uint8_t sub = fetch_argument_byte<kDirect>(s);
        s->cycles_left -= s->cycles_index_cb[sub];
        z80_page_xycb[sub](s);
    } else if constexpr (x == 0 && (op & 0x0F) == 0x09) {
        // Pair 2 (opcode 0x29) adds the index register to itself instead of reg16<2>.
        if constexpr (p == 2) add16(s, XY, XY.w.l);
        else add16(s, XY, reg16<p>(s).w.l);
    } else if constexpr (op == 0x21) {
        XY.d = fetch_argument_word<kDirect>(s);
    } else if constexpr (op == 0x22) {
        uint32_t nn = fetch_argument_word<kDirect>(s);
        s->effective_address = nn;
        write_memory_word(s, nn, XY.w.l);
        // memptr is the address plus one, wrapped: nn 0xFFFF gives 0.
        s->memptr.d = (nn + 1) & 0xFFFF;
    } else if constexpr (op == 0x2A) {
        uint32_t nn = fetch_argument_word<kDirect>(s);
        s->effective_address = nn;
        XY.d = read_memory_word(s, nn);
        s->memptr.d = (nn + 1) & 0xFFFF;
    } else if constexpr (op == 0x23) {
        XY.w.l++;
    } else if constexpr (op == 0x2B) {
        XY.w.l--;
    } else if constexpr (op == 0x24 || op == 0x2C) {
        // y is 4 for 0x24 and 5 for 0x2C, so xreg picks the high or the low half.
        xreg<IY, y>(s) = inc8(s, xreg<IY, y>(s));
    } else if constexpr (op == 0x25 || op == 0x2D) {
        xreg<IY, y>(s) = dec8(s, xreg<IY, y>(s));
    } else if constexpr (op == 0x26 || op == 0x2E) {
        xreg<IY, y>(s) = fetch_argument_byte<kDirect>(s);
    } else if constexpr (op == 0x34) {
        uint32_t a = indexed_address<IY, kDirect>(s);
        wr(s, a, inc8(s, rd(s, a)));
    } else if constexpr (op == 0x35) {
        uint32_t a = indexed_address<IY, kDirect>(s);
        wr(s, a, dec8(s, rd(s, a)));
    } else if constexpr (op == 0x36) {
        // The displacement is fetched before the immediate byte, matching their order after the
        // opcode.
        uint32_t a = indexed_address<IY, kDirect>(s);
        uint8_t n = fetch_argument_byte<kDirect>(s);
        wr(s, a, n);
    } else if constexpr (x == 1 && z == 6) {  // LD r,(IX+d): plain H and L
        uint32_t a = indexed_address<IY, kDirect>(s);
        reg8<y>(s) = rd(s, a);
    } else if constexpr (x == 1 && y == 6) {  // LD (IX+d),r: plain H and L
        uint32_t a = indexed_address<IY, kDirect>(s);
        wr(s, a, reg8<z>(s));
    } else if constexpr (x == 1) {  // register copies through IXH/IXL
        // Equal codes such as 0x64 would copy a half onto itself, so nothing is done.
        if constexpr (y != z) xreg<IY, y>(s) = xreg<IY, z>(s);
    } else if constexpr (x == 2 && z == 6) {
        uint32_t a = indexed_address<IY, kDirect>(s);
        alu8<y>(s, rd(s, a));
    } else if constexpr (x == 2) {
        alu8<y>(s, xreg<IY, z>(s));
    } else if constexpr (op == 0xE1) {
        XY.d = pop_word(s);
    } else if constexpr (op == 0xE3) {
        // The old stack word is read before either byte is written, low byte at SP and high byte
        // at SP+1. memptr then takes the new index value.
        uint16_t v = read_memory_word(s, s->sp.d);
        wr(s, s->sp.d, XY.b.l);
        wr(s, s->sp.d + 1, XY.b.h);
        XY.d = v;
        s->memptr.d = v;
    } else if constexpr (op == 0xE5) {
        push_word(s, XY.w.l);
    } else if constexpr (op == 0xE9) {
        s->pc.d = XY.d;
    } else if constexpr (op == 0xF9) {
        s->sp.d = XY.d;
    } else {
        // op < 0 never holds for a page index, so this fires at compile time if has_indexed_form
        // admits an opcode with no branch above.
        static_assert(op < 0, "unhandled indexed opcode");
    }
}

}  // namespace z80i
