// i386 effective addresses, memory access widths and order, prefixes, REP and string I/O.
#include "tests/Emulator/i386/i386_harness.h"

using namespace i386test;

namespace {

// One ModR/M encoding with the offset and segment it must produce. address32 picks 32-bit
// addressing when nonzero, and override_seg is the segment-override number, or -1 for none.
struct EaCase {
    const char* form;
    int address32;
    int override_seg;  // -1: none
    std::vector<uint8_t> bytes;  // ModR/M, then SIB and displacement
    uint32_t offset;
    int segment;
};

TEST_F(I386Core, EffectiveAddressEveryForm) {
    // Each register holds a value in its own hex digit, so a sum shows which registers were added.
    // For example, [bx+si] gives 0x4000 + 0x70 = 0x4070, and [ecx+ebp*2] gives 0x20 + 2 * 0x6000 =
    // 0xC020.
    const uint32_t regs[8] = {0x100, 0x20, 0x300, 0x4000, 0x5000, 0x6000, 0x70, 0x800};
    // The defaults checked are SS for BP-, EBP- and ESP-based forms and DS otherwise; an override
    // replaces either. Sums wrap in the address width: [di+0fff0h] is 0x800 + 0xFFF0 = 0x107F0,
    // which keeps 0x07F0. In 32-bit mode, [esi+edi-10h] wraps to 0x860. SIB 0x3E selects index EDI
    // and base ESI.
    const EaCase cases[] = {
        {"[bx+si]", 0, -1, {0x00}, 0x4070, I386_DS},
        {"[bx+di]", 0, -1, {0x01}, 0x4800, I386_DS},
        {"[bp+si]", 0, -1, {0x02}, 0x6070, I386_SS},
        {"[bp+di]", 0, -1, {0x03}, 0x6800, I386_SS},
        {"[si]", 0, -1, {0x04}, 0x0070, I386_DS},
        {"[di]", 0, -1, {0x05}, 0x0800, I386_DS},
        {"[disp16]", 0, -1, {0x06, 0x34, 0x12}, 0x1234, I386_DS},
        {"[bx]", 0, -1, {0x07}, 0x4000, I386_DS},
        {"[bp+si+10h]", 0, -1, {0x42, 0x10}, 0x6080, I386_SS},
        {"[bp+0]", 0, -1, {0x46, 0x00}, 0x6000, I386_SS},
        {"[bx-10h]", 0, -1, {0x47, 0xF0}, 0x3FF0, I386_DS},
        {"[bp+1234h]", 0, -1, {0x86, 0x34, 0x12}, 0x7234, I386_SS},
        {"[bx+si-1] disp16", 0, -1, {0x80, 0xFF, 0xFF}, 0x406F, I386_DS},
        {"[di+0fff0h] wraps", 0, -1, {0x85, 0xF0, 0xFF}, 0x07F0, I386_DS},
        {"es:[bp+si+10h]", 0, I386_ES, {0x42, 0x10}, 0x6080, I386_ES},
        {"cs:[bx]", 0, I386_CS, {0x07}, 0x4000, I386_CS},
        {"[eax]", 1, -1, {0x00}, 0x100, I386_DS},
        {"[disp32]", 1, -1, {0x05, 0x78, 0x56, 0x34, 0x12}, 0x12345678, I386_DS},
        {"[ebp+8]", 1, -1, {0x45, 0x08}, 0x6008, I386_SS},
        {"[edi+disp32]", 1, -1, {0x87, 0x00, 0x00, 0x01, 0x00}, 0x10800, I386_DS},
        {"[ebp+ecx*4+4]", 1, -1, {0x44, 0x8D, 0x04}, 0x6084, I386_SS},
        {"[ecx+ebp*2]", 1, -1, {0x04, 0x69}, 0xC020, I386_DS},
        {"[eax+disp32] sib base 5 mod 0", 1, -1, {0x04, 0x05, 0x00, 0x10, 0x00, 0x00}, 0x1100, I386_DS},
        {"[ebp*8+disp32] sib base 5 mod 0", 1, -1, {0x04, 0xED, 0x10, 0x00, 0x00, 0x00}, 0x30010, I386_DS},
        {"[esp]", 1, -1, {0x04, 0x24}, 0x5000, I386_SS},
        {"[ebx] index 4 adds nothing", 1, -1, {0x04, 0xE3}, 0x4000, I386_DS},
        {"[esi+edi+disp32] wraps", 1, -1, {0x84, 0x3E, 0xF0, 0xFF, 0xFF, 0xFF}, 0x860, I386_DS},
        {"[esp+ebp*1+1]", 1, -1, {0x44, 0x2C, 0x01}, 0xB001, I386_SS},
        {"fs:[esp]", 1, I386_FS, {0x04, 0x24}, 0x5000, I386_FS},
        {"gs:[ebp+8]", 1, I386_GS, {0x45, 0x08}, 0x6008, I386_GS},
    };
    for (const EaCase& c : cases) {
        SCOPED_TRACE(c.form);
        code(0x1000, c.bytes);
        for (int i = 0; i < 8; ++i) s.gpr[i] = regs[i];
        s.address32 = uint32_t(c.address32);
        s.override_on = c.override_seg >= 0;
        // The field is written even with no override, so a value left over from the previous case
        // cannot leak into this one.
        s.override_seg = c.override_seg >= 0 ? uint32_t(c.override_seg) : 3;
        // Only the ModR/M byte is fetched here, as the decoder would do. modrm_to_EA must read any
        // SIB and displacement bytes itself from EIP.
        uint8_t modrm = i386_fetch_byte(&s);
        // The outputs start as sentinels, so a call that never sets them fails the comparisons
        // below.
        uint32_t off = 0xDEAD;
        int sg = -1;
        ASSERT_TRUE(modrm_to_EA(&s, modrm, &off, &sg));
        EXPECT_EQ(off, c.offset);
        EXPECT_EQ(sg, c.segment);
        // EIP must end just past the last SIB or displacement byte. The linear fetch pointer is
        // expected to follow it.
        EXPECT_EQ(s.eip, 0x1000u + c.bytes.size());
        EXPECT_EQ(s.fetch_linear, s.eip);
    }
    // 16-bit sums wrap: BX = 0xFFFF, SI = 2 gives 1.
    code(0x1000, {0x00});
    s.address32 = 0;
    s.gpr[I386_EBX] = 0xFFFF;
    s.gpr[I386_ESI] = 2;
    uint32_t off;
    int sg;
    ASSERT_TRUE(modrm_to_EA(&s, i386_fetch_byte(&s), &off, &sg));
    EXPECT_EQ(off, 1u);
}

// Mod 3 names a register, not memory, so asking for its address must fail. The call prints a
// message and enters the vector 6 handler at 0x3000.
TEST_F(I386Core, EffectiveAddressOfARegisterFormIsAnInvalidEncoding) {
    vector(6, 0, 0x3000);
    code(0x1000, {0x90});
    s.gpr[I386_ESP] = 0x2000;
    // insn_eip is the instruction start that the fault uses as its return point.
    s.insn_eip = 0x1000;
    uint32_t off;
    int sg;
    vytest::StdoutCapture cap;
    EXPECT_FALSE(modrm_to_EA(&s, 0xC3, &off, &sg));
    std::string text = cap.take();
    EXPECT_NE(text.find("i386: Called modrm_to_EA with modrm value C3 !"), std::string::npos);
    EXPECT_EQ(s.eip, 0x3000u);
}

// expected is the exact callback log: kind ('R' or 'W'), width in bits, address and value, in
// issue order.
struct AccessCase {
    const char* name;
    std::vector<uint8_t> bytes;
    uint32_t bx;
    std::vector<Access> expected;
};

// The cases show the expected split rules. A word at an odd address, or a dword not on a 4-byte
// boundary, goes out as single bytes in ascending order. Aligned data goes out as one access. A
// read-modify-write reads everything before writing anything. For example, add [bx],ax at 0x1001
// reads 0x11 and 0x22, adds 1 to 0x2211 and writes 0x12 then 0x22.
TEST_F(I386Core, MemoryAccessWidthsSplitsAndOrder) {
    const AccessCase cases[] = {
        {"add [bx],ax odd", {0x01, 0x07}, 0x1001,
         {{'R', 8, 0x1001, 0x11}, {'R', 8, 0x1002, 0x22}, {'W', 8, 0x1001, 0x12}, {'W', 8, 0x1002, 0x22}}},
        {"add [bx],ax even", {0x01, 0x07}, 0x1002, {{'R', 16, 0x1002, 0x3322}, {'W', 16, 0x1002, 0x3323}}},
        {"add [bx],eax unaligned", {0x66, 0x01, 0x07}, 0x1002,
         {{'R', 8, 0x1002, 0x22}, {'R', 8, 0x1003, 0x33}, {'R', 8, 0x1004, 0x44}, {'R', 8, 0x1005, 0x55},
          {'W', 8, 0x1002, 0x23}, {'W', 8, 0x1003, 0x33}, {'W', 8, 0x1004, 0x44}, {'W', 8, 0x1005, 0x55}}},
        {"add [bx],eax aligned", {0x66, 0x01, 0x07}, 0x1004,
         {{'R', 32, 0x1004, 0x77665544}, {'W', 32, 0x1004, 0x77665545}}},
        {"add ax,[bx]", {0x03, 0x07}, 0x1001, {{'R', 8, 0x1001, 0x11}, {'R', 8, 0x1002, 0x22}}},
        {"cmp [bx],al", {0x38, 0x07}, 0x1001, {{'R', 8, 0x1001, 0x11}}},
        {"cmp [bx],ax", {0x39, 0x07}, 0x1003, {{'R', 8, 0x1003, 0x33}, {'R', 8, 0x1004, 0x44}}},
        {"cmp al,[bx]", {0x3A, 0x07}, 0x1002, {{'R', 8, 0x1002, 0x22}}},
        {"cmp eax,[bx]", {0x66, 0x3B, 0x07}, 0x1000, {{'R', 32, 0x1000, 0x33221100}}},
        {"sub [bx],al", {0x28, 0x07}, 0x1003, {{'R', 8, 0x1003, 0x33}, {'W', 8, 0x1003, 0x32}}},
        {"push ax odd sp", {0x50}, 0, {{'W', 8, 0x1FFF, 0x01}, {'W', 8, 0x2000, 0x00}}},
        {"pop eax unaligned", {0x66, 0x58}, 0, {{'R', 8, 0x2001, 0x00}, {'R', 8, 0x2002, 0x00},
                                               {'R', 8, 0x2003, 0x00}, {'R', 8, 0x2004, 0x00}}},
    };
    for (const AccessCase& c : cases) {
        SCOPED_TRACE(c.name);
        code(0x0800, c.bytes);
        // Byte 0x1000+i holds 0x11*i, so every value in the log identifies its address.
        for (uint32_t i = 0; i < 8; ++i) bus.poke(0x1000 + i, 0x11 * i, 8);
        // These two pokes zero 0x1FFF through 0x2004, the bytes that push and pop touch from SP
        // 0x2001.
        bus.poke(0x1FFF, 0, 32);
        bus.poke(0x2003, 0, 16);
        s.gpr[I386_EAX] = 1;
        s.gpr[I386_EBX] = c.bx;
        s.gpr[I386_ESI] = s.gpr[I386_EDI] = 0;
        // An odd SP makes both the push and the pop straddle, turning them into byte accesses.
        s.gpr[I386_ESP] = 0x2001;
        // The log is cleared right before the step, and the expected lists hold no code fetches.
        // Only the instruction's data traffic is compared.
        bus.log.clear();
        step();
        EXPECT_EQ(bus.log, c.expected);
    }
}

// Board RAM the core reaches directly: inside the window no callback runs; the width's skipped
// address, an access that crosses the window's end and everything outside still use the bus.
TEST_F(I386Core, DirectRamWindowBypassesTheCallbacksExceptWhereTheBoardWatches) {
    i386_direct_ram ram{};
    // The window points into the same backing bytes the bus callbacks use. Direct and callback
    // accesses therefore see one memory, and peek can check direct writes.
    ram.base = bus.low.data() + 0x1000;
    ram.first = 0x1000;
    ram.count = 6;  // 0x1000 - 0x1005
    // The skip arrays are indexed by width: 0 for bytes, 1 for words, 2 for dwords. The cases
    // below bear this out: skip_read[1] catches the word read at 0x1002 and skip_write[0] catches
    // the byte write at 0x1003.
    for (int w = 0; w < 3; ++w) ram.skip_read[w] = ram.skip_write[w] = 0;
    ram.skip_read[1] = 0x1002;
    ram.skip_write[0] = 0x1003;
    i386_set_direct_ram(&s, ram);
    struct Case {
        const char* name;
        char kind;
        int width;
        uint32_t address, value;
        std::vector<Access> expected;  // callback traffic
    };
    // The window covers 0x1000 to 0x1005. An odd word at 0x1005 takes its low byte from the window
    // and fetches only 0x1006 through the bus. An aligned dword at 0x1004 reaches past 0x1005 and
    // goes to the bus whole.
    const Case cases[] = {
        {"byte read inside", 'R', 8, 0x1001, 0x11, {}},
        {"word read skipped", 'R', 16, 0x1002, 0x3322, {{'R', 16, 0x1002, 0x3322}}},
        {"word read inside", 'R', 16, 0x1004, 0x5544, {}},
        {"dword read inside", 'R', 32, 0x1000, 0x33221100, {}},
        {"dword read over the end", 'R', 32, 0x1004, 0x77665544, {{'R', 32, 0x1004, 0x77665544}}},
        {"odd word read over the end", 'R', 16, 0x1005, 0x6655, {{'R', 8, 0x1006, 0x66}}},
        {"dword read below", 'R', 32, 0x0FFC, 0, {{'R', 32, 0x0FFC, 0}}},
        {"byte write skipped", 'W', 8, 0x1003, 0xA3, {{'W', 8, 0x1003, 0xA3}}},
        {"byte write inside", 'W', 8, 0x1001, 0xA1, {}},
        {"word write inside", 'W', 16, 0x1004, 0xB5B4, {}},
        {"dword write inside", 'W', 32, 0x1000, 0xC3C2C1C0, {}},
        {"dword write over the end", 'W', 32, 0x1004, 0xD7D6D5D4, {{'W', 32, 0x1004, 0xD7D6D5D4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (uint32_t i = 0; i < 8; ++i) bus.poke(0x1000 + i, 0x11 * i, 8);
        bus.poke(0x0FFC, 0, 32);
        bus.log.clear();
        if (c.kind == 'R') {
            uint32_t v = c.width == 8 ? i386_read8(&s, c.address)
                         : c.width == 16 ? i386_read16(&s, c.address) : i386_read32(&s, c.address);
            EXPECT_EQ(v, c.value);
        } else {
            if (c.width == 8) i386_write8(&s, c.address, c.value);
            else if (c.width == 16) i386_write16(&s, c.address, c.value);
            else i386_write32(&s, c.address, c.value);
            // Writes are checked by peeking the backing memory, because the direct path leaves no
            // log entry.
            EXPECT_EQ(bus.peek(c.address, c.width), c.value);
        }
        EXPECT_EQ(bus.log, c.expected);
    }
    // A reset forgets the window: the board installs it again with its callbacks.
    {
        vytest::StdoutCapture cap;
        i386_reset(&s);
    }
    // After the reset the old window is gone, so a byte read at 0x1001 now reaches the callback
    // once.
    install_callbacks(s);
    bus.log.clear();
    i386_read8(&s, 0x1001);
    EXPECT_EQ(bus.log.size(), 1u);
}

// DS:[BX] holds 5 and ES:[BX], at linear 0x2000, holds 0x100. The expected costs are these: a CS
// prefix costs the same 6 as no prefix, a DS, ES or FS prefix adds 2, and two prefixes add 4. With
// two overrides, the last one (DS) chooses the segment.
TEST_F(I386Core, SegmentOverridesCostAndPrecedence) {
    bus.poke(0x1000, 0x0005, 16);  // DS:[BX]
    bus.poke(0x2000, 0x0100, 16);  // ES:[BX] (ES base 0x1000)
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        uint32_t ax;
        int cost;
    };
    for (const Case& c : {Case{"plain", {0x03, 0x07}, 5, 6}, Case{"cs", {0x2E, 0x03, 0x07}, 5, 6},
                          Case{"ds", {0x3E, 0x03, 0x07}, 5, 8}, Case{"es", {0x26, 0x03, 0x07}, 0x100, 8},
                          Case{"fs", {0x64, 0x03, 0x07}, 0x100, 8},
                          Case{"es then ds", {0x26, 0x3E, 0x03, 0x07}, 5, 10}}) {
        SCOPED_TRACE(c.name);
        code(0x0800, c.bytes);
        s.seg[I386_ES].base = 0x1000;
        s.seg[I386_FS].base = 0x1000;
        s.gpr[I386_EAX] = 0;
        s.gpr[I386_EBX] = 0x1000;
        EXPECT_EQ(step(), c.cost);
        EXPECT_EQ(s.gpr[I386_EAX], c.ax);
    }
}

// EAX = 0xFFFF makes the size visible: a 32-bit INC gives 0x10000, a 16-bit INC gives 0 with the
// upper half kept. Each 66 flips the size relative to the code segment's default, and both the
// size and the handler table return to their earlier values after the step. CF stays 1 because INC
// leaves CF alone.
TEST_F(I386Core, OperandAndAddressSizePrefixesLastOneInstruction) {
    struct Case {
        const char* name;
        bool code32;
        std::vector<uint8_t> bytes;
        uint32_t eax_after;
    };
    for (const Case& c : {Case{"66 40 in 16-bit code", false, {0x66, 0x40}, 0x00010000},
                          Case{"66 66 40 in 16-bit code", false, {0x66, 0x66, 0x40}, 0},
                          Case{"66 40 in 32-bit code", true, {0x66, 0x40}, 0},
                          Case{"40 in 32-bit code", true, {0x40}, 0x00010000}}) {
        SCOPED_TRACE(c.name);
        code(0x1000, c.bytes);
        if (c.code32) code32();
        uint32_t op = s.operand32;
        i386_handler* table = s.cur_table;
        s.gpr[I386_EAX] = 0x0000FFFF;
        s.cf = 1;
        step();
        EXPECT_EQ(s.gpr[I386_EAX], c.eax_after);
        EXPECT_EQ(s.cf, 1);
        EXPECT_EQ(s.operand32, op);
        EXPECT_EQ(s.cur_table, table);
    }
    // 67: 32-bit addressing for one instruction, then back.
    code(0x1000, {0x67, 0x03, 0x03});  // ADD AX,[EBX]
    s.gpr[I386_EBX] = 0x10000;
    bus.poke(0x10000, 0x1234, 16);
    s.gpr[I386_EAX] = 0;
    step();
    EXPECT_EQ(s.gpr[I386_EAX], 0x1234u);
    EXPECT_EQ(s.address32, 0u);
}

// A handler standing in for a far jump into a 32-bit code segment.
void test_far_to_32(i386_state* s) {
    s->seg[I386_CS].is32 = 1;
    s->operand32 = s->address32 = 1;
    i386_select_tables(s);
}

TEST_F(I386Core, OperandSizeSetByACodeSegmentLoadStays) {
    // The handler goes in the 32-bit table because the 66 prefix in 16-bit code dispatches through
    // op_table32.
    s.op_table32[0xEA] = test_far_to_32;
    code(0x1000, {0x66, 0xEA});
    // The sizes the handler sets must survive the end-of-instruction restore, unlike sizes set by
    // a prefix.
    step();
    EXPECT_EQ(s.operand32, 1u);
    EXPECT_EQ(s.cur_table, s.op_table32);
}

TEST_F(I386Core, PrefixRunIsBoundedByTheInstructionLengthLimit) {
    // Vector 13 goes to 0x3000 and vector 6 to 0x3800, so landing at 0x3000 shows a #GP rather
    // than an invalid opcode.
    vector(13, 0, 0x3000);
    vector(6, 0, 0x3800);
    // Fourteen prefixes and an opcode make a legal 15-byte instruction.
    std::vector<uint8_t> ok(14, 0x66);
    ok.push_back(0x40);
    code(0x1000, ok);
    s.gpr[I386_EAX] = 0xFFFF;
    step();
    EXPECT_EQ(s.gpr[I386_EAX], 0x0u);  // even number of 66: 16-bit INC
    // The 15 bytes end at 0x100F.
    EXPECT_EQ(s.eip, 0x100Fu);
    // Fifteen prefixes leave no room: #GP with the return address at the first prefix.
    for (uint8_t p : {0x66, 0x3E, 0x67, 0xF0}) {
        // Sixty-four copies of one prefix never reach an opcode within the length limit, whichever
        // prefix type fills the run.
        code(0x1000, std::vector<uint8_t>(64, p));
        s.gpr[I386_ESP] = 0x2000;
        step();
        EXPECT_EQ(s.eip, 0x3000u) << int(p);
        // Below SP 0x2000, the third pushed word, at 0x1FFA, is the return IP. It must be 0x1000,
        // the first prefix.
        EXPECT_EQ(bus.peek(0x1FFA, 16), 0x1000u);
        // Any sizes the prefixes set before the fault must be cleared.
        EXPECT_EQ(s.operand32, 0u);
        EXPECT_EQ(s.address32, 0u);
    }
    // The same bound holds for prefixes after a REP prefix.
    std::vector<uint8_t> rep = {0xF3};
    // This gives one F3 followed by 39 ES prefixes. ECX = 1 keeps the REP from finishing at once
    // for lack of a count.
    rep.resize(40, 0x26);
    code(0x1000, rep);
    s.gpr[I386_ECX] = 1;
    s.gpr[I386_ESP] = 0x2000;
    step();
    EXPECT_EQ(s.eip, 0x3000u);
}

TEST_F(I386Core, RepOutsAndInsCountsCostsAndResume) {
    // This routes port traffic into bus.ports, so the OUT writes can be compared.
    install_ports(s);
    // REP OUTSB, CX = 3: setup 8 plus 3 iterations of (14 - 4).
    for (uint32_t i = 0; i < 3; ++i) bus.poke(0x500 + i, 0xA0 + i, 8);
    code(0x1000, {0xF3, 0x6E});
    s.gpr[I386_ECX] = 3;
    s.gpr[I386_ESI] = 0x500;
    s.gpr[I386_EDX] = 0x80;
    s.cycles_left = 1000;
    // 8 + 3 * 10 = 38.
    EXPECT_EQ(step(), 38);
    EXPECT_EQ(bus.ports, (std::vector<Access>{{'W', 8, 0x80, 0xA0}, {'W', 8, 0x80, 0xA1}, {'W', 8, 0x80, 0xA2}}));
    EXPECT_EQ(s.gpr[I386_ECX], 0u);
    EXPECT_EQ(s.gpr[I386_ESI], 0x503u);
    EXPECT_EQ(s.eip, 0x1002u);
    // CX = 0: nothing happens and nothing is charged.
    code(0x1000, {0xF3, 0x6E});
    // ECX is already 0 from the run above, which is what this case needs.
    bus.ports.clear();
    EXPECT_EQ(step(), 0);
    EXPECT_TRUE(bus.ports.empty());
    EXPECT_EQ(s.eip, 0x1002u);
    // Budget runs out: the instruction restarts at its first prefix with the reduced count.
    code(0x1000, {0x66, 0xF3, 0x6D});  // REP INSD
    s.gpr[I386_ECX] = 100;
    s.gpr[I386_EDI] = 0x600;
    s.gpr[I386_EDX] = 0x84;
    // The budget fits the 8-cycle setup and exactly two 11-cycle iterations: 30 - 8 - 22 = 0. ECX
    // therefore drops from 100 to 98, and the refunded setup leaves 8.
    s.cycles_left = 30;
    s.insn_eip = 0x1000;
    step();
    // 30 - 8 setup leaves 22; each INSD costs 15 - 4 = 11; the setup is refunded.
    EXPECT_EQ(s.gpr[I386_ECX], 98u);
    EXPECT_EQ(s.cycles_left, 8);
    // Restarting at insn_eip, the 66 prefix, means the 32-bit operand size is decoded again on
    // resumption. It is not carried over in operand32.
    EXPECT_EQ(s.eip, 0x1000u);
    EXPECT_EQ(s.fetch_linear, 0x1000u);
    EXPECT_EQ(s.operand32, 0u);
    EXPECT_EQ(bus.peek(0x600, 32), 0xC4u);
    // The count is CX (upper half of ECX kept) or, under 67, ECX; DF = 1 steps down.
    struct CountCase {
        std::vector<uint8_t> bytes;
        uint32_t ecx_in, ecx_out, esi_out;
    };
    // In the first case the count is CX = 2. ECX becomes 0x00010000, and SI steps down by 2 from 0
    // to 0xFFFE with ESI's upper half kept. In the second case, 67 makes ECX the count and ESI
    // decrements in full: 0x10000 - 2 = 0xFFFE.
    for (const CountCase& c : {CountCase{{0xF3, 0x6E}, 0x00010002, 0x00010000, 0x0001FFFE},
                               CountCase{{0x67, 0xF3, 0x6E}, 2, 0, 0x0000FFFE}}) {
        code(0x1000, c.bytes);
        s.gpr[I386_ECX] = c.ecx_in;
        s.gpr[I386_ESI] = 0x00010000;
        s.df = 1;
        s.cycles_left = 1000;
        step();
        EXPECT_EQ(s.gpr[I386_ECX], c.ecx_out);
        EXPECT_EQ(s.gpr[I386_ESI], c.esi_out);
        EXPECT_EQ(s.address32, 0u);
    }
    // DF is cleared so the OUTSW below steps upward.
    s.df = 0;
    // OUTSW to an odd port goes out as two bytes.
    code(0x1000, {0x6F});
    bus.ports.clear();
    bus.poke(0x700, 0xBEEF, 16);
    s.gpr[I386_ESI] = 0x700;
    s.gpr[I386_EDX] = 0x0101;
    step();
    // Port 0x101 is odd, so the word goes out as two byte writes: low byte 0xEF to 0x101 first,
    // then 0xBE to 0x102.
    EXPECT_EQ(bus.ports, (std::vector<Access>{{'W', 8, 0x101, 0xEF}, {'W', 8, 0x102, 0xBE}}));
}

TEST_F(I386Core, RepBeforeANonStringOpcodeIsAnInvalidEncoding) {
    vector(6, 0, 0x3000);
    // Both cases are invalid: F3 before NOP, and F3 F3 before MOVSB. The message names bytes[1],
    // the byte that follows the first F3 (0x90 or 0xF3).
    for (std::vector<uint8_t> bytes : {std::vector<uint8_t>{0xF3, 0x90}, std::vector<uint8_t>{0xF3, 0xF3, 0xA4}}) {
        code(0x1000, bytes);
        s.gpr[I386_ECX] = 1;
        s.gpr[I386_ESP] = 0x2000;
        vytest::StdoutCapture cap;
        step();
        std::string text = cap.take();
        char expect[64];
        std::snprintf(expect, sizeof expect, "i386: Invalid REP/opcode %02X combination", bytes[1]);
        EXPECT_NE(text.find(expect), std::string::npos) << text;
        EXPECT_EQ(s.eip, 0x3000u);
        // The return IP pushed at 0x1FFA points at the F3 itself.
        EXPECT_EQ(bus.peek(0x1FFA, 16), 0x1000u);
    }
}

TEST_F(I386Core, FarPointerLoads) {
    // The loaders read their ModR/M from EIP. 0x07 has reg field EAX and r/m [BX]; 0x5E has reg
    // field EBX and r/m [BP+2], which is 0x4000 again.
    code(0x1000, {0x07, 0x5E, 0x02});  // ModR/M of [BX] then of [BP+2]
    bus.poke(0x4000, 0x12345678, 32);
    bus.poke(0x4004, 0x0040, 16);
    s.gpr[I386_EBX] = 0x4000;
    s.gpr[I386_EAX] = 0xAAAA0000;
    load_far_pointer16(&s, I386_DS);
    // The 16-bit form loads offset 0x5678 into AX only, keeping EAX's upper half 0xAAAA. The
    // selector 0x1234 comes from 0x4002, and the base is 0x1234 * 16 = 0x12340.
    EXPECT_EQ(s.gpr[I386_EAX], 0xAAAA5678u);
    EXPECT_EQ(s.seg[I386_DS].selector, 0x1234);
    EXPECT_EQ(s.seg[I386_DS].base, 0x12340u);
    s.gpr[I386_EBP] = 0x3FFE;
    load_far_pointer32(&s, I386_ES);
    // The 32-bit form takes a dword offset, then the selector 0x0040 from 0x4004, giving a
    // real-mode base of 0x400.
    EXPECT_EQ(s.gpr[I386_EBX], 0x12345678u);
    EXPECT_EQ(s.seg[I386_ES].selector, 0x0040);
    EXPECT_EQ(s.seg[I386_ES].base, 0x400u);
}

TEST_F(I386Core, DescriptorFetchRespectsTheTableLimit) {
    s.gdt_base = 0x8000;
    // A limit of 0x27 covers five 8-byte entries, from 0x8000 to 0x8027.
    s.gdt_limit = 0x27;
    // Descriptor 4: base 0x00123456, limit 0xABCDE pages, G and D set, access 0x93.
    bus.poke(0x8020, 0x3456BCDE, 32);
    bus.poke(0x8024, 0x00CA9312, 32);
    i386_segment rec{};
    rec.selector = 0x23;
    i386_fetch_descriptor(&s, &rec);
    EXPECT_EQ(rec.attributes, 0);  // 0x23 + 7 > 0x27: untouched
    rec.selector = 0x20;
    i386_fetch_descriptor(&s, &rec);
    EXPECT_EQ(rec.attributes, 0xC093);
    EXPECT_EQ(rec.base, 0x00123456u);
    // G scales the 20-bit limit to pages: (0xABCDE << 12) | 0xFFF = 0xABCDEFFF.
    EXPECT_EQ(rec.limit, 0xABCDEFFFu);
    EXPECT_EQ(rec.is32, 1u);
    // Loading CS from a 32-bit descriptor switches the operand size and tables.
    s.seg[I386_CS].selector = 0x20;
    s.cr[0] |= 1;
    i386_reload_segment(&s, I386_CS);
    EXPECT_EQ(s.operand32, 1u);
    EXPECT_EQ(s.address32, 1u);
    EXPECT_EQ(s.cur_table, s.op_table32);
    // Back in real mode a reload keeps limit and attributes.
    s.cr[0] &= ~1u;
    s.cs_far_loaded = 1;
    s.seg[I386_CS].selector = 0x1000;
    i386_reload_segment(&s, I386_CS);
    // A real-mode reload sets base = selector * 16 = 0x10000. The limit and attributes from the
    // protected-mode load stay as they were.
    EXPECT_EQ(s.seg[I386_CS].base, 0x10000u);
    EXPECT_EQ(s.seg[I386_CS].limit, 0xABCDEFFFu);
    EXPECT_EQ(s.seg[I386_CS].attributes, 0xC093);
    // Virtual-8086 mode: fixed limit and attributes.
    s.cr[0] |= 1;
    // 0x20000 is the VM bit of EFLAGS. With PE set, it selects virtual-8086 segment loading: base
    // = 0x2000 * 16, limit 0xFFFF and attributes 0x92.
    s.eflags_keep = 0x20000;
    s.seg[I386_DS].selector = 0x2000;
    i386_reload_segment(&s, I386_DS);
    EXPECT_EQ(s.seg[I386_DS].base, 0x20000u);
    EXPECT_EQ(s.seg[I386_DS].limit, 0xFFFFu);
    EXPECT_EQ(s.seg[I386_DS].attributes, 0x92);
}

}  // namespace
