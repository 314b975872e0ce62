// Z80 core: the DD (IX) and FD (IY) opcode pages, one design instantiated twice.
#include <utility>

#include "Emulator/z80/z80_page_ops.h"

using namespace z80i;

namespace {

template <bool IY, int op>
void xy_entry(z80_state* s) { xy_op<IY, op>(s); }

template <bool IY, size_t... I>
constexpr z80_page make_page(std::index_sequence<I...>) {
    return {{&xy_entry<IY, int(I)>...}};
}

}  // namespace

static_assert([] {
    int n = 0;
    for (int op = 0; op < 256; ++op) n += has_indexed_form(op);
    return n;
}() == 86, "86 opcodes have an indexed form");

const z80_page z80_page_dd = make_page<false>(std::make_index_sequence<256>());
const z80_page z80_page_fd = make_page<true>(std::make_index_sequence<256>());

// A chain of DD/FD prefixes: each extra prefix logs once and hands over to its own page. Runs as a
// loop, not by recursion; a chain longer than any real program uses ends the pass on the latest
// prefix (pc and R set back so that the next pass resumes the same chain), so that memory full of
// prefix bytes can neither exhaust the host stack nor keep the loop from testing its budget.
void z80_index_prefix(z80_state* s, bool iy) {
    s->r++;
    uint8_t op = fetch_opcode_at(s, s->pc.w.l);
    s->pc.w.l++;
    s->cycles_left -= s->cycles_index[op];
    z80_index_opcode(s, iy, op);
}

void z80_index_opcode(z80_state* s, bool iy, uint8_t op) {
    constexpr unsigned kMaxChain = 256;
    for (unsigned chain = 0;; ++chain) {
        if (op != 0xDD && op != 0xFD) {
            (iy ? z80_page_fd : z80_page_dd)[op](s);
            return;
        }
        guest_log("Z80 ill. opcode $%02x $%02x\n", s->fetch_opcode((s->pc.d - 1) & 0xFFFF),
                    s->fetch_opcode(s->pc.d));
        iy = op == 0xFD;
        if (chain + 1 >= kMaxChain) {
            s->pc.w.l--;
            s->r--;
            return;
        }
        s->r++;
        op = fetch_opcode_at(s, s->pc.w.l);
        s->pc.w.l++;
        s->cycles_left -= s->cycles_index[op];
    }
}
