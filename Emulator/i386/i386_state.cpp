// The i386 block of the board's state stream: 700 bytes, little-endian.
#include "Emulator/i386/i386_internal.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

// The cycle counter and the coprocessor's 64-bit words travel as the double nearest their value.
uint64_t counter_bits(uint64_t v) {
    double d = double(v);
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    return bits;
}

// Truncating conversion back; values from 2^63 up keep bit 63; non-finite or negative values
// (never written by the saver) read as 0 rather than reaching an undefined conversion.
uint64_t counter_value(uint64_t bits) {
    double d;
    std::memcpy(&d, &bits, 8);
    const double two63 = 9223372036854775808.0;
    if (!(d >= 0.0) || !std::isfinite(d) || d >= 2.0 * two63) return 0;
    if (d >= two63) return uint64_t(d - two63) | (uint64_t(1) << 63);
    return uint64_t(d);
}

// Everything after the register file, in stream order, for both directions.
template <typename Stream, typename State>
void tail_fields(Stream& s, State& n) {
    for (auto& g : n.seg) {
        s.u32(g.base);
        s.u32(g.limit);
        s.u32(g.is32);
    }
    s.u32(n.eip);
    s.u32(n.fetch_linear);
    s.u32(n.insn_eip);
    s.u32(n.eflags_keep);
    s.u32(n.eflags_keep_mask);
    for (auto& c : n.cr) s.u32(c);
    for (int k = 0; k < 8; ++k) {
        s.u32(n.dr[k]);
        s.u32(n.testreg[k]);
    }
    s.u32(n.gdt_base);
    s.u32(n.idt_base);
    s.u32(n.task_seg.base);
    s.u32(n.task_seg.limit);
    s.u32(n.ldt_seg.base);
    s.u32(n.ldt_seg.limit);
    s.u32(n.halted);
    s.u32(n.operand32);
    s.u32(n.address32);
    s.u32(n.override_on);
    s.u32(n.override_seg);
    s.u32(n.cycles_left);
    s.u32(n.cycles_slice);
    for (auto& v : n.ident) s.u32(v);
    s.u32(n.fpu.word32);
    for (auto& g : n.seg) {
        s.u16(g.selector);
        s.u16(g.attributes);
    }
    s.u16(n.gdt_limit);
    s.u16(n.idt_limit);
    s.u16(n.task_seg.selector);
    s.u16(n.task_seg.attributes);
    s.u16(n.ldt_seg.selector);
    s.u16(n.ldt_seg.attributes);
    for (auto& v : n.fpu.word16) s.u16(v);
    s.u16(n.fpu.word16b);
    // The twelve flag bytes first: the load checks those as 0 or 1.
    for (auto* f : {&n.cf, &n.df, &n.sf, &n.of, &n.zf, &n.pf, &n.af, &n.iflag, &n.tf, &n.iopl_low, &n.iopl_high,
                    &n.nt, &n.cpl, &n.cs_far_loaded, &n.sti_pending, &n.opcode, &n.irq_line})
        s.u8(*f);
    // Three filler bytes follow, skipped: they keep whatever the buffer held.
}

// The whole block, written: the head (counters, register file) differs from the load's, the
// tail is shared.
void save_fields(StateWriter& w, const i386_state& s) {
    w.u64(counter_bits(s.total_cycles));
    for (const auto& slot : s.fpu.slot) {
        uint64_t v;
        std::memcpy(&v, slot, 8);
        w.u64(counter_bits(v));
        w.bytes(slot, 8);
    }
    w.u64(counter_bits(s.fpu.word64[0]));
    w.u64(counter_bits(s.fpu.word64[1]));
    // The register file three times: whole, by 16-bit halves, by bytes.
    for (int r = 0; r < 8; ++r) w.u32(s.gpr[r]);
    for (int h = 0; h < 16; ++h) w.u32((s.gpr[h >> 1] >> ((h & 1) * 16)) & 0xFFFF);
    for (int b = 0; b < 32; ++b) w.u32((s.gpr[b >> 2] >> ((b & 3) * 8)) & 0xFF);
    tail_fields(w, s);
}

// The whole block, read into n.
void load_fields(StateReader& r, i386_state& n) {
    n.total_cycles = counter_value(r.u64());
    for (auto& slot : n.fpu.slot) {
        uint64_t v = counter_value(r.u64());
        std::memcpy(slot, &v, 8);
        r.bytes(slot, 8);
    }
    n.fpu.word64[0] = counter_value(r.u64());
    n.fpu.word64[1] = counter_value(r.u64());
    // Each later copy overwrites its part of the earlier one: the last write of a byte wins.
    for (int i = 0; i < 8; ++i) n.gpr[i] = r.u32();
    for (int h = 0; h < 16; ++h) {
        uint32_t v = r.u32() & 0xFFFF;
        int sh = (h & 1) * 16;
        n.gpr[h >> 1] = (n.gpr[h >> 1] & ~(0xFFFFu << sh)) | (v << sh);
    }
    for (int b = 0; b < 32; ++b) {
        uint32_t v = r.u32() & 0xFF;
        int sh = (b & 3) * 8;
        n.gpr[b >> 2] = (n.gpr[b >> 2] & ~(0xFFu << sh)) | (v << sh);
    }
    tail_fields(r, n);
}

}  // namespace

void i386_save_state(const i386_state* s, StateWriter& w) {
    fixedBlock(w, I386_STATE_SIZE, [&] { save_fields(w, *s); });
}

bool i386_load_state(i386_state* s, StateReader& r) {
    // Decode into a copy and check it whole, so a corrupt block changes nothing.
    i386_state n;
    std::memcpy(static_cast<void*>(&n), s, sizeof(n));
    if (!fixedBlock(r, I386_STATE_SIZE, [&] { load_fields(r, n); })) return false;

    // Fields that index tables or that handlers assume to be 0 or 1.
    const uint8_t* flags[12] = {&n.cf, &n.df, &n.sf, &n.of, &n.zf, &n.pf,
                                &n.af, &n.iflag, &n.tf, &n.iopl_low, &n.iopl_high, &n.nt};
    const char* bad = nullptr;
    for (int i = 0; i < 12 && !bad; ++i)
        if (*flags[i] > 1) bad = "flag byte";
    for (int i = 0; i < 6 && !bad; ++i)
        if (n.seg[i].is32 > 1) bad = "segment size";
    if (!bad && n.cpl > 3) bad = "cpl";
    if (!bad && (n.cs_far_loaded > 1 || n.sti_pending > 1)) bad = "latch";
    if (!bad && (n.halted > 1 || n.operand32 > 1 || n.address32 > 1 || n.override_on > 1))
        bad = "mode word";
    if (!bad && n.override_seg > 5) bad = "override segment";
    if (bad) {
        std::printf("i386: state block rejected (%s out of range)\n", bad);
        return r.fail();
    }

    std::memcpy(static_cast<void*>(s), &n, sizeof(n));
    i386_select_tables(s);
    i386_select_cost(s);
    i386_lookup_fetch_region(s, s->fetch_linear);
    return true;
}
