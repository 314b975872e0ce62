// Z80 core: the run loop, interrupt acceptance and the unprefixed opcode page.
#include <climits>

#include "Emulator/z80/z80_page_ops.h"

using namespace z80i;

namespace {

// pc and the budget live in registers during a run; the record gets them back around every
// out-of-line operation and at the end of the run. pc holds a 16-bit value, kept pointer-wide
// so that a direct fetch adds it to a host address as it is.
struct Regs {
    uintptr_t pc;
    int32_t cycles;
};

Z80_INLINE void store(z80_state* s, const Regs& g) {
    s->pc.d = uint32_t(g.pc);
    s->cycles_left = g.cycles;
}

Z80_INLINE void reload(const z80_state* s, Regs& g) {
    g.pc = s->pc.w.l;  // the page index of a direct fetch relies on 16 bits
    g.cycles = s->cycles_left;
}

template <typename Fn>
Z80_INLINE void out_of_line(z80_state* s, Regs& g, Fn fn) {
    store(s, g);
    fn(s);
    reload(s, g);
}

template <bool kDirect>
Z80_INLINE uint8_t arg8(z80_state* s, Regs& g) {
    const uint8_t v = fetch_argument_at<kDirect>(s, g.pc);
    g.pc = (g.pc + 1) & 0xFFFF;
    return v;
}

template <bool kDirect>
Z80_INLINE uint16_t arg16(z80_state* s, Regs& g) {
    const uintptr_t a = g.pc;
    if constexpr (kDirect) {
        const uintptr_t p = s->fetch_page[a >> 10];
        if (__builtin_expect(p != 0, 1) && (a & 0x3FF) != 0x3FF) {  // both bytes in one page
            g.pc = (a + 2) & 0xFFFF;
            return load_word(p + a);
        }
    }
    const uint8_t lo = fetch_argument_at<kDirect>(s, a);
    const uint8_t hi = fetch_argument_at<kDirect>(s, (a + 1) & 0xFFFF);
    g.pc = (a + 2) & 0xFFFF;
    return uint16_t(lo | (hi << 8));
}

// The operations of the unprefixed page, selected at compile time by opcode. The loop has fetched
// the opcode, advanced pc and charged z80_cycles_main[op] before any of them runs.
template <int op, bool kDirect = true>
Z80_INLINE void main_op(z80_state* s, Regs& g) {
    constexpr int x = op >> 6, y = (op >> 3) & 7, z = op & 7, p = y >> 1, q = y & 1;

    if constexpr (op == 0x76) {
        // HALT: stay on the opcode; with no IRQ pending, burn the budget in 4-cycle steps.
        g.pc = (g.pc - 1) & 0xFFFF;
        s->halted = 1;
        if (!s->irq_line && g.cycles > 0) {
            int32_t n = (g.cycles + 3) / 4;
            s->r = uint8_t(s->r + n);
            g.cycles -= 4 * n;
        }
    } else if constexpr (x == 1) {
        if constexpr (y == 6) wr(s, s->hl.d, reg8<z>(s));
        else if constexpr (z == 6) reg8<y>(s) = rd(s, s->hl.d);
        else if constexpr (y != z) reg8<y>(s) = reg8<z>(s);
    } else if constexpr (x == 2) {
        if constexpr (z == 6) alu8<y>(s, rd(s, s->hl.d));
        else alu8<y>(s, reg8<z>(s));
    } else if constexpr (x == 0 && z == 4) {
        if constexpr (y == 6) { uint32_t a = s->hl.d; wr(s, a, inc8(s, rd(s, a))); }
        else reg8<y>(s) = inc8(s, reg8<y>(s));
    } else if constexpr (x == 0 && z == 5) {
        if constexpr (y == 6) { uint32_t a = s->hl.d; wr(s, a, dec8(s, rd(s, a))); }
        else reg8<y>(s) = dec8(s, reg8<y>(s));
    } else if constexpr (x == 0 && z == 6) {
        if constexpr (y == 6) { uint8_t n = arg8<kDirect>(s, g); wr(s, s->hl.d, n); }
        else reg8<y>(s) = arg8<kDirect>(s, g);
    } else if constexpr (x == 0 && z == 1 && q == 0) {
        reg16<p>(s).d = arg16<kDirect>(s, g);
    } else if constexpr (x == 0 && z == 1 && q == 1) {
        add16(s, s->hl, reg16<p>(s).w.l);
    } else if constexpr (x == 0 && z == 3 && q == 0) {
        reg16<p>(s).w.l++;
    } else if constexpr (x == 0 && z == 3 && q == 1) {
        reg16<p>(s).w.l--;
    } else if constexpr (op == 0x02 || op == 0x12) {
        z80_word& rr = reg16<p>(s);
        wr(s, rr.d, A(s));
        s->memptr.b.l = uint8_t(rr.b.l + 1);
        s->memptr.b.h = A(s);
    } else if constexpr (op == 0x0A || op == 0x1A) {
        z80_word& rr = reg16<p>(s);
        A(s) = rd(s, rr.d);
        s->memptr.d = (rr.d + 1) & 0xFFFF;
    } else if constexpr (op == 0x22) {  // unlike its siblings, it leaves effective_address alone
        uint32_t nn = arg16<kDirect>(s, g);
        write_memory_word(s, nn, s->hl.w.l);
        s->memptr.d = (nn + 1) & 0xFFFF;
    } else if constexpr (op == 0x2A) {
        uint32_t nn = arg16<kDirect>(s, g);
        s->effective_address = nn;
        s->hl.d = read_memory_word(s, nn);
        s->memptr.d = (nn + 1) & 0xFFFF;
    } else if constexpr (op == 0x32) {
        uint32_t nn = arg16<kDirect>(s, g);
        s->effective_address = nn;
        wr(s, nn, A(s));
        s->memptr.b.l = uint8_t(nn + 1);
        s->memptr.b.h = A(s);
    } else if constexpr (op == 0x3A) {
        uint32_t nn = arg16<kDirect>(s, g);
        s->effective_address = nn;
        A(s) = rd(s, nn);
        s->memptr.d = (nn + 1) & 0xFFFF;
    } else if constexpr (op == 0x00) {
    } else if constexpr (op == 0x07) {  // RLCA
        uint8_t a = uint8_t((A(s) << 1) | (A(s) >> 7));
        A(s) = a;
        F(s) = uint8_t((F(s) & (Z80_SF | Z80_ZF | Z80_PF)) | (a & (Z80_YF | Z80_XF | Z80_CF)));
    } else if constexpr (op == 0x0F) {  // RRCA
        uint8_t old = A(s);
        uint8_t a = uint8_t((old >> 1) | (old << 7));
        A(s) = a;
        F(s) = uint8_t((F(s) & (Z80_SF | Z80_ZF | Z80_PF)) | (old & Z80_CF) | (a & (Z80_YF | Z80_XF)));
    } else if constexpr (op == 0x17) {  // RLA
        uint8_t old = A(s);
        uint8_t a = uint8_t((old << 1) | (F(s) & Z80_CF));
        A(s) = a;
        F(s) = uint8_t((F(s) & (Z80_SF | Z80_ZF | Z80_PF)) | (old >> 7) | (a & (Z80_YF | Z80_XF)));
    } else if constexpr (op == 0x1F) {  // RRA
        uint8_t old = A(s);
        uint8_t a = uint8_t((old >> 1) | ((F(s) & Z80_CF) << 7));
        A(s) = a;
        F(s) = uint8_t((F(s) & (Z80_SF | Z80_ZF | Z80_PF)) | (old & Z80_CF) | (a & (Z80_YF | Z80_XF)));
    } else if constexpr (op == 0x27) {  // DAA
        uint32_t a0 = A(s), a = a0;
        uint8_t f = F(s);
        bool adjust = (a0 & 0x0F) > 9 || (f & Z80_HF);
        if (f & Z80_NF) {
            if (adjust) a -= 6;
            if (a0 > 0x99 || (f & Z80_CF)) a -= 0x60;
        } else {
            if (adjust) a += 6;
            if (a0 > 0x99 || (f & Z80_CF)) a += 0x60;
        }
        a &= 0xFF;
        F(s) = uint8_t((f & (Z80_NF | Z80_CF)) | (a0 > 0x99 ? Z80_CF : 0) | ((a0 ^ a) & Z80_HF) | z80_flags_szp[a]);
        A(s) = uint8_t(a);
    } else if constexpr (op == 0x2F) {  // CPL
        A(s) = uint8_t(~A(s));
        F(s) = uint8_t((F(s) & (Z80_SF | Z80_ZF | Z80_PF | Z80_CF)) | Z80_HF | Z80_NF | (A(s) & (Z80_YF | Z80_XF)));
    } else if constexpr (op == 0x37) {  // SCF: bits 5 and 3 of A are ORed into those of F
        F(s) = uint8_t((F(s) & (Z80_SF | Z80_ZF | Z80_YF | Z80_XF | Z80_PF)) | (A(s) & (Z80_YF | Z80_XF)) | Z80_CF);
    } else if constexpr (op == 0x3F) {  // CCF
        uint8_t f = F(s);
        F(s) = uint8_t(((f & (Z80_SF | Z80_ZF | Z80_YF | Z80_XF | Z80_PF | Z80_CF)) | ((f & Z80_CF) << 4) |
                        (A(s) & (Z80_YF | Z80_XF))) ^ Z80_CF);
    } else if constexpr (op == 0x08) {  // EX AF,AF'
        uint32_t t = s->af.d; s->af.d = s->af_alt.d; s->af_alt.d = t;
    } else if constexpr (op == 0xD9) {  // EXX
        uint32_t t;
        t = s->bc.d; s->bc.d = s->bc_alt.d; s->bc_alt.d = t;
        t = s->de.d; s->de.d = s->de_alt.d; s->de_alt.d = t;
        t = s->hl.d; s->hl.d = s->hl_alt.d; s->hl_alt.d = t;
    } else if constexpr (op == 0xEB) {  // EX DE,HL
        uint32_t t = s->de.d; s->de.d = s->hl.d; s->hl.d = t;
    } else if constexpr (op == 0xE3) {  // EX (SP),HL
        uint16_t v = read_memory_word(s, s->sp.d);
        wr(s, s->sp.d, s->hl.b.l);
        wr(s, s->sp.d + 1, s->hl.b.h);
        s->hl.d = v;
        s->memptr.d = v;
    } else if constexpr (op == 0xF9) {
        s->sp.d = s->hl.d;
    } else if constexpr (op == 0x10) {  // DJNZ
        if (--s->bc.b.h == 0) {
            g.pc = (g.pc + 1) & 0xFFFF;
        } else {
            int8_t e = int8_t(arg8<kDirect>(s, g));
            g.pc = (g.pc + e) & 0xFFFF;
            s->memptr.d = g.pc;
            g.cycles -= z80_cycles_extra[op];
        }
    } else if constexpr (op == 0x18) {
        int8_t e = int8_t(arg8<kDirect>(s, g));
        g.pc = (g.pc + e) & 0xFFFF;
        s->memptr.d = g.pc;
    } else if constexpr (x == 0 && z == 0 && y >= 4) {  // JR cc
        if (cond<y - 4>(s)) {
            int8_t e = int8_t(arg8<kDirect>(s, g));
            g.pc = (g.pc + e) & 0xFFFF;
            s->memptr.d = g.pc;
            g.cycles -= z80_cycles_extra[op];
        } else {
            g.pc = (g.pc + 1) & 0xFFFF;
        }
    } else if constexpr (x == 3 && z == 0) {  // RET cc
        if (cond<y>(s)) {
            g.pc = pop_word(s);
            s->memptr.d = g.pc;
            g.cycles -= z80_cycles_extra[op];
        }
    } else if constexpr (op == 0xC9) {
        g.pc = pop_word(s);
        s->memptr.d = g.pc;
    } else if constexpr (x == 3 && z == 1 && q == 0) {  // POP
        uint16_t v = pop_word(s);
        if constexpr (p == 3) s->af.d = v;
        else reg16<p>(s).d = v;
    } else if constexpr (x == 3 && z == 5 && q == 0) {  // PUSH
        if constexpr (p == 3) push_word(s, s->af.w.l);
        else push_word(s, reg16<p>(s).w.l);
    } else if constexpr (x == 3 && z == 2) {  // JP cc,nn
        uint16_t nn = arg16<kDirect>(s, g);
        s->memptr.d = nn;
        if (cond<y>(s)) g.pc = nn;
    } else if constexpr (op == 0xC3) {
        uint16_t nn = arg16<kDirect>(s, g);
        g.pc = nn;
        s->memptr.d = nn;
    } else if constexpr (op == 0xE9) {
        g.pc = s->hl.d;
    } else if constexpr (x == 3 && z == 4) {  // CALL cc,nn
        uint16_t nn = arg16<kDirect>(s, g);
        s->memptr.d = nn;
        if (cond<y>(s)) {
            s->effective_address = nn;
            push_word(s, uint16_t(g.pc));
            g.pc = nn;
            g.cycles -= z80_cycles_extra[op];
        }
    } else if constexpr (op == 0xCD) {
        uint16_t nn = arg16<kDirect>(s, g);
        s->effective_address = nn;
        s->memptr.d = nn;
        push_word(s, uint16_t(g.pc));
        g.pc = nn;
    } else if constexpr (x == 3 && z == 6) {
        alu8<y>(s, arg8<kDirect>(s, g));
    } else if constexpr (x == 3 && z == 7) {  // RST
        push_word(s, uint16_t(g.pc));
        g.pc = y * 8;
        s->memptr.d = y * 8;
    } else if constexpr (op == 0xD3) {  // OUT (n),A
        uint8_t n = arg8<kDirect>(s, g);
        port_out(s, uint32_t((A(s) << 8) | n), A(s));
        s->memptr.b.l = uint8_t(n + 1);
        s->memptr.b.h = A(s);
    } else if constexpr (op == 0xDB) {  // IN A,(n)
        uint8_t n = arg8<kDirect>(s, g);
        uint32_t port = uint32_t((A(s) << 8) | n);
        A(s) = port_in(s, port);
        s->memptr.d = (port + 1) & 0xFFFF;
    } else if constexpr (op == 0xF3) {
        s->iff1 = s->iff2 = 0;
    } else if constexpr (op == 0xFB) {
        s->iff1 = s->iff2 = 1;
        s->ei_delay = 1;
    } else if constexpr (op == 0xCB) {
        out_of_line(s, g, z80_cb_prefix);
    } else if constexpr (op == 0xED) {
        out_of_line(s, g, z80_ed_prefix);
    } else if constexpr (op == 0xDD) {
        out_of_line(s, g, [](z80_state* t) { z80_index_prefix(t, false); });
    } else if constexpr (op == 0xFD) {
        out_of_line(s, g, [](z80_state* t) { z80_index_prefix(t, true); });
    } else {
        static_assert(op < 0, "unhandled opcode");
    }
}

#define Z80_CASE4(n) Z80_CASE(n) Z80_CASE(n + 1) Z80_CASE(n + 2) Z80_CASE(n + 3)
#define Z80_CASE16(n) Z80_CASE4(n) Z80_CASE4(n + 4) Z80_CASE4(n + 8) Z80_CASE4(n + 12)
#define Z80_CASE64(n) Z80_CASE16(n) Z80_CASE16(n + 16) Z80_CASE16(n + 32) Z80_CASE16(n + 48)
#define Z80_CASE256 Z80_CASE64(0x00) Z80_CASE64(0x40) Z80_CASE64(0x80) Z80_CASE64(0xC0)

Z80_INLINE void exec_main(z80_state* s, uint8_t op) {
    Regs g;
    reload(s, g);
#define Z80_CASE(n) \
    case n: main_op<n>(s, g); break;
    switch (op) { Z80_CASE256 }
#undef Z80_CASE
    store(s, g);
}

// DD/FD inline in the run loop for the opcodes with an indexed form. Returns false when the
// operation went the rare way (another prefix, or an unprefixed twin that may be EI), after which
// the loop tests the interrupt state in full.
template <bool IY, int op, bool kDirect>
Z80_INLINE bool index_case(z80_state* s, Regs& g) {
    store(s, g);
    bool plain = true;
    if constexpr (has_indexed_form(op)) {
        xy_op<IY, op, kDirect>(s);
    } else {
        z80_index_opcode(s, IY, uint8_t(op));
        plain = false;
    }
    reload(s, g);
    return plain;
}

template <bool IY, bool kDirect>
Z80_INLINE bool run_index(z80_state* s, Regs& g) {
    s->r++;
    const uint8_t op = fetch_opcode_at<kDirect>(s, g.pc);
    g.pc = (g.pc + 1) & 0xFFFF;
#define Z80_CASE(n) \
    case n: g.cycles -= z80_cycles_index[n]; return index_case<IY, n, kDirect>(s, g);
    switch (op) { Z80_CASE256 }
#undef Z80_CASE
    return true;
}

// One operation of the loop's unprefixed page. Returns false after an operation that may change
// IFF1 or the EI delay (EI, the ED page with RETN/RETI, the rare DD/FD paths): the loop then tests
// the interrupt state in full before the next pass.
template <int op, bool kDirect>
Z80_INLINE bool loop_op(z80_state* s, Regs& g) {
    static_assert(op != 0xCB, "the pass loop dispatches the CB page itself");
    if constexpr (op == 0xDD || op == 0xFD) {
        return run_index<op == 0xFD, kDirect>(s, g);
    } else if constexpr (op == 0xED) {
        out_of_line(s, g, z80_ed_prefix);
        return false;
    } else {
        main_op<op, kDirect>(s, g);
        return op != 0xFB;
    }
}

void take_nmi(z80_state* s) {
    guest_log("Z80 take NMI\n");
    s->prev_pc = 0xFFFFFFFFu;
    if (s->halted) {
        s->halted = 0;
        s->pc.w.l++;
    }
    s->iff1 = 0;
    push_word(s, s->pc.w.l);
    s->pc.d = 0x0066;
    s->memptr.d = 0x0066;
    s->cycles_left -= 11;
    s->nmi_pending = 0;
}

void take_irq(z80_state* s) {
    s->prev_pc = 0xFFFFFFFFu;
    if (s->halted) {
        s->halted = 0;
        s->pc.w.l++;
    }
    s->iff1 = s->iff2 = 0;
    uint8_t vector = s->irq_vector_callback ? s->irq_vector_callback(s) : s->irq_vector;
    if (s->interrupt_mode == 1) {
        guest_log("Z80 IM1 $0038\n");
        push_word(s, s->pc.w.l);
        s->pc.d = 0x0038;
        s->cycles_left -= s->cycles_main[0xFF] + 2;
    } else if (s->interrupt_mode == 2) {
        uint32_t address = uint32_t((s->i << 8) | vector);
        push_word(s, s->pc.w.l);
        s->pc.d = read_memory_word(s, address);
        guest_log("Z80 IM2 [$%04x] = $%04x\n", address, s->pc.d);
        s->cycles_left -= s->cycles_main[0xCD] + s->cycles_extra[0xFF];
    } else {
        if (vector != 0) {
            push_word(s, s->pc.w.l);
            s->pc.d = vector & 0x38;
            s->cycles_left -= s->cycles_main[0xFF];
        }
        s->cycles_left -= s->cycles_extra[0xFF];
    }
    s->memptr.d = s->pc.d;
}

// A budget beyond this (about 2 emulated seconds) only comes from a corrupt stored count; bounding
// it keeps the addition and the charges that follow inside 32 bits and the run short.
constexpr int64_t kBudgetLimit = int64_t(1) << 24;

// Every opcode byte as a literal, for the label names of the pass loop.
#define Z80_OPCODES(X) \
    X(0x00) X(0x01) X(0x02) X(0x03) X(0x04) X(0x05) X(0x06) X(0x07) X(0x08) X(0x09) X(0x0A) X(0x0B) X(0x0C) X(0x0D) X(0x0E) X(0x0F) \
    X(0x10) X(0x11) X(0x12) X(0x13) X(0x14) X(0x15) X(0x16) X(0x17) X(0x18) X(0x19) X(0x1A) X(0x1B) X(0x1C) X(0x1D) X(0x1E) X(0x1F) \
    X(0x20) X(0x21) X(0x22) X(0x23) X(0x24) X(0x25) X(0x26) X(0x27) X(0x28) X(0x29) X(0x2A) X(0x2B) X(0x2C) X(0x2D) X(0x2E) X(0x2F) \
    X(0x30) X(0x31) X(0x32) X(0x33) X(0x34) X(0x35) X(0x36) X(0x37) X(0x38) X(0x39) X(0x3A) X(0x3B) X(0x3C) X(0x3D) X(0x3E) X(0x3F) \
    X(0x40) X(0x41) X(0x42) X(0x43) X(0x44) X(0x45) X(0x46) X(0x47) X(0x48) X(0x49) X(0x4A) X(0x4B) X(0x4C) X(0x4D) X(0x4E) X(0x4F) \
    X(0x50) X(0x51) X(0x52) X(0x53) X(0x54) X(0x55) X(0x56) X(0x57) X(0x58) X(0x59) X(0x5A) X(0x5B) X(0x5C) X(0x5D) X(0x5E) X(0x5F) \
    X(0x60) X(0x61) X(0x62) X(0x63) X(0x64) X(0x65) X(0x66) X(0x67) X(0x68) X(0x69) X(0x6A) X(0x6B) X(0x6C) X(0x6D) X(0x6E) X(0x6F) \
    X(0x70) X(0x71) X(0x72) X(0x73) X(0x74) X(0x75) X(0x76) X(0x77) X(0x78) X(0x79) X(0x7A) X(0x7B) X(0x7C) X(0x7D) X(0x7E) X(0x7F) \
    X(0x80) X(0x81) X(0x82) X(0x83) X(0x84) X(0x85) X(0x86) X(0x87) X(0x88) X(0x89) X(0x8A) X(0x8B) X(0x8C) X(0x8D) X(0x8E) X(0x8F) \
    X(0x90) X(0x91) X(0x92) X(0x93) X(0x94) X(0x95) X(0x96) X(0x97) X(0x98) X(0x99) X(0x9A) X(0x9B) X(0x9C) X(0x9D) X(0x9E) X(0x9F) \
    X(0xA0) X(0xA1) X(0xA2) X(0xA3) X(0xA4) X(0xA5) X(0xA6) X(0xA7) X(0xA8) X(0xA9) X(0xAA) X(0xAB) X(0xAC) X(0xAD) X(0xAE) X(0xAF) \
    X(0xB0) X(0xB1) X(0xB2) X(0xB3) X(0xB4) X(0xB5) X(0xB6) X(0xB7) X(0xB8) X(0xB9) X(0xBA) X(0xBB) X(0xBC) X(0xBD) X(0xBE) X(0xBF) \
    X(0xC0) X(0xC1) X(0xC2) X(0xC3) X(0xC4) X(0xC5) X(0xC6) X(0xC7) X(0xC8) X(0xC9) X(0xCA) X(0xCB) X(0xCC) X(0xCD) X(0xCE) X(0xCF) \
    X(0xD0) X(0xD1) X(0xD2) X(0xD3) X(0xD4) X(0xD5) X(0xD6) X(0xD7) X(0xD8) X(0xD9) X(0xDA) X(0xDB) X(0xDC) X(0xDD) X(0xDE) X(0xDF) \
    X(0xE0) X(0xE1) X(0xE2) X(0xE3) X(0xE4) X(0xE5) X(0xE6) X(0xE7) X(0xE8) X(0xE9) X(0xEA) X(0xEB) X(0xEC) X(0xED) X(0xEE) X(0xEF) \
    X(0xF0) X(0xF1) X(0xF2) X(0xF3) X(0xF4) X(0xF5) X(0xF6) X(0xF7) X(0xF8) X(0xF9) X(0xFA) X(0xFB) X(0xFC) X(0xFD) X(0xFE) X(0xFF)

// The passes of one run. Between two passes an IRQ can be accepted only when IFF1 is set and the
// line is up, and the EI delay only lasts one pass: so after an ordinary operation the loop only
// tests the line, and only in its IFF1-set form, and the full test runs after the operations that
// may change IFF1 or the delay. The line itself may rise in any memory callback.
// Returns true when the budget is spent, false when the full test is due. Each opcode's cost is a
// constant from the static tables that z80_init points the record's table references at.
template <bool kDirect, bool kIff1>
__attribute__((noinline)) bool passes(z80_state* s) {
    // Opcode bytes of the unprefixed and CB pages dispatch through tables of label addresses: one
    // indirect jump per byte.
#define Z80_MAIN_LABEL(n) &&main_##n,
#define Z80_CB_LABEL(n) &&cb_##n,
    static const void* const kMain[256] = {Z80_OPCODES(Z80_MAIN_LABEL)};
    static const void* const kCb[256] = {Z80_OPCODES(Z80_CB_LABEL)};
#undef Z80_MAIN_LABEL
#undef Z80_CB_LABEL
    Regs g;
    reload(s, g);
    for (;;) {
        const uintptr_t pc = g.pc;
        s->r++;
        const uint32_t op = fetch_opcode_at<kDirect>(s, pc);
        g.pc = (pc + 1) & 0xFFFF;
        bool plain = true;
        goto* kMain[op];
#define Z80_MAIN(n)                                       \
    main_##n : g.cycles -= z80_cycles_main[n];            \
    if constexpr (n == 0xCB) goto cb_prefix;              \
    else plain = loop_op<n, kDirect>(s, g);               \
    goto done;
        Z80_OPCODES(Z80_MAIN)
#undef Z80_MAIN
    cb_prefix : {
        s->r++;
        const uint32_t cb = fetch_opcode_at<kDirect>(s, g.pc);
        g.pc = (g.pc + 1) & 0xFFFF;
        goto* kCb[cb];
    }
#define Z80_CB(n)                           \
    cb_##n : g.cycles -= z80_cycles_cb[n];  \
    cb_op<n>(s);                            \
    goto done;
        Z80_OPCODES(Z80_CB)
#undef Z80_CB
    done:
        if (g.cycles <= 0) {
            s->prev_pc = uint32_t(pc);  // read by nothing but the state stream, so stored once, at the end
            store(s, g);
            return true;
        }
        if (!plain || (kIff1 && s->irq_line)) {
            store(s, g);
            return false;
        }
    }
}

template <bool kDirect>
void run_passes(z80_state* s) {
    for (;;) {
        if (s->irq_line && s->iff1 && !s->ei_delay) take_irq(s);
        s->ei_delay = 0;
        if (s->iff1 ? passes<kDirect, true>(s) : passes<kDirect, false>(s)) return;
    }
}

}  // namespace

void z80_exec_unprefixed(z80_state* s, uint8_t op) { exec_main(s, op); }

void z80_run(z80_state* s, int32_t cycles) {
    int64_t budget = int64_t(s->cycles_left) + cycles;
    if (budget > kBudgetLimit) budget = kBudgetLimit;
    if (budget < -kBudgetLimit) budget = -kBudgetLimit;
    s->cycles_left = int32_t(budget);

    if (s->nmi_pending) take_nmi(s);
    if (s->fetch_pages_mapped) run_passes<true>(s);
    else run_passes<false>(s);
}
