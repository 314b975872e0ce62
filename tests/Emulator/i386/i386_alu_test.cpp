// i386 flag primitives and the one-byte opcodes below 80: results, flags and costs.
#include <array>

#include "Emulator/i386/i386_internal.h"
#include "tests/Emulator/i386/i386_harness.h"

using namespace i386test;

namespace {

// Flags as letters: C P A Z S O (set) — every other of the six is clear.
void set_flags(i386_state& s, const std::string& f) {
    s.cf = f.find('C') != std::string::npos;
    s.pf = f.find('P') != std::string::npos;
    s.af = f.find('A') != std::string::npos;
    s.zf = f.find('Z') != std::string::npos;
    s.sf = f.find('S') != std::string::npos;
    s.of = f.find('O') != std::string::npos;
}
// Letters come out in the fixed order C P A Z S O, so every expected flag string must list its
// letters in that order to compare equal.
std::string flags_of(const i386_state& s) {
    std::string f;
    if (s.cf) f += 'C';
    if (s.pf) f += 'P';
    if (s.af) f += 'A';
    if (s.zf) f += 'Z';
    if (s.sf) f += 'S';
    if (s.of) f += 'O';
    return f;
}

// Selects which i386_alu_* primitive a case calls. INC and DEC ignore src.
enum Prim { ADD, ADC, SUB, SBB, AND, OR, XOR, INC, DEC };

struct PrimCase {
    Prim op;
    int w;
    uint32_t dst, src;
    const char* flags_in;
    uint32_t result;
    const char* flags_out;
};

// Operands are cut to the width first. For example, 8-bit 0x180 + 0x80 becomes 0x80 + 0x80 =
// 0x100, giving 0 with C, and O because two negatives made a non-negative. PF looks only at the
// result's low byte. The logical ops clear C and O but leave A as it was. INC and DEC keep CF.
TEST(I386Alu, PrimitivesPerWidth) {
    const PrimCase cases[] = {
        {ADD, 8, 0xFF, 0x01, "", 0x00, "CPAZ"},
        {ADD, 16, 0x7FFF, 0x0001, "", 0x8000, "PASO"},
        {ADD, 32, 0xFFFFFFFF, 1, "", 0, "CPAZ"},
        {ADD, 32, 0x7FFFFFFF, 1, "", 0x80000000, "PASO"},
        {ADD, 32, 0x300, 0x4, "", 0x304, ""},  // parity of the low byte only
        {ADD, 8, 0x180, 0x80, "", 0x00, "CPZO"},  // operands are taken in their width
        {ADC, 32, 5, 0xFFFFFFFF, "C", 5, "CPA"},
        {ADC, 8, 0xFF, 0xFF, "C", 0xFF, "CPAS"},
        {ADC, 16, 0x7FFF, 0, "C", 0x8000, "PASO"},
        {ADC, 16, 0xFFFF, 0xFFFF, "", 0xFFFE, "CAS"},
        {SUB, 32, 0x80000000, 1, "", 0x7FFFFFFF, "PAO"},
        {SUB, 8, 0, 1, "", 0xFF, "CPAS"},
        {SUB, 16, 0x1234, 0x1234, "C", 0, "PZ"},
        {SBB, 8, 0x42, 0x42, "C", 0xFF, "CPAS"},
        {SBB, 32, 0, 0xFFFFFFFF, "C", 0, "CPAZ"},
        {SBB, 16, 0x8000, 0, "C", 0x7FFF, "PAO"},
        {AND, 16, 0xF0F0, 0x0FF0, "CAO", 0x00F0, "PA"},
        {OR, 16, 0x0100, 0x0000, "CO", 0x0100, "P"},
        {XOR, 32, 0xDEADBEEF, 0xDEADBEEF, "A", 0, "PAZ"},
        {OR, 8, 0x80, 0x01, "", 0x81, "PS"},
        {INC, 16, 0x7FFF, 0, "C", 0x8000, "CPASO"},
        {INC, 16, 0xFFFF, 0, "", 0, "PAZ"},
        {INC, 8, 0x7F, 0, "", 0x80, "ASO"},
        {INC, 32, 0x7FFFFFFF, 0, "", 0x80000000, "PASO"},
        {DEC, 32, 0x80000000, 0, "C", 0x7FFFFFFF, "CPAO"},
        {DEC, 32, 0, 0, "", 0xFFFFFFFF, "PAS"},
        {DEC, 8, 0x10, 0, "", 0x0F, "PA"},
        {DEC, 8, 0x80, 0, "", 0x7F, "AO"},
    };
    i386_state s{};
    {
        vytest::StdoutCapture cap;
        // Fills i386_parity, which the flag primitives read for PF. Its console output is
        // captured.
        i386_init(&s);  // parity table
    }
    for (const PrimCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "op " << c.op << " w" << c.w << " " << std::hex << c.dst
                                        << "," << c.src);
        set_flags(s, c.flags_in);
        uint32_t r = 0;
        switch (c.op) {
        case ADD: r = i386_alu_add(&s, c.dst, c.src, c.w); break;
        case ADC: r = i386_alu_adc(&s, c.dst, c.src, c.w); break;
        case SUB: r = i386_alu_sub(&s, c.dst, c.src, c.w); break;
        case SBB: r = i386_alu_sbb(&s, c.dst, c.src, c.w); break;
        case AND: r = i386_alu_and(&s, c.dst, c.src, c.w); break;
        case OR: r = i386_alu_or(&s, c.dst, c.src, c.w); break;
        case XOR: r = i386_alu_xor(&s, c.dst, c.src, c.w); break;
        case INC: r = i386_alu_inc(&s, c.dst, c.w); break;
        case DEC: r = i386_alu_dec(&s, c.dst, c.w); break;
        }
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(flags_of(s), c.flags_out);
    }
}

TEST(I386Alu, ParityTableCountsBits) {
    i386_state s{};
    {
        vytest::StdoutCapture cap;
        i386_init(&s);
    }
    for (int b = 0; b < 256; ++b) {
        int bits = __builtin_popcount(unsigned(b));
        // Entry b is 1 exactly when byte b has an even number of set bits.
        EXPECT_EQ(i386_parity[b], bits % 2 == 0 ? 1u : 0u) << b;
    }
}

using Regs = std::array<uint32_t, 8>;
// Registers are given in gpr order: EAX, ECX, EDX, EBX, ESP, EBP, ESI, EDI. ESP defaults to 0x2000
// so that stack-using cases have room below it.
Regs R(uint32_t eax, uint32_t ecx = 0, uint32_t edx = 0, uint32_t ebx = 0, uint32_t esp = 0x2000,
       uint32_t ebp = 0, uint32_t esi = 0, uint32_t edi = 0) {
    return {eax, ecx, edx, ebx, esp, ebp, esi, edi};
}

struct OpCase {
    const char* name;
    std::vector<uint8_t> bytes;
    Regs in;
    const char* flags_in;
    Regs out;
    const char* flags_out;
    int cost;
};

// In register form, ModR/M 0xE0 for opcode 00 has reg AH and r/m AL, so AL = 5 + 3 = 8. AAA adds
// 0x106 to AX and masks AL: 0x01FF becomes 0x0305. AAS subtracts it: 0x0200 becomes 0x00FA, and
// masking AL gives 0x000A. The IMUL cases set C and O only when the product overflows the signed
// width, and keep Z and S from their input.
TEST_F(I386Core, RegisterFormOpcodes) {
    const OpCase cases[] = {
        {"add bl,al", {0x00, 0xC3}, R(0x01, 0, 0, 0xFF), "", R(0x01, 0, 0, 0x00), "CPAZ", 2},
        {"add al,ah", {0x00, 0xE0}, R(0x0305), "", R(0x0308), "", 2},
        {"add ax,bx", {0x01, 0xD8}, R(0xAAAA7FFF, 0, 0, 1), "", R(0xAAAA8000, 0, 0, 1), "PASO", 2},
        {"add eax,ebx", {0x66, 0x01, 0xD8}, R(0xFFFFFFFF, 0, 0, 1), "", R(0, 0, 0, 1), "CPAZ", 2},
        {"add ch,dh", {0x02, 0xEE}, R(0, 0x0100, 0x0200), "", R(0, 0x0300, 0x0200), "P", 2},
        {"add bx,sp", {0x03, 0xDC}, R(0, 0, 0, 0x10), "", R(0, 0, 0, 0x2010), "", 2},
        {"add al,imm", {0x04, 0x80}, R(0x80), "", R(0x00), "CPZO", 2},
        {"add ax,imm", {0x05, 0x01, 0x00}, R(0x1234FFFF), "", R(0x12340000), "CPAZ", 2},
        {"or ax,dx", {0x09, 0xD0}, R(0x0100), "CO", R(0x0100), "P", 2},
        {"or al,imm", {0x0C, 0x81}, R(0x00), "A", R(0x81), "PAS", 2},
        {"adc al,imm", {0x14, 0xFF}, R(0xFF), "C", R(0xFF), "CPAS", 2},
        {"adc eax,imm", {0x66, 0x15, 0xFF, 0xFF, 0xFF, 0xFF}, R(5), "C", R(5), "CPA", 2},
        {"sbb al,bl", {0x18, 0xD8}, R(0x42, 0, 0, 0x42), "C", R(0xFF, 0, 0, 0x42), "CPAS", 2},
        {"sbb ax,imm", {0x1D, 0x00, 0x00}, R(0), "C", R(0xFFFF), "CPAS", 2},
        {"and ax,cx", {0x21, 0xC8}, R(0xF0F0, 0x0FF0), "CAO", R(0x00F0, 0x0FF0), "PA", 2},
        {"and al,imm", {0x24, 0x0F}, R(0xF0), "", R(0x00), "PZ", 2},
        {"sub ax,imm", {0x2D, 0x01, 0x00}, R(0), "", R(0xFFFF), "CPAS", 2},
        {"sub eax,imm", {0x66, 0x2D, 0x01, 0, 0, 0}, R(0x80000000), "", R(0x7FFFFFFF), "PAO", 2},
        {"sub dl,dl", {0x28, 0xD2}, R(0, 0, 0x77), "CS", R(0, 0, 0), "PZ", 2},
        {"xor eax,eax", {0x66, 0x31, 0xC0}, R(0x12345678), "A", R(0), "PAZ", 2},
        {"xor al,imm", {0x34, 0xFF}, R(0x0F), "", R(0xF0), "PS", 2},
        {"cmp al,imm", {0x3C, 0x01}, R(0), "", R(0), "CPAS", 2},
        {"cmp cx,dx", {0x39, 0xD1}, R(0, 5, 5), "C", R(0, 5, 5), "PZ", 2},
        {"cmp eax,imm", {0x66, 0x3D, 0x00, 0x00, 0x00, 0x80}, R(0), "", R(0), "CPSO", 2},
        {"daa", {0x27}, R(0x9A), "", R(0x00), "CPAZ", 4},
        {"daa high adjust", {0x27}, R(0x45), "C", R(0xA5), "CPS", 4},
        {"das", {0x2F}, R(0x00), "A", R(0xFA), "CPAS", 4},
        {"aaa carries into ah", {0x37}, R(0x01FF), "", R(0x0305), "CA", 4},
        {"aaa no adjust", {0x37}, R(0x1205), "ZSO", R(0x1205), "ZSO", 4},
        {"aas", {0x3F}, R(0x0200), "A", R(0x000A), "CA", 4},
        {"inc ax keeps cf", {0x40}, R(0x7FFF), "C", R(0x8000), "CPASO", 2},
        {"inc ax wraps in 16 bits", {0x40}, R(0x1234FFFF), "", R(0x12340000), "PAZ", 2},
        {"inc esp", {0x66, 0x44}, R(0, 0, 0, 0, 0xFFFFFFFF), "", R(0, 0, 0, 0, 0), "PAZ", 2},
        {"dec eax", {0x66, 0x48}, R(0x80000000), "", R(0x7FFFFFFF), "PAO", 2},
        {"dec di", {0x4F}, R(0, 0, 0, 0, 0x2000, 0, 0, 0xABCD0000), "", R(0, 0, 0, 0, 0x2000, 0, 0, 0xABCDFFFF), "PAS", 2},
        {"imul ax,bx,2 overflows", {0x6B, 0xC3, 0x02}, R(0, 0, 0, 0x4000), "ZS", R(0x8000, 0, 0, 0x4000), "CZSO", 26},
        {"imul ax,bx,imm16 fits", {0x69, 0xC3, 0x02, 0x00}, R(0, 0, 0, 0x2000), "CO", R(0x4000, 0, 0, 0x2000), "", 26},
        {"imul ax,bx,-1", {0x6B, 0xC3, 0xFF}, R(0xFFFF0000, 0, 0, 0xFFFE), "", R(0xFFFF0002, 0, 0, 0xFFFE), "", 26},
        {"imul eax,ebx,-1 overflows", {0x66, 0x6B, 0xC3, 0xFF}, R(0, 0, 0, 0x80000000), "", R(0x80000000, 0, 0, 0x80000000), "CO", 42},
        {"imul ecx,ebx,imm32", {0x66, 0x69, 0xCB, 0x00, 0x00, 0x01, 0x00}, R(0, 0, 0, 0x10000), "", R(0, 0, 0, 0x10000), "CO", 42},
        {"bound ax,bx equal", {0x62, 0xC3}, R(7, 0, 0, 7), "", R(7, 0, 0, 7), "", 10},
        {"arpl bx,ax raises rpl", {0x63, 0xC3}, R(0x0003, 0, 0, 0x0011), "", R(0x0003, 0, 0, 0x0013), "Z", 0},
        {"arpl bx,ax keeps rpl", {0x63, 0xC3}, R(0x0001, 0, 0, 0x0013), "Z", R(0x0001, 0, 0, 0x0013), "", 0},
    };
    for (const OpCase& c : cases) {
        SCOPED_TRACE(c.name);
        code(0x1000, c.bytes);
        for (int i = 0; i < 8; ++i) s.gpr[i] = c.in[size_t(i)];
        set_flags(s, c.flags_in);
        EXPECT_EQ(step(), c.cost);
        // Every register is compared, so a write that spills into an upper half or a neighbouring
        // register shows up.
        for (int i = 0; i < 8; ++i) EXPECT_EQ(s.gpr[i], c.out[size_t(i)]) << "register " << i;
        EXPECT_EQ(flags_of(s), c.flags_out);
        EXPECT_EQ(s.eip, 0x1000u + c.bytes.size());
    }
}

// [BX] starts at 0x0102 and EAX = 1. Writing forms cost 7, loads into a register 6, and CMP with
// memory as destination 5. IMUL from memory costs one more than its register form: 27 against 26,
// and 43 against 42.
TEST_F(I386Core, MemoryFormCosts) {
    struct Case {
        std::vector<uint8_t> bytes;
        int cost;
        uint32_t after;  // word at [BX] afterwards (starts 0x0102)
    };
    const Case cases[] = {
        {{0x00, 0x07}, 7, 0x0103}, {{0x01, 0x07}, 7, 0x0103}, {{0x02, 0x07}, 6, 0x0102},
        {{0x03, 0x07}, 6, 0x0102}, {{0x38, 0x07}, 5, 0x0102}, {{0x39, 0x07}, 5, 0x0102},
        {{0x3A, 0x07}, 6, 0x0102}, {{0x3B, 0x07}, 6, 0x0102}, {{0x29, 0x07}, 7, 0x0101},
        {{0x66, 0x31, 0x07}, 7, 0x0103}, {{0x6B, 0x07, 0x03}, 27, 0x0102},
        {{0x66, 0x69, 0x07, 1, 0, 0, 0}, 43, 0x0102},
    };
    for (const Case& c : cases) {
        code(0x1000, c.bytes);
        // The poke writes 32 bits, so the dword XOR sees a zero upper half: 0x102 ^ 1 = 0x103.
        bus.poke(0x3000, 0x0102, 32);
        s.gpr[I386_EBX] = 0x3000;
        s.gpr[I386_EAX] = 1;
        EXPECT_EQ(step(), c.cost) << int(c.bytes[0]);
        EXPECT_EQ(bus.peek(0x3000, 16), c.after) << int(c.bytes[0]);
    }
}

TEST_F(I386Core, StackOpcodes) {
    struct MemCheck {
        uint32_t address;
        int width;
        uint32_t value;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        Regs in;
        std::vector<std::pair<uint32_t, uint32_t>> words_in;  // 16-bit memory before
        Regs out;
        std::vector<MemCheck> mem;
        int cost;
    };
    // PUSH SP stores the value SP had before the decrement. POP SP leaves SP holding the popped
    // value. In 16-bit stack mode SP wraps at 0 while ESP's upper half stays, which is why PUSHA
    // at 0x12340000 writes from 0xFFFE down. POPA skips the SP slot, so 0x9999 is ignored. A
    // 16-bit push of imm8 0xFF writes only 0xFFFF at 0x1FFE, leaving 0x1FFC zero.
    const Case cases[] = {
        {"push sp", {0x54}, R(0, 0, 0, 0, 0x1000), {}, R(0, 0, 0, 0, 0x0FFE), {{0x0FFE, 16, 0x1000}}, 2},
        {"pop sp", {0x5C}, R(0, 0, 0, 0, 0x1000), {{0x1000, 0x5678}}, R(0, 0, 0, 0, 0x5678), {}, 4},
        {"push eax", {0x66, 0x50}, R(0x11223344), {}, R(0x11223344, 0, 0, 0, 0x1FFC), {{0x1FFC, 32, 0x11223344}}, 2},
        {"pop cx keeps upper half", {0x59}, R(0, 0xAAAA0000), {{0x2000, 0x1234}}, R(0, 0xAAAA1234, 0, 0, 0x2002), {}, 4},
        {"push wraps sp", {0x53}, R(0, 0, 0, 0xBEEF, 0x55550000), {}, R(0, 0, 0, 0xBEEF, 0x5555FFFE), {{0xFFFE, 16, 0xBEEF}}, 2},
        {"pusha at sp 0", {0x60}, R(1, 2, 3, 4, 0x12340000, 6, 7, 8), {},
         R(1, 2, 3, 4, 0x1234FFF0, 6, 7, 8),
         {{0xFFFE, 16, 1}, {0xFFFC, 16, 2}, {0xFFF6, 16, 0}, {0xFFF0, 16, 8}}, 18},
        {"popa skips sp slot", {0x61}, R(0, 0, 0, 0, 0x1000),
         {{0x1000, 8}, {0x1002, 7}, {0x1004, 6}, {0x1006, 0x9999}, {0x1008, 4}, {0x100A, 3}, {0x100C, 2}, {0x100E, 1}},
         R(1, 2, 3, 4, 0x1010, 6, 7, 8), {}, 24},
        {"popad advances 32", {0x66, 0x61}, R(0, 0, 0, 0, 0x1000), {{0x1000, 8}, {0x101C, 1}},
         R(1, 0, 0, 0, 0x1020, 0, 0, 8), {}, 24},
        {"pushad", {0x66, 0x60}, R(1, 2, 3, 4, 0x2000, 6, 7, 8), {}, R(1, 2, 3, 4, 0x1FE0, 6, 7, 8),
         {{0x1FFC, 32, 1}, {0x1FEC, 32, 0x2000}, {0x1FE0, 32, 8}}, 18},
        {"push imm8 16-bit", {0x6A, 0xFF}, R(0), {}, R(0, 0, 0, 0, 0x1FFE), {{0x1FFC, 32, 0xFFFF0000}}, 2},
        {"push imm8 32-bit", {0x66, 0x6A, 0xFF}, R(0), {}, R(0, 0, 0, 0, 0x1FFC), {{0x1FFC, 32, 0xFFFFFFFF}}, 2},
        {"push imm16", {0x68, 0x34, 0x12}, R(0), {}, R(0, 0, 0, 0, 0x1FFE), {{0x1FFE, 16, 0x1234}}, 2},
        {"push imm32", {0x66, 0x68, 0x78, 0x56, 0x34, 0x12}, R(0), {}, R(0, 0, 0, 0, 0x1FFC), {{0x1FFC, 32, 0x12345678}}, 2},
        {"push cs 32-bit", {0x66, 0x0E}, R(0), {}, R(0, 0, 0, 0, 0x1FFC), {{0x1FFC, 32, 0}}, 2},
        {"push es", {0x06}, R(0), {}, R(0, 0, 0, 0, 0x1FFE), {{0x1FFE, 16, 0x0040}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        code(0x0800, c.bytes);
        s.seg[I386_ES].selector = 0x0040;
        for (int i = 0; i < 8; ++i) s.gpr[i] = c.in[size_t(i)];
        // The stack areas are cleared before each case, so a value written by an earlier case
        // cannot satisfy a memory check by accident.
        for (uint32_t a = 0x1000; a < 0x1020; a += 4) bus.poke(a, 0, 32);
        bus.poke(0x1FE0, 0, 32);
        bus.poke(0x1FFC, 0, 32);
        for (auto& w : c.words_in) bus.poke(w.first, w.second, 16);
        EXPECT_EQ(step(), c.cost);
        for (int i = 0; i < 8; ++i) EXPECT_EQ(s.gpr[i], c.out[size_t(i)]) << "register " << i;
        for (const MemCheck& m : c.mem) EXPECT_EQ(bus.peek(m.address, m.width), m.value) << std::hex << m.address;
    }
}

TEST_F(I386Core, SegmentPopReloadsAndCosts) {
    bus.poke(0x2000, 0x1234, 16);
    bus.poke(0x2002, 0xFFFF5678, 32);
    code(0x1000, {0x1F, 0x66, 0x07});
    s.gpr[I386_ESP] = 0x2000;
    // POP DS costs 7 and sets the real-mode base to 0x1234 * 16.
    EXPECT_EQ(step(), 7);
    EXPECT_EQ(s.seg[I386_DS].selector, 0x1234);
    EXPECT_EQ(s.seg[I386_DS].base, 0x12340u);
    EXPECT_EQ(step(), 7);
    // The 66 prefix pops a full dword, moving ESP from 0x2002 to 0x2006, but only its low half
    // becomes the selector.
    EXPECT_EQ(s.seg[I386_ES].selector, 0x5678);  // low half of the popped doubleword
    EXPECT_EQ(s.gpr[I386_ESP], 0x2006u);
}

// BOUND compares signed values. In 16 bits, index 0xFFFF is -1, which lies below the lower bound
// 0. In 32 bits, -5 (0xFFFFFFFB) is in range and -6 is not. An in-range check costs 10, while the
// fault costs 44 and lands at the vector 5 handler.
TEST_F(I386Core, BoundOutOfRangeRaisesVectorFive) {
    vector(5, 0, 0x3000);
    struct Case {
        std::vector<uint8_t> bytes;
        uint32_t index;
        bool in_range;
    };
    // Bounds at [BX]: lower 0, upper 10 (16-bit) / lower -5, upper 5 (32-bit).
    for (const Case& c : {Case{{0x62, 0x07}, 0, true}, Case{{0x62, 0x07}, 10, true},
                          Case{{0x62, 0x07}, 11, false}, Case{{0x62, 0x07}, 0xFFFF, false},
                          Case{{0x66, 0x62, 0x07}, 0xFFFFFFFB, true},
                          Case{{0x66, 0x62, 0x07}, 0xFFFFFFFA, false}}) {
        code(0x1000, c.bytes);
        bus.poke(0x500, 0, 16);
        bus.poke(0x502, 10, 16);
        // The 32-bit cases replace the 16-bit bounds at 0x500 and 0x504 with dword bounds.
        if (c.bytes[0] == 0x66) {
            bus.poke(0x500, 0xFFFFFFFB, 32);
            bus.poke(0x504, 5, 32);
        }
        s.gpr[I386_EBX] = 0x500;
        s.gpr[I386_EAX] = c.index;
        s.gpr[I386_ESP] = 0x2000;
        int cost = step();
        EXPECT_EQ(cost, c.in_range ? 10 : 44) << c.index;
        EXPECT_EQ(s.eip, c.in_range ? 0x1000u + c.bytes.size() : 0x3000u) << c.index;
        if (!c.in_range) {
            // The pushed return IP points at the BOUND instruction itself, so the handler would
            // run the check again.
            EXPECT_EQ(bus.peek(0x1FFA, 16), 0x1000u);
        }
    }
}

TEST_F(I386Core, ShortConditionalJumpsFollowTheirConditions) {
    // Every combination of the five flags the conditions read.
    for (int m = 0; m < 32; ++m) {
        bool cf = m & 1, zf = m & 2, sf = m & 4, of = m & 8, pf = m & 16;
        // The entries follow the condition field 0 to 15: O, NO, B, AE, E, NE, BE, A, S, NS, P,
        // NP, L, GE, LE, G.
        const bool taken[16] = {of, !of, cf, !cf, zf, !zf, cf || zf, !cf && !zf,
                                sf, !sf, pf, !pf, sf != of, sf == of, zf || sf != of, !zf && sf == of};
        for (int cc = 0; cc < 16; ++cc) {
            code(0x1000, {uint8_t(0x70 + cc), 0x10});
            s.cf = cf;
            s.zf = zf;
            s.sf = sf;
            s.of = of;
            s.pf = pf;
            int cost = step();
            // A taken jump goes to 0x1002 + 0x10 = 0x1012 and costs 7. A jump not taken falls
            // through to 0x1002 for 3.
            EXPECT_EQ(s.eip, taken[cc] ? 0x1012u : 0x1002u) << "cc " << cc << " flags " << m;
            EXPECT_EQ(cost, taken[cc] ? 7 : 3);
        }
    }
    // Backward displacement.
    code(0x1000, {0x75, 0x80});
    s.zf = 0;
    step();
    EXPECT_EQ(s.eip, 0x1002u - 0x80);
}

}  // namespace
