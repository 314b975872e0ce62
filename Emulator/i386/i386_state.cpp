// The i386 block of the board's state stream: 700 bytes, little-endian.
#include "Emulator/i386/i386_internal.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

struct Writer {
    uint8_t* p;
    void u8(uint32_t v) { *p++ = uint8_t(v); }
    void u16(uint32_t v) {
        u8(v);
        u8(v >> 8);
    }
    void u32(uint32_t v) {
        u16(v);
        u16(v >> 16);
    }
    void f64(uint64_t v) {
        double d = double(v);
        uint64_t bits;
        std::memcpy(&bits, &d, 8);
        u32(uint32_t(bits));
        u32(uint32_t(bits >> 32));
    }
    void raw(const void* src, size_t n) {
        std::memcpy(p, src, n);
        p += n;
    }
};

struct Reader {
    const uint8_t* p;
    uint32_t u8() { return *p++; }
    uint32_t u16() {
        uint32_t lo = u8();
        return lo | (u8() << 8);
    }
    uint32_t u32() {
        uint32_t lo = u16();
        return lo | (u16() << 16);
    }
    // Truncating conversion; values from 2^63 up keep bit 63; non-finite or negative values
    // (never written by the saver) read as 0 rather than reaching an undefined conversion.
    uint64_t f64() {
        uint64_t bits = u32();
        bits |= uint64_t(u32()) << 32;
        double d;
        std::memcpy(&d, &bits, 8);
        const double two63 = 9223372036854775808.0;
        if (!(d >= 0.0) || !std::isfinite(d) || d >= 2.0 * two63) return 0;
        if (d >= two63) return uint64_t(d - two63) | (uint64_t(1) << 63);
        return uint64_t(d);
    }
    void raw(void* dst, size_t n) {
        std::memcpy(dst, p, n);
        p += n;
    }
};

}  // namespace

int i386_save_state(i386_state* s, uint8_t** cursor) {
    Writer w{*cursor};
    w.f64(s->total_cycles);
    for (int k = 0; k < 8; ++k) {
        uint64_t slot;
        std::memcpy(&slot, s->fpu.slot[k], 8);
        w.f64(slot);
        w.raw(s->fpu.slot[k], 8);
    }
    w.f64(s->fpu.word64[0]);
    w.f64(s->fpu.word64[1]);
    for (int r = 0; r < 8; ++r) w.u32(s->gpr[r]);
    for (int h = 0; h < 16; ++h) w.u32((s->gpr[h >> 1] >> ((h & 1) * 16)) & 0xFFFF);
    for (int b = 0; b < 32; ++b) w.u32((s->gpr[b >> 2] >> ((b & 3) * 8)) & 0xFF);
    for (int i = 0; i < 6; ++i) {
        w.u32(s->seg[i].base);
        w.u32(s->seg[i].limit);
        w.u32(s->seg[i].is32);
    }
    w.u32(s->eip);
    w.u32(s->fetch_linear);
    w.u32(s->insn_eip);
    w.u32(s->eflags_keep);
    w.u32(s->eflags_keep_mask);
    for (int i = 0; i < 5; ++i) w.u32(s->cr[i]);
    for (int k = 0; k < 8; ++k) {
        w.u32(s->dr[k]);
        w.u32(s->testreg[k]);
    }
    w.u32(s->gdt_base);
    w.u32(s->idt_base);
    w.u32(s->task_seg.base);
    w.u32(s->task_seg.limit);
    w.u32(s->ldt_seg.base);
    w.u32(s->ldt_seg.limit);
    w.u32(s->halted);
    w.u32(s->operand32);
    w.u32(s->address32);
    w.u32(s->override_on);
    w.u32(s->override_seg);
    w.u32(uint32_t(s->cycles_left));
    w.u32(uint32_t(s->cycles_slice));
    for (int i = 0; i < 7; ++i) w.u32(s->ident[i]);
    w.u32(s->fpu.word32);
    for (int i = 0; i < 6; ++i) {
        w.u16(s->seg[i].selector);
        w.u16(s->seg[i].attributes);
    }
    w.u16(s->gdt_limit);
    w.u16(s->idt_limit);
    w.u16(s->task_seg.selector);
    w.u16(s->task_seg.attributes);
    w.u16(s->ldt_seg.selector);
    w.u16(s->ldt_seg.attributes);
    for (int i = 0; i < 3; ++i) w.u16(s->fpu.word16[i]);
    w.u16(s->fpu.word16b);
    const uint8_t flags[17] = {s->cf,        s->df,       s->sf,  s->of,        s->zf,
                               s->pf,        s->af,       s->iflag, s->tf,      s->iopl_low,
                               s->iopl_high, s->nt,       s->cpl, s->cs_far_loaded,
                               s->sti_pending, s->opcode, s->irq_line};
    w.raw(flags, sizeof(flags));
    // The three filler bytes keep whatever the buffer held.
    *cursor += I386_STATE_SIZE;
    return I386_STATE_SIZE;
}

int i386_load_state(i386_state* s, const uint8_t** cursor) {
    // Decode into a copy and check it whole, so a corrupt block changes nothing.
    i386_state n;
    std::memcpy(static_cast<void*>(&n), s, sizeof(n));
    Reader r{*cursor};
    n.total_cycles = r.f64();
    for (int k = 0; k < 8; ++k) {
        uint64_t slot = r.f64();
        std::memcpy(n.fpu.slot[k], &slot, 8);
        r.raw(n.fpu.slot[k], 8);
    }
    n.fpu.word64[0] = r.f64();
    n.fpu.word64[1] = r.f64();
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
    for (int i = 0; i < 6; ++i) {
        n.seg[i].base = r.u32();
        n.seg[i].limit = r.u32();
        n.seg[i].is32 = r.u32();
    }
    n.eip = r.u32();
    n.fetch_linear = r.u32();
    n.insn_eip = r.u32();
    n.eflags_keep = r.u32();
    n.eflags_keep_mask = r.u32();
    for (int i = 0; i < 5; ++i) n.cr[i] = r.u32();
    for (int k = 0; k < 8; ++k) {
        n.dr[k] = r.u32();
        n.testreg[k] = r.u32();
    }
    n.gdt_base = r.u32();
    n.idt_base = r.u32();
    n.task_seg.base = r.u32();
    n.task_seg.limit = r.u32();
    n.ldt_seg.base = r.u32();
    n.ldt_seg.limit = r.u32();
    n.halted = r.u32();
    n.operand32 = r.u32();
    n.address32 = r.u32();
    n.override_on = r.u32();
    n.override_seg = r.u32();
    n.cycles_left = int32_t(r.u32());
    n.cycles_slice = int32_t(r.u32());
    for (int i = 0; i < 7; ++i) n.ident[i] = r.u32();
    n.fpu.word32 = r.u32();
    for (int i = 0; i < 6; ++i) {
        n.seg[i].selector = uint16_t(r.u16());
        n.seg[i].attributes = uint16_t(r.u16());
    }
    n.gdt_limit = uint16_t(r.u16());
    n.idt_limit = uint16_t(r.u16());
    n.task_seg.selector = uint16_t(r.u16());
    n.task_seg.attributes = uint16_t(r.u16());
    n.ldt_seg.selector = uint16_t(r.u16());
    n.ldt_seg.attributes = uint16_t(r.u16());
    for (int i = 0; i < 3; ++i) n.fpu.word16[i] = uint16_t(r.u16());
    n.fpu.word16b = uint16_t(r.u16());
    uint8_t* flags[17] = {&n.cf,        &n.df,  &n.sf,    &n.of,     &n.zf,      &n.pf,
                          &n.af,        &n.iflag, &n.tf,  &n.iopl_low, &n.iopl_high, &n.nt,
                          &n.cpl,       &n.cs_far_loaded, &n.sti_pending, &n.opcode, &n.irq_line};
    for (uint8_t* f : flags) *f = uint8_t(r.u8());

    // Fields that index tables or that handlers assume to be 0 or 1.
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
        return 0;
    }

    std::memcpy(static_cast<void*>(s), &n, sizeof(n));
    i386_select_tables(s);
    i386_select_cost(s);
    i386_lookup_fetch_region(s, s->fetch_linear);
    *cursor += I386_STATE_SIZE;
    return I386_STATE_SIZE;
}
