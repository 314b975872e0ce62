// Z80 core: the CB page (rotates, shifts, BIT, RES, SET) and the DDCB/FDCB page that applies the
// same operations to the byte at effective_address.
#include <utility>

#include "Emulator/z80/z80_page_ops.h"

using namespace z80i;

namespace {

template <int op>
void cb_entry(z80_state* s) { cb_op<op>(s); }

template <int op>
void xycb_entry(z80_state* s) { xycb_op<op>(s); }

template <size_t... I>
constexpr z80_page make_cb_page(std::index_sequence<I...>) {
    return {{&cb_entry<int(I)>...}};
}

template <size_t... I>
constexpr z80_page make_xycb_page(std::index_sequence<I...>) {
    return {{&xycb_entry<int(I)>...}};
}

}  // namespace

const z80_page z80_page_cb = make_cb_page(std::make_index_sequence<256>());
const z80_page z80_page_xycb = make_xycb_page(std::make_index_sequence<256>());

void z80_cb_prefix(z80_state* s) {
    s->r++;
    uint8_t op = fetch_opcode_at(s, s->pc.w.l);
    s->pc.w.l++;
    s->cycles_left -= s->cycles_cb[op];
    z80_page_cb[op](s);
}
