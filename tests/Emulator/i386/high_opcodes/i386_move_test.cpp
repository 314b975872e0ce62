// Handler tables for the one-byte opcodes 80-BF, C4-C7, D4-DF, E4-EF and the flag instructions:
// results, register and memory forms, both operand sizes, access order and costs.
#include "tests/Emulator/i386/high_opcodes/i386_high_opcodes_fixture.h"

using namespace i386test;

namespace {

using A = Access;

// run_table resets the machine before each row, so no row can leak registers, memory or logs into
// the next. The last number of a row indexes the table that cost() picks by CR0 bit 0, and no row
// here changes CR0. Prefixes 66 and 67 add nothing in prefix_cost, so each row's expected charge
// is the table entry alone.
TEST_F(HighOpcodes, ImmediateGroupTestXchgAndMoves) {
    // 83 sign-extends its immediate byte to the operand size, so FF acts as 0xFFFF. 0x0001 +
    // 0xFFFF = 0x10000, which leaves AX 0 with CF and ZF set, while the upper half 0x1234 of EAX
    // stays. With 66 the immediate becomes 0xFFFFFFFF, and 2 + that value wraps to 1 with a carry.
    run_table({
        {"83 /0 AX,-1 adds 0xFFFF", {0x83, 0xC0, 0xFF},
         [](i386_state& s, Bus&) { s.gpr[I386_EAX] = 0x12340001; },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.gpr[I386_EAX], 0x12340000u); EXPECT_EQ(s.cf, 1); EXPECT_EQ(s.zf, 1); }, 48},
        {"66 83 /0 EAX,-1", {0x66, 0x83, 0xC0, 0xFF},
         [](i386_state& s, Bus&) { s.gpr[I386_EAX] = 2; },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.gpr[I386_EAX], 1u); EXPECT_EQ(s.cf, 1); }, 48},
        {"80 /0 AL,0xFF", {0x80, 0xC0, 0xFF},
         [](i386_state& s, Bus&) { s.gpr[I386_EAX] = 0x0101; },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.gpr[I386_EAX], 0x0100u); EXPECT_EQ(s.cf, 1); }, 48},
        {"82 /5 SUB byte [2000],1 like 80", {0x82, 0x2E, 0x00, 0x20, 0x01}, nullptr,
         [](const i386_state& s, Bus& b) {
             // ModRM 2E is mod 00, reg 5, rm 110: a 16-bit direct address with the SUB operation.
             // The fresh bus holds 0 at 0x2000, and 0 - 1 = 0xFF borrows, so CF and SF are set.
             // The byte is read once and written once at the same address, read first.
             EXPECT_EQ(b.log, (std::vector<A>{{'R', 8, 0x2000, 0}, {'W', 8, 0x2000, 0xFF}}));
             EXPECT_EQ(s.cf, 1); EXPECT_EQ(s.sf, 1);
         }, 49},
        {"81 /7 CMP word [2000] reads once", {0x81, 0x3E, 0x00, 0x20, 0x34, 0x12},
         [](i386_state&, Bus& b) { b.poke(0x2000, 0x1234, 16); },
         [](const i386_state& s, Bus& b) { EXPECT_EQ(b.log, (std::vector<A>{{'R', 16, 0x2000, 0x1234}})); EXPECT_EQ(s.zf, 1); }, 59},
        {"83 /7 CMP BX,5", {0x83, 0xFB, 0x05},
         [](i386_state& s, Bus&) { s.gpr[I386_EBX] = 5; },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.zf, 1); EXPECT_EQ(s.gpr[I386_EBX], 5u); }, 58},
        {"81 /2 ADC word 0xFFFF + 0 with CF", {0x81, 0x16, 0x00, 0x20, 0x00, 0x00},
         [](i386_state& s, Bus& b) { s.cf = 1; b.poke(0x2000, 0xFFFF, 16); },
         [](const i386_state& s, Bus& b) {
             // ADC adds the carry in: 0xFFFF + 0 + 1 = 0x10000. The stored word is therefore 0,
             // and both CF and ZF end set.
             EXPECT_EQ(b.log, (std::vector<A>{{'R', 16, 0x2000, 0xFFFF}, {'W', 16, 0x2000, 0}}));
             EXPECT_EQ(s.cf, 1); EXPECT_EQ(s.zf, 1);
         }, 49},
        {"81 /1 OR word at an odd address: byte reads, then byte writes", {0x81, 0x0E, 0x01, 0x20, 0x00, 0x80},
         [](i386_state&, Bus& b) { b.poke(0x2001, 0x0001, 16); },
         [](const i386_state&, Bus& b) {
             // The word at the odd address 0x2001 holds bytes 01 and 00. ORing with 0x8000 gives
             // 0x8001, stored low byte first as 01 then 80. Both byte reads complete before either
             // byte write.
             EXPECT_EQ(b.log, (std::vector<A>{{'R', 8, 0x2001, 0x01}, {'R', 8, 0x2002, 0x00},
                                              {'W', 8, 0x2001, 0x01}, {'W', 8, 0x2002, 0x80}}));
         }, 49},
        {"66 81 /4 AND dword [2000]", {0x66, 0x81, 0x26, 0x00, 0x20, 0xFF, 0x00, 0xFF, 0x00},
         [](i386_state&, Bus& b) { b.poke(0x2000, 0x12345678, 32); },
         [](const i386_state&, Bus& b) {
             // 0x12345678 AND 0x00FF00FF = 0x00340078. The dword at 0x2000 is aligned, so it takes
             // one 32-bit read and one 32-bit write.
             EXPECT_EQ(b.log, (std::vector<A>{{'R', 32, 0x2000, 0x12345678}, {'W', 32, 0x2000, 0x00340078}}));
         }, 49},
        {"84 TEST AL,BL leaves AF", {0x84, 0xD8},
         [](i386_state& s, Bus&) { s.gpr[I386_EAX] = 0xF0; s.gpr[I386_EBX] = 0x0F; s.af = 1; s.cf = 1; },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.zf, 1); EXPECT_EQ(s.af, 1); EXPECT_EQ(s.cf, 0); EXPECT_EQ(s.gpr[I386_EAX], 0xF0u); }, 64},
        {"66 85 TEST [2000],EBX reads once", {0x66, 0x85, 0x1E, 0x00, 0x20},
         [](i386_state& s, Bus& b) { s.gpr[I386_EBX] = 0x80000000u; b.poke(0x2000, 0x80000001u, 32); },
         [](const i386_state& s, Bus& b) { EXPECT_EQ(b.log.size(), 1u); EXPECT_EQ(s.sf, 1); EXPECT_EQ(s.zf, 0); }, 65},
        {"86 XCHG AL,BL", {0x86, 0xD8},
         [](i386_state& s, Bus&) { s.gpr[I386_EAX] = 0x1111; s.gpr[I386_EBX] = 0x2222; },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.gpr[I386_EAX], 0x1122u); EXPECT_EQ(s.gpr[I386_EBX], 0x2211u); }, 24},
        {"66 87 XCHG [2002],EBX: four byte reads, then four byte writes", {0x66, 0x87, 0x1E, 0x02, 0x20},
         [](i386_state& s, Bus& b) { s.gpr[I386_EBX] = 0xAABBCCDDu; b.poke(0x2002, 0x11223344u, 32); },
         [](const i386_state& s, Bus& b) {
             // 0x2002 is not a multiple of 4, so the dword exchange splits into ascending byte
             // accesses, little-endian (44 33 22 11 in, DD CC BB AA out). All four reads finish
             // before any write.
             EXPECT_EQ(s.gpr[I386_EBX], 0x11223344u);
             EXPECT_EQ(b.log, (std::vector<A>{{'R', 8, 0x2002, 0x44}, {'R', 8, 0x2003, 0x33}, {'R', 8, 0x2004, 0x22},
                                              {'R', 8, 0x2005, 0x11}, {'W', 8, 0x2002, 0xDD}, {'W', 8, 0x2003, 0xCC},
                                              {'W', 8, 0x2004, 0xBB}, {'W', 8, 0x2005, 0xAA}}));
         }, 25},
        {"87 XCHG [2000],BX", {0x87, 0x1E, 0x00, 0x20},
         [](i386_state& s, Bus& b) { s.gpr[I386_EBX] = 0x5555AAAA; b.poke(0x2000, 0x1234, 16); },
         [](const i386_state& s, Bus& b) {
             // The 16-bit exchange replaces only BX, so EBX keeps 0x5555. The even word address
             // takes one 16-bit read, then one 16-bit write of the old BX, 0xAAAA.
             EXPECT_EQ(s.gpr[I386_EBX], 0x55551234u);
             EXPECT_EQ(b.log, (std::vector<A>{{'R', 16, 0x2000, 0x1234}, {'W', 16, 0x2000, 0xAAAA}}));
         }, 25},
        {"88 MOV [2000],BL", {0x88, 0x1E, 0x00, 0x20},
         [](i386_state& s, Bus&) { s.gpr[I386_EBX] = 0x5A; },
         [](const i386_state&, Bus& b) { EXPECT_EQ(b.log, (std::vector<A>{{'W', 8, 0x2000, 0x5A}})); }, 1},
        {"66 89 MOV EAX,EBX", {0x66, 0x89, 0xD8},
         [](i386_state& s, Bus&) { s.gpr[I386_EBX] = 0xCAFEBABEu; },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.gpr[I386_EAX], 0xCAFEBABEu); }, 0},
        {"8A MOV BL,[2000]", {0x8A, 0x1E, 0x00, 0x20},
         [](i386_state& s, Bus& b) { s.gpr[I386_EBX] = 0xFFFF; b.poke(0x2000, 0x42, 8); },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.gpr[I386_EBX], 0xFF42u); }, 2},
        {"8B MOV AX,BX keeps the upper half", {0x8B, 0xC3},
         [](i386_state& s, Bus&) { s.gpr[I386_EAX] = 0x12345678; s.gpr[I386_EBX] = 0xABCD; },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.gpr[I386_EAX], 0x1234ABCDu); }, 0},
        {"66 8C MOV EAX,DS keeps the upper half", {0x66, 0x8C, 0xD8},
         [](i386_state& s, Bus&) { s.seg[I386_DS].selector = 0x1234; s.gpr[I386_EAX] = 0xFFFF0000u; },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.gpr[I386_EAX], 0xFFFF1234u); }, 9},
        {"66 8C MOV [2000],DS writes 16 bits", {0x66, 0x8C, 0x1E, 0x00, 0x20},
         [](i386_state& s, Bus&) { s.seg[I386_DS].selector = 0x0000; s.seg[I386_ES].selector = 0x4321; },
         [](const i386_state&, Bus& b) { EXPECT_EQ(b.log, (std::vector<A>{{'W', 16, 0x2000, 0}})); }, 10},
        {"66 8D LEA EAX,[BX+10] (16-bit addressing) zero-extends", {0x66, 0x8D, 0x47, 0x10},
         [](i386_state& s, Bus&) { s.gpr[I386_EBX] = 0xFFFF; s.gpr[I386_EAX] = 0xFFFFFFFFu; },
         [](const i386_state& s, Bus& b) { EXPECT_EQ(s.gpr[I386_EAX], 0x0000000Fu); EXPECT_TRUE(b.log.empty()); }, 30},
        {"67 8D LEA AX,[EBX+10] keeps the upper half", {0x67, 0x8D, 0x43, 0x10},
         [](i386_state& s, Bus&) { s.gpr[I386_EBX] = 0x12345678; s.gpr[I386_EAX] = 0xAAAA0000u; },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.gpr[I386_EAX], 0xAAAA5688u); }, 30},
        {"8E MOV SS,AX holds interrupts off", {0x8E, 0xD0},
         [](i386_state& s, Bus&) { s.gpr[I386_EAX] = 0x0100; s.iflag = 1; },
         [](const i386_state& s, Bus&) {
             // In real mode the segment base is the selector times 16, so 0x0100 gives 0x1000. The
             // row expects IF still 0 with sti_pending set, the same pair the STI row below
             // expects.
             EXPECT_EQ(s.seg[I386_SS].base, 0x1000u); EXPECT_EQ(s.iflag, 0); EXPECT_EQ(s.sti_pending, 1);
         }, 7},
        {"8E MOV DS,[2000]", {0x8E, 0x1E, 0x00, 0x20},
         [](i386_state&, Bus& b) { b.poke(0x2000, 0x0200, 16); },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.seg[I386_DS].selector, 0x200); EXPECT_EQ(s.seg[I386_DS].base, 0x2000u); }, 8},
        {"8F POP [2000]: stack read, then write", {0x8F, 0x06, 0x00, 0x20},
         [](i386_state&, Bus& b) { b.poke(0x8000, 0xBEEF, 16); },
         [](const i386_state& s, Bus& b) {
             // The pop reads at SS base 0 plus SP 0x8000 before the destination write, and then SP
             // rises by 2.
             EXPECT_EQ(b.log, (std::vector<A>{{'R', 16, 0x8000, 0xBEEF}, {'W', 16, 0x2000, 0xBEEF}}));
             EXPECT_EQ(s.gpr[I386_ESP], 0x8002u);
         }, 20},
        {"8F POP BX with SP 0xFFFE wraps SP alone", {0x8F, 0xC3},
         [](i386_state& s, Bus& b) { s.gpr[I386_ESP] = 0x1234FFFEu; b.poke(0xFFFE, 0x7777, 16); },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.gpr[I386_EBX] & 0xFFFF, 0x7777u); EXPECT_EQ(s.gpr[I386_ESP], 0x12340000u); }, 20},
        {"66 67 8F POP [ESP] on a 32-bit stack uses the popped ESP", {0x66, 0x67, 0x8F, 0x04, 0x24},
         [](i386_state& s, Bus& b) { s.seg[I386_SS].is32 = 1; s.gpr[I386_ESP] = 0x7000; b.poke(0x7000, 0x0BADF00D, 32); },
         [](const i386_state&, Bus& b) {
             // ModRM 04 with SIB 24 under 67 addresses [ESP]. The row expects the write at 0x7004,
             // meaning ESP has already been raised by the 4-byte pop before the destination
             // address is formed.
             EXPECT_EQ(b.log, (std::vector<A>{{'R', 32, 0x7000, 0x0BADF00D}, {'W', 32, 0x7004, 0x0BADF00D}}));
         }, 20},
    });
}

TEST_F(HighOpcodes, AccumulatorFlagTransferAndImmediateMoves) {
    // 9B has index -1, so run_table expects only the prefix cost, here 0. 66 94 swaps whole
    // registers, so EAX gets the 0x8000 that SetUp put in ESP; the 93 form swaps only the low
    // halves. CBW extends AL 0x80 into AH, giving 0xFF80 under 0x1234. CWD fills DX from bit 15 of
    // AX, so 0x8000 gives 0xFFFF and EDX's upper half stays. CDQ fills EDX from bit 31, so
    // 0x7FFFFFFF gives 0.
    run_table({
        {"90 NOP", {0x90}, nullptr, nullptr, 213},
        {"93 XCHG AX,BX", {0x93},
         [](i386_state& s, Bus&) { s.gpr[I386_EAX] = 0x11112222; s.gpr[I386_EBX] = 0x33334444; },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.gpr[I386_EAX], 0x11114444u); EXPECT_EQ(s.gpr[I386_EBX], 0x33332222u); }, 24},
        {"66 94 XCHG EAX,ESP", {0x66, 0x94},
         [](i386_state& s, Bus&) { s.gpr[I386_EAX] = 0x11112222; },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.gpr[I386_ESP], 0x11112222u); EXPECT_EQ(s.gpr[I386_EAX], 0x8000u); }, 24},
        {"98 CBW", {0x98}, [](i386_state& s, Bus&) { s.gpr[I386_EAX] = 0x12340080; },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.gpr[I386_EAX], 0x1234FF80u); }, 111},
        {"66 98 CWDE", {0x66, 0x98}, [](i386_state& s, Bus&) { s.gpr[I386_EAX] = 0x12348000; },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.gpr[I386_EAX], 0xFFFF8000u); }, 111},
        {"99 CWD", {0x99}, [](i386_state& s, Bus&) { s.gpr[I386_EAX] = 0x8000; s.gpr[I386_EDX] = 0x55550000; },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.gpr[I386_EDX], 0x5555FFFFu); }, 112},
        {"66 99 CDQ", {0x66, 0x99}, [](i386_state& s, Bus&) { s.gpr[I386_EAX] = 0x7FFFFFFF; s.gpr[I386_EDX] = 0x1; },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.gpr[I386_EDX], 0u); }, 112},
        {"9B WAIT charges nothing", {0x9B}, nullptr, nullptr, -1},
        {"9C PUSHF: 16 bits with bit 1 set", {0x9C}, [](i386_state& s, Bus&) { s.cf = 1; },
         [](const i386_state& s, Bus& b) {
             // The pushed flags word has CF in bit 0 and bit 1 set, making 0x0003. It is stored at
             // SP 0x8000 - 2 = 0x7FFE, and SP keeps that value.
             EXPECT_EQ(b.log, (std::vector<A>{{'W', 16, 0x7FFE, 0x0003}})); EXPECT_EQ(s.gpr[I386_ESP], 0x7FFEu);
         }, 43},
        {"66 9C PUSHFD clears VM and RF", {0x66, 0x9C}, [](i386_state& s, Bus&) { s.eflags_keep = 0x00030000; },
         [](const i386_state&, Bus& b) { EXPECT_EQ(b.log, (std::vector<A>{{'W', 32, 0x7FFC, 0x00000002}})); }, 43},
        {"9D POPF 16 clears VM and sets IF, IOPL at any CPL", {0x9D},
         [](i386_state& s, Bus& b) { s.eflags_keep = 0x00020000; s.cpl = 3; b.poke(0x8000, 0x3202, 16); },
         [](const i386_state& s, Bus&) {
             // 0x3202 sets IF (bit 9) and both IOPL bits (12 and 13), even though CPL is 3. The
             // 16-bit pop also clears the VM bit 0x00020000 held in eflags_keep.
             EXPECT_EQ(s.eflags_keep, 0u); EXPECT_EQ(s.iflag, 1); EXPECT_EQ(s.iopl_low, 1); EXPECT_EQ(s.iopl_high, 1);
         }, 42},
        {"66 9D POPFD sets VM", {0x66, 0x9D}, [](i386_state&, Bus& b) { b.poke(0x8000, 0x00020000, 32); },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.eflags_keep, 0x00020000u); EXPECT_EQ(s.gpr[I386_ESP], 0x8004u); }, 42},
        {"9E SAHF 0xFF", {0x9E}, [](i386_state& s, Bus&) { s.gpr[I386_EAX] = 0xFF00; s.of = 0; s.df = 0; s.iflag = 0; },
         [](const i386_state& s, Bus&) {
             // AH 0xFF carries SF, ZF, AF, PF and CF in bits 7, 6, 4, 2 and 0, so all five become
             // 1. OF, DF, IF and TF are not loaded and stay 0.
             EXPECT_EQ(s.sf + s.zf + s.af + s.pf + s.cf, 5); EXPECT_EQ(s.of + s.df + s.iflag + s.tf, 0);
         }, 44},
        {"9F LAHF", {0x9F}, [](i386_state& s, Bus&) { s.sf = s.zf = s.af = s.pf = s.cf = s.of = 1; s.gpr[I386_EAX] = 0x12340055; },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.gpr[I386_EAX], 0x1234D755u); }, 41},
        {"A0 MOV AL,[2000]", {0xA0, 0x00, 0x20}, [](i386_state&, Bus& b) { b.poke(0x2000, 0x99, 8); },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.gpr[I386_EAX], 0x99u); }, 4},
        {"66 A1 MOV EAX,[2000] with a 2-byte offset", {0x66, 0xA1, 0x00, 0x20},
         [](i386_state&, Bus& b) { b.poke(0x2000, 0x89ABCDEF, 32); },
         [](const i386_state& s, Bus& b) {
             // 66 changes only the operand size, so the offset stays 2 bytes. EIP advances by 4:
             // the prefix, the opcode and two offset bytes.
             EXPECT_EQ(s.gpr[I386_EAX], 0x89ABCDEFu); EXPECT_EQ(s.eip, HighOpcodes::kCode + 4);
             EXPECT_EQ(b.log, (std::vector<A>{{'R', 32, 0x2000, 0x89ABCDEF}}));
         }, 6},
        {"64 A1 MOV AX,FS:[2000]", {0x64, 0xA1, 0x00, 0x20},
         [](i386_state& s, Bus& b) { s.seg[I386_FS].base = 0x3000; b.poke(0x5000, 0x4444, 16); },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.gpr[I386_EAX] & 0xFFFF, 0x4444u); }, 6},
        {"A2 MOV [2000],AL", {0xA2, 0x00, 0x20}, [](i386_state& s, Bus&) { s.gpr[I386_EAX] = 0x1234; },
         [](const i386_state&, Bus& b) { EXPECT_EQ(b.log, (std::vector<A>{{'W', 8, 0x2000, 0x34}})); }, 6},
        {"67 A3 MOV [00002000],AX with a 4-byte offset", {0x67, 0xA3, 0x00, 0x20, 0x00, 0x00},
         [](i386_state& s, Bus&) { s.gpr[I386_EAX] = 0x1234; },
         [](const i386_state&, Bus& b) { EXPECT_EQ(b.log, (std::vector<A>{{'W', 16, 0x2000, 0x1234}})); }, 5},
        {"A8 TEST AL,0F", {0xA8, 0x0F}, [](i386_state& s, Bus&) { s.gpr[I386_EAX] = 0xF0; },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.zf, 1); }, 53},
        {"66 A9 TEST EAX,80000000", {0x66, 0xA9, 0x00, 0x00, 0x00, 0x80}, [](i386_state& s, Bus&) { s.gpr[I386_EAX] = 0x80000000u; },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.sf, 1); EXPECT_EQ(s.zf, 0); }, 68},
        {"B4 MOV AH,12", {0xB4, 0x12}, [](i386_state& s, Bus&) { s.gpr[I386_EAX] = 0xFFFFFFFFu; },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.gpr[I386_EAX], 0xFFFF12FFu); }, 3},
        {"B8 MOV AX,1234 keeps the upper half", {0xB8, 0x34, 0x12}, [](i386_state& s, Bus&) { s.gpr[I386_EAX] = 0xFFFFFFFFu; },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.gpr[I386_EAX], 0xFFFF1234u); }, 3},
        {"66 BF MOV EDI,imm32", {0x66, 0xBF, 0x78, 0x56, 0x34, 0x12}, nullptr,
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.gpr[I386_EDI], 0x12345678u); }, 3},
        {"C6 /7 behaves as /0", {0xC6, 0x3E, 0x00, 0x20, 0x77}, nullptr,
         [](const i386_state&, Bus& b) { EXPECT_EQ(b.log, (std::vector<A>{{'W', 8, 0x2000, 0x77}})); }, 4},
        {"C6 MOV BL,11", {0xC6, 0xC3, 0x11}, nullptr,
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.gpr[I386_EBX] & 0xFF, 0x11u); }, 3},
        {"66 C7 MOV dword [2001],imm32: byte writes", {0x66, 0xC7, 0x06, 0x01, 0x20, 0x44, 0x33, 0x22, 0x11}, nullptr,
         [](const i386_state&, Bus& b) {
             EXPECT_EQ(b.log, (std::vector<A>{{'W', 8, 0x2001, 0x44}, {'W', 8, 0x2002, 0x33}, {'W', 8, 0x2003, 0x22}, {'W', 8, 0x2004, 0x11}}));
         }, 4},
        {"C4 LES BX,[2000]", {0xC4, 0x1E, 0x00, 0x20},
         [](i386_state& s, Bus& b) { s.gpr[I386_EBX] = 0xFFFF0000u; b.poke(0x2000, 0x1234, 16); b.poke(0x2002, 0x0300, 16); },
         [](const i386_state& s, Bus&) {
             // LES loads the offset word into BX while EBX keeps its upper 0xFFFF. The selector
             // comes from the next word, 0x0300, which gives base 0x3000. In the LDS row, 66 makes
             // the offset a dword, so the selector comes from 0x2004, and 0x0040 gives base 0x400.
             EXPECT_EQ(s.gpr[I386_EBX], 0xFFFF1234u); EXPECT_EQ(s.seg[I386_ES].selector, 0x300); EXPECT_EQ(s.seg[I386_ES].base, 0x3000u);
         }, 32},
        {"66 C5 LDS EBX,[2000]", {0x66, 0xC5, 0x1E, 0x00, 0x20},
         [](i386_state&, Bus& b) { b.poke(0x2000, 0x12345678, 32); b.poke(0x2004, 0x0040, 16); },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.gpr[I386_EBX], 0x12345678u); EXPECT_EQ(s.seg[I386_DS].base, 0x400u); }, 31},
    });
}

TEST_F(HighOpcodes, DecimalTranslateEscapeAndFlagInstructions) {
    // AAM splits AL into AL / imm in AH and AL % imm in AL. AAD forms AL + AH * imm, keeps the low
    // byte in AL and clears AH. For AAD 7: 0x12 + 0xFF * 7 = 0x70B gives AL 0x0B, and 0x10 + 0x12
    // * 7 = 0x8E sets SF, with PF set because 0x8E has four bits set. The AAM 0 row expects no
    // change and no fault, at the same cost.
    run_table({
        {"D4 AAM 10 with AL 3F", {0xD4, 0x0A}, [](i386_state& s, Bus&) { s.gpr[I386_EAX] = 0x3F; s.cf = 1; },
         [](const i386_state& s, Bus&) {
             // 0x3F is 63, and 63 / 10 = 6 remainder 3, giving AX 0x0603. Flags come from AL 3:
             // two set bits make PF 1, and ZF and SF are 0. CF keeps the 1 from setup.
             EXPECT_EQ(s.gpr[I386_EAX], 0x0603u); EXPECT_EQ(s.pf, 1); EXPECT_EQ(s.zf, 0); EXPECT_EQ(s.sf, 0); EXPECT_EQ(s.cf, 1);
         }, 110},
        {"D4 AAM 16", {0xD4, 0x10}, [](i386_state& s, Bus&) { s.gpr[I386_EAX] = 0xFF; },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.gpr[I386_EAX], 0x0F0Fu); }, 110},
        {"D4 AAM 0 changes nothing", {0xD4, 0x00}, [](i386_state& s, Bus&) { s.gpr[I386_EAX] = 0x1234; s.zf = 1; },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.gpr[I386_EAX], 0x1234u); EXPECT_EQ(s.zf, 1); }, 110},
        {"D5 AAD 10 with AX 0603", {0xD5, 0x0A}, [](i386_state& s, Bus&) { s.gpr[I386_EAX] = 0xAB0603; },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.gpr[I386_EAX], 0xAB003Fu); }, 109},
        {"D5 AAD 7 wraps to a byte", {0xD5, 0x07}, [](i386_state& s, Bus&) { s.gpr[I386_EAX] = 0xFF12; },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.gpr[I386_EAX], uint32_t((0x12 + 0xFF * 7) & 0xFF)); EXPECT_EQ(s.zf, 0); }, 109},
        {"D5 AAD 7 sets SF from the new AL", {0xD5, 0x07}, [](i386_state& s, Bus&) { s.gpr[I386_EAX] = 0x1210; },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.gpr[I386_EAX], 0x8Eu); EXPECT_EQ(s.sf, 1); EXPECT_EQ(s.pf, 1); }, 109},
        {"D6 SALC", {0xD6}, [](i386_state& s, Bus&) { s.cf = 1; },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.gpr[I386_EAX] & 0xFF, 0xFFu); }, 3},
        {"D7 XLAT: BX + AL is not wrapped at 16 bits", {0xD7},
         [](i386_state& s, Bus& b) { s.gpr[I386_EBX] = 0xFFF0; s.gpr[I386_EAX] = 0xF0; b.poke(0x100E0, 0x5A, 8); },
         [](const i386_state& s, Bus& b) {
             // BX 0xFFF0 + AL 0xF0 = 0x100E0 is used as is through DS base 0, not cut to 0x00E0. A
             // single byte read replaces AL.
             EXPECT_EQ(s.gpr[I386_EAX], 0x5Au); EXPECT_EQ(b.log, (std::vector<A>{{'R', 8, 0x100E0, 0x5A}}));
         }, 130},
        {"26 D7 XLAT through ES", {0x26, 0xD7},
         [](i386_state& s, Bus& b) { s.seg[I386_ES].base = 0x3000; s.gpr[I386_EBX] = 0x10; s.gpr[I386_EAX] = 0x01; b.poke(0x3011, 0x66, 8); },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.gpr[I386_EAX], 0x66u); }, 130},
        {"67 D9 escape with a 32-bit displacement touches nothing", {0x67, 0xD9, 0x05, 0x00, 0x20, 0x00, 0x00}, nullptr,
         [](const i386_state& s, Bus& b) { EXPECT_TRUE(b.log.empty()); EXPECT_EQ(s.eip, HighOpcodes::kCode + 7); }, 3},
        {"DF escape, register form", {0xDF, 0xE0}, nullptr,
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.eip, HighOpcodes::kCode + 2); }, 3},
        {"F5 CMC", {0xF5}, [](i386_state& s, Bus&) { s.cf = 1; }, [](const i386_state& s, Bus&) { EXPECT_EQ(s.cf, 0); }, 40},
        {"F8 CLC", {0xF8}, [](i386_state& s, Bus&) { s.cf = 1; }, [](const i386_state& s, Bus&) { EXPECT_EQ(s.cf, 0); }, 36},
        {"F9 STC", {0xF9}, nullptr, [](const i386_state& s, Bus&) { EXPECT_EQ(s.cf, 1); }, 45},
        {"FA CLI", {0xFA}, [](i386_state& s, Bus&) { s.iflag = 1; }, [](const i386_state& s, Bus&) { EXPECT_EQ(s.iflag, 0); }, 38},
        {"FB STI sets IF only through the run loop", {0xFB}, nullptr,
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.iflag, 0); EXPECT_EQ(s.sti_pending, 1); }, 47},
        {"FC CLD", {0xFC}, [](i386_state& s, Bus&) { s.df = 1; }, [](const i386_state& s, Bus&) { EXPECT_EQ(s.df, 0); }, 37},
        {"FD STD", {0xFD}, nullptr, [](const i386_state& s, Bus&) { EXPECT_EQ(s.df, 1); }, 46},
    });
}

// Ports: the pin callbacks answer 0x40 + port; odd word ports and dword ports off a multiple of
// 4 become ascending byte accesses.
TEST_F(HighOpcodes, PortInputAndOutputSplitting) {
    // b.ports is the port log, kept apart from the memory log b.log, and run clears both before
    // each step. Port 0x44 is a multiple of 4, so 66 E5 44 is one 32-bit read whose answer 0x84
    // becomes EAX unchanged. With DX C8 the even word port is one 16-bit read. EC uses only DX
    // from EDX 0xFFFF0010, and AL 0x50 replaces the low byte under AH 0xAA.
    run_table({
        {"E4 IN AL,40", {0xE4, 0x40}, nullptr,
         [](const i386_state& s, Bus& b) { EXPECT_EQ(s.gpr[I386_EAX], 0x80u); EXPECT_EQ(b.ports, (std::vector<A>{{'R', 8, 0x40, 0x80}})); }, 27},
        {"E5 IN AX,41: two byte reads", {0xE5, 0x41}, nullptr,
         [](const i386_state& s, Bus& b) {
             // The odd word port 0x41 splits into two byte reads, assembled little-endian: 0x81
             // from 0x41 becomes AL and 0x82 from 0x42 becomes AH.
             EXPECT_EQ(s.gpr[I386_EAX], 0x8281u);
             EXPECT_EQ(b.ports, (std::vector<A>{{'R', 8, 0x41, 0x81}, {'R', 8, 0x42, 0x82}}));
         }, 27},
        {"66 E5 IN EAX,42: four byte reads", {0x66, 0xE5, 0x42}, nullptr,
         [](const i386_state& s, Bus& b) {
             // 0x42 is even but not a multiple of 4, so the dword becomes four ascending byte
             // reads, not two word reads. Their answers 82 83 84 85 form EAX 0x85848382.
             EXPECT_EQ(s.gpr[I386_EAX], 0x85848382u);
             EXPECT_EQ(b.ports, (std::vector<A>{{'R', 8, 0x42, 0x82}, {'R', 8, 0x43, 0x83}, {'R', 8, 0x44, 0x84}, {'R', 8, 0x45, 0x85}}));
         }, 27},
        {"66 E5 IN EAX,44: one dword read", {0x66, 0xE5, 0x44}, nullptr,
         [](const i386_state& s, Bus& b) { EXPECT_EQ(s.gpr[I386_EAX], 0x84u); EXPECT_EQ(b.ports, (std::vector<A>{{'R', 32, 0x44, 0x84}})); }, 27},
        {"ED IN AX,DX with DX C9", {0xED}, [](i386_state& s, Bus&) { s.gpr[I386_EDX] = 0xC9; },
         [](const i386_state&, Bus& b) { EXPECT_EQ(b.ports, (std::vector<A>{{'R', 8, 0xC9, 0x109}, {'R', 8, 0xCA, 0x10A}})); }, 26},
        {"ED IN AX,DX with DX C8", {0xED}, [](i386_state& s, Bus&) { s.gpr[I386_EDX] = 0xC8; },
         [](const i386_state&, Bus& b) { EXPECT_EQ(b.ports, (std::vector<A>{{'R', 16, 0xC8, 0x108}})); }, 26},
        {"EC IN AL,DX", {0xEC}, [](i386_state& s, Bus&) { s.gpr[I386_EDX] = 0xFFFF0010u; s.gpr[I386_EAX] = 0xAAAA; },
         [](const i386_state& s, Bus& b) { EXPECT_EQ(s.gpr[I386_EAX], 0xAA50u); EXPECT_EQ(b.ports[0].address, 0x10u); }, 26},
        {"E6 OUT 40,AL", {0xE6, 0x40}, [](i386_state& s, Bus&) { s.gpr[I386_EAX] = 0x1234; },
         [](const i386_state&, Bus& b) { EXPECT_EQ(b.ports, (std::vector<A>{{'W', 8, 0x40, 0x34}})); }, 29},
        {"E7 OUT 41,AX: two byte writes", {0xE7, 0x41}, [](i386_state& s, Bus&) { s.gpr[I386_EAX] = 0x1234; },
         [](const i386_state&, Bus& b) { EXPECT_EQ(b.ports, (std::vector<A>{{'W', 8, 0x41, 0x34}, {'W', 8, 0x42, 0x12}})); }, 29},
        {"66 EF OUT DX,EAX with DX 3333", {0x66, 0xEF}, [](i386_state& s, Bus&) { s.gpr[I386_EDX] = 0x3333; s.gpr[I386_EAX] = 0x44332211; },
         [](const i386_state&, Bus& b) {
             // 0x3333 is not a multiple of 4, so EAX goes out as four ascending byte writes, low
             // byte 0x11 first. DX 0x3330 in the next row is aligned and takes one 32-bit write.
             EXPECT_EQ(b.ports, (std::vector<A>{{'W', 8, 0x3333, 0x11}, {'W', 8, 0x3334, 0x22}, {'W', 8, 0x3335, 0x33}, {'W', 8, 0x3336, 0x44}}));
         }, 28},
        {"66 EF OUT DX,EAX with DX 3330", {0x66, 0xEF}, [](i386_state& s, Bus&) { s.gpr[I386_EDX] = 0x3330; s.gpr[I386_EAX] = 0x44332211; },
         [](const i386_state&, Bus& b) { EXPECT_EQ(b.ports, (std::vector<A>{{'W', 32, 0x3330, 0x44332211}})); }, 28},
        {"EE OUT DX,AL", {0xEE}, [](i386_state& s, Bus&) { s.gpr[I386_EDX] = 0x21; s.gpr[I386_EAX] = 0x99; },
         [](const i386_state&, Bus& b) { EXPECT_EQ(b.ports, (std::vector<A>{{'W', 8, 0x21, 0x99}})); }, 28},
        {"6D INSW with DX odd: two byte reads, one word write", {0x6D},
         [](i386_state& s, Bus&) { s.gpr[I386_EDX] = 0x101; s.gpr[I386_EDI] = 0x2000; },
         [](const i386_state&, Bus& b) {
             // Odd DX 0x101 splits the port word into byte reads that answer 0x141 and 0x142. Only
             // their low bytes reach the single 16-bit store at ES:DI 0x2000, as 0x4241.
             EXPECT_EQ(b.ports, (std::vector<A>{{'R', 8, 0x101, 0x141}, {'R', 8, 0x102, 0x142}}));
             EXPECT_EQ(b.log, (std::vector<A>{{'W', 16, 0x2000, 0x4241}}));
         }, 124},
        {"66 6F OUTSD with DX 0x102", {0x66, 0x6F},
         [](i386_state& s, Bus& b) { s.gpr[I386_EDX] = 0x102; s.gpr[I386_ESI] = 0x2000; b.poke(0x2000, 0xDDCCBBAA, 32); },
         [](const i386_state&, Bus& b) {
             // DX 0x102 is not a multiple of 4, so the dword 0xDDCCBBAA read from DS:SI goes out
             // as four byte writes, low byte first.
             EXPECT_EQ(b.ports, (std::vector<A>{{'W', 8, 0x102, 0xAA}, {'W', 8, 0x103, 0xBB}, {'W', 8, 0x104, 0xCC}, {'W', 8, 0x105, 0xDD}}));
         }, 127},
    });
}

TEST_F(HighOpcodes, StringInstructions) {
    // Each row sets its own ESI, EDI and DF. The DF 0 rows expect the index registers to grow by
    // the element size after the access.
    run_table({
        {"A5 MOVSW, DF 1, SI 0 wraps within 16 bits", {0xA5},
         [](i386_state& s, Bus& b) { s.df = 1; s.gpr[I386_ESI] = 0x12340000; s.gpr[I386_EDI] = 0x56780100; b.poke(0, 0xABCD, 16); },
         [](const i386_state& s, Bus& b) {
             // With 16-bit addressing and DF 1, only SI and DI change. SI 0 - 2 wraps to 0xFFFE
             // under the untouched 0x1234, and DI 0x0100 becomes 0x00FE. The source DS:0 is read
             // before ES:0x100 is written.
             EXPECT_EQ(s.gpr[I386_ESI], 0x1234FFFEu); EXPECT_EQ(s.gpr[I386_EDI], 0x567800FEu);
             EXPECT_EQ(b.log, (std::vector<A>{{'R', 16, 0, 0xABCD}, {'W', 16, 0x100, 0xABCD}}));
         }, 126},
        {"A4 MOVSB with SI FFFF", {0xA4}, [](i386_state& s, Bus&) { s.gpr[I386_ESI] = 0xFFFF; s.gpr[I386_EDI] = 0x10; },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.gpr[I386_ESI], 0u); }, 126},
        {"66 67 A5 MOVSD, 32-bit addressing, DF 1", {0x66, 0x67, 0xA5},
         [](i386_state& s, Bus& b) { s.df = 1; s.gpr[I386_ESI] = 0x2000; s.gpr[I386_EDI] = 0x13000; b.poke(0x2000, 0x01020304, 32); },
         [](const i386_state& s, Bus& b) {
             // Under 67 the full ESI and EDI step down by 4: 0x2000 becomes 0x1FFC and 0x13000
             // becomes 0x12FFC. The store lands above 64 KiB at 0x13000.
             EXPECT_EQ(s.gpr[I386_ESI], 0x1FFCu); EXPECT_EQ(s.gpr[I386_EDI], 0x12FFCu); EXPECT_EQ(b.peek(0x13000, 32), 0x01020304u);
         }, 126},
        {"64 A4 MOVSB reads through FS, writes through ES", {0x64, 0xA4},
         [](i386_state& s, Bus& b) { s.seg[I386_FS].base = 0x4000; s.seg[I386_ES].base = 0x5000; s.gpr[I386_ESI] = 1; s.gpr[I386_EDI] = 2; b.poke(0x4001, 0x77, 8); },
         [](const i386_state&, Bus& b) { EXPECT_EQ(b.log, (std::vector<A>{{'R', 8, 0x4001, 0x77}, {'W', 8, 0x5002, 0x77}})); }, 126},
        {"A6 CMPSB 01 with 02: source read first", {0xA6},
         [](i386_state& s, Bus& b) { s.gpr[I386_ESI] = 0x2000; s.gpr[I386_EDI] = 0x3000; b.poke(0x2000, 1, 8); b.poke(0x3000, 2, 8); },
         [](const i386_state& s, Bus& b) {
             // CMPSB subtracts the destination from the source: 1 - 2 = 0xFF. That borrows out of
             // bit 7 and out of the low nibble, so CF, SF and AF are set and ZF is clear. DS:SI is
             // read before ES:DI, and both advance by 1.
             EXPECT_EQ(b.log, (std::vector<A>{{'R', 8, 0x2000, 1}, {'R', 8, 0x3000, 2}}));
             EXPECT_EQ(s.cf, 1); EXPECT_EQ(s.sf, 1); EXPECT_EQ(s.zf, 0); EXPECT_EQ(s.af, 1);
             EXPECT_EQ(s.gpr[I386_ESI], 0x2001u); EXPECT_EQ(s.gpr[I386_EDI], 0x3001u);
         }, 123},
        {"AE SCASB AL 02 with 01", {0xAE},
         [](i386_state& s, Bus& b) { s.gpr[I386_EAX] = 2; s.gpr[I386_EDI] = 0x3000; b.poke(0x3000, 1, 8); },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.cf, 0); EXPECT_EQ(s.zf, 0); EXPECT_EQ(s.gpr[I386_EDI], 0x3001u); }, 128},
        {"26 AF SCASW ignores the override", {0x26, 0xAF},
         [](i386_state& s, Bus& b) { s.seg[I386_ES].base = 0x5000; s.gpr[I386_EAX] = 0x1234; s.gpr[I386_EDI] = 0; b.poke(0x5000, 0x1234, 16); },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.zf, 1); }, 128},
        {"AD LODSW at SI FFFF reads past the 64 KiB line", {0xAD},
         [](i386_state& s, Bus& b) { s.gpr[I386_ESI] = 0xFFFF; s.gpr[I386_EAX] = 0xAAAA0000u; b.poke(0xFFFF, 0x3412, 16); },
         [](const i386_state& s, Bus& b) {
             // The word at SI 0xFFFF crosses into linear 0x10000, so it is read as two bytes and
             // the second is not wrapped to 0. SI then wraps in 16 bits: 0xFFFF + 2 leaves 1. AX
             // receives 0x3412 while the upper 0xAAAA stays.
             EXPECT_EQ(b.log, (std::vector<A>{{'R', 8, 0xFFFF, 0x12}, {'R', 8, 0x10000, 0x34}}));
             EXPECT_EQ(s.gpr[I386_EAX], 0xAAAA3412u); EXPECT_EQ(s.gpr[I386_ESI], 1u);
         }, 125},
        {"66 AB STOSD at an unaligned address", {0x66, 0xAB},
         [](i386_state& s, Bus&) { s.gpr[I386_EAX] = 0x44332211; s.gpr[I386_EDI] = 0x2001; },
         [](const i386_state& s, Bus& b) {
             // DI 0x2001 is unaligned, so the dword is stored as four ascending bytes, low byte
             // 0x11 first, and DI advances by 4. At 0x2004 in the next row, one 32-bit write
             // suffices.
             EXPECT_EQ(b.log, (std::vector<A>{{'W', 8, 0x2001, 0x11}, {'W', 8, 0x2002, 0x22}, {'W', 8, 0x2003, 0x33}, {'W', 8, 0x2004, 0x44}}));
             EXPECT_EQ(s.gpr[I386_EDI], 0x2005u);
         }, 129},
        {"66 AB STOSD aligned", {0x66, 0xAB}, [](i386_state& s, Bus&) { s.gpr[I386_EAX] = 0x44332211; s.gpr[I386_EDI] = 0x2004; },
         [](const i386_state&, Bus& b) { EXPECT_EQ(b.log, (std::vector<A>{{'W', 32, 0x2004, 0x44332211}})); }, 129},
    });
}

// Everything here runs in one fixture, so registers, memory and logs from each part carry into the
// next part.
TEST_F(HighOpcodes, RepeatedStringCostsAndResumption) {
    // REP MOVSB x3: setup 8, then the handler's 8 less 4 per element.
    s.gpr[I386_ECX] = 3;
    s.gpr[I386_ESI] = 0x2000;
    s.gpr[I386_EDI] = 0x3000;
    bus.put(0x2000, {1, 2, 3});
    // Three elements at the per-element cost stated above: 8 + 3 × 4 = 20.
    EXPECT_EQ(run({0xF3, 0xA4}), 20);
    // The dword read back is bytes 1 2 3 0. The untouched fourth byte shows that exactly three
    // elements were moved.
    EXPECT_EQ(bus.peek(0x3000, 32), 0x030201u);
    EXPECT_EQ(s.gpr[I386_ECX], 0u);
    // Once the count runs out, EIP moves past both bytes, F3 and A4.
    EXPECT_EQ(s.eip, kCode + 2);

    // A count of 0 reads, writes and charges nothing.
    s.gpr[I386_ECX] = 0xFFFF0000u;
    // With 16-bit addressing the count is CX alone, so ECX 0xFFFF0000 counts as 0 despite its
    // nonzero upper half. SI and DI are still 0x2003 and 0x3003 from the move above.
    EXPECT_EQ(run({0xF3, 0xA4}), 0);
    EXPECT_TRUE(bus.log.empty());

    // REPNE SCASB stops at the first match; REPE CMPSB at the first difference.
    bus.put(0x4000, {9, 9, 7, 9});
    s.gpr[I386_EAX] = 7;
    s.gpr[I386_EDI] = 0x4000;
    s.gpr[I386_ECX] = 10;
    run({0xF2, 0xAE});
    // The bytes at 0x4000 are 9 9 7 9, and AL is 7. The scan compares three bytes and stops on the
    // match at 0x4002, so DI is 0x4003, CX drops from 10 to 7 and ZF is set by the equal compare.
    EXPECT_EQ(s.gpr[I386_EDI], 0x4003u);
    EXPECT_EQ(s.gpr[I386_ECX], 7u);
    EXPECT_EQ(s.zf, 1);

    // REP STOSD (32-bit addressing) whose budget runs out part-way: ECX and EIP let the next
    // slice finish it exactly.
    code(kCode, {0x66, 0x67, 0xF3, 0xAB, 0xF4});
    // 66 and 67 make this a 32-bit store using EDI and ECX. The F4 placed after the instruction
    // marks where EIP must land once it finishes.
    s.gpr[I386_EAX] = 0xA5A5A5A5u;
    s.gpr[I386_EDI] = 0x10000;
    s.gpr[I386_ECX] = 100;
    s.cycles_left = 55;  // setup and ten elements
    step();
    // Ten dwords were stored before the budget ran out: 100 - 10 = 90.
    EXPECT_EQ(s.gpr[I386_ECX], 90u);
    // EIP and the fetch address return to the first prefix byte, so the next step decodes 66 67 F3
    // AB again and continues with the saved ECX.
    EXPECT_EQ(s.eip, kCode);
    EXPECT_EQ(s.fetch_linear, kCode);
    // Ten stores of 4 bytes each move EDI up by 40.
    EXPECT_EQ(s.gpr[I386_EDI], 0x10000u + 40);
    // The prefix state is back to 16 bits, so the restart picks up the sizes only by reading 66
    // and 67 again.
    EXPECT_EQ(s.operand32, 0u);
    EXPECT_EQ(s.address32, 0u);
    s.cycles_left = 0;
    // Starting from an empty budget, a 40-cycle slice ends inside the instruction again. Its exact
    // progress is not pinned, only what the checks below require.
    i386_run(&s, 40);
    EXPECT_LE(s.cycles_left, 0);
    EXPECT_EQ(s.eip, kCode);
    // Each stored dword both raised EDI by 4 and took 1 from ECX. The sum stays 100 only if no
    // element was lost or stored twice across the split.
    EXPECT_EQ(s.gpr[I386_ECX] + (s.gpr[I386_EDI] - 0x10000u) / 4, 100u);
    s.cycles_left = 10000;
    // A large budget lets the resumed instruction finish in one step.
    step();
    EXPECT_EQ(s.gpr[I386_ECX], 0u);
    // EIP stops at kCode + 4, the F4 byte after the four instruction bytes.
    EXPECT_EQ(s.eip, kCode + 4);
    // 100 dwords × 4 bytes = 400.
    EXPECT_EQ(s.gpr[I386_EDI], 0x10000u + 400);
    // The last element lands at 0x10000 + 396. The dword at +400 stays 0, so nothing was stored
    // past the count.
    EXPECT_EQ(bus.peek(0x10000 + 396, 32), 0xA5A5A5A5u);
    EXPECT_EQ(bus.peek(0x10000 + 400, 32), 0u);
}

}  // namespace
