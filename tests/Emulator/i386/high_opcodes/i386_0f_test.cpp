// Handler tables for the 0F page: near Jcc, SETcc, FS/GS push and pop, IMUL, far-pointer loads,
// MOVZX/MOVSX, bit tests and scans, and the system instructions in real and protected mode; and
// the encodings the core leaves out, which raise the invalid-opcode exception after their message.
#include "tests/Emulator/i386/high_opcodes/i386_high_opcodes_fixture.h"

using namespace i386test;

namespace {

using A = Access;

// Each row gives a name, the instruction bytes, an optional setup and check, and a trailing cost
// index. The JZ row shows a taken rel16 jump in 16-bit code masked to 16 bits. In the not-taken
// rows EIP still lands just past the displacement: 4 bytes for rel16 and 7 for the 66-prefixed
// rel32. JL is not taken when SF equals OF (both 1), and JG is not taken when OF differs from SF,
// even with ZF 0.
TEST_F(HighOpcodes, NearJumpsSetccAndSegmentPushes) {
    // JGE rel32 with displacement 0xFFFFFFF0 jumps back 16 bytes from the end of the 7-byte
    // instruction, and the fetch pointer follows EIP. SETB AH writes 1 into bits 8 to 15 only, so
    // 0xFFFF00FF becomes 0xFFFF01FF. The memory form logs exactly one byte write, and SETLE sets
    // BL from SF 1 with OF 0.
    run_table({
        {"0F 84 JZ rel16 wraps in 16-bit code", {0x0F, 0x84, 0x20, 0x00},
         [](i386_state& s, Bus&) { s.zf = 1; },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.eip, (HighOpcodes::kCode + 4 + 0x20) & 0xFFFFu); }, 183},
        {"0F 85 JNZ not taken still consumes the displacement", {0x0F, 0x85, 0x20, 0x00},
         [](i386_state& s, Bus&) { s.zf = 1; },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.eip, HighOpcodes::kCode + 4); }, 185},
        {"66 0F 8C JL rel32 not taken with SF = OF = 1", {0x66, 0x0F, 0x8C, 0, 0, 0, 1},
         [](i386_state& s, Bus&) { s.sf = 1; s.of = 1; },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.eip, HighOpcodes::kCode + 7); }, 185},
        {"0F 8F JG not taken with ZF 0, SF 0, OF 1", {0x0F, 0x8F, 0x10, 0x00},
         [](i386_state& s, Bus&) { s.of = 1; },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.eip, HighOpcodes::kCode + 4); }, 185},
        {"66 0F 8D JGE rel32 backwards", {0x66, 0x0F, 0x8D, 0xF0, 0xFF, 0xFF, 0xFF}, nullptr,
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.eip, HighOpcodes::kCode + 7 - 16); EXPECT_EQ(s.fetch_linear, s.eip); }, 183},
        {"0F 92 SETB AH", {0x0F, 0x92, 0xC4}, [](i386_state& s, Bus&) { s.cf = 1; s.gpr[I386_EAX] = 0xFFFF00FFu; },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.gpr[I386_EAX], 0xFFFF01FFu); }, 191},
        {"0F 92 SETB [2000] writes one byte", {0x0F, 0x92, 0x06, 0x00, 0x20}, nullptr,
         [](const i386_state&, Bus& b) { EXPECT_EQ(b.log, (std::vector<A>{{'W', 8, 0x2000, 0}})); }, 192},
        {"0F 9E SETLE", {0x0F, 0x9E, 0xC3}, [](i386_state& s, Bus&) { s.sf = 1; },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.gpr[I386_EBX] & 0xFF, 1u); }, 191},
        {"66 0F A0 PUSH FS on a 16-bit stack at SP 2", {0x66, 0x0F, 0xA0},
         [](i386_state& s, Bus&) { s.seg[I386_FS].selector = 0xBEEF; s.gpr[I386_ESP] = 2; },
         [](const i386_state& s, Bus& b) {
             // SP 2 minus 4 for the 32-bit push wraps to 0xFFFE inside the 16-bit stack pointer.
             EXPECT_EQ(s.gpr[I386_ESP], 0xFFFEu);
             // The dword is logged as four byte writes: the low selector byte first, then two zero
             // bytes from zero-extending 0xBEEF. The addresses run on to 0x10000 and 0x10001
             // instead of wrapping back to 0.
             EXPECT_EQ(b.log, (std::vector<A>{{'W', 8, 0xFFFE, 0xEF}, {'W', 8, 0xFFFF, 0xBE}, {'W', 8, 0x10000, 0}, {'W', 8, 0x10001, 0}}));
         }, 17},
        {"0F A8 PUSH GS", {0x0F, 0xA8}, [](i386_state& s, Bus&) { s.seg[I386_GS].selector = 0x1234; },
         [](const i386_state&, Bus& b) { EXPECT_EQ(b.log, (std::vector<A>{{'W', 16, 0x7FFE, 0x1234}})); }, 17},
        {"66 0F A9 POP GS takes the low 16 bits", {0x66, 0x0F, 0xA9}, [](i386_state&, Bus& b) { b.poke(0x8000, 0xFFFF0123u, 32); },
         [](const i386_state& s, Bus&) {
             // With 66, POP GS reads the dword 0xFFFF0123 and keeps its low 16 bits as the
             // selector. It sets the real-mode base to the selector times 16, so 0x0123 gives
             // 0x1230, and advances ESP by 4 from 0x8000. PUSH GS above writes one word at 0x7FFE,
             // and POP FS below gives 0x0040 times 16, which is 0x400.
             EXPECT_EQ(s.seg[I386_GS].selector, 0x0123); EXPECT_EQ(s.seg[I386_GS].base, 0x1230u); EXPECT_EQ(s.gpr[I386_ESP], 0x8004u);
         }, 22},
        {"0F A1 POP FS", {0x0F, 0xA1}, [](i386_state&, Bus& b) { b.poke(0x8000, 0x0040, 16); },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.seg[I386_FS].base, 0x400u); }, 22},
    });
}

// IMUL AX,BX multiplies 0x0100 by 0x0100 to get 0x10000. AX keeps the low 0x0000 and the upper
// half 0x5555 of EAX stays. CF and OF set because the product does not fit 16 bits, and the preset
// ZF is left at 1. The memory form gives 0xFFFE (-2) times 3 = 0xFFFA (-6), which fits, so the
// preset CF and OF clear. In 32 bits, -1 times -1 is 1 with no overflow, and 0x10000 squared
// leaves EAX 0 with CF set, at the register form's cost.
TEST_F(HighOpcodes, MultiplyExtendAndFarPointerLoads) {
    // LSS SP loads only the low 16 bits of ESP from the word at 0x2000, so 0xABCD0000 becomes
    // 0xABCD1234, and loads SS from the next word, giving base 0x500. LFS with 66 takes a dword
    // offset and the selector at +4; LGS without 66 takes the selector at +2. MOVSX and MOVZX into
    // a 16-bit register keep the upper half of EAX (0x1234FFFE, 0x12340080). The 32-bit forms
    // overwrite it: byte 0x80 extends to 0xFFFFFF80, and word 0x8001 extends to 0x00008001 or
    // 0xFFFF8001.
    run_table({
        {"0F AF IMUL AX,BX overflows", {0x0F, 0xAF, 0xC3},
         [](i386_state& s, Bus&) { s.gpr[I386_EAX] = 0x55550100; s.gpr[I386_EBX] = 0x0100; s.zf = 1; },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.gpr[I386_EAX], 0x55550000u); EXPECT_EQ(s.cf, 1); EXPECT_EQ(s.of, 1); EXPECT_EQ(s.zf, 1); }, 89},
        {"0F AF IMUL AX,[2000]", {0x0F, 0xAF, 0x06, 0x00, 0x20},
         [](i386_state& s, Bus& b) { s.gpr[I386_EAX] = 0xFFFE; b.poke(0x2000, 3, 16); s.cf = s.of = 1; },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.gpr[I386_EAX], 0xFFFAu); EXPECT_EQ(s.cf, 0); EXPECT_EQ(s.of, 0); }, 90},
        {"66 0F AF IMUL EAX,ECX: -1 x -1", {0x66, 0x0F, 0xAF, 0xC1},
         [](i386_state& s, Bus&) { s.gpr[I386_EAX] = s.gpr[I386_ECX] = 0xFFFFFFFFu; s.cf = s.of = 1; },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.gpr[I386_EAX], 1u); EXPECT_EQ(s.cf, 0); EXPECT_EQ(s.of, 0); }, 91},
        {"66 0F AF IMUL EAX,[2000] costs as the register form", {0x66, 0x0F, 0xAF, 0x06, 0x00, 0x20},
         [](i386_state& s, Bus& b) { s.gpr[I386_EAX] = 0x10000; b.poke(0x2000, 0x10000, 32); },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.gpr[I386_EAX], 0u); EXPECT_EQ(s.cf, 1); }, 91},
        {"0F B2 LSS SP,[2000]", {0x0F, 0xB2, 0x26, 0x00, 0x20},
         [](i386_state& s, Bus& b) { s.gpr[I386_ESP] = 0xABCD0000u; b.poke(0x2000, 0x1234, 16); b.poke(0x2002, 0x0050, 16); },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.gpr[I386_ESP], 0xABCD1234u); EXPECT_EQ(s.seg[I386_SS].base, 0x500u); }, 35},
        {"66 0F B4 LFS EAX,[2000]", {0x66, 0x0F, 0xB4, 0x06, 0x00, 0x20},
         [](i386_state&, Bus& b) { b.poke(0x2000, 0x87654321u, 32); b.poke(0x2004, 0x0060, 16); },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.gpr[I386_EAX], 0x87654321u); EXPECT_EQ(s.seg[I386_FS].base, 0x600u); }, 33},
        {"0F B5 LGS", {0x0F, 0xB5, 0x06, 0x00, 0x20}, [](i386_state&, Bus& b) { b.poke(0x2002, 0x0070, 16); },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.seg[I386_GS].base, 0x700u); }, 34},
        {"66 0F BE MOVSX EAX,byte 80", {0x66, 0x0F, 0xBE, 0x06, 0x00, 0x20}, [](i386_state&, Bus& b) { b.poke(0x2000, 0x80, 8); },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.gpr[I386_EAX], 0xFFFFFF80u); }, 12},
        {"0F BE MOVSX AX,BL", {0x0F, 0xBE, 0xC3}, [](i386_state& s, Bus&) { s.gpr[I386_EAX] = 0x12340000; s.gpr[I386_EBX] = 0xFE; },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.gpr[I386_EAX], 0x1234FFFEu); }, 11},
        {"0F B6 MOVZX AX,byte 80 keeps the upper half", {0x0F, 0xB6, 0xC3}, [](i386_state& s, Bus&) { s.gpr[I386_EAX] = 0x12345678; s.gpr[I386_EBX] = 0x80; },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.gpr[I386_EAX], 0x12340080u); }, 13},
        {"66 0F B7 MOVZX EAX,word [2000]", {0x66, 0x0F, 0xB7, 0x06, 0x00, 0x20}, [](i386_state& s, Bus& b) { s.gpr[I386_EAX] = 0xFFFFFFFF; b.poke(0x2000, 0x8001, 16); },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.gpr[I386_EAX], 0x8001u); }, 14},
        {"66 0F BF MOVSX EAX,BX", {0x66, 0x0F, 0xBF, 0xC3}, [](i386_state& s, Bus&) { s.gpr[I386_EBX] = 0x8001; },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.gpr[I386_EAX], 0xFFFF8001u); }, 11},
    });
}

// A register BT reduces the bit offset modulo 32, so ECX 35 tests bit 3 of EAX 8 and sets CF
// without changing EAX. For a 16-bit memory operand, the offset of 20 neither moves the address
// nor is reduced modulo 16. The log shows one word read at 0x2000, and bit 20 of the 16-bit value
// 0xFFFF is 0, so the preset CF clears.
TEST_F(HighOpcodes, BitTestsAndScans) {
    // Register forms with CX 15 set or reset bit 15: 0 becomes 0x8000 with old bit 0, and 0xFFFF
    // becomes 0x7FFF with old bit 1. BTC [2000],AX with AX 1 turns 0 into 2. In the 0F BA group
    // the immediate byte follows the displacement. So the dword form with 33 advances EIP by 7 and
    // toggles bit 33 mod 32 = 1 of 0xF0, giving 0xF2. BT on memory logs only its read, and BTR
    // [2000],1 turns 3 into 1.
    run_table({
        {"66 0F A3 BT EAX,ECX with ECX 35 tests bit 3", {0x66, 0x0F, 0xA3, 0xC8},
         [](i386_state& s, Bus&) { s.gpr[I386_EAX] = 8; s.gpr[I386_ECX] = 35; },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.cf, 1); EXPECT_EQ(s.gpr[I386_EAX], 8u); }, 151},
        {"0F A3 BT word [2000],AX with AX 20 stays inside the word", {0x0F, 0xA3, 0x06, 0x00, 0x20},
         [](i386_state& s, Bus& b) { s.gpr[I386_EAX] = 20; s.cf = 1; b.poke(0x2000, 0xFFFFFFFFu, 32); },
         [](const i386_state& s, Bus& b) { EXPECT_EQ(s.cf, 0); EXPECT_EQ(b.log, (std::vector<A>{{'R', 16, 0x2000, 0xFFFF}})); }, 152},
        {"0F AB BTS word [2000],AX with AX 20 writes the word back", {0x0F, 0xAB, 0x06, 0x00, 0x20},
         [](i386_state& s, Bus& b) { s.gpr[I386_EAX] = 20; b.poke(0x2000, 0x1234, 16); },
         [](const i386_state& s, Bus& b) {
             // The log shows a read-modify-write pair on the same word. Bit 20 lies outside the
             // 16-bit value, so 0x1234 goes back unchanged and CF reports 0.
             EXPECT_EQ(s.cf, 0); EXPECT_EQ(b.log, (std::vector<A>{{'R', 16, 0x2000, 0x1234}, {'W', 16, 0x2000, 0x1234}}));
         }, 164},
        {"0F AB BTS AX,CX with CX 15", {0x0F, 0xAB, 0xC8}, [](i386_state& s, Bus&) { s.gpr[I386_ECX] = 15; s.cf = 1; },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.gpr[I386_EAX], 0x8000u); EXPECT_EQ(s.cf, 0); }, 163},
        {"0F B3 BTR AX,CX", {0x0F, 0xB3, 0xC8}, [](i386_state& s, Bus&) { s.gpr[I386_ECX] = 15; s.gpr[I386_EAX] = 0xFFFF; },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.gpr[I386_EAX], 0x7FFFu); EXPECT_EQ(s.cf, 1); }, 159},
        {"0F BB BTC [2000],AX", {0x0F, 0xBB, 0x06, 0x00, 0x20}, [](i386_state& s, Bus&) { s.gpr[I386_EAX] = 1; },
         [](const i386_state& s, Bus& b) { EXPECT_EQ(b.peek(0x2000, 16), 2u); EXPECT_EQ(s.cf, 0); }, 156},
        {"66 0F BA /7 BTC dword [2000],33 toggles bit 1", {0x66, 0x0F, 0xBA, 0x3E, 0x00, 0x20, 33},
         [](i386_state&, Bus& b) { b.poke(0x2000, 0xF0, 32); },
         [](const i386_state& s, Bus& b) { EXPECT_EQ(b.peek(0x2000, 32), 0xF2u); EXPECT_EQ(s.eip, HighOpcodes::kCode + 7); }, 154},
        {"0F BA /4 BT AX,3", {0x0F, 0xBA, 0xE0, 3}, [](i386_state& s, Bus&) { s.gpr[I386_EAX] = 8; },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.cf, 1); }, 149},
        {"0F BA /5 BTS word [2000],17 writes back unchanged", {0x0F, 0xBA, 0x2E, 0x00, 0x20, 17},
         [](i386_state& s, Bus& b) { s.cf = 1; b.poke(0x2000, 0x5555, 16); },
         [](const i386_state& s, Bus& b) {
             // Immediate 17 likewise lands outside the word: 0x5555 is read and written back as
             // is, and the preset CF clears.
             EXPECT_EQ(s.cf, 0); EXPECT_EQ(b.log, (std::vector<A>{{'R', 16, 0x2000, 0x5555}, {'W', 16, 0x2000, 0x5555}}));
         }, 162},
        {"0F BA /6 BTR BX,0", {0x0F, 0xBA, 0xF3, 0}, [](i386_state& s, Bus&) { s.gpr[I386_EBX] = 0xFFFFFFFFu; },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.gpr[I386_EBX], 0xFFFFFFFEu); EXPECT_EQ(s.cf, 1); }, 157},
        {"0F BA /7 BTC BX,1", {0x0F, 0xBA, 0xFB, 1}, nullptr,
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.gpr[I386_EBX], 2u); }, 153},
        {"0F BA /5 BTS BX,1", {0x0F, 0xBA, 0xEB, 1}, nullptr,
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.gpr[I386_EBX], 2u); }, 161},
        {"0F BA /4 BT [2000],1", {0x0F, 0xBA, 0x26, 0x00, 0x20, 1}, nullptr,
         [](const i386_state& s, Bus& b) { EXPECT_EQ(s.cf, 0); EXPECT_EQ(b.log.size(), 1u); }, 150},
        {"0F BA /6 BTR [2000],1", {0x0F, 0xBA, 0x36, 0x00, 0x20, 1}, [](i386_state&, Bus& b) { b.poke(0x2000, 3, 16); },
         [](const i386_state&, Bus& b) { EXPECT_EQ(b.peek(0x2000, 16), 1u); }, 158},
    });
    // Bit scans charge 3 per bit position passed.
    struct Scan {
        // The bytes use ModR/M C1, so the destination is AX or EAX and the source is CX or ECX.
        std::vector<uint8_t> bytes;
        // src goes into ECX; dst is the expected bit index in the destination's written part.
        uint32_t src, dst;
        // zf is 1 only for the zero source, and cycles is the full charge. BSF of 0x8000 passes 15
        // positions: 11 + 15 * 3 = 56. 32-bit BSR of 1 scans down from bit 31, passing 31
        // positions: 9 + 93. 16-bit BSR of 0x8001 stops at once on bit 15 and costs 9.
        int zf, cycles;
    } scans[] = {
        {{0x0F, 0xBC, 0xC1}, 0x8000, 15, 0, 11 + 45},
        {{0x66, 0x0F, 0xBD, 0xC1}, 1, 0, 0, 9 + 93},
        {{0x0F, 0xBC, 0xC1}, 0, 0, 1, 11},
        {{0x0F, 0xBD, 0xC1}, 0x8001, 15, 0, 9},
        {{0x66, 0x0F, 0xBC, 0xC1}, 0x80000000u, 31, 0, 11 + 93},
    };
    for (const Scan& k : scans) {
        s.gpr[I386_ECX] = k.src;
        // A pattern fills EAX so the check shows which part of it the scan wrote; even for the
        // zero source the low word becomes 0.
        s.gpr[I386_EAX] = 0xAAAA5555u;
        // Without 66 the scan writes only AX, so the upper half 0xAAAA must survive; with 66 all
        // 32 bits are the result.
        uint32_t keep = k.bytes[0] == 0x66 ? 0 : 0xAAAA0000u;
        // run returns the cycles charged, and the source is streamed in hex to identify a failing
        // row.
        EXPECT_EQ(run(k.bytes), k.cycles) << std::hex << k.src;
        EXPECT_EQ(s.gpr[I386_EAX], keep | k.dst) << std::hex << k.src;
        EXPECT_EQ(s.zf, k.zf) << std::hex << k.src;
    }
}

// SGDT in 16-bit form stores the limit word and then the base as single bytes, with the fourth
// byte forced to 0: base 0xAB123456 stores 56 34 12 00. SIDT with 66 and a register ModR/M takes
// its address from AX (0x2100) and stores the full 32-bit base. LGDT 16-bit reads limit 0x03FF =
// 1023 and the base bytes 00 10 20, dropping 0x30, to get 0x201000. LIDT with 66 keeps that byte,
// giving 0x30201000.
TEST_F(HighOpcodes, SystemInstructionsInRealMode) {
    // SMSW copies the low word of CR0 and leaves the upper half of EAX, giving 0xFFFF0011. LMSW
    // replaces all of CR0's low word but cannot clear PE: 0x80000000 with AX 0xFFF1 gives
    // 0x8000FFF1, and 0x0001FFFF with a zero word becomes 0x00010001. MOV CR0 leaves the CS base
    // at 0, MOV from CR3 treats mod 00 as a register, and CR6 reads 0. The TR6 read leaves EAX
    // unchanged but still steps past the ModR/M byte. CLTS clears bit 3 of CR0, so 0x0F becomes
    // 0x07.
    run_table({
        {"0F 01 /0 SGDT 16-bit clears the top byte of the base", {0x0F, 0x01, 0x06, 0x00, 0x20},
         [](i386_state& s, Bus&) { s.gdt_limit = 0x1234; s.gdt_base = 0xAB123456u; },
         [](const i386_state&, Bus& b) { EXPECT_EQ(b.log, (std::vector<A>{{'W', 16, 0x2000, 0x1234}, {'W', 8, 0x2002, 0x56}, {'W', 8, 0x2003, 0x34},
                                                                       {'W', 8, 0x2004, 0x12}, {'W', 8, 0x2005, 0x00}})); }, 229},
        {"66 0F 01 /1 SIDT 32-bit at CS + AX (register form)", {0x66, 0x0F, 0x01, 0xC8},
         [](i386_state& s, Bus&) { s.idt_limit = 0x3FF; s.idt_base = 0xAB123456u; s.gpr[I386_EAX] = 0x2100; },
         [](const i386_state&, Bus& b) { EXPECT_EQ(b.peek(0x2100, 16), 0x3FFu); EXPECT_EQ(b.peek(0x2102, 32), 0xAB123456u); }, 230},
        {"0F 01 /2 LGDT 16-bit drops the top byte", {0x0F, 0x01, 0x16, 0x00, 0x20},
         [](i386_state&, Bus& b) { b.put(0x2000, {0xFF, 0x03, 0x00, 0x10, 0x20, 0x30}); },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.gdt_limit, 1023); EXPECT_EQ(s.gdt_base, 0x201000u); }, 219},
        {"66 0F 01 /3 LIDT 32-bit", {0x66, 0x0F, 0x01, 0x1E, 0x00, 0x20},
         [](i386_state&, Bus& b) { b.put(0x2000, {0xFF, 0x03, 0x00, 0x10, 0x20, 0x30}); },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.idt_limit, 1023); EXPECT_EQ(s.idt_base, 0x30201000u); }, 220},
        {"0F 01 /4 SMSW AX", {0x0F, 0x01, 0xE0}, [](i386_state& s, Bus&) { s.cr[0] = 0x80000011u; s.gpr[I386_EAX] = 0xFFFF0000u; },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.gpr[I386_EAX], 0xFFFF0011u); }, 233},
        {"0F 01 /4 SMSW [2000]", {0x0F, 0x01, 0x26, 0x00, 0x20}, [](i386_state& s, Bus&) { s.cr[0] = 0x10; },
         [](const i386_state&, Bus& b) { EXPECT_EQ(b.log, (std::vector<A>{{'W', 16, 0x2000, 0x10}})); }, 234},
        {"0F 01 /6 LMSW AX sets PE", {0x0F, 0x01, 0xF0}, [](i386_state& s, Bus&) { s.cr[0] = 0x80000000u; s.gpr[I386_EAX] = 0xFFF1; },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.cr[0], 0x8000FFF1u); }, 223},
        {"0F 01 /6 LMSW [2000] cannot clear PE", {0x0F, 0x01, 0x36, 0x00, 0x20}, [](i386_state& s, Bus&) { s.cr[0] = 0x0001FFFFu; },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.cr[0], 0x00010001u); }, 224},
        {"0F 22 MOV CR0,EAX", {0x0F, 0x22, 0xC0}, [](i386_state& s, Bus&) { s.gpr[I386_EAX] = 0x60000011u; },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.cr[0], 0x60000011u); EXPECT_EQ(s.seg[I386_CS].base, 0u); }, 203},
        {"0F 22 MOV CR3,EBX", {0x0F, 0x22, 0xDB}, [](i386_state& s, Bus&) { s.gpr[I386_EBX] = 0x1000; },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.cr[3], 0x1000u); }, 205},
        {"0F 22 MOV CR2 / 0F 20 read back", {0x0F, 0x22, 0xD1}, [](i386_state& s, Bus&) { s.gpr[I386_ECX] = 7; },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.cr[2], 7u); }, 204},
        {"0F 22 MOV CR4", {0x0F, 0x22, 0xE1}, [](i386_state& s, Bus&) { s.gpr[I386_ECX] = 5; },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.cr[4], 5u); }, 1},
        {"0F 20 MOV EDX,CR3 (mod bits ignored)", {0x0F, 0x20, 0x1A}, [](i386_state& s, Bus&) { s.cr[3] = 0xABCDE000u; },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.gpr[I386_EDX], 0xABCDE000u); }, 206},
        {"0F 20 MOV EDX,CR6 reads 0", {0x0F, 0x20, 0xF2}, [](i386_state& s, Bus&) { s.gpr[I386_EDX] = 0xFFFF; },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.gpr[I386_EDX], 0u); }, 206},
        {"0F 23 MOV DR7,EAX", {0x0F, 0x23, 0xF8}, [](i386_state& s, Bus&) { s.gpr[I386_EAX] = 0x400; },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.dr[7], 0x400u); }, 209},
        {"0F 23 MOV DR1,EAX", {0x0F, 0x23, 0xC8}, [](i386_state& s, Bus&) { s.gpr[I386_EAX] = 0x401; },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.dr[1], 0x401u); }, 210},
        {"0F 21 MOV EAX,DR2", {0x0F, 0x21, 0xD0}, [](i386_state& s, Bus&) { s.dr[2] = 9; },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.gpr[I386_EAX], 9u); }, 207},
        {"0F 21 MOV EAX,DR6", {0x0F, 0x21, 0xF0}, [](i386_state& s, Bus&) { s.dr[6] = 6; },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.gpr[I386_EAX], 6u); }, 208},
        {"0F 21 MOV EAX,DR4 charges nothing", {0x0F, 0x21, 0xE0}, [](i386_state& s, Bus&) { s.dr[4] = 4; },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.gpr[I386_EAX], 4u); }, -1},
        {"0F 24 MOV EAX,TR6 consumes the ModR/M byte", {0x0F, 0x24, 0xF0}, [](i386_state& s, Bus&) { s.gpr[I386_EAX] = 3; },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.gpr[I386_EAX], 3u); EXPECT_EQ(s.eip, HighOpcodes::kCode + 3); }, 1},
        {"0F 26 MOV TR7,EAX", {0x0F, 0x26, 0xF8}, nullptr,
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.eip, HighOpcodes::kCode + 3); }, 1},
        {"0F 06 CLTS", {0x0F, 0x06}, [](i386_state& s, Bus&) { s.cr[0] = 0x0F; },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.cr[0], 0x07u); }, 39},
        {"0F 07 LOADALL", {0x0F, 0x07}, nullptr,
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.eip, HighOpcodes::kCode + 2); }, 1},
    });
    // Real-mode exceptions of the protected-mode-only instructions.
    for (std::vector<uint8_t> b : {std::vector<uint8_t>{0x0F, 0x00, 0xC0}, {0x0F, 0x00, 0x18}, {0x0F, 0x02, 0xC3}, {0x0F, 0x03, 0xC3}}) {
        // SLDT, LTR with a memory operand, LAR and LSL all raise invalid opcode in real mode;
        // stdout is captured so the printed text can be compared.
        vytest::StdoutCapture cap;
        // A return of 0 means nothing was charged for the faulting instruction.
        EXPECT_EQ(run(b), 0);
        std::string out = cap.take();
        EXPECT_TRUE(raised_ud()) << int(b[1]);
        // Only LAR (second byte 2) prints a message; the other three must stay silent.
        EXPECT_EQ(out, b[1] == 2 ? "i386: LAR: Exception - running in real mode or virtual 8086 mode.\n" : "") << int(b[1]);
    }
}

// A small GDT at 0x9000 for the protected-mode probes.
class Protected : public HighOpcodes {
protected:
    // The base setup runs first; then this fixture switches to protected mode and installs the
    // table, so every test on it starts with these descriptors in bus memory.
    void SetUp() override {
        HighOpcodes::SetUp();
        // CR0 of 1 sets only PE.
        s.cr[0] = 1;
        s.gdt_base = 0x9000;
        // A limit of 0x3F covers 64 bytes, which is eight descriptors for selectors 0x00 to 0x38;
        // 0x40 and above fall past the table.
        s.gdt_limit = 0x3F;
        descriptor(0x08, 0x00CF9A00, 0x0000FFFF);  // code, readable, DPL 0
        descriptor(0x10, 0x00CF9200, 0x0000FFFF);  // data, writable, DPL 0
        descriptor(0x18, 0x0040F800, 0x1234FFFF);  // code, execute-only, DPL 3, base 0x1234
        descriptor(0x20, 0x00009E00, 0x00000FFF);  // code, readable, conforming, DPL 0
        descriptor(0x28, 0x0000F000, 0x00000010);  // data, read-only, DPL 3
        descriptor(0x30, 0x00008E00, 0x00000000);  // 386 interrupt gate
        descriptor(0x38, 0x00008D00, 0x00000000);  // reserved system type 13
    }
    // The low dword goes at 0x9000 plus the selector and the high dword 4 bytes later; every
    // selector passed is a multiple of 8, so each lands in its own slot. For 0x18, the low dword
    // 0x1234FFFF puts 0x1234 in base bits 0 to 15 and 0xFFFF in the limit.
    void descriptor(uint32_t sel, uint32_t hi, uint32_t lo) {
        bus.poke(0x9000 + sel, lo, 32);
        bus.poke(0x9004 + sel, hi, 32);
    }
    // The probe encodings name BX as their ModR/M operand, so EBX carries the selector.
    int probe(std::vector<uint8_t> bytes, uint32_t selector) {
        s.gpr[I386_EBX] = selector;
        // EAX gets a sentinel: rows that expect no write check for 0xEEEEEEEE, and 16-bit writes
        // show up with 0xEEEE left in the upper half.
        s.gpr[I386_EAX] = 0xEEEEEEEEu;
        return run(bytes);
    }
};

// VERR passes for readable conforming code at RPL 3 and fails for execute-only code. VERW fails
// for read-only data, for writable DPL 0 data under RPL 3, and for code. LAR of the interrupt gate
// puts the high dword's low word 0x8E00 into AX, leaving 0xEEEE8E00. LAR fails for reserved type
// 13 and past the GDT. With 66, LAR of 0x08 drops limit bits 16 to 19, so 0x00CF9A00 becomes
// 0x00C09A00.
TEST_F(Protected, DescriptorProbesAndTableLoads) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        uint32_t selector;
        int zf;
        // This is the expected EAX after the probe. For 66 LSL of 0x08, the page-granular limit
        // 0xFFFFF expands to (0xFFFFF << 12) | 0xFFF = 0xFFFFFFFF.
        uint32_t eax;
        // A cost_index of -1 marks rows that must charge nothing; the others are compared with
        // cost().
        int cost_index;
    } cases[] = {
        {"VERR readable conforming code, RPL 3", {0x0F, 0x00, 0xE3}, 0x23, 1, 0xEEEEEEEE, 237},
        {"VERR execute-only code", {0x0F, 0x00, 0xE3}, 0x18, 0, 0xEEEEEEEE, 237},
        {"VERR data DPL 0, RPL 3", {0x0F, 0x00, 0xE3}, 0x13, 1, 0xEEEEEEEE, 237},
        {"VERW read-only data", {0x0F, 0x00, 0xEB}, 0x2B, 0, 0xEEEEEEEE, 239},
        {"VERW writable data DPL 0 with RPL 3", {0x0F, 0x00, 0xEB}, 0x13, 0, 0xEEEEEEEE, 239},
        {"VERW code", {0x0F, 0x00, 0xEB}, 0x08, 0, 0xEEEEEEEE, 239},
        {"LAR interrupt gate", {0x0F, 0x02, 0xC3}, 0x30, 1, 0xEEEE8E00, 217},
        {"LAR type 13", {0x0F, 0x02, 0xC3}, 0x38, 0, 0xEEEEEEEE, 217},
        {"66 LAR 32-bit code", {0x66, 0x0F, 0x02, 0xC3}, 0x08, 1, 0x00C09A00, 217},
        {"LAR past the GDT", {0x0F, 0x02, 0xC3}, 0x40, 0, 0xEEEEEEEE, 217},
        {"66 LSL page-granular limit", {0x66, 0x0F, 0x03, 0xC3}, 0x08, 1, 0xFFFFFFFF, -1},
        {"LSL past the GDT gives 0", {0x0F, 0x03, 0xC3}, 0x48, 1, 0xEEEE0000, -1},
        {"LSL selector 0", {0x0F, 0x03, 0xC3}, 0, 0, 0xEEEEEEEE, -1},
    };
    for (const Case& k : cases) {
        // ZF starts at the opposite of the expected value, so a handler that left it alone would
        // fail the row.
        s.zf = uint8_t(!k.zf);
        int c = probe(k.bytes, k.selector);
        EXPECT_EQ(s.zf, k.zf) << k.name;
        EXPECT_EQ(s.gpr[I386_EAX], k.eax) << k.name;
        EXPECT_EQ(c, k.cost_index < 0 ? 0 : cost(k.cost_index)) << k.name;
    }

    // LLDT/LTR load the record from the descriptor; SLDT/STR read the selector back.
    EXPECT_EQ(probe({0x0F, 0x00, 0xD3}, 0x18), cost(221));
    // LLDT through 0x18 copies the selector, base 0x1234 and byte-granular limit 0xFFFF of that
    // descriptor into the LDT record.
    EXPECT_EQ(s.ldt_seg.selector, 0x18);
    EXPECT_EQ(s.ldt_seg.base, 0x1234u);
    EXPECT_EQ(s.ldt_seg.limit, 0xFFFFu);
    EXPECT_EQ(probe({0x0F, 0x00, 0xDB}, 0x28), cost(227));
    EXPECT_EQ(s.task_seg.selector, 0x28);
    // The low attribute byte holds the descriptor's access byte: 0xF0, from the high dword
    // 0x0000F000 of 0x28.
    EXPECT_EQ(s.task_seg.attributes & 0xFF, 0xF0);
    // SLDT AX writes only AX, so the upper half from the last probe's sentinel stays, giving
    // 0xEEEE0018.
    EXPECT_EQ(run({0x0F, 0x00, 0xC0}), cost(231));  // SLDT AX
    EXPECT_EQ(s.gpr[I386_EAX], 0xEEEE0018u);
    // With 66, STR writes all of EAX, zero-extending 0x28.
    EXPECT_EQ(run({0x66, 0x0F, 0x00, 0xC8}), cost(235));  // STR EAX
    EXPECT_EQ(s.gpr[I386_EAX], 0x28u);
    EXPECT_EQ(run({0x66, 0x0F, 0x00, 0x06, 0x01, 0x20}), cost(232));  // SLDT dword [2001]
    // At the odd address 0x2001 the 32-bit store is logged as four byte writes: the selector 0x18
    // followed by three zero bytes.
    EXPECT_EQ(bus.log, (std::vector<A>{{'W', 8, 0x2001, 0x18}, {'W', 8, 0x2002, 0}, {'W', 8, 0x2003, 0}, {'W', 8, 0x2004, 0}}));
    bus.poke(0x2000, 0xFFFF0010u, 32);
    // The dword 0xFFFF0010 yields the selector 0x10 from its low 16 bits.
    EXPECT_EQ(run({0x66, 0x0F, 0x00, 0x16, 0x00, 0x20}), cost(222));  // LLDT dword: low 16 bits
    EXPECT_EQ(s.ldt_seg.selector, 0x10);
    {
        vytest::StdoutCapture cap;
        // ZF is preset so the check shows that LAR of the null selector clears it after printing
        // its message.
        s.zf = 1;
        probe({0x0F, 0x02, 0xC3}, 0);
        EXPECT_EQ(cap.take(), "i386: LAR: Selector 0000 is invalid type.\n");
        EXPECT_EQ(s.zf, 0);
    }
}

// Encodings the core leaves out: the message once, then the invalid-opcode exception with the
// return address at the instruction's first byte; nothing charged, nothing else changed.
TEST_F(HighOpcodes, LeftOutEncodingsRaiseInvalidOpcode) {
    // Each case pairs the bytes with a CR0 value and the exact stdout text; CR0 is 0 in every row,
    // so all of them run in real mode.
    struct Case {
        std::vector<uint8_t> bytes;
        uint32_t cr0;
        const char* message;
    } cases[] = {
        {{0x0F, 0x0B}, 0, "i386: Unimplemented opcode 0B at 00001001\n"},
        {{0x0F, 0xAA}, 0, "i386: Unimplemented opcode AA at 00001001\n"},
        {{0x0F, 0x00, 0xF0}, 0, "i386: group0F00_16 /6 unimplemented\n"},
        {{0x66, 0x0F, 0x00, 0xF8}, 0, "i386: group0F00_32 /7 unimplemented\n"},
        {{0x66, 0x0F, 0x00, 0xE0}, 0, "i386: VERR: Exception - Running in real mode or virtual 8086 mode.\n"},
        {{0x0F, 0x00, 0xE8}, 0, "i386: VERW: Exception - Running in real mode or virtual 8086 mode.\n"},
        {{0x0F, 0x01, 0xE8}, 0, "i386: unimplemented opcode 0x0f 01 /5 at 00001001\n"},
        {{0x0F, 0x01, 0x38}, 0, "i386: unimplemented opcode 0x0f 01 /7 at 00001001\n"},
        {{0x66, 0x0F, 0x01, 0xE0}, 0, "i386: unimplemented opcode 0x0f 01 /4 at 00001002\n"},
        {{0x66, 0x0F, 0x01, 0xF0}, 0, "i386: unimplemented opcode 0x0f 01 /6 at 00001002\n"},
        {{0x0F, 0x22, 0xC8}, 0, "i386: mov_cr_r32 CR1 !\n"},
        {{0x0F, 0x22, 0xE8}, 0, "i386: mov_cr_r32 CR5 !\n"},
        {{0x0F, 0x22, 0xF8}, 0, "i386: mov_cr_r32 CR7 !\n"},
        {{0x0F, 0x23, 0xE0}, 0, "i386: mov_dr_r32 DR4 !\n"},
        {{0x0F, 0x23, 0xE8}, 0, "i386: mov_dr_r32 DR5 !\n"},
        {{0x0F, 0xBA, 0xD0, 0x01}, 0, "i386: group0FBA_16 /2 unknown\n"},
        {{0x66, 0x0F, 0xBA, 0xC0, 0x01}, 0, "i386: group0FBA_32 /0 unknown\n"},
        {{0x0F, 0xB7, 0xC0}, 0, "i386: Invalid opcode B7 at 00001001\n"},
        {{0x0F, 0xBF, 0xC0}, 0, "i386: Invalid opcode BF at 00001001\n"},
        {{0x0F, 0xAE, 0xC0}, 0, "i386: Invalid opcode AE at 00001001\n"},
        {{0x0F, 0xC8}, 0, "i386: Invalid opcode C8 at 00001001\n"},
        {{0x8C, 0xF0}, 0, "i386: Invalid opcode 8C at 00001001\n"},
        {{0x8E, 0xF8}, 0, "i386: Invalid opcode 8E at 00001001\n"},
        {{0xF1}, 0, "i386: Invalid opcode F1 at 00001000\n"},
    };
    // The printed address moves one byte later with a 66 prefix: the 0F 01 messages read 00001001
    // without it and 00001002 with it.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.message);
        // The fixture is rebuilt for each case, so the exception and output of one case cannot
        // leak into the next.
        TearDown();
        bus = Bus{};
        s = i386_state{};
        SetUp();
        s.cr[0] = k.cr0;
        // A sentinel in EAX shows that the faulting instruction changed no register.
        s.gpr[I386_EAX] = 0x11111111u;
        vytest::StdoutCapture cap;
        int c = run(k.bytes);
        std::string out = cap.take();
        // Without 66, the word-source forms 0F B7 and 0F BF raise. Writes to CR1, CR5, CR7, DR4
        // and DR5 also raise, even though reading DR4 works in the real-mode table.
        EXPECT_EQ(out, k.message);
        EXPECT_TRUE(raised_ud());
        // Nothing is charged for a raised invalid opcode.
        EXPECT_EQ(c, 0);
        EXPECT_EQ(s.gpr[I386_EAX], 0x11111111u);
        EXPECT_EQ(s.cr[0], k.cr0);
    }
}

}  // namespace

namespace {

// Handlers whose protected-mode cost differs from the real-mode one charge from the column that
// CR0.PE selects (virtual-8086 mode included).
TEST_F(Protected, ProtectedModeCostColumn) {
    // Each case names a protected-mode table index and the cycles the handler must charge while
    // CR0.PE is set.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int cost_index;
        int cycles;
    } cases[] = {
        {"8E MOV DS,BX", {0x8E, 0xDB}, 7, 18},
        {"8E MOV DS,[2000]", {0x8E, 0x1E, 0x00, 0x20}, 8, 19},
        {"C4 LES", {0xC4, 0x06, 0x00, 0x20}, 32, 22},
        {"0F A1 POP FS", {0x0F, 0xA1}, 22, 21},
        {"0F B2 LSS", {0x0F, 0xB2, 0x06, 0x00, 0x20}, 35, 22},
        {"E4 IN AL,10", {0xE4, 0x10}, 27, 27},
        {"EC IN AL,DX", {0xEC}, 26, 26},
        {"E6 OUT 10,AL", {0xE6, 0x10}, 29, 25},
        {"EE OUT DX,AL", {0xEE}, 28, 24},
        {"D3 /4 SHL word [2000],CL with CL 0", {0xD3, 0x26, 0x00, 0x20}, 7, 18},
        {"0F 00 /0 SLDT AX", {0x0F, 0x00, 0xC0}, 231, 2},
    };
    for (const Case& k : cases) {
        // 0x10 is the writable data selector in the GDT, loaded by MOV DS,BX; ECX 0 makes the SHL
        // count 0.
        s.gpr[I386_EBX] = 0x10;
        s.gpr[I386_ECX] = 0;
        s.gpr[I386_ESP] = 0x8000;
        // The words at 0x2000 and 0x2002 and at the stack top all hold 0x10, so memory segment
        // loads, far-pointer loads and POP FS also get that selector.
        bus.poke(0x2000, 0x0010, 16);
        bus.poke(0x2002, 0x0010, 16);
        bus.poke(0x8000, 0x0010, 16);
        EXPECT_EQ(run(k.bytes), k.cycles) << k.name;
        // Each expected count is tied to the protected-mode table itself, so a row fails if the
        // handler and the table disagree.
        EXPECT_EQ(i386_cost_prot_table[k.cost_index], k.cycles) << k.name;
    }
    // In virtual-8086 mode a far CALL takes the real path and costs the protected 34.
    s.eflags_keep = 0x00020000;
    // Bit 17 of EFLAGS is VM, which sends the far CALL down the real path; CS 0 makes the pushed
    // selector 0.
    s.seg[I386_CS].selector = 0;
    EXPECT_EQ(run({0x9A, 0x00, 0x01, 0x00, 0x20}), 34);
    // The real path sets the CS base to the selector times 16, so 0x2000 gives 0x20000, and EIP
    // takes the offset 0x100.
    EXPECT_EQ(s.seg[I386_CS].base, 0x20000u);
    EXPECT_EQ(s.eip, 0x100u);
    // The return offset, past the 5-byte instruction, sits at 0x7FFC below the CS pushed at
    // 0x7FFE.
    EXPECT_EQ(bus.peek(0x7FFC, 16), kCode + 5);
}

}  // namespace
