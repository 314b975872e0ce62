// Z80 core: lifecycle, shared tables, input lines and the state stream.
#include "Emulator/z80/z80.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "Emulator/common/StateStream.h"
#include "Emulator/common/GuestLog.h"
#include "log/Log.h"

// Each table is indexed by a result byte. These carry S, Y and X from the value's own bits, and Z
// only for zero. All cores share them, and z80_init fills them.
uint8_t z80_flags_sz[256];
uint8_t z80_flags_bit[256];
uint8_t z80_flags_szp[256];
uint8_t z80_flags_inc[256];
uint8_t z80_flags_dec[256];
// Indexed by carry << 16 | old << 8 | new, so each holds 2 * 65536 entries. Null until z80_init
// allocates them, and again after z80_end.
uint8_t* z80_flags_add = nullptr;
uint8_t* z80_flags_sub = nullptr;

static void build_small_tables() {
    for (int v = 0; v < 256; ++v) {
        uint8_t sz = uint8_t((v & (Z80_SF | Z80_YF | Z80_XF)) | (v == 0 ? Z80_ZF : 0));
        int ones = 0;
        for (int b = 0; b < 8; ++b) ones += (v >> b) & 1;
        z80_flags_sz[v] = sz;
        // Bit-test flags: P/V follows Z.
        z80_flags_bit[v] = uint8_t(sz | (v == 0 ? Z80_PF : 0));
        // P/V is set for even parity: 0x03 has two ones and gets PF, while 0x07 has three and does
        // not.
        z80_flags_szp[v] = uint8_t(sz | ((ones & 1) == 0 ? Z80_PF : 0));
        // v is the incremented result. 0x7F + 1 = 0x80 is the only signed overflow, and a low
        // nibble of 0 means a carry out of bit 3, as in 0x0F + 1 = 0x10.
        z80_flags_inc[v] = uint8_t(sz | (v == 0x80 ? Z80_VF : 0) | ((v & 0x0F) == 0 ? Z80_HF : 0));
        // This mirrors the increment rule: 0x80 - 1 = 0x7F overflows, and a low nibble of F means
        // a borrow, as in 0x10 - 1 = 0x0F.
        z80_flags_dec[v] = uint8_t(sz | Z80_NF | (v == 0x7F ? Z80_VF : 0) | ((v & 0x0F) == 0x0F ? Z80_HF : 0));
    }
}

static void build_large_tables() {
    for (int c = 0; c <= 1; ++c) {
        for (int oldv = 0; oldv < 256; ++oldv) {
            for (int newv = 0; newv < 256; ++newv) {
                const int idx = (c << 16) | (oldv << 8) | newv;
                const uint8_t sz = z80_flags_sz[newv];

                // The operand is recovered from the two bytes: old 0x0F, new 0x10 and carry 0 give
                // operand 0x01.
                int operand = (newv - oldv - c) & 0xFF;
                uint8_t f = sz;
                // A smaller result nibble means a nibble carry. With carry in, equal nibbles count
                // too, since 0x0F + 0x0F + 1 = 0x1F. In the example above, 0x0 < 0xF sets HF.
                if (c == 0 ? (newv & 0x0F) < (oldv & 0x0F) : (newv & 0x0F) <= (oldv & 0x0F)) f |= Z80_HF;
                if (c == 0 ? newv < oldv : newv <= oldv) f |= Z80_CF;
                // Overflow when the operand and the old value share a sign and the result's sign
                // differs: 0x7F + 0x01 = 0x80 sets VF.
                if (((operand ^ oldv ^ 0x80) & (operand ^ newv) & 0x80) != 0) f |= Z80_VF;
                z80_flags_add[idx] = f;

                operand = (oldv - newv - c) & 0xFF;
                f = uint8_t(sz | Z80_NF);
                if (c == 0 ? (newv & 0x0F) > (oldv & 0x0F) : (newv & 0x0F) >= (oldv & 0x0F)) f |= Z80_HF;
                if (c == 0 ? newv > oldv : newv >= oldv) f |= Z80_CF;
                // Overflow when old and operand differ in sign and the result's sign differs from
                // old: 0x80 - 0x01 = 0x7F sets VF.
                if (((operand ^ oldv) & (oldv ^ newv) & 0x80) != 0) f |= Z80_VF;
                z80_flags_sub[idx] = f;
            }
        }
    }
}

uint8_t z80_default_irq_vector(z80_state* state) { return state->irq_vector; }

void z80_init(z80_state* s) {
    vy::log::debug("z80_init\n");
    build_small_tables();
    // The large tables are built once and reused by later calls. Either pointer may be set alone,
    // so both are freed before they are reallocated.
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
    // Fetches start on the callbacks; a board maps pages after installing them.
    std::memset(s->fetch_page, 0, sizeof s->fetch_page);
    s->fetch_pages_mapped = 0;
}

// SP, AF, the other pairs and the alternate set keep their values. Only PC, the interrupt state
// and the lines are cleared.
static void z80_reset_registers(z80_state* s) {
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

void z80_reset(z80_state* s) {
    vy::log::debug("z80_reset\n");
    z80_reset_registers(s);
}

void z80_guest_reset(z80_state* s) {
    // Logged to the guest log, and only while debug logging is on.
    if (vy::log::debugEnabled()) guest_log("z80_reset\n");
    z80_reset_registers(s);
}

void z80_end() {
    vy::log::debug("z80_end\n");
    std::free(z80_flags_add);
    std::free(z80_flags_sub);
    // Nulled so that the next z80_init rebuilds the tables.
    z80_flags_add = nullptr;
    z80_flags_sub = nullptr;
}

bool z80_map_fetch(z80_state* s, uint32_t first, uint32_t size, const uint8_t* host) {
    // Pages are 1 KiB. first and size must be multiples of 0x400, and the range must lie within 64
    // KiB. first is tested before 0x10000 - first is computed, so that subtraction cannot wrap. A
    // size of 0 succeeds and changes nothing.
    if ((first | size) & 0x3FF || first > 0x10000 || size > 0x10000 - first) return false;
    for (uint32_t k = 0; k < size >> 10; ++k) {
        uintptr_t& page = s->fetch_page[(first >> 10) + k];
        // The count tracks non-zero entries, so remapping an already-mapped page leaves it
        // unchanged.
        s->fetch_pages_mapped -= page != 0;
        // Each entry stores host minus first, so adding a full guest address gives the host byte.
        // With first 0x8000, address 0x8123 reads host[0x123]. A null host unmaps the page.
        page = host ? reinterpret_cast<uintptr_t>(host) - first : 0;
        s->fetch_pages_mapped += page != 0;
    }
    return true;
}

void z80_set_line(z80_state* s, int line, uint32_t value) {
    switch (line) {
        case 0: s->line0_value = value; break;
        case 1: s->line1_value = value; break;
        case Z80_LINE_NMI:
            // NMI is edge-triggered: pending is set only when the line goes from 0 to non-zero, so
            // holding it high raises one NMI.
            if (s->nmi_line == 0 && value != 0) s->nmi_pending = 1;
            s->nmi_line = uint8_t(value);
            break;
        case Z80_LINE_IRQ: s->irq_line = uint8_t(value); break;
        default: break;
    }
}

namespace {

// The 88-byte record in stream order, for both directions; the last three bytes are padding,
// neither written nor read.
template <typename Stream, typename State>
void z80_fields(Stream& s, State& z) {
    s.u32(z.prev_pc);
    for (auto* w : {&z.pc, &z.sp, &z.af, &z.bc, &z.de, &z.hl, &z.ix, &z.iy, &z.memptr, &z.af_alt, &z.bc_alt,
                    &z.de_alt, &z.hl_alt})
        s.u32(w->d);
    s.u32(z.line0_value);
    s.u32(z.line1_value);
    s.u32(z.effective_address);
    s.u32(z.cycles_left);
    for (auto* b : {&z.r, &z.r_bit7, &z.iff1, &z.iff2, &z.halted, &z.interrupt_mode, &z.i, &z.nmi_line,
                    &z.nmi_pending, &z.irq_line, &z.ei_delay, &z.spare_byte, &z.irq_vector})
        s.u8(*b);
}

}  // namespace

void z80_save_state(const z80_state* s, StateWriter& w) {
    fixedBlock(w, Z80_STATE_STREAM_SIZE, [&] { z80_fields(w, *s); });
}

bool z80_load_state(z80_state* s, StateReader& r) {
    // The masking below runs only after the whole block was read.
    if (!fixedBlock(r, Z80_STATE_STREAM_SIZE, [&] { z80_fields(r, *s); })) return false;
    // Register words hold 16-bit registers; a corrupt stream must not leave bits above them.
    for (z80_word* w : {&s->pc, &s->sp, &s->af, &s->bc, &s->de, &s->hl, &s->ix, &s->iy, &s->memptr, &s->af_alt,
                        &s->bc_alt, &s->de_alt, &s->hl_alt})
        w->d &= 0xFFFF;
    return true;
}
