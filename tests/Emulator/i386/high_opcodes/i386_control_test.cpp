// Handler tables for the control transfers of the one-byte map and the unary groups F6, F7, FE
// and FF: stack order, wrap rules, costs, multiply and divide results and flags.
#include "tests/Emulator/i386/high_opcodes/i386_high_opcodes_fixture.h"

using namespace i386test;

namespace {

using A = Access;

// RET pops a word into EIP, and fetch_linear follows it. With a 32-bit SS, C2 pops from ESP
// 0x17000 but adds 0xA000 to SP alone. 0x7002 + 0xA000 carries out of 16 bits to 0x1002, the upper
// 0x0001 stays, and ESP is 0x11002. The 66 form adds 4 and 0xA000 to all of ESP, giving 0x21004.
// ENTER 10,0 pushes BP, makes 0x1FE the new frame and subtracts 0x10, leaving SP 0x1EE.
TEST_F(HighOpcodes, ReturnsEnterLeaveAndInterrupts) {
    // LEAVE copies BP into SP and pops the new BP. 66 RETF 8 pops a dword EIP and a dword CS, of
    // which only 0x0200 counts (base 0x2000), then adds 8: 0x8000 + 8 + 8 = 0x8010. INT3, INT 21
    // and INTO read their vectors at 4 times the number (12, 0x84, 16). They push FLAGS, CS and
    // IP, so the return IP sits at 0x7FFA, and INT clears IF.
    run_table({
        {"C3 RET", {0xC3}, [](i386_state&, Bus& b) { b.poke(0x8000, 0x1234, 16); },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.eip, 0x1234u); EXPECT_EQ(s.fetch_linear, 0x1234u); EXPECT_EQ(s.gpr[I386_ESP], 0x8002u); }, 178},
        {"66 C3 RET 32-bit", {0x66, 0xC3}, [](i386_state&, Bus& b) { b.poke(0x8000, 0x00012345, 32); },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.eip, 0x12345u); EXPECT_EQ(s.gpr[I386_ESP], 0x8004u); }, 178},
        {"C2 RET imm16 on a 32-bit stack adds to SP alone", {0xC2, 0x00, 0xA0},
         [](i386_state& s, Bus& b) { s.seg[I386_SS].is32 = 1; s.gpr[I386_ESP] = 0x17000; b.poke(0x17000, 0x2000, 16); },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.eip, 0x2000u); EXPECT_EQ(s.gpr[I386_ESP], 0x11002u); }, 179},
        {"66 C2 RET imm16 adds to ESP", {0x66, 0xC2, 0x00, 0xA0},
         [](i386_state& s, Bus& b) { s.gpr[I386_ESP] = 0x17000; b.poke(0x17000, 0x2000, 32); },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.gpr[I386_ESP], 0x21004u); }, 179},
        {"C8 ENTER 10,0", {0xC8, 0x10, 0x00, 0x00},
         [](i386_state& s, Bus&) { s.gpr[I386_ESP] = 0x200; s.gpr[I386_EBP] = 0x5555; },
         [](const i386_state& s, Bus& b) {
             // Level 0 copies no frame pointers; the old BP 0x5555 sits at 0x1FE.
             EXPECT_EQ(s.gpr[I386_EBP], 0x1FEu); EXPECT_EQ(s.gpr[I386_ESP], 0x1EEu); EXPECT_EQ(b.peek(0x1FE, 16), 0x5555u);
         }, 193},
        {"C8 ENTER 10,3 copies two frame pointers", {0xC8, 0x10, 0x00, 0x03},
         [](i386_state& s, Bus& b) { s.gpr[I386_ESP] = 0x400; s.gpr[I386_EBP] = 0x300; b.poke(0x2FE, 0xAAAA, 16); b.poke(0x2FC, 0xBBBB, 16); },
         [](const i386_state& s, Bus& b) {
             // Level 3 pushes the old BP and copies two earlier frame pointers read from BP-2 and
             // BP-4. It then pushes the new frame pointer 0x3FE and ends with ESP 0x3F8 - 0x10 =
             // 0x3E8.
             EXPECT_EQ(b.log, (std::vector<A>{{'W', 16, 0x3FE, 0x300}, {'R', 16, 0x2FE, 0xAAAA}, {'W', 16, 0x3FC, 0xAAAA},
                                              {'R', 16, 0x2FC, 0xBBBB}, {'W', 16, 0x3FA, 0xBBBB}, {'W', 16, 0x3F8, 0x3FE}}));
             EXPECT_EQ(s.gpr[I386_EBP], 0x3FEu); EXPECT_EQ(s.gpr[I386_ESP], 0x3E8u);
         }, 193},
        {"C9 LEAVE", {0xC9}, [](i386_state& s, Bus& b) { s.gpr[I386_EBP] = 0x300; b.poke(0x300, 0x1234, 16); },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.gpr[I386_ESP], 0x302u); EXPECT_EQ(s.gpr[I386_EBP], 0x1234u); }, 194},
        {"66 C9 LEAVE on a 32-bit stack", {0x66, 0xC9},
         [](i386_state& s, Bus& b) { s.seg[I386_SS].is32 = 1; s.gpr[I386_EBP] = 0x12300; b.poke(0x12300, 0xCAFEF00D, 32); },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.gpr[I386_ESP], 0x12304u); EXPECT_EQ(s.gpr[I386_EBP], 0xCAFEF00Du); }, 194},
        {"CB RETF", {0xCB}, [](i386_state& s, Bus& b) { s.cs_far_loaded = 0; b.poke(0x8000, 0x0010, 16); b.poke(0x8002, 0x0200, 16); },
         [](const i386_state& s, Bus&) {
             // RETF pops IP 0x10 and then CS 0x200; the fetch address is 0x200 * 16 + 0x10 =
             // 0x2010, and SP moves by 4.
             EXPECT_EQ(s.eip, 0x10u); EXPECT_EQ(s.seg[I386_CS].selector, 0x200); EXPECT_EQ(s.fetch_linear, 0x2010u); EXPECT_EQ(s.gpr[I386_ESP], 0x8004u);
         }, 180},
        {"66 CA RETF 8", {0x66, 0xCA, 0x08, 0x00}, [](i386_state&, Bus& b) { b.poke(0x8000, 0x0010, 32); b.poke(0x8004, 0xFFFF0200u, 32); },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.seg[I386_CS].base, 0x2000u); EXPECT_EQ(s.gpr[I386_ESP], 0x8010u); }, 181},
        {"CC INT3", {0xCC}, [](i386_state&, Bus& b) { b.poke(12, 0x5000, 16); },
         [](const i386_state& s, Bus& b) { EXPECT_EQ(s.eip, 0x5000u); EXPECT_EQ(b.peek(0x7FFA, 16), HighOpcodes::kCode + 1); }, 196},
        {"CD 21 INT", {0xCD, 0x21}, [](i386_state& s, Bus& b) { b.poke(0x84, 0x5100, 16); s.iflag = 1; },
         [](const i386_state& s, Bus& b) { EXPECT_EQ(s.eip, 0x5100u); EXPECT_EQ(s.iflag, 0); EXPECT_EQ(b.peek(0x7FFA, 16), HighOpcodes::kCode + 2); }, 195},
        {"CE INTO without OF", {0xCE}, nullptr, [](const i386_state& s, Bus&) { EXPECT_EQ(s.eip, HighOpcodes::kCode + 1); }, 198},
        {"CE INTO with OF", {0xCE}, [](i386_state& s, Bus& b) { s.of = 1; b.poke(16, 0x5200, 16); },
         [](const i386_state& s, Bus& b) { EXPECT_EQ(s.eip, 0x5200u); EXPECT_EQ(b.peek(0x7FFA, 16), HighOpcodes::kCode + 1); }, 197},
        {"CF IRET", {0xCF},
         [](i386_state&, Bus& b) { b.poke(0x8000, 0x0020, 16); b.poke(0x8002, 0x0100, 16); b.poke(0x8004, 0x0203, 16); },
         [](const i386_state& s, Bus&) {
             // IRET pops IP 0x20, CS 0x100 (fetch 0x1020) and FLAGS 0x0203, whose bit 0 sets CF
             // and bit 9 sets IF. IRETD pops three dwords, 12 bytes, and its FLAGS 0x0802 sets OF
             // through bit 11.
             EXPECT_EQ(s.eip, 0x20u); EXPECT_EQ(s.fetch_linear, 0x1020u); EXPECT_EQ(s.cf, 1); EXPECT_EQ(s.iflag, 1); EXPECT_EQ(s.gpr[I386_ESP], 0x8006u);
         }, 201},
        {"66 CF IRETD", {0x66, 0xCF},
         [](i386_state&, Bus& b) { b.poke(0x8000, 0x0020, 32); b.poke(0x8004, 0x0100, 32); b.poke(0x8008, 0x0802, 32); },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.of, 1); EXPECT_EQ(s.gpr[I386_ESP], 0x800Cu); }, 201},
    });
}

// 67 LOOP with ECX 0x00010001 decrements only CX, to 0, so it falls through. 66 67 LOOP counts ECX
// to 0x10000 and jumps by -4 back to its own start. LOOPE with ECX 2 and ZF 1 decrements to 1 and
// jumps; LOOPNE under ZF falls through but still decrements. JCXZ looks only at CX, so ECX
// 0xFFFF0000 jumps, while JECXZ sees 0x10000 and falls through.
TEST_F(HighOpcodes, LoopsAndNearAndFarJumps) {
    // JMP rel16 masks its target to 16 bits, while the short jump with rel8 0x80 lands at kCode +
    // 2 - 0x80 without masking.
    run_table({
        {"67 E2 LOOP (16-bit handler) counts CX only", {0x67, 0xE2, 0xFD},
         [](i386_state& s, Bus&) { s.gpr[I386_ECX] = 0x00010001; },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.gpr[I386_ECX], 0x00010000u); EXPECT_EQ(s.eip, HighOpcodes::kCode + 3); }, 188},
        {"66 67 E2 LOOP counts ECX", {0x66, 0x67, 0xE2, 0xFC},
         [](i386_state& s, Bus&) { s.gpr[I386_ECX] = 0x00010001; },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.gpr[I386_ECX], 0x00010000u); EXPECT_EQ(s.eip, HighOpcodes::kCode); }, 188},
        {"66 E2 LOOP with 16-bit addressing counts CX", {0x66, 0xE2, 0xFD},
         [](i386_state& s, Bus&) { s.gpr[I386_ECX] = 0x00010001; },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.gpr[I386_ECX], 0x00010000u); EXPECT_EQ(s.eip, HighOpcodes::kCode + 3); }, 188},
        {"E1 LOOPE taken", {0xE1, 0x10}, [](i386_state& s, Bus&) { s.gpr[I386_ECX] = 2; s.zf = 1; },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.eip, HighOpcodes::kCode + 0x12); }, 189},
        {"E0 LOOPNE not taken with ZF", {0xE0, 0x10}, [](i386_state& s, Bus&) { s.gpr[I386_ECX] = 2; s.zf = 1; },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.eip, HighOpcodes::kCode + 2); EXPECT_EQ(s.gpr[I386_ECX], 1u); }, 190},
        {"E3 JCXZ taken", {0xE3, 0x10}, [](i386_state& s, Bus&) { s.gpr[I386_ECX] = 0xFFFF0000u; },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.eip, HighOpcodes::kCode + 0x12); }, 186},
        {"66 E3 JECXZ tests all of ECX", {0x66, 0xE3, 0x10}, [](i386_state& s, Bus&) { s.gpr[I386_ECX] = 0x10000; },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.eip, HighOpcodes::kCode + 3); }, 187},
        {"E8 CALL rel16", {0xE8, 0x00, 0x01}, nullptr,
         [](const i386_state& s, Bus& b) {
             // CALL rel16 pushes the return offset, 3 bytes past the start, and jumps 0x100 beyond
             // it.
             EXPECT_EQ(s.eip, HighOpcodes::kCode + 0x103); EXPECT_EQ(b.log, (std::vector<A>{{'W', 16, 0x7FFE, HighOpcodes::kCode + 3}}));
         }, 165},
        {"66 E8 CALL rel32", {0x66, 0xE8, 0x00, 0x00, 0x01, 0x00}, nullptr,
         [](const i386_state& s, Bus& b) {
             // The rel32 call pushes a dword, and its target 0x10000 past the return offset is not
             // masked to 16 bits.
             EXPECT_EQ(s.eip, HighOpcodes::kCode + 6 + 0x10000); EXPECT_EQ(b.log, (std::vector<A>{{'W', 32, 0x7FFC, HighOpcodes::kCode + 6}}));
         }, 165},
        {"E9 JMP rel16 wraps in 16-bit code", {0xE9, 0x00, 0xF0}, nullptr,
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.eip, (HighOpcodes::kCode + 3 + 0xF000) & 0xFFFFu); }, 172},
        {"EB JMP rel8 below offset 0 does not wrap", {0xEB, 0x80}, [](i386_state& s, Bus&) { s.eip = 0; },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.eip, HighOpcodes::kCode + 2 - 0x80); EXPECT_EQ(s.fetch_linear, s.eip); }, 171},
        {"EA JMP far", {0xEA, 0x34, 0x12, 0x00, 0x20}, [](i386_state& s, Bus&) { s.cs_far_loaded = 0; },
         [](const i386_state& s, Bus& b) {
             EXPECT_EQ(s.eip, 0x1234u); EXPECT_EQ(s.seg[I386_CS].base, 0x20000u); EXPECT_EQ(s.cs_far_loaded, 1);
             // A far JMP sets the CS base to 0x2000 * 16 = 0x20000, marks CS far-loaded and
             // touches no memory.
             EXPECT_EQ(s.fetch_linear, 0x21234u); EXPECT_TRUE(b.log.empty());
         }, 175},
        {"9A CALL far", {0x9A, 0x34, 0x12, 0x00, 0x20}, [](i386_state& s, Bus&) { s.seg[I386_CS].selector = 0; },
         [](const i386_state& s, Bus& b) {
             // A far CALL pushes the old CS first, at 0x7FFE, and then the return offset past the
             // 5-byte instruction.
             EXPECT_EQ(b.log, (std::vector<A>{{'W', 16, 0x7FFE, 0}, {'W', 16, 0x7FFC, HighOpcodes::kCode + 5}}));
             EXPECT_EQ(s.fetch_linear, 0x21234u); EXPECT_EQ(s.cs_far_loaded, 1);
         }, 168},
        {"66 9A CALL far 32-bit pushes CS zero-extended", {0x66, 0x9A, 0x34, 0x12, 0, 0, 0x00, 0x20}, nullptr,
         [](const i386_state&, Bus& b) {
             // With 66 both pushes are dwords, and the CS selector is zero-extended.
             EXPECT_EQ(b.log, (std::vector<A>{{'W', 32, 0x7FFC, 0}, {'W', 32, 0x7FF8, HighOpcodes::kCode + 8}}));
         }, 168},
    });
    // 16-bit LOOP below offset 0 wraps within the segment; the 32-bit handler does not.
    code(0x10, {0xE2, 0x8E});
    // The LOOP at offset 0x10 has displacement 0x8E (-0x72). The 16-bit handler masks the next
    // offset 0x12 minus 0x72 to 0xFFA0.
    s.gpr[I386_ECX] = 5;
    // This gives step() a cycle budget for the instruction.
    s.cycles_left = 100;
    step();
    EXPECT_EQ(s.eip, (0x12u - 0x72u) & 0xFFFF);
    // The 66 form is a byte longer, so it starts from 0x13, and the 32-bit result 0x13 - 0x72 is
    // kept without masking. ECX is now 4, still nonzero, so the jump is taken again.
    code(0x10, {0x66, 0xE2, 0x8E});
    s.cycles_left = 100;
    step();
    EXPECT_EQ(s.eip, 0x13u - 0x72u);
}

TEST_F(HighOpcodes, HaltEndsTheSliceAndAnyLineResumes) {
    // The code is HLT followed by INC AX, run with IF clear.
    code(kCode, {0xF4, 0x40});
    s.iflag = 0;
    // HLT sets halted and gives up the rest of the 500-cycle slice, leaving EIP just after the
    // HLT.
    i386_run(&s, 500);
    EXPECT_EQ(s.halted, 1u);
    EXPECT_EQ(s.cycles_left, 0);
    EXPECT_EQ(s.eip, kCode + 1);
    // A further run while halted executes nothing.
    i386_run(&s, 100);
    EXPECT_EQ(s.eip, kCode + 1);
    // Raising an IRQ line clears halted even with IF 0.
    i386_set_irq_line(&s, 0, 1);
    EXPECT_EQ(s.halted, 0u);
    // INC AX runs and moves EIP one more byte; with IF 0, no interrupt is taken.
    i386_run(&s, 2);
    EXPECT_EQ(s.eip, kCode + 2);  // INC AX ran; IF 0 kept the interrupt out
}

TEST_F(HighOpcodes, MovSsHoldsTheInterruptForOneInstruction) {
    // The entry set here points at linear 0x5000, whose first byte is HLT.
    vector(0x20, 0x0000, 0x5000);
    bus.poke(0x5000, 0xF4, 8);
    // The code is MOV SS,AX followed by two INC AX.
    code(kCode, {0x8E, 0xD0, 0x40, 0x40});
    s.iflag = 1;
    s.cycles_left = 0;
    i386_run(&s, 2);  // MOV SS
    EXPECT_EQ(s.eip, kCode + 2);
    i386_set_irq_line(&s, 0, 1);
    // After MOV SS the pending IRQ waits one instruction, so this slice runs the first INC AX and
    // leaves IF set.
    i386_run(&s, 2);  // INC AX runs before the interrupt is taken
    EXPECT_EQ(s.eip, kCode + 3);
    EXPECT_EQ(s.iflag, 1);
    // Now the interrupt is taken; CS base plus EIP one past 0x5000 shows that the handler's HLT
    // ran.
    i386_run(&s, 1);
    EXPECT_EQ(s.seg[I386_CS].base + s.eip, 0x5001u);
}

// TEST BL,0F gives 0xF0 & 0x0F = 0, so ZF sets and AF clears. In the word TEST the immediate
// follows the memory read, and only one access is logged. 0x0103 & 0x000F = 3 has an even count of
// set bits, so PF is 1. F6 /1 reads no memory and advances EIP by 2, leaving the displacement
// unread. NEG of 0x80 gives 0x80 with CF and OF set; NEG of 0 sets ZF and clears CF.
TEST_F(HighOpcodes, UnaryGroupsF6F7) {
    // MUL BL gives 100 * 7 = 700 (0x2BC), which needs AH, so CF and OF set while the preset ZF and
    // SF stay. 10 * 7 = 70 fits AL and clears them. 0xFFFF * 0xFFFF = 0xFFFE0001 splits into DX
    // 0xFFFE and AX 0x0001, and 0xFFFFFFFF * 2 leaves EDX 1. IMUL BL gives -2 * 3 = -6 as AX
    // 0xFFFA, which fits a sign-extended AL. 0x100 * 0x100 puts 1 in DX. -2^31 * -1 = 2^31 gives
    // EAX 0x80000000, EDX 0 and CF. Rows without checks verify cost only.
    run_table({
        {"F6 /0 TEST BL,0F clears AF", {0xF6, 0xC3, 0x0F}, [](i386_state& s, Bus&) { s.gpr[I386_EBX] = 0xF0; s.af = 1; },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.zf, 1); EXPECT_EQ(s.af, 0); }, 66},
        {"F7 /0 TEST word [2000],000F: immediate after the operand read", {0xF7, 0x06, 0x00, 0x20, 0x0F, 0x00},
         [](i386_state&, Bus& b) { b.poke(0x2000, 0x0103, 16); },
         [](const i386_state& s, Bus& b) { EXPECT_EQ(s.pf, 1); EXPECT_EQ(b.log.size(), 1u); EXPECT_EQ(s.eip, HighOpcodes::kCode + 6); }, 67},
        {"F6 /1 consumes only the ModR/M byte", {0xF6, 0x0E, 0x00, 0x20}, nullptr,
         [](const i386_state& s, Bus& b) { EXPECT_EQ(s.eip, HighOpcodes::kCode + 2); EXPECT_TRUE(b.log.empty()); }, -1},
        {"F6 /2 NOT byte [2000]", {0xF6, 0x16, 0x00, 0x20}, [](i386_state&, Bus& b) { b.poke(0x2000, 0x0F, 8); },
         [](const i386_state&, Bus& b) { EXPECT_EQ(b.log, (std::vector<A>{{'R', 8, 0x2000, 0x0F}, {'W', 8, 0x2000, 0xF0}})); }, 122},
        {"66 F7 /2 NOT EBX", {0x66, 0xF7, 0xD3}, [](i386_state& s, Bus&) { s.gpr[I386_EBX] = 0x0F0F0F0F; },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.gpr[I386_EBX], 0xF0F0F0F0u); }, 121},
        {"F6 /3 NEG AL 80", {0xF6, 0xD8}, [](i386_state& s, Bus&) { s.gpr[I386_EAX] = 0x80; },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.gpr[I386_EAX], 0x80u); EXPECT_EQ(s.cf, 1); EXPECT_EQ(s.of, 1); }, 69},
        {"F7 /3 NEG word [2000] of 0", {0xF7, 0x1E, 0x00, 0x20}, [](i386_state& s, Bus&) { s.cf = 1; },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.cf, 0); EXPECT_EQ(s.zf, 1); }, 70},
        {"F6 /4 MUL BL", {0xF6, 0xE3}, [](i386_state& s, Bus&) { s.gpr[I386_EAX] = 100; s.gpr[I386_EBX] = 7; s.zf = 1; s.sf = 1; },
         [](const i386_state& s, Bus&) {
             EXPECT_EQ(s.gpr[I386_EAX], 700u); EXPECT_EQ(s.cf, 1); EXPECT_EQ(s.of, 1); EXPECT_EQ(s.zf, 1); EXPECT_EQ(s.sf, 1);
         }, 75},
        {"F6 /4 MUL byte [2000] without overflow", {0xF6, 0x26, 0x00, 0x20},
         [](i386_state& s, Bus& b) { s.gpr[I386_EAX] = 10; b.poke(0x2000, 7, 8); s.cf = s.of = 1; },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.gpr[I386_EAX], 70u); EXPECT_EQ(s.cf, 0); EXPECT_EQ(s.of, 0); }, 76},
        {"F7 /4 MUL BX", {0xF7, 0xE3}, [](i386_state& s, Bus&) { s.gpr[I386_EAX] = 0xFFFF; s.gpr[I386_EBX] = 0xFFFF; },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.gpr[I386_EAX], 0x0001u); EXPECT_EQ(s.gpr[I386_EDX], 0xFFFEu); EXPECT_EQ(s.cf, 1); }, 77},
        {"F7 /4 MUL word [2000]", {0xF7, 0x26, 0x00, 0x20}, [](i386_state& s, Bus& b) { s.gpr[I386_EAX] = 2; b.poke(0x2000, 3, 16); },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.gpr[I386_EAX], 6u); EXPECT_EQ(s.gpr[I386_EDX], 0u); }, 78},
        {"66 F7 /4 MUL EBX", {0x66, 0xF7, 0xE3}, [](i386_state& s, Bus&) { s.gpr[I386_EAX] = 0xFFFFFFFFu; s.gpr[I386_EBX] = 2; },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.gpr[I386_EAX], 0xFFFFFFFEu); EXPECT_EQ(s.gpr[I386_EDX], 1u); EXPECT_EQ(s.of, 1); }, 79},
        {"66 F7 /4 MUL dword [2000]", {0x66, 0xF7, 0x26, 0x00, 0x20}, nullptr, nullptr, 80},
        {"F6 /5 IMUL BL", {0xF6, 0xEB}, [](i386_state& s, Bus&) { s.gpr[I386_EAX] = 0xFE; s.gpr[I386_EBX] = 3; s.cf = 1; },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.gpr[I386_EAX], 0xFFFAu); EXPECT_EQ(s.cf, 0); EXPECT_EQ(s.of, 0); }, 81},
        {"F6 /5 IMUL byte [2000]", {0xF6, 0x2E, 0x00, 0x20}, nullptr, nullptr, 82},
        {"F7 /5 IMUL BX overflows", {0xF7, 0xEB}, [](i386_state& s, Bus&) { s.gpr[I386_EAX] = 0x100; s.gpr[I386_EBX] = 0x100; },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.gpr[I386_EAX], 0u); EXPECT_EQ(s.gpr[I386_EDX], 1u); EXPECT_EQ(s.cf, 1); }, 83},
        {"F7 /5 IMUL word [2000]", {0xF7, 0x2E, 0x00, 0x20}, nullptr, nullptr, 84},
        {"66 F7 /5 IMUL EBX: -2^31 x -1", {0x66, 0xF7, 0xEB}, [](i386_state& s, Bus&) { s.gpr[I386_EAX] = 0x80000000u; s.gpr[I386_EBX] = 0xFFFFFFFFu; },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.gpr[I386_EAX], 0x80000000u); EXPECT_EQ(s.gpr[I386_EDX], 0u); EXPECT_EQ(s.cf, 1); }, 85},
        {"66 F7 /5 IMUL dword [2000]", {0x66, 0xF7, 0x2E, 0x00, 0x20}, nullptr, nullptr, 86},
    });
}

// Divisions: no exception in this core; a zero divisor or a quotient that does not fit leaves
// every register and flag alone, but the cost is charged. 8- and 16-bit divisions set CF unless
// the identification word reads "Cyri".
TEST_F(HighOpcodes, DivideTable) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        uint32_t eax, edx, ebx;
        // ident2 is written to ident[2]; the one row using 0x69727943 expects CF to stay 0 on an
        // 8-bit division that stores.
        uint32_t ident2;
        // stored is false for a zero divisor or a quotient that does not fit; then EAX and EDX
        // must keep their inputs.
        bool stored;
        // For example, 100 / 7 = 14 remainder 2 gives AX 0x020E, with the remainder in AH. -100 /
        // -7 = 14 remainder -2 gives 0xFE0E. 0x12345678 / 0x4000 gives AX 0x48D1 and DX 0x1678. -7
        // / 2 truncates to -3 remainder -1.
        uint32_t eax_out, edx_out;
        // cf_out is 1 for stored 8- and 16-bit results without that identification word, and 0 for
        // 32-bit results and refused divisions.
        int cf_out;
        // Refused cases: 0x4000 / 7 = 2340 exceeds 255, 200 / 1 exceeds 127, 0x12340000 / 0x1234 =
        // 0x10000, and -2^63 / 2 = -2^62 does not fit 32 bits. -128 / 1 and -2^31 / 1 fit exactly.
        int cost_index;
    } cases[] = {
        {"DIV BL", {0xF6, 0xF3}, 100, 0, 7, 0, true, 0x020E, 0, 1, 97},
        {"DIV BL as Cyrix keeps CF", {0xF6, 0xF3}, 100, 0, 7, 0x69727943, true, 0x020E, 0, 0, 97},
        {"DIV BL by 0", {0xF6, 0xF3}, 100, 0, 0, 0, false, 0, 0, 0, 97},
        {"DIV BL overflow", {0xF6, 0xF3}, 0x4000, 0, 7, 0, false, 0, 0, 0, 97},
        {"IDIV BL 200/1 does not fit", {0xF6, 0xFB}, 200, 0, 1, 0, false, 0, 0, 0, 103},
        {"IDIV BL -100/-7", {0xF6, 0xFB}, 0xFF9C, 0, 0xF9, 0, true, 0xFE0E, 0, 1, 103},
        {"IDIV BL -128/1 fits", {0xF6, 0xFB}, 0xFF80, 0, 1, 0, true, 0x0080, 0, 1, 103},
        {"IDIV BL -32768/-1", {0xF6, 0xFB}, 0x8000, 0, 0xFF, 0, false, 0, 0, 0, 103},
        {"DIV BX", {0xF7, 0xF3}, 0x5678, 0x1234, 0x4000, 0, true, 0x48D1, 0x1678, 1, 99},
        {"DIV BX overflow", {0xF7, 0xF3}, 0, 0x1234, 0x1234, 0, false, 0, 0, 0, 99},
        {"IDIV BX -2^31/-1", {0xF7, 0xFB}, 0, 0x8000, 0xFFFF, 0, false, 0, 0, 0, 105},
        {"IDIV BX -7/2", {0xF7, 0xFB}, 0xFFF9, 0xFFFF, 2, 0, true, 0xFFFD, 0xFFFF, 1, 105},
        {"DIV EBX never sets CF", {0x66, 0xF7, 0xF3}, 0x00000005, 0x00000001, 0x10, 0, true, 0x10000000, 5, 0, 101},
        {"DIV EBX by 0", {0x66, 0xF7, 0xF3}, 5, 1, 0, 0, false, 0, 0, 0, 101},
        {"IDIV EBX -2^63/-1", {0x66, 0xF7, 0xFB}, 0, 0x80000000u, 0xFFFFFFFFu, 0, false, 0, 0, 0, 107},
        {"IDIV EBX -2^63/2", {0x66, 0xF7, 0xFB}, 0, 0x80000000u, 2, 0, false, 0, 0, 0, 107},
        {"IDIV EBX -2^31/1 fits", {0x66, 0xF7, 0xFB}, 0x80000000u, 0xFFFFFFFFu, 1, 0, true, 0x80000000u, 0, 0, 107},
        {"IDIV EBX 2^31/1 does not", {0x66, 0xF7, 0xFB}, 0x80000000u, 0, 1, 0, false, 0, 0, 0, 107},
        {"IDIV EBX -7/2", {0x66, 0xF7, 0xFB}, 0xFFFFFFF9u, 0xFFFFFFFFu, 2, 0, true, 0xFFFFFFFDu, 0xFFFFFFFFu, 0, 107},
    };
    for (const Case& k : cases) {
        s.ident[2] = k.ident2;
        // CF starts clear and ZF set, so the checks show CF written only where expected and ZF
        // never touched.
        s.cf = 0;
        s.zf = 1;
        s.gpr[I386_EAX] = k.eax;
        s.gpr[I386_EDX] = k.edx;
        s.gpr[I386_EBX] = k.ebx;
        // The cost is charged whether or not the result is stored.
        EXPECT_EQ(run(k.bytes), cost(k.cost_index)) << k.name;
        EXPECT_EQ(s.gpr[I386_EAX], k.stored ? k.eax_out : k.eax) << k.name;
        EXPECT_EQ(s.gpr[I386_EDX], k.stored ? k.edx_out : k.edx) << k.name;
        EXPECT_EQ(s.cf, k.cf_out) << k.name;
        EXPECT_EQ(s.zf, 1) << k.name;
        // In every row EIP moves past the instruction, even when the division is refused.
        EXPECT_EQ(s.eip, kCode + k.bytes.size()) << k.name;
    }
    // Memory forms cost one index more.
    bus.poke(0x2000, 3, 32);
    // 9 / 3 through the memory form of 32-bit IDIV gives 3, at the cost one index above the
    // register form: 108 after 107.
    s.gpr[I386_EAX] = 9;
    s.gpr[I386_EDX] = 0;
    EXPECT_EQ(run({0x66, 0xF7, 0x3E, 0x00, 0x20}), cost(108));
    EXPECT_EQ(s.gpr[I386_EAX], 3u);
    // The remaining memory forms are checked for cost only: DIV at 98, 100 and 102 and IDIV at 104
    // and 106, each one above its register form.
    EXPECT_EQ(run({0xF6, 0x36, 0x00, 0x20}), cost(98));
    EXPECT_EQ(run({0xF7, 0x36, 0x00, 0x20}), cost(100));
    EXPECT_EQ(run({0x66, 0xF7, 0x36, 0x00, 0x20}), cost(102));
    EXPECT_EQ(run({0xF6, 0x3E, 0x00, 0x20}), cost(104));
    EXPECT_EQ(run({0xF7, 0x3E, 0x00, 0x20}), cost(106));
}

// INC byte 0x7F to 0x80 sets OF and keeps the preset CF; DEC BH from 1 gives 0 and sets ZF. FE /6
// with 66 pushes BL as a dword, 0x7F at 0x7FFC. 66 FF /5 takes the dword offset 0x10010 unmasked
// and the selector 0x300 (base 0x3000), and leaves ESP unchanged.
TEST_F(HighOpcodes, GroupsFEAndFF) {
    run_table({
        {"FE /0 INC byte [2000] keeps CF", {0xFE, 0x06, 0x00, 0x20}, [](i386_state& s, Bus& b) { s.cf = 1; b.poke(0x2000, 0x7F, 8); },
         [](const i386_state& s, Bus& b) {
             EXPECT_EQ(b.log, (std::vector<A>{{'R', 8, 0x2000, 0x7F}, {'W', 8, 0x2000, 0x80}})); EXPECT_EQ(s.of, 1); EXPECT_EQ(s.cf, 1);
         }, 55},
        {"FE /1 DEC BH", {0xFE, 0xCF}, [](i386_state& s, Bus&) { s.gpr[I386_EBX] = 0x0100; },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.gpr[I386_EBX], 0u); EXPECT_EQ(s.zf, 1); }, 56},
        {"FE /0 INC AL", {0xFE, 0xC0}, nullptr, [](const i386_state& s, Bus&) { EXPECT_EQ(s.gpr[I386_EAX], 1u); }, 54},
        {"FE /1 DEC byte [2000]", {0xFE, 0x0E, 0x00, 0x20}, nullptr,
         [](const i386_state&, Bus& b) { EXPECT_EQ(b.peek(0x2000, 8), 0xFFu); }, 57},
        {"66 FE /6 PUSH BL pushes a dword", {0x66, 0xFE, 0xF3}, [](i386_state& s, Bus&) { s.gpr[I386_EBX] = 0x7F; },
         [](const i386_state&, Bus& b) { EXPECT_EQ(b.log, (std::vector<A>{{'W', 32, 0x7FFC, 0x7F}})); }, 15},
        {"FF /0 INC word [2001]", {0xFF, 0x06, 0x01, 0x20}, [](i386_state&, Bus& b) { b.poke(0x2001, 0x00FF, 16); },
         [](const i386_state&, Bus& b) {
             // At the odd address 0x2001 the word is read and written as bytes: 0x00FF + 1 =
             // 0x0100 goes back as 0x00 and then 0x01.
             EXPECT_EQ(b.log, (std::vector<A>{{'R', 8, 0x2001, 0xFF}, {'R', 8, 0x2002, 0}, {'W', 8, 0x2001, 0}, {'W', 8, 0x2002, 1}}));
         }, 55},
        {"66 FF /1 DEC EBX", {0x66, 0xFF, 0xCB}, nullptr, [](const i386_state& s, Bus&) { EXPECT_EQ(s.gpr[I386_EBX], 0xFFFFFFFFu); }, 56},
        {"FF /2 CALL BX", {0xFF, 0xD3}, [](i386_state& s, Bus&) { s.gpr[I386_EBX] = 0x12345678; },
         [](const i386_state& s, Bus& b) {
             // CALL BX takes only BX, 0x5678 from 0x12345678, and pushes the return offset 2 bytes
             // past the start.
             EXPECT_EQ(s.eip, 0x5678u); EXPECT_EQ(s.fetch_linear, 0x5678u); EXPECT_EQ(b.log, (std::vector<A>{{'W', 16, 0x7FFE, HighOpcodes::kCode + 2}}));
         }, 166},
        {"66 FF /2 CALL [2000]", {0x66, 0xFF, 0x16, 0x00, 0x20}, [](i386_state&, Bus& b) { b.poke(0x2000, 0x3000, 32); },
         [](const i386_state& s, Bus& b) { EXPECT_EQ(s.eip, 0x3000u); EXPECT_EQ(b.peek(0x7FFC, 32), HighOpcodes::kCode + 5); }, 167},
        {"FF /4 JMP BX", {0xFF, 0xE3}, [](i386_state& s, Bus&) { s.gpr[I386_EBX] = 0x4000; },
         [](const i386_state& s, Bus& b) { EXPECT_EQ(s.eip, 0x4000u); EXPECT_TRUE(b.log.empty()); }, 173},
        {"FF /4 JMP [2000]", {0xFF, 0x26, 0x00, 0x20}, [](i386_state&, Bus& b) { b.poke(0x2000, 0x4000, 16); },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.eip, 0x4000u); }, 174},
        {"FF /3 CALL far [2000]", {0xFF, 0x1E, 0x00, 0x20},
         [](i386_state& s, Bus& b) { s.cs_far_loaded = 0; s.seg[I386_CS].selector = 0; b.poke(0x2000, 0x0010, 16); b.poke(0x2002, 0x0300, 16); },
         [](const i386_state& s, Bus& b) {
             // FF /3 reads the offset and then the selector, then pushes CS 0 and the return
             // offset; the fetch address is 0x300 * 16 + 0x10 = 0x3010.
             EXPECT_EQ(b.log, (std::vector<A>{{'R', 16, 0x2000, 0x10}, {'R', 16, 0x2002, 0x300}, {'W', 16, 0x7FFE, 0}, {'W', 16, 0x7FFC, HighOpcodes::kCode + 4}}));
             EXPECT_EQ(s.fetch_linear, 0x3010u); EXPECT_EQ(s.cs_far_loaded, 1);
         }, 170},
        {"66 FF /5 JMP far [2000]", {0x66, 0xFF, 0x2E, 0x00, 0x20},
         [](i386_state&, Bus& b) { b.poke(0x2000, 0x00010010, 32); b.poke(0x2004, 0x0300, 16); },
         [](const i386_state& s, Bus&) { EXPECT_EQ(s.eip, 0x10010u); EXPECT_EQ(s.seg[I386_CS].base, 0x3000u); EXPECT_EQ(s.gpr[I386_ESP], 0x8000u); }, 177},
        {"FF /6 PUSH [2000]", {0xFF, 0x36, 0x00, 0x20}, [](i386_state&, Bus& b) { b.poke(0x2000, 0xABCD, 16); },
         [](const i386_state&, Bus& b) { EXPECT_EQ(b.log, (std::vector<A>{{'R', 16, 0x2000, 0xABCD}, {'W', 16, 0x7FFE, 0xABCD}})); }, 15},
    });
}

// Encodings the core leaves out or that are invalid: one message, then the invalid-opcode
// exception at the instruction's first byte, with nothing charged or changed.
TEST_F(HighOpcodes, LeftOutOneByteFormsRaiseInvalidOpcode) {
    // Each case gives the bytes and the exact text expected. Rows that pass through a helper first
    // print its message and then the generic invalid-opcode line.
    struct Case {
        std::vector<uint8_t> bytes;
        const char* message;
    } cases[] = {
        {{0xFE, 0xD0}, "i386: groupFE_8 /2 unimplemented\n"},
        {{0xFE, 0x18}, "i386: groupFE_8 /3 unimplemented\n"},
        {{0xFE, 0xF8}, "i386: groupFE_8 /7 unimplemented\n"},
        {{0xFF, 0xD8}, "i386: groupFF_16 /3 NYI\n"},
        {{0xFF, 0xE8}, "i386: groupFF_16 /5 NYI\n"},
        {{0x66, 0xFF, 0xD8}, "i386: groupFF_32 /3: NYI\n"},
        {{0x66, 0xFF, 0xE8}, "i386: groupFF_32 /5: NYI\n"},
        {{0xFF, 0x38}, "i386: Invalid opcode FF at 00001001\n"},
        {{0x66, 0xFF, 0x38}, "i386: groupFF_32 /7 unimplemented at 00001001\n"},
        {{0xF3, 0xC3}, "i386: Invalid REP/opcode C3 combination\ni386: Invalid opcode C3 at 00001001\n"},
        {{0x8D, 0xC0}, "i386: Called modrm_to_EA with modrm value C0 !\ni386: Invalid opcode 8D at 00001001\n"},
        {{0xC4, 0xC0}, "i386: load_far_pointer16 NYI\ni386: Invalid opcode C4 at 00001001\n"},
        {{0x0F, 0xB2, 0xC0}, "i386: load_far_pointer16 NYI\ni386: Invalid opcode B2 at 00001002\n"},
        {{0x66, 0x0F, 0xB5, 0xC0}, "i386: load_far_pointer32 NYI\ni386: Invalid opcode B5 at 00001003\n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.message);
        // Fixture state is rebuilt per case, so one case's exception and captured output do not
        // carry into the next.
        TearDown();
        bus = Bus{};
        s = i386_state{};
        SetUp();
        s.gpr[I386_EAX] = 0x11111111u;
        vytest::StdoutCapture cap;
        int c = run(k.bytes);
        // The 16-bit FF /7 prints the generic invalid-opcode text while the 66 form names its
        // group, so the expected text differs by operand size.
        EXPECT_EQ(cap.take(), k.message);
        EXPECT_TRUE(raised_ud());
        EXPECT_EQ(c, 0);
        EXPECT_EQ(s.gpr[I386_EAX], 0x11111111u);
        // operand32 is back to 0 after the fault, so the faulting instruction's 66 prefix is not
        // left in effect.
        EXPECT_EQ(s.operand32, 0u);
    }
}

}  // namespace
