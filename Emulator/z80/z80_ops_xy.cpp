// Z80 core: the DD (IX) and FD (IY) opcode pages, one design instantiated twice.
#include <utility>

#include "Emulator/z80/z80_internal.h"

using namespace z80i;

namespace {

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
template <bool IY>
Z80_INLINE uint32_t indexed_address(z80_state* s) {
    int8_t d = int8_t(fetch_argument_byte(s));
    uint32_t ea = uint32_t(xy<IY>(s).w.l + d) & 0xFFFF;
    s->effective_address = ea;
    s->memptr.d = ea;
    return ea;
}

constexpr bool uses_half(int code) { return code == 4 || code == 5; }

// Opcodes that have an indexed form; every other one runs as its unprefixed twin after a log line.
constexpr bool has_indexed_form(int op) {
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
        if (op == 0x76) return false;
        if (y == 6 || z == 6) return true;
        return uses_half(y) || uses_half(z);
    }
    if (x == 2) return z == 6 || uses_half(z);
    return false;
}

template <bool IY, int op>
void xy_op(z80_state* s) {
    constexpr int x = op >> 6, y = (op >> 3) & 7, z = op & 7, p = y >> 1;
    z80_word& XY = xy<IY>(s);

    if constexpr (!has_indexed_form(op)) {
        std::printf("Z80 ill. opcode $%02x $%02x\n", s->fetch_opcode((s->pc.d - 1) & 0xFFFF),
                    s->fetch_opcode(s->pc.d));
        z80_exec_unprefixed(s, uint8_t(op));
    } else if constexpr (op == 0xCB) {
        // DDCB/FDCB: displacement and sub-opcode come through fetch_argument and do not count in R.
        indexed_address<IY>(s);
        uint8_t sub = fetch_argument_byte(s);
        s->cycles_left -= s->cycles_index_cb[sub];
        z80_page_xycb[sub](s);
    } else if constexpr (x == 0 && (op & 0x0F) == 0x09) {
        if constexpr (p == 2) add16(s, XY, XY.w.l);
        else add16(s, XY, reg16<p>(s).w.l);
    } else if constexpr (op == 0x21) {
        XY.d = fetch_argument_word(s);
    } else if constexpr (op == 0x22) {
        uint32_t nn = fetch_argument_word(s);
        s->effective_address = nn;
        write_memory_word(s, nn, XY.w.l);
        s->memptr.d = (nn + 1) & 0xFFFF;
    } else if constexpr (op == 0x2A) {
        uint32_t nn = fetch_argument_word(s);
        s->effective_address = nn;
        XY.d = read_memory_word(s, nn);
        s->memptr.d = (nn + 1) & 0xFFFF;
    } else if constexpr (op == 0x23) {
        XY.w.l++;
    } else if constexpr (op == 0x2B) {
        XY.w.l--;
    } else if constexpr (op == 0x24 || op == 0x2C) {
        xreg<IY, y>(s) = inc8(s, xreg<IY, y>(s));
    } else if constexpr (op == 0x25 || op == 0x2D) {
        xreg<IY, y>(s) = dec8(s, xreg<IY, y>(s));
    } else if constexpr (op == 0x26 || op == 0x2E) {
        xreg<IY, y>(s) = fetch_argument_byte(s);
    } else if constexpr (op == 0x34) {
        uint32_t a = indexed_address<IY>(s);
        wr(s, a, inc8(s, rd(s, a)));
    } else if constexpr (op == 0x35) {
        uint32_t a = indexed_address<IY>(s);
        wr(s, a, dec8(s, rd(s, a)));
    } else if constexpr (op == 0x36) {
        uint32_t a = indexed_address<IY>(s);
        uint8_t n = fetch_argument_byte(s);
        wr(s, a, n);
    } else if constexpr (x == 1 && z == 6) {  // LD r,(IX+d): plain H and L
        uint32_t a = indexed_address<IY>(s);
        reg8<y>(s) = rd(s, a);
    } else if constexpr (x == 1 && y == 6) {  // LD (IX+d),r: plain H and L
        uint32_t a = indexed_address<IY>(s);
        wr(s, a, reg8<z>(s));
    } else if constexpr (x == 1) {  // register copies through IXH/IXL
        if constexpr (y != z) xreg<IY, y>(s) = xreg<IY, z>(s);
    } else if constexpr (x == 2 && z == 6) {
        uint32_t a = indexed_address<IY>(s);
        alu8<y>(s, rd(s, a));
    } else if constexpr (x == 2) {
        alu8<y>(s, xreg<IY, z>(s));
    } else if constexpr (op == 0xE1) {
        XY.d = pop_word(s);
    } else if constexpr (op == 0xE3) {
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
        static_assert(op < 0, "unhandled indexed opcode");
    }
}

template <bool IY, size_t... I>
constexpr z80_page make_page(std::index_sequence<I...>) {
    return {{&xy_op<IY, int(I)>...}};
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
    constexpr unsigned kMaxChain = 256;
    for (unsigned chain = 0;; ++chain) {
        s->r++;
        uint8_t op = s->fetch_opcode(s->pc.d);
        s->pc.w.l++;
        s->cycles_left -= s->cycles_index[op];
        if (op != 0xDD && op != 0xFD) {
            (iy ? z80_page_fd : z80_page_dd)[op](s);
            return;
        }
        std::printf("Z80 ill. opcode $%02x $%02x\n", s->fetch_opcode((s->pc.d - 1) & 0xFFFF),
                    s->fetch_opcode(s->pc.d));
        iy = op == 0xFD;
        if (chain + 1 >= kMaxChain) {
            s->pc.w.l--;
            s->r--;
            return;
        }
    }
}
