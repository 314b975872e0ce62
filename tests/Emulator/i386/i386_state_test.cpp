// The 700-byte i386 block of the state stream: layout, round trip and rejection of bad blocks.
#include "tests/Emulator/i386/i386_harness.h"

using namespace i386test;

namespace {

// Reads four bytes least significant first, whatever the host order, which is how the block stores
// its integer fields.
uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
// Joins eight little-endian bytes into 64 bits and copies them into a double with memcpy, so the
// bit pattern is reinterpreted, not converted; the block holds total_cycles and the FPU's 64-bit
// words in this form.
double f64at(const uint8_t* p) {
    uint64_t bits = uint64_t(le32(p)) | uint64_t(le32(p + 4)) << 32;
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}

// Gives every field of the stream a distinct value.
void fill(i386_state& s) {
    // Below 2^53, so the value is exact as a double and the layout test can compare it with ==.
    s.total_cycles = 123456789012ull;
    for (int k = 0; k < 8; ++k)
        for (int b = 0; b < 8; ++b) s.fpu.slot[k][b] = uint8_t(0x10 * k + b);
    s.fpu.word64[0] = 1000;
    s.fpu.word64[1] = 2000;
    s.fpu.word16[0] = 0x1601;
    s.fpu.word16[1] = 0x1602;
    s.fpu.word16[2] = 0x1603;
    s.fpu.word16b = 0x1604;
    s.fpu.word32 = 0x32323232;
    // Each register gets distinct bytes, e.g. i = 1 gives 0x22222222 + 0x01020304 = 0x23242526, so
    // every 16-bit and 8-bit copy in the block can be checked against its source.
    for (int i = 0; i < 8; ++i) s.gpr[i] = 0x11111111u * uint32_t(i + 1) + 0x01020304u;
    for (int i = 0; i < 6; ++i) {
        s.seg[i].selector = uint16_t(0x100 + i);
        s.seg[i].attributes = uint16_t(0xC090 + i);
        s.seg[i].base = 0xB0000000u + uint32_t(i);
        s.seg[i].limit = 0x0000F000u + uint32_t(i);
        // Alternates 0 and 1, so a shifted segment entry changes is32.
        s.seg[i].is32 = uint32_t(i & 1);
    }
    s.eip = 0x1234;
    s.fetch_linear = 0x101334;
    s.insn_eip = 0x1230;
    s.eflags_keep = 0x20000;
    s.eflags_keep_mask = 0x30000;
    for (int i = 0; i < 5; ++i) s.cr[i] = 0xC0000000u + uint32_t(i);
    for (int k = 0; k < 8; ++k) {
        s.dr[k] = 0xD0000000u + uint32_t(k);
        s.testreg[k] = 0xE0000000u + uint32_t(k);
    }
    s.gdt_base = 0x6D7;
    s.gdt_limit = 0x6D8;
    s.idt_base = 0x1D7;
    s.idt_limit = 0x1D8;
    // Selector, attributes, base and limit, in that order: the layout test finds selector and
    // attributes among the 16-bit fields at 664 and 668, and base and limit among the 32-bit ones
    // at 560 and 568.
    s.task_seg = {0x28, 0x8B, 0x7000, 0x67};
    s.ldt_seg = {0x30, 0x82, 0x7100, 0x1F};
    s.halted = 1;
    s.operand32 = 1;
    s.address32 = 0;
    s.override_on = 1;
    s.override_seg = 4;
    // Negative, so the layout test sees its two's-complement pattern at offset 596 and the round
    // trip checks that the sign survives.
    s.cycles_left = -7;
    s.cycles_slice = 650;
    for (int i = 0; i < 7; ++i) s.ident[i] = 0x1D000000u + uint32_t(i);
    // These values mirror the seventeen bytes at 680: cf, df, sf, of, zf, pf, af, iflag, tf,
    // iopl_low, iopl_high, nt, then cpl, cs_far_loaded, sti_pending, opcode and irq_line.
    s.cf = 1; s.df = 0; s.sf = 1; s.of = 0; s.zf = 1; s.pf = 1; s.af = 0; s.iflag = 1;
    s.tf = 0; s.iopl_low = 1; s.iopl_high = 0; s.nt = 1;
    s.cpl = 3;
    s.cs_far_loaded = 1;
    s.sti_pending = 1;
    s.opcode = 0xA5;
    s.irq_line = 1;
}

TEST_F(I386Core, StateBlockLayout) {
    fill(s);
    // Four bytes larger than the block and prefilled with 0xEE, so any byte the writer leaves
    // alone stays visible.
    std::vector<uint8_t> buf(704, 0xEE);
    StateWriter cur(buf.data(), buf.size());
    i386_save_state(&s, cur);
    EXPECT_TRUE(cur.ok());
    EXPECT_EQ(cur.offset(), 700u);
    const uint8_t* b = buf.data();

    EXPECT_EQ(f64at(b + 0), 123456789012.0);
    for (int k = 0; k < 8; ++k) {
        uint64_t raw;
        std::memcpy(&raw, s.fpu.slot[k], 8);
        // Each FPU slot takes 16 bytes: its raw 64 bits converted to a double, then the same eight
        // raw bytes.
        EXPECT_EQ(f64at(b + 8 + 16 * k), double(raw)) << k;
        EXPECT_EQ(0, std::memcmp(b + 16 + 16 * k, s.fpu.slot[k], 8)) << k;
    }
    EXPECT_EQ(f64at(b + 136), 1000.0);
    EXPECT_EQ(f64at(b + 144), 2000.0);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(le32(b + 152 + 4 * i), s.gpr[i]);
    // Sixteen 4-byte entries of 16-bit halves, low half first: with fill's values, h = 3 is gpr[1]
    // >> 16, which is 0x2324.
    for (int h = 0; h < 16; ++h) EXPECT_EQ(le32(b + 184 + 4 * h), (s.gpr[h / 2] >> (16 * (h % 2))) & 0xFFFF) << h;
    // Thirty-two 4-byte entries of single bytes: with fill's values, k = 5 is byte 1 of gpr[1],
    // which is 0x25.
    for (int k = 0; k < 32; ++k) EXPECT_EQ(le32(b + 248 + 4 * k), (s.gpr[k / 4] >> (8 * (k % 4))) & 0xFF) << k;
    // Each segment takes 12 bytes for base, limit and is32, from 376 up to 448; its selector and
    // attributes sit apart, as 16-bit pairs from 636.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(le32(b + 376 + 12 * i), s.seg[i].base);
        EXPECT_EQ(le32(b + 380 + 12 * i), s.seg[i].limit);
        EXPECT_EQ(le32(b + 384 + 12 * i), s.seg[i].is32);
        EXPECT_EQ(le16(b + 636 + 4 * i), s.seg[i].selector);
        EXPECT_EQ(le16(b + 638 + 4 * i), s.seg[i].attributes);
    }
    EXPECT_EQ(le32(b + 448), 0x1234u);
    EXPECT_EQ(le32(b + 452), 0x101334u);
    EXPECT_EQ(le32(b + 456), 0x1230u);
    EXPECT_EQ(le32(b + 460), 0x20000u);
    EXPECT_EQ(le32(b + 464), 0x30000u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(le32(b + 468 + 4 * i), 0xC0000000u + uint32_t(i));
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(le32(b + 488 + 8 * k), 0xD0000000u + uint32_t(k));
        EXPECT_EQ(le32(b + 492 + 8 * k), 0xE0000000u + uint32_t(k));
    }
    const std::pair<int, uint32_t> words[] = {
        {552, 0x6D7}, {556, 0x1D7}, {560, 0x7000}, {564, 0x67}, {568, 0x7100}, {572, 0x1F},
        {576, 1}, {580, 1}, {584, 0}, {588, 1}, {592, 4}, {596, uint32_t(-7)}, {600, 650},
        {632, 0x32323232}};
    for (auto& w : words) EXPECT_EQ(le32(b + w.first), w.second) << w.first;
    for (int i = 0; i < 7; ++i) EXPECT_EQ(le32(b + 604 + 4 * i), 0x1D000000u + uint32_t(i));
    const std::pair<int, uint16_t> halves[] = {{660, 0x6D8}, {662, 0x1D8}, {664, 0x28}, {666, 0x8B},
                                               {668, 0x30}, {670, 0x82}, {672, 0x1601}, {674, 0x1602},
                                               {676, 0x1603}, {678, 0x1604}};
    for (auto& h : halves) EXPECT_EQ(le16(b + h.first), h.second) << h.first;
    const uint8_t bytes[17] = {1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0, 1, 3, 1, 1, 0xA5, 1};
    EXPECT_EQ(0, std::memcmp(b + 680, bytes, 17));
    // Filler bytes keep what the buffer held.
    EXPECT_EQ(b[697], 0xEE);
    EXPECT_EQ(b[698], 0xEE);
    EXPECT_EQ(b[699], 0xEE);
    // Byte 700 lies past the block, so this check shows the writer stops at 700.
    EXPECT_EQ(b[700], 0xEE);
}

TEST_F(I386Core, StateBlockRoundTripRestoresEveryField) {
    fill(s);
    // To pass, the load must turn the double back into an unsigned value too large for a signed
    // 64-bit integer.
    s.total_cycles = (1ull << 63) + (1ull << 40);  // above 2^63: exact in a double
    std::vector<uint8_t> buf(700, 0);
    StateWriter cur(buf.data(), buf.size());
    i386_save_state(&s, cur);

    i386_state r{};
    // Set before the reset; the end of the test checks that the load left it unchanged.
    r.irq_ack = ack;
    {
        // Captures what the reset prints so it stays out of the test output.
        vytest::StdoutCapture cap;
        i386_reset(&r);
    }
    install_callbacks(r);
    // Cleared so the check below counts only what the load requests: exactly one fetch, for the
    // restored fetch_linear 0x101334.
    bus.fetch_requests.clear();
    StateReader in(buf.data(), buf.size());
    EXPECT_TRUE(i386_load_state(&r, in));
    EXPECT_EQ(in.offset(), 700u);
    ASSERT_EQ(bus.fetch_requests.size(), 1u);
    EXPECT_EQ(bus.fetch_requests[0], 0x101334u);

    EXPECT_EQ(r.total_cycles, s.total_cycles);
    // Compared byte for byte: slot 7 holds 0x7776757473727170, which needs more than 53 bits, so
    // only the raw copy at 16 + 16k can restore it exactly.
    EXPECT_EQ(0, std::memcmp(&r.fpu.slot, &s.fpu.slot, sizeof(s.fpu.slot)));
    EXPECT_EQ(r.fpu.word64[0], 1000u);
    EXPECT_EQ(r.fpu.word64[1], 2000u);
    EXPECT_EQ(r.fpu.word16[2], 0x1603);
    EXPECT_EQ(r.fpu.word16b, 0x1604);
    EXPECT_EQ(r.fpu.word32, 0x32323232u);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(r.gpr[i], s.gpr[i]);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(r.seg[i].selector, s.seg[i].selector);
        EXPECT_EQ(r.seg[i].attributes, s.seg[i].attributes);
        EXPECT_EQ(r.seg[i].base, s.seg[i].base);
        EXPECT_EQ(r.seg[i].limit, s.seg[i].limit);
        EXPECT_EQ(r.seg[i].is32, s.seg[i].is32);
    }
    EXPECT_EQ(r.eip, s.eip);
    EXPECT_EQ(r.fetch_linear, s.fetch_linear);
    EXPECT_EQ(r.insn_eip, s.insn_eip);
    EXPECT_EQ(r.eflags_keep, s.eflags_keep);
    EXPECT_EQ(r.eflags_keep_mask, s.eflags_keep_mask);
    EXPECT_EQ(0, std::memcmp(r.cr, s.cr, sizeof(s.cr)));
    EXPECT_EQ(0, std::memcmp(r.dr, s.dr, sizeof(s.dr)));
    EXPECT_EQ(0, std::memcmp(r.testreg, s.testreg, sizeof(s.testreg)));
    EXPECT_EQ(r.gdt_base, s.gdt_base);
    EXPECT_EQ(r.gdt_limit, s.gdt_limit);
    EXPECT_EQ(r.idt_base, s.idt_base);
    EXPECT_EQ(r.idt_limit, s.idt_limit);
    EXPECT_EQ(0, std::memcmp(&r.task_seg, &s.task_seg, sizeof(s.task_seg)));
    EXPECT_EQ(0, std::memcmp(&r.ldt_seg, &s.ldt_seg, sizeof(s.ldt_seg)));
    EXPECT_EQ(r.halted, 1u);
    EXPECT_EQ(r.operand32, 1u);
    EXPECT_EQ(r.address32, 0u);
    EXPECT_EQ(r.override_on, 1u);
    EXPECT_EQ(r.override_seg, 4u);
    EXPECT_EQ(r.cycles_left, -7);
    EXPECT_EQ(r.cycles_slice, 650);
    EXPECT_EQ(0, std::memcmp(r.ident, s.ident, sizeof(s.ident)));
    // The separate flag fields are compared through the composed EFLAGS value.
    EXPECT_EQ(i386_compose_eflags(&r), i386_compose_eflags(&s));
    EXPECT_EQ(r.cpl, 3);
    EXPECT_EQ(r.cs_far_loaded, 1);
    EXPECT_EQ(r.sti_pending, 1);
    EXPECT_EQ(r.opcode, 0xA5);
    EXPECT_EQ(r.irq_line, 1);
    // Not in the stream: tables follow operand32, callbacks and cost arrays stay.
    EXPECT_EQ(r.cur_table, r.op_table32);
    EXPECT_EQ(r.cur_table0f, r.op0f_table32);
    EXPECT_EQ(r.read_word, rd16);
    EXPECT_EQ(r.irq_ack, ack);
    EXPECT_EQ(r.cost_real, s.cost_real);
}

TEST_F(I386Core, StateBlockCopiesOfTheRegisterFileLastWriteWins) {
    std::vector<uint8_t> buf(700, 0);
    StateWriter cur(buf.data(), buf.size());
    i386_save_state(&s, cur);
    // EAX 0x11111111 in the 32-bit copy, upper half 0x4444 in the 16-bit copy, bytes 00 33 22 22.
    buf[152] = buf[153] = buf[154] = buf[155] = 0x11;
    buf[188] = buf[189] = 0x44;
    buf[252] = 0x33;
    buf[256] = 0x22;
    buf[260] = 0x22;
    StateReader in(buf.data(), buf.size());
    ASSERT_TRUE(i386_load_state(&s, in));
    // The 32-bit copy is read first, then the 16-bit halves, then the bytes, each overwriting the
    // one before: the bytes 00 33 22 22 give 0x22223300, hiding both 0x11111111 and the 0x4444
    // half.
    EXPECT_EQ(s.gpr[I386_EAX], 0x22223300u);
}

// Each case puts one field out of range: the flag and mode bytes above 1, cpl above 3,
// override_seg above 5, and is32 of CS, whose entry is seg[1] at 376 + 12 + 8 = 396.
TEST_F(I386Core, StateBlockWithOutOfRangeFieldsIsRejected) {
    std::vector<uint8_t> good(700, 0);
    StateWriter cur(good.data(), good.size());
    i386_save_state(&s, cur);
    struct Case {
        const char* field;
        int offset;
        uint8_t value;
    };
    for (const Case& c : {Case{"cf", 680, 2}, Case{"nt", 691, 0xFF}, Case{"cpl", 692, 4},
                          Case{"cs_far_loaded", 693, 2}, Case{"sti_pending", 694, 7},
                          Case{"override_seg", 592, 6}, Case{"operand32", 580, 2},
                          Case{"address32", 584, 3}, Case{"halted", 576, 5},
                          Case{"override_on", 588, 2}, Case{"cs is32", 396, 2}}) {
        SCOPED_TRACE(c.field);
        std::vector<uint8_t> bad = good;
        bad[size_t(c.offset)] = c.value;
        bad[448] = 0x77;  // eip, which must stay untouched
        uint32_t eip = s.eip;
        StateReader in(bad.data(), bad.size());
        vytest::StdoutCapture cap;
        EXPECT_FALSE(i386_load_state(&s, in));
        EXPECT_NE(cap.take().find("i386: state block rejected"), std::string::npos);
        EXPECT_FALSE(in.ok());
        // EIP keeps its value although the block holds a corrupted EIP byte, so the load checks
        // every field before it writes any of them.
        EXPECT_EQ(s.eip, eip);
    }
    // The untouched block still loads, so each rejection came from its single corrupted byte.
    StateReader in(good.data(), good.size());
    EXPECT_TRUE(i386_load_state(&s, in));
}

}  // namespace
