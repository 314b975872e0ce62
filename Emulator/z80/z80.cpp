// Z80 core: lifecycle, shared tables, input lines and the state stream.
#include "Emulator/z80/z80.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "Emulator/common/StateStream.h"

uint8_t z80_flags_sz[256];
uint8_t z80_flags_bit[256];
uint8_t z80_flags_szp[256];
uint8_t z80_flags_inc[256];
uint8_t z80_flags_dec[256];
uint8_t* z80_flags_add = nullptr;
uint8_t* z80_flags_sub = nullptr;

// Published T-states; conditional jumps, calls, returns and DJNZ at their not-taken count.
const uint8_t z80_cycles_main[256] = {
    4,  10, 7,  6,  4,  4,  7,  4,  4,  11, 7,  6,  4,  4,  7,  4,   // 00
    8,  10, 7,  6,  4,  4,  7,  4,  12, 11, 7,  6,  4,  4,  7,  4,   // 10
    7,  10, 16, 6,  4,  4,  7,  4,  7,  11, 16, 6,  4,  4,  7,  4,   // 20
    7,  10, 13, 6,  11, 11, 10, 4,  7,  11, 13, 6,  4,  4,  7,  4,   // 30
    4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,   // 40
    4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,   // 50
    4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,   // 60
    7,  7,  7,  7,  7,  7,  4,  7,  4,  4,  4,  4,  4,  4,  7,  4,   // 70
    4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,   // 80
    4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,   // 90
    4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,   // A0
    4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,   // B0
    5,  10, 10, 10, 10, 11, 7,  11, 5,  10, 10, 0,  10, 17, 7,  11,  // C0
    5,  10, 10, 11, 10, 11, 7,  11, 5,  4,  10, 11, 10, 0,  7,  11,  // D0
    5,  10, 10, 19, 10, 11, 7,  11, 5,  4,  10, 4,  10, 0,  7,  11,  // E0
    5,  10, 10, 4,  10, 11, 7,  11, 5,  6,  10, 4,  10, 0,  7,  11,  // F0
};

const uint8_t z80_cycles_cb[256] = {
    8, 8, 8, 8, 8, 8, 15, 8, 8, 8, 8, 8, 8, 8, 15, 8,  // 00
    8, 8, 8, 8, 8, 8, 15, 8, 8, 8, 8, 8, 8, 8, 15, 8,  // 10
    8, 8, 8, 8, 8, 8, 15, 8, 8, 8, 8, 8, 8, 8, 15, 8,  // 20
    8, 8, 8, 8, 8, 8, 15, 8, 8, 8, 8, 8, 8, 8, 15, 8,  // 30
    8, 8, 8, 8, 8, 8, 12, 8, 8, 8, 8, 8, 8, 8, 12, 8,  // 40
    8, 8, 8, 8, 8, 8, 12, 8, 8, 8, 8, 8, 8, 8, 12, 8,  // 50
    8, 8, 8, 8, 8, 8, 12, 8, 8, 8, 8, 8, 8, 8, 12, 8,  // 60
    8, 8, 8, 8, 8, 8, 12, 8, 8, 8, 8, 8, 8, 8, 12, 8,  // 70
    8, 8, 8, 8, 8, 8, 15, 8, 8, 8, 8, 8, 8, 8, 15, 8,  // 80
    8, 8, 8, 8, 8, 8, 15, 8, 8, 8, 8, 8, 8, 8, 15, 8,  // 90
    8, 8, 8, 8, 8, 8, 15, 8, 8, 8, 8, 8, 8, 8, 15, 8,  // A0
    8, 8, 8, 8, 8, 8, 15, 8, 8, 8, 8, 8, 8, 8, 15, 8,  // B0
    8, 8, 8, 8, 8, 8, 15, 8, 8, 8, 8, 8, 8, 8, 15, 8,  // C0
    8, 8, 8, 8, 8, 8, 15, 8, 8, 8, 8, 8, 8, 8, 15, 8,  // D0
    8, 8, 8, 8, 8, 8, 15, 8, 8, 8, 8, 8, 8, 8, 15, 8,  // E0
    8, 8, 8, 8, 8, 8, 15, 8, 8, 8, 8, 8, 8, 8, 15, 8,  // F0
};

// Undefined ED opcodes cost 8.
const uint8_t z80_cycles_ed[256] = {
    8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,   // 00
    8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,   // 10
    8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,   // 20
    8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,   // 30
    12, 12, 15, 20, 8,  14, 8,  9,  12, 12, 15, 20, 8,  14, 8,  9,   // 40
    12, 12, 15, 20, 8,  14, 8,  9,  12, 12, 15, 20, 8,  14, 8,  9,   // 50
    12, 12, 15, 20, 8,  14, 8,  18, 12, 12, 15, 20, 8,  14, 8,  18,  // 60
    12, 12, 15, 20, 8,  14, 8,  8,  12, 12, 15, 20, 8,  14, 8,  8,   // 70
    8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,   // 80
    8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,   // 90
    16, 16, 16, 16, 8,  8,  8,  8,  16, 16, 16, 16, 8,  8,  8,  8,   // A0
    16, 16, 16, 16, 8,  8,  8,  8,  16, 16, 16, 16, 8,  8,  8,  8,   // B0
    8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,   // C0
    8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,   // D0
    8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,   // E0
    8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,   // F0
};

// DD xx / FD xx, prefix included; 9 for the IXH/IXL register forms, 4 for opcodes without an
// indexed form.
const uint8_t z80_cycles_index[256] = {
    4,  4,  4,  4,  4,  4,  4,  4,  4,  15, 4,  4,  4,  4,  4,  4,   // 00
    4,  4,  4,  4,  4,  4,  4,  4,  4,  15, 4,  4,  4,  4,  4,  4,   // 10
    4,  14, 20, 10, 9,  9,  11, 4,  4,  15, 20, 10, 9,  9,  11, 4,   // 20
    4,  4,  4,  4,  23, 23, 19, 4,  4,  15, 4,  4,  4,  4,  4,  4,   // 30
    4,  4,  4,  4,  9,  9,  19, 4,  4,  4,  4,  4,  9,  9,  19, 4,   // 40
    4,  4,  4,  4,  9,  9,  19, 4,  4,  4,  4,  4,  9,  9,  19, 4,   // 50
    9,  9,  9,  9,  9,  9,  19, 9,  9,  9,  9,  9,  9,  9,  19, 9,   // 60
    19, 19, 19, 19, 19, 19, 4,  19, 4,  4,  4,  4,  9,  9,  19, 4,   // 70
    4,  4,  4,  4,  9,  9,  19, 4,  4,  4,  4,  4,  9,  9,  19, 4,   // 80
    4,  4,  4,  4,  9,  9,  19, 4,  4,  4,  4,  4,  9,  9,  19, 4,   // 90
    4,  4,  4,  4,  9,  9,  19, 4,  4,  4,  4,  4,  9,  9,  19, 4,   // A0
    4,  4,  4,  4,  9,  9,  19, 4,  4,  4,  4,  4,  9,  9,  19, 4,   // B0
    4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  0,  4,  4,  4,  4,   // C0
    4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,   // D0
    4,  14, 4,  23, 4,  15, 4,  4,  4,  8,  4,  4,  4,  4,  4,  4,   // E0
    4,  4,  4,  4,  4,  4,  4,  4,  4,  10, 4,  4,  4,  4,  4,  4,   // F0
};

// DDCB d xx / FDCB d xx: 20 for BIT, 23 for the rest.
const uint8_t z80_cycles_index_cb[256] = {
    23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23,  // 00
    23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23,  // 10
    23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23,  // 20
    23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23,  // 30
    20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20,  // 40
    20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20,  // 50
    20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20,  // 60
    20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20,  // 70
    23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23,  // 80
    23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23,  // 90
    23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23,  // A0
    23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23,  // B0
    23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23,  // C0
    23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23,  // D0
    23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23,  // E0
    23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23,  // F0
};

// Charged on top when a condition holds: taken DJNZ/JR cc, repeating block step, taken RET cc
// and CALL cc; the RST column serves interrupt acceptance only.
const uint8_t z80_cycles_extra[256] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 00
    5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 10
    5, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0,  // 20
    5, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0,  // 30
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 40
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 50
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 60
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 70
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 80
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 90
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // A0
    5, 5, 5, 5, 0, 0, 0, 0, 5, 5, 5, 5, 0, 0, 0, 0,  // B0
    6, 0, 0, 0, 7, 0, 0, 2, 6, 0, 0, 0, 7, 0, 0, 2,  // C0
    6, 0, 0, 0, 7, 0, 0, 2, 6, 0, 0, 0, 7, 0, 0, 2,  // D0
    6, 0, 0, 0, 7, 0, 0, 2, 6, 0, 0, 0, 7, 0, 0, 2,  // E0
    6, 0, 0, 0, 7, 0, 0, 2, 6, 0, 0, 0, 7, 0, 0, 2,  // F0
};

static void build_small_tables() {
    for (int v = 0; v < 256; ++v) {
        uint8_t sz = uint8_t((v & (Z80_SF | Z80_YF | Z80_XF)) | (v == 0 ? Z80_ZF : 0));
        int ones = 0;
        for (int b = 0; b < 8; ++b) ones += (v >> b) & 1;
        z80_flags_sz[v] = sz;
        z80_flags_bit[v] = uint8_t(sz | (v == 0 ? Z80_PF : 0));
        z80_flags_szp[v] = uint8_t(sz | ((ones & 1) == 0 ? Z80_PF : 0));
        z80_flags_inc[v] = uint8_t(sz | (v == 0x80 ? Z80_VF : 0) | ((v & 0x0F) == 0 ? Z80_HF : 0));
        z80_flags_dec[v] = uint8_t(sz | Z80_NF | (v == 0x7F ? Z80_VF : 0) | ((v & 0x0F) == 0x0F ? Z80_HF : 0));
    }
}

static void build_large_tables() {
    for (int c = 0; c <= 1; ++c) {
        for (int oldv = 0; oldv < 256; ++oldv) {
            for (int newv = 0; newv < 256; ++newv) {
                const int idx = (c << 16) | (oldv << 8) | newv;
                const uint8_t sz = z80_flags_sz[newv];

                int operand = (newv - oldv - c) & 0xFF;
                uint8_t f = sz;
                if (c == 0 ? (newv & 0x0F) < (oldv & 0x0F) : (newv & 0x0F) <= (oldv & 0x0F)) f |= Z80_HF;
                if (c == 0 ? newv < oldv : newv <= oldv) f |= Z80_CF;
                if (((operand ^ oldv ^ 0x80) & (operand ^ newv) & 0x80) != 0) f |= Z80_VF;
                z80_flags_add[idx] = f;

                operand = (oldv - newv - c) & 0xFF;
                f = uint8_t(sz | Z80_NF);
                if (c == 0 ? (newv & 0x0F) > (oldv & 0x0F) : (newv & 0x0F) >= (oldv & 0x0F)) f |= Z80_HF;
                if (c == 0 ? newv > oldv : newv >= oldv) f |= Z80_CF;
                if (((operand ^ oldv) & (oldv ^ newv) & 0x80) != 0) f |= Z80_VF;
                z80_flags_sub[idx] = f;
            }
        }
    }
}

uint8_t z80_default_irq_vector(z80_state* state) { return state->irq_vector; }

void z80_init(z80_state* s) {
    std::printf("z80_init\n");
    build_small_tables();
    if (!z80_flags_add || !z80_flags_sub) {
        std::free(z80_flags_add);
        std::free(z80_flags_sub);
        z80_flags_add = static_cast<uint8_t*>(std::malloc(2 * 65536));
        z80_flags_sub = static_cast<uint8_t*>(std::malloc(2 * 65536));
        if (!z80_flags_add || !z80_flags_sub) {
            // Out of memory at start-up: nothing sensible can run without the tables.
            std::fprintf(stderr, "z80_init: out of memory\n");
            std::abort();
        }
        build_large_tables();
    }
    s->prev_pc = 0;
    s->pc.d = s->sp.d = s->af.d = s->bc.d = s->de.d = s->hl.d = s->memptr.d = 0;
    s->af_alt.d = s->bc_alt.d = s->de_alt.d = s->hl_alt.d = 0;
    s->r = s->r_bit7 = 0;
    s->iff1 = s->iff2 = 0;
    s->halted = 0;
    s->interrupt_mode = 0;
    s->i = 0;
    s->nmi_line = s->nmi_pending = s->irq_line = 0;
    s->line0_value = s->line1_value = 0;
    s->ei_delay = 0;
    s->effective_address = 0;
    s->ix.d = 0xFFFF;
    s->iy.d = 0xFFFF;
    s->af.b.l = Z80_ZF;
    s->irq_vector_callback = z80_default_irq_vector;
    s->cycles_main = z80_cycles_main;
    s->cycles_cb = z80_cycles_cb;
    s->cycles_ed = z80_cycles_ed;
    s->cycles_index = z80_cycles_index;
    s->cycles_index_cb = z80_cycles_index_cb;
    s->cycles_extra = z80_cycles_extra;
}

void z80_reset(z80_state* s) {
    std::printf("z80_reset\n");
    s->pc.d = 0;
    s->r = s->r_bit7 = 0;
    s->iff1 = s->iff2 = 0;
    s->i = 0;
    s->nmi_line = s->nmi_pending = s->irq_line = 0;
    s->ei_delay = 0;
    s->line0_value = s->line1_value = 0;
    s->memptr.d = s->pc.d;
    // As on the chip: a reset leaves HALT and selects mode 0. A halted flag kept across the reset
    // would make the first accepted interrupt step pc past the instruction at 0.
    s->halted = 0;
    s->interrupt_mode = 0;
}

void z80_end() {
    std::printf("z80_end\n");
    std::free(z80_flags_add);
    std::free(z80_flags_sub);
    z80_flags_add = nullptr;
    z80_flags_sub = nullptr;
}

bool z80_map_fetch(z80_state* s, uint32_t first, uint32_t size, const uint8_t* host) {
    if ((first | size) & 0x3FF || first > 0x10000 || size > 0x10000 - first) return false;
    for (uint32_t k = 0; k < size >> 10; ++k) {
        const uint8_t*& page = s->fetch_page[(first >> 10) + k];
        s->fetch_pages_mapped -= page != nullptr;
        page = host ? host + (k << 10) : nullptr;
        s->fetch_pages_mapped += page != nullptr;
    }
    return true;
}

void z80_set_line(z80_state* s, int line, uint32_t value) {
    switch (line) {
        case 0: s->line0_value = value; break;
        case 1: s->line1_value = value; break;
        case Z80_LINE_NMI:
            if (s->nmi_line == 0 && value != 0) s->nmi_pending = 1;
            s->nmi_line = uint8_t(value);
            break;
        case Z80_LINE_IRQ: s->irq_line = uint8_t(value); break;
        default: break;
    }
}

using statestream::get32;
using statestream::put32;

void z80_save_state(const z80_state* s, uint8_t*& cursor) {
    uint8_t* c = cursor;
    put32(c, s->prev_pc);
    for (const z80_word* w : {&s->pc, &s->sp, &s->af, &s->bc, &s->de, &s->hl, &s->ix, &s->iy, &s->memptr,
                              &s->af_alt, &s->bc_alt, &s->de_alt, &s->hl_alt})
        put32(c, w->d);
    put32(c, s->line0_value);
    put32(c, s->line1_value);
    put32(c, s->effective_address);
    put32(c, uint32_t(s->cycles_left));
    const uint8_t bytes[13] = {s->r,         s->r_bit7,     s->iff1,      s->iff2,     s->halted,
                               s->interrupt_mode, s->i,     s->nmi_line,  s->nmi_pending,
                               s->irq_line,  s->ei_delay,   s->spare_byte, s->irq_vector};
    std::memcpy(c, bytes, sizeof bytes);
    cursor += Z80_STATE_STREAM_SIZE;  // the last three bytes are padding and stay untouched
}

void z80_load_state(z80_state* s, const uint8_t*& cursor) {
    const uint8_t* c = cursor;
    s->prev_pc = get32(c);
    // Register words hold 16-bit registers; a corrupt stream must not leave bits above them.
    for (z80_word* w : {&s->pc, &s->sp, &s->af, &s->bc, &s->de, &s->hl, &s->ix, &s->iy, &s->memptr, &s->af_alt,
                        &s->bc_alt, &s->de_alt, &s->hl_alt})
        w->d = get32(c) & 0xFFFF;
    s->line0_value = get32(c);
    s->line1_value = get32(c);
    s->effective_address = get32(c);
    s->cycles_left = int32_t(get32(c));
    s->r = c[0];
    s->r_bit7 = c[1];
    s->iff1 = c[2];
    s->iff2 = c[3];
    s->halted = c[4];
    s->interrupt_mode = c[5];
    s->i = c[6];
    s->nmi_line = c[7];
    s->nmi_pending = c[8];
    s->irq_line = c[9];
    s->ei_delay = c[10];
    s->spare_byte = c[11];
    s->irq_vector = c[12];
    cursor += Z80_STATE_STREAM_SIZE;
}
