// Z80 core: the CB page (rotates, shifts, BIT, RES, SET) and the DDCB/FDCB page that applies the
// same operations to the byte at effective_address.
#include <utility>

#include "Emulator/z80/z80_internal.h"

using namespace z80i;

namespace {

Z80_INLINE uint8_t bit_flags(z80_state* s, uint8_t v, uint8_t mask, uint8_t yx_source) {
    return uint8_t((F(s) & Z80_CF) | Z80_HF | (z80_flags_bit[v & mask] & ~(Z80_YF | Z80_XF)) |
                   (yx_source & (Z80_YF | Z80_XF)));
}

template <int op>
void cb_op(z80_state* s) {
    constexpr int group = op >> 6, n = (op >> 3) & 7, z = op & 7;
    constexpr uint8_t mask = uint8_t(1 << n);
    if constexpr (z == 6) {
        uint32_t a = s->hl.d;
        uint8_t v = rd(s, a);
        if constexpr (group == 0) wr(s, a, rot8<n>(s, v));
        else if constexpr (group == 1) F(s) = bit_flags(s, v, mask, s->memptr.b.h);  // no write
        else if constexpr (group == 2) wr(s, a, uint8_t(v & ~mask));
        else wr(s, a, uint8_t(v | mask));
    } else {
        uint8_t& r = reg8<z>(s);
        if constexpr (group == 0) r = rot8<n>(s, r);
        else if constexpr (group == 1) F(s) = bit_flags(s, r, mask, r);
        else if constexpr (group == 2) r = uint8_t(r & ~mask);
        else r = uint8_t(r | mask);
    }
}

// z selects a register that also receives the result (6: none); BIT ignores it.
template <int op>
void xycb_op(z80_state* s) {
    constexpr int group = op >> 6, n = (op >> 3) & 7, z = op & 7;
    constexpr uint8_t mask = uint8_t(1 << n);
    uint32_t a = s->effective_address;
    uint8_t v = rd(s, a);
    if constexpr (group == 1) {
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

template <size_t... I>
constexpr z80_page make_cb_page(std::index_sequence<I...>) {
    return {{&cb_op<int(I)>...}};
}

template <size_t... I>
constexpr z80_page make_xycb_page(std::index_sequence<I...>) {
    return {{&xycb_op<int(I)>...}};
}

}  // namespace

const z80_page z80_page_cb = make_cb_page(std::make_index_sequence<256>());
const z80_page z80_page_xycb = make_xycb_page(std::make_index_sequence<256>());

void z80_cb_prefix(z80_state* s) {
    s->r++;
    uint8_t op = s->fetch_opcode(s->pc.d);
    s->pc.w.l++;
    s->cycles_left -= s->cycles_cb[op];
    z80_page_cb[op](s);
}
