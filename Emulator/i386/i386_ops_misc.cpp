// i386 AAM/AAD/SALC/XLAT (D4-D7), coprocessor escapes without a coprocessor (D8-DF), port I/O
// (E4-E7, EC-EF) and the flag instructions (F5, F8-FD).
#include "Emulator/i386/i386_internal.h"

namespace {

void aam(i386_state* s) {
    uint32_t n = i386_fetch_byte(s);
    if (n != 0) {  // a zero base, like a zero divisor, changes nothing
        uint32_t al = s->gpr[I386_EAX] & 0xFF;
        i386_set_reg16(s, 0, ((al / n) << 8) | (al % n));
        uint32_t r = s->gpr[I386_EAX] & 0xFF;
        s->zf = r == 0;
        s->sf = (r >> 7) & 1;
        s->pf = uint8_t(i386_parity[r]);
    }
    i386_charge(s, 110);
}

void aad(i386_state* s) {
    uint32_t n = i386_fetch_byte(s);
    uint32_t ax = s->gpr[I386_EAX];
    uint32_t r = ((ax & 0xFF) + ((ax >> 8) & 0xFF) * n) & 0xFF;
    i386_set_reg16(s, 0, r);
    s->zf = r == 0;
    s->sf = (r >> 7) & 1;
    s->pf = uint8_t(i386_parity[r]);
    i386_charge(s, 109);
}

void salc(i386_state* s) {
    i386_set_reg8(s, 0, s->cf ? 0xFF : 0);
    i386_charge(s, 3);
}

// BX + AL (or EBX + AL) is formed in 32 bits: no 16-bit wrap, by operand size.
template <int W>
void xlat(i386_state* s) {
    int sg = s->override_on ? int(s->override_seg) : I386_DS;
    uint32_t base = W == 16 ? (s->gpr[I386_EBX] & 0xFFFF) : s->gpr[I386_EBX];
    i386_set_reg8(s, 0, i386_read8(s, s->seg[sg].base + base + (s->gpr[I386_EAX] & 0xFF)));
    i386_charge(s, 130);
}

// Without a coprocessor the escape only consumes its operand bytes.
void esc(i386_state* s) {
    uint8_t modrm = i386_fetch_byte(s);
    if (modrm < 0xC0) {
        uint32_t off;
        int sg;
        if (!modrm_to_EA(s, modrm, &off, &sg)) return;
    }
    i386_charge(s, 3);
}

// Odd word ports and dword ports off a multiple of 4 are split into ascending byte accesses.
template <int W>
inline uint32_t port_in(i386_state* s, uint32_t p) {
    if (W == 8) return i386_in8(s, p);
    if (W == 16) {
        if (!(p & 1)) return i386_in16(s, p);
        uint32_t v = i386_in8(s, p);
        return v | (i386_in8(s, p + 1) << 8);
    }
    if (!(p & 3)) return i386_in32(s, p);
    uint32_t v = 0;
    for (uint32_t i = 0; i < 4; ++i) v |= i386_in8(s, p + i) << (8 * i);
    return v;
}

template <int W>
inline void port_out(i386_state* s, uint32_t p, uint32_t v) {
    if (W == 8) {
        i386_out8(s, p, v);
    } else if (W == 16) {
        if (!(p & 1)) {
            i386_out16(s, p, v);
        } else {
            i386_out8(s, p, v);
            i386_out8(s, p + 1, v >> 8);
        }
    } else if (!(p & 3)) {
        i386_out32(s, p, v);
    } else {
        for (uint32_t i = 0; i < 4; ++i) i386_out8(s, p + i, v >> (8 * i));
    }
}

inline void set_acc(i386_state* s, int w, uint32_t v) {
    if (w == 8) i386_set_reg8(s, 0, v);
    else if (w == 16) i386_set_reg16(s, 0, v);
    else s->gpr[I386_EAX] = v;
}

template <int W>
void in_imm(i386_state* s) {
    uint32_t p = i386_fetch_byte(s);
    set_acc(s, W, port_in<W>(s, p));
    i386_charge(s, 27);
}
template <int W>
void in_dx(i386_state* s) {
    set_acc(s, W, port_in<W>(s, s->gpr[I386_EDX] & 0xFFFF));
    i386_charge(s, 26);
}
template <int W>
void out_imm(i386_state* s) {
    uint32_t p = i386_fetch_byte(s);
    port_out<W>(s, p, s->gpr[I386_EAX]);
    i386_charge(s, 29);
}
template <int W>
void out_dx(i386_state* s) {
    port_out<W>(s, s->gpr[I386_EDX] & 0xFFFF, s->gpr[I386_EAX]);
    i386_charge(s, 28);
}

void cmc(i386_state* s) { s->cf ^= 1; i386_charge(s, 40); }
void clc(i386_state* s) { s->cf = 0; i386_charge(s, 36); }
void stc(i386_state* s) { s->cf = 1; i386_charge(s, 45); }
void cli(i386_state* s) { s->iflag = 0; i386_charge(s, 38); }
// IF is set by the run loop after the next interrupt test, so one more instruction runs first.
void sti(i386_state* s) { s->sti_pending = 1; i386_charge(s, 47); }
void cld(i386_state* s) { s->df = 0; i386_charge(s, 37); }
void std_(i386_state* s) { s->df = 1; i386_charge(s, 46); }

#define BOTH(op, h) {op, I386_OP_VALID, h, h}
#define SIZED(op, h) {op, I386_OP_VALID, h<16>, h<32>}

const i386_opcode_entry misc_entries[] = {
    BOTH(0xD4, aam), BOTH(0xD5, aad), BOTH(0xD6, salc), SIZED(0xD7, xlat),
    BOTH(0xD8, esc), BOTH(0xD9, esc), BOTH(0xDA, esc), BOTH(0xDB, esc),
    BOTH(0xDC, esc), BOTH(0xDD, esc), BOTH(0xDE, esc), BOTH(0xDF, esc),
    BOTH(0xE4, in_imm<8>), SIZED(0xE5, in_imm), BOTH(0xE6, out_imm<8>), SIZED(0xE7, out_imm),
    BOTH(0xEC, in_dx<8>), SIZED(0xED, in_dx), BOTH(0xEE, out_dx<8>), SIZED(0xEF, out_dx),
    BOTH(0xF5, cmc), BOTH(0xF8, clc), BOTH(0xF9, stc), BOTH(0xFA, cli),
    BOTH(0xFB, sti), BOTH(0xFC, cld), BOTH(0xFD, std_),
};

}  // namespace

extern const i386_opcode_family i386_ops_misc_family = {
    misc_entries, sizeof(misc_entries) / sizeof(misc_entries[0])};
