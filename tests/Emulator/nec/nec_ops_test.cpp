// Instruction tables of the NEC core: one table per instruction family, each row one instruction
// form run as one step from a fixed layout (code at 1000:0100, DS 2000, ES 3000, SS 4000, SP 0100,
// full prefetch queue) with its result, cost and printed line.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/Emulator/nec/NecHarness.h"
#include "tests/support/TestSupport.h"

using nectest::NecMachine;

namespace {

struct OpCase {
    const char* name;
    // Space-separated hex tokens parsed by hexBytes, opcode first, for example "80 07 05" is three
    // bytes.
    const char* code;    // hex bytes
    // Written as space-separated name=value pairs in hex, as the rows show: registers and flags
    // (al=7f, cf=1), bytes m[addr] and words mw[addr] at 20-bit physical addresses, and port
    // inputs p[port]. It is applied after setup, so it overrides the fixed layout for each field
    // it names.
    const char* init;    // state before (see applyState)
    // Lists only the fields a row asserts. Rows that check that nothing is written, such as the
    // CMP rows, name the unchanged operand again so that it is compared.
    const char* expect;  // state after
    int cost;            // cycles of the step, -1 = not checked
    // Compared with the whole captured text, newline included, so a message row must match
    // exactly.
    const char* out;     // line printed, nullptr = nothing
};

// Splits text on whitespace and reads each token as base 16, so "f3 a4" gives {0xF3, 0xA4}. An
// empty string gives an empty vector. A token that is not hex makes std::stoul throw
// std::invalid_argument. A token above ff is cut to its low byte by the cast.
std::vector<uint8_t> hexBytes(const char* text) {
    std::vector<uint8_t> v;
    std::istringstream in(text);
    std::string t;
    while (in >> t) v.push_back((uint8_t)std::stoul(t, nullptr, 16));
    return v;
}

// Each row gets a freshly built NecMachine, so no register, memory or prefix state carries from
// one row to the next. SCOPED_TRACE tags any failure with the row name, and EXPECT rather than
// ASSERT keeps later rows running after one fails.
void runTable(const std::vector<OpCase>& table) {
    for (const OpCase& c : table) {
        SCOPED_TRACE(c.name);
        NecMachine m;
        m.setup(hexBytes(c.code));
        // applyState runs after setup, so init is laid over the fixed layout and the loaded code
        // instead of being replaced by them.
        nectest::applyState(m, c.init);
        // The capture starts only after setup and applyState, so out is compared only with what
        // the single step prints.
        vytest::StdoutCapture cap;
        // The step's return value is the cycle cost. A REP form completes its whole repeat inside
        // this one step, as the REP rows expect CW to reach its final value.
        int cost = m.step();
        std::string out = cap.take();
        // An empty result counts as a match; any other text appears in the failure message.
        EXPECT_EQ(nectest::checkState(m, c.expect), "");
        if (c.cost >= 0) {
            EXPECT_EQ(cost, c.cost);
        }
        // A null out means the step must print nothing at all.
        EXPECT_EQ(out, c.out ? c.out : "");
    }
}

// Covers accumulator-immediate, ModR/M and group 80-83, F6, F7, FE and FF forms of the arithmetic
// and logic operations, plus flag-only instructions. The costs show memory forms dearer than
// register forms. For read-modify-write word forms an odd address also costs more, for example ADD
// r/m16,r16 is 16 even and 24 odd.
TEST(NecOps, ArithmeticLogicAndFlags) {
    // Several rows pin flag rules rather than plain results. For SBB AW,ffff with CF=1, the carry
    // plus the source wraps to 0000, so AW stays 1234 and CF stays set. For ADC 0+7f with CF=1,
    // the source becomes 80, so OF is 0. For LAHF, C, P, A, Z and S give d5, and bit 1 set makes
    // d7.
    runTable({
        {"ADD AL,imm8 carry out", "04 ff", "al=1", "al=0 cf=1 zf=1 af=1 of=0 pf=1 sf=0", 4, nullptr},
        {"ADD AL,imm8 signed overflow", "04 01", "al=7f", "al=80 of=1 sf=1 cf=0 af=1", 4, nullptr},
        {"ADC AL,imm8 folds the carry into the source", "14 7f", "al=0 cf=1", "al=80 sf=1 of=0 cf=0", 4, nullptr},
        {"SBB AW,imm16 folds the carry into the source", "1d ff ff", "aw=1234 cf=1", "aw=1234 cf=1", 4, nullptr},
        {"SUB AL,imm8 borrow", "2c 01", "al=0", "al=ff cf=1 af=1 of=0 sf=1 zf=0", 4, nullptr},
        {"OR AL,imm8 clears CF OF AF", "0c 0f", "al=30 cf=1 of=1 af=1", "al=3f cf=0 of=0 af=0 pf=1", 4, nullptr},
        {"AND AW,imm16", "25 0f 0f", "aw=ffff", "aw=0f0f pf=1 sf=0", 4, nullptr},
        {"XOR AL,imm8", "34 ff", "al=ff", "al=0 zf=1 pf=1", 4, nullptr},
        {"CMP AW,imm16 writes nothing", "3d 01 00", "aw=0", "aw=0 cf=1 sf=1 zf=0", 4, nullptr},
        {"ADD r/m8,r8 register", "00 c8", "al=1 cl=2", "al=3", 2, nullptr},
        {"ADD r/m8,r8 memory", "00 07", "bw=10 al=5 m[20010]=3", "m[20010]=8", 16, nullptr},
        {"CMP r/m8,r8 memory", "38 07", "bw=11 al=5 m[20011]=5", "m[20011]=5 zf=1", 11, nullptr},
        {"ADD r/m16,r16 register", "01 c8", "aw=1 cw=2", "aw=3", 2, nullptr},
        {"ADD r/m16,r16 even", "01 07", "bw=10 aw=1 mw[20010]=fffe", "mw[20010]=ffff sf=1", 16, nullptr},
        {"ADD r/m16,r16 odd", "01 07", "bw=11 aw=1 mw[20011]=1", "mw[20011]=2", 24, nullptr},
        {"CMP r/m16,r16 even", "39 07", "bw=10 aw=1", "cf=1", 11, nullptr},
        {"CMP r/m16,r16 odd", "39 07", "bw=11 aw=1", "cf=1", 15, nullptr},
        {"ADC r8,r/m8 memory", "12 07", "bw=10 al=1 cf=1 m[20010]=1", "al=3 cf=0", 11, nullptr},
        {"SBB r8,r/m8 register", "1a c1", "al=5 cl=2 cf=1", "al=2 cf=0", 2, nullptr},
        {"SUB r16,r/m16 even", "2b 07", "bw=10 aw=5 mw[20010]=2", "aw=3", 11, nullptr},
        {"SUB r16,r/m16 odd", "2b 07", "bw=11 aw=5 mw[20011]=2", "aw=3", 15, nullptr},
        {"CMP r16,r/m16 odd", "3b 07", "bw=11 aw=5 mw[20011]=5", "aw=5 zf=1", 15, nullptr},
        {"XOR r16,r/m16 register", "33 c0", "aw=1234", "aw=0 zf=1", 2, nullptr},
        {"AND r/m8,r8 memory", "20 07", "bw=10 al=0f m[20010]=3c", "m[20010]=0c", 16, nullptr},
        {"OR r/m16,r16 memory odd", "09 07", "bw=11 aw=0f00 mw[20011]=00f0", "mw[20011]=0ff0", 24, nullptr},
        {"80 ADD byte memory", "80 07 05", "bw=10 m[20010]=1", "m[20010]=6", 18, nullptr},
        {"80 CMP byte memory", "80 3f 05", "bw=10 m[20010]=5", "zf=1 m[20010]=5", 13, nullptr},
        {"80 SUB register", "80 e8 01", "al=0", "al=ff cf=1", 4, nullptr},
        {"81 ADD word even", "81 07 34 12", "bw=10 mw[20010]=1", "mw[20010]=1235", 18, nullptr},
        {"81 ADD word odd", "81 07 34 12", "bw=11 mw[20011]=1", "mw[20011]=1235", 26, nullptr},
        {"81 CMP word even", "81 3f 01 00", "bw=10", "cf=1", 13, nullptr},
        {"81 CMP word odd", "81 3f 01 00", "bw=11", "cf=1", 17, nullptr},
        {"82 XOR byte register", "82 f0 ff", "al=0f", "al=f0 sf=1", 4, nullptr},
        {"83 ADD word sign-extended imm8", "83 c0 ff", "aw=1", "aw=0 zf=1 cf=1", 4, nullptr},
        {"83 AND word memory odd", "83 27 0f", "bw=11 mw[20011]=ffff", "mw[20011]=000f", 26, nullptr},
        {"84 TEST register clears AF", "84 c0", "al=0 af=1", "af=0 zf=1", 2, nullptr},
        {"84 TEST memory", "84 07", "bw=10 al=1 m[20010]=1", "zf=0", 10, nullptr},
        {"85 TEST memory even", "85 07", "bw=10", "zf=1", 10, nullptr},
        {"85 TEST memory odd", "85 07", "bw=11", "zf=1", 14, nullptr},
        {"A8 TEST AL clears AF", "a8 01", "al=1 af=1", "af=0 zf=0", 4, nullptr},
        {"A9 TEST AW", "a9 00 80", "aw=8000", "sf=1", 4, nullptr},
        {"F6/0 TEST keeps AF", "f6 c0 01", "al=1 af=1 cf=1 of=1", "af=1 cf=0 of=0 zf=0", 4, nullptr},
        {"F6/0 TEST memory", "f6 07 01", "bw=10 m[20010]=0", "zf=1", 11, nullptr},
        {"F7/0 TEST memory odd", "f7 07 00 80", "bw=11 mw[20011]=8000", "sf=1", 11, nullptr},
        {"F7/0 TEST register", "f7 c0 ff ff", "aw=0", "zf=1", 4, nullptr},
        {"INC AW overflow keeps CF", "40", "aw=7fff cf=1", "aw=8000 of=1 cf=1 sf=1 af=1", 2, nullptr},
        {"INC SP", "44", "", "sp=101", 2, nullptr},
        {"DEC IY overflow", "4f", "iy=8000", "iy=7fff of=1", 2, nullptr},
        {"FE/0 INC byte memory", "fe 07", "bw=10 m[20010]=ff", "m[20010]=0 zf=1 cf=0", 16, nullptr},
        {"FE/1 DEC byte 0x80", "fe 0f", "bw=10 m[20010]=80", "m[20010]=7f of=1", 16, nullptr},
        {"FE/1 DEC register", "fe c9", "cl=1", "cl=0 zf=1", 2, nullptr},
        {"FF/0 INC word 0x7fff odd", "ff 07", "bw=11 mw[20011]=7fff cf=1", "mw[20011]=8000 of=1 cf=1", 16, nullptr},
        {"FF/1 DEC word register", "ff c8", "aw=0", "aw=ffff sf=1", 2, nullptr},
        {"F6/2 NOT register", "f6 d0", "al=0f cf=1", "al=f0 cf=1", 2, nullptr},
        {"F7/2 NOT memory", "f7 17", "bw=10 mw[20010]=00ff", "mw[20010]=ff00", 16, nullptr},
        {"F6/3 NEG 0x80 keeps OF and AF", "f6 d8", "al=80 of=0 af=1", "al=80 cf=1 of=0 af=1 sf=1", 2, nullptr},
        {"F6/3 NEG 0", "f6 d8", "al=0 cf=1 of=1", "al=0 cf=0 zf=1 of=1", 2, nullptr},
        {"F7/3 NEG memory", "f7 1f", "bw=10 mw[20010]=1", "mw[20010]=ffff cf=1 sf=1", 16, nullptr},
        {"CBW negative", "98", "aw=0080", "aw=ff80", 2, nullptr},
        {"CBW positive", "98", "aw=ff7f", "aw=007f", 2, nullptr},
        {"CWD negative", "99", "aw=8000", "dw=ffff", 4, nullptr},
        {"CWD positive", "99", "aw=7fff dw=1234", "dw=0", 4, nullptr},
        {"CMC", "f5", "cf=1", "cf=0", 2, nullptr},
        {"CLC", "f8", "cf=1", "cf=0", 2, nullptr},
        {"STC", "f9", "", "cf=1", 2, nullptr},
        {"CLI", "fa", "if=1", "if=0", 2, nullptr},
        {"STI", "fb", "", "if=1", 2, nullptr},
        {"CLD", "fc", "df=1", "df=0", 2, nullptr},
        {"STD", "fd", "", "df=1", 2, nullptr},
        {"SAHF leaves OF", "9e", "ah=d5 of=1", "cf=1 pf=1 af=1 zf=1 sf=1 of=1", 3, nullptr},
        {"SAHF clears", "9e", "ah=00 cf=1 zf=1", "cf=0 zf=0 pf=0", 3, nullptr},
        {"LAHF fixes bits 1, 3 and 5", "9f", "cf=1 zf=1 sf=1 af=1 pf=1", "ah=d7", 3, nullptr},
    });
}

// Every opcode of the two-operand family (8 operations x 6 encodings): register form, memory form
// at an even and an odd address, and the result of one operation on known operands.
TEST(NecOps, TwoOperandFamilyEveryOpcode) {
    // Indexed by form = opcode & 7: 0 r/m8,r8; 1 r/m16,r16; 2 r8,r/m8; 3 r16,r/m16; 4 AL,imm8; 5
    // AW,imm16. The register forms cost 2 and the accumulator-immediate forms cost 4.
    const int regCost[6] = {2, 2, 2, 2, 4, 4};
    // Forms 4 and 5 leave the loop body before the memory runs, so only entries 0 to 3 of the
    // memory tables are read. Forms 0 and 1 write memory (16 cycles), while forms 2 and 3 only
    // read it (11 cycles).
    const int memEven[6] = {16, 16, 11, 11, 0, 0};
    // Odd addresses raise only the word forms. Form 1 reads and writes memory and rises by 8, from
    // 16 to 24. Form 3 only reads and rises by 4, from 11 to 15.
    const int memOdd[6] = {16, 24, 11, 15, 0, 0};
    // CMP (k = 7) writes nothing back. Its r/m-destination forms therefore cost the same as the
    // register-destination reads: 11, or 15 for an odd word.
    const int cmpEven[6] = {11, 11, 11, 11, 0, 0};
    const int cmpOdd[6] = {11, 15, 11, 15, 0, 0};
    // d = 0x5A (or 0x125A for words), s = 0x0F (0x0F0F), CF = 1 before.
    auto apply = [](int k, uint32_t d, uint32_t v, uint32_t mask) -> uint32_t {
        // k follows the opcode order of the two-operand block: 0 ADD, 1 OR, 2 ADC, 3 SBB, 4 AND, 5
        // SUB, 6 XOR, 7 CMP. With byte operands 5A and 0F the expected results are ADD 69, OR 5F,
        // ADC 6A, SBB 4A, AND 0A, SUB 4B and XOR 55.
        switch (k) {
        case 0: return (d + v) & mask;
        case 1: return d | v;
        // CF is set to 1 before every run, so ADC adds one more and SBB subtracts one more. For
        // words, SBB gives 125A - 0F0F - 1 = 034A.
        case 2: return (d + v + 1) & mask;
        case 3: return (d - v - 1) & mask;
        case 4: return d & v;
        case 5: return (d - v) & mask;
        case 6: return d ^ v;
        // CMP has no result, so the expected destination is the original d. This checks that no
        // write happens, whether the destination is AL/AW, CW or memory.
        default: return d;
        }
    };
    for (int k = 0; k < 8; k++) {
        for (int form = 0; form < 6; form++) {
            // Opcode = 8 * k + form, for example k = 5 and form = 3 give 0x2B, SUB r16,r/m16.
            const uint8_t op = (uint8_t)(8 * k + form);
            SCOPED_TRACE(testing::Message() << "opcode " << std::hex << int(op));
            // Within every operation of the block the odd forms are the word forms.
            const bool word = form & 1;
            const uint32_t mask = word ? 0xFFFF : 0xFF;
            const uint32_t d = word ? 0x125A : 0x5A, v = word ? 0x0F0F : 0x0F;
            const uint32_t want = apply(k, d, v, mask);
            // Forms 4 and 5 take an immediate of 0F or 0F0F with the accumulator as the only
            // destination, so there is no ModR/M and no memory case to run.
            if (form >= 4) {
                NecMachine m;
                // The two immediate bytes 0F 0F form the little-endian word 0x0F0F, which equals
                // v.
                if (word) m.setup({op, 0x0F, 0x0F});
                else m.setup({op, 0x0F});
                // regs[0] is AW, whose low byte is AL. The masked check below ignores AH in the
                // byte form.
                m.cpu.regs[0] = (uint16_t)d;
                m.cpu.carry_val = 1;
                EXPECT_EQ(m.step(), regCost[form]);
                EXPECT_EQ(m.cpu.regs[0] & mask, want);
                continue;
            }
            // Register form: r/m = AW/AL (rm 0), reg = CW/CL (reg 1).
            {
                NecMachine m;
                // ModR/M C8 is mod 3, reg 1, rm 0, which puts CW/CL in the reg field and AW/AL in
                // r/m.
                m.setup({op, 0xC8});
                // Forms 2 and 3 make the reg operand the destination, so d goes to CW and v to AW.
                // The result is then read back from CW.
                const bool toReg = form >= 2;
                m.cpu.regs[toReg ? 1 : 0] = (uint16_t)d;
                m.cpu.regs[toReg ? 0 : 1] = (uint16_t)v;
                m.cpu.carry_val = 1;
                EXPECT_EQ(m.step(), regCost[form]);
                EXPECT_EQ(m.cpu.regs[toReg ? 1 : 0] & mask, want);
            }
            for (int odd = 0; odd < 2; odd++) {
                NecMachine m;
                m.setup({op, 0x0F});  // [BW], reg = CW/CL
                // ModR/M 0F is mod 0, rm 7, which is [BW] in DS. With DS 2000 and BW 0010 or 0011
                // the physical address is 20010 or 20011.
                const uint32_t ea = 0x20010 + odd;
                m.cpu.regs[3] = (uint16_t)(0x10 + odd);
                const bool toReg = form >= 2;
                if (toReg) {
                    m.cpu.regs[1] = (uint16_t)d;
                    // poke16 writes a whole word even for byte forms. The byte operation uses only
                    // the low byte, and the mask drops the high byte when the result is checked.
                    m.poke16(ea, (uint16_t)v);
                } else {
                    m.cpu.regs[1] = (uint16_t)v;
                    m.poke16(ea, (uint16_t)d);
                }
                m.cpu.carry_val = 1;
                // CMP uses its own costs because it does no write-back. The odd column differs
                // from the even one only for word forms.
                const int cost = k == 7 ? (odd ? cmpOdd[form] : cmpEven[form]) : (odd ? memOdd[form] : memEven[form]);
                EXPECT_EQ(m.step(), cost);
                // A memory destination is read back as a word and masked, so a byte form is judged
                // only on the byte it wrote.
                uint32_t got = toReg ? (m.cpu.regs[1] & mask) : (m.peek16(ea) & mask);
                EXPECT_EQ(got, want);
            }
        }
    }
}

// Covers the default segment of each addressing form, the 64 KB offset wrap, prefix order and the
// REP prefixes. Each segment prefix adds 2 cycles, so CS then ES on an 11-cycle load costs 15. A
// repeated string instruction costs 2 plus its single cost per element: MOVSB (8) moves 3 bytes
// for 2 + 24 = 26, and CMPSB (14) stopping after two pairs costs 2 + 28 = 30. A REP prefix before
// a non-string opcode prints a warning naming the prefix and runs the opcode once.
TEST(NecOps, OperandDecodingAndPrefixes) {
    runTable({
        {"[BP+IX] uses SS", "8a 02", "bp=10 ix=1 m[40011]=5a", "al=5a", 11, nullptr},
        {"[BP] with mod 0 is disp16 in DS", "8a 2e 10 00", "m[20010]=33", "ch=33", 11, nullptr},
        {"[BP+disp8] uses SS", "8a 46 02", "bp=10 m[40012]=44", "al=44", 11, nullptr},
        {"offset wraps at 64 KB", "8a 00", "bw=ffff ix=2 m[20001]=77", "al=77", 11, nullptr},
        {"CS then ES prefix: the inner one wins", "2e 26 8a 07", "bw=10 m[30010]=12", "al=12", 15, nullptr},
        {"SS prefix on a DS form", "36 8a 07", "bw=10 m[40010]=21", "al=21", 13, nullptr},
        {"DS prefix on an SS form", "3e 8a 46 00", "bp=10 m[20010]=31", "al=31", 13, nullptr},
        {"REP MOVSB with CW=0 moves nothing", "f3 a4", "cw=0 ix=10 iy=20 m[20010]=55", "cw=0 m[30020]=0 ix=10", 2, nullptr},
        {"REP MOVSB with CW=3", "f3 a4", "cw=3 ix=10 iy=20 m[20010]=1 m[20011]=2 m[20012]=3",
         "cw=0 ix=13 iy=23 m[30020]=1 m[30021]=2 m[30022]=3 m[30023]=0", 26, nullptr},
        {"REPE CMPSB stops after the second pair", "f3 a6",
         "cw=5 ix=10 iy=20 m[20010]=1 m[20011]=2 m[20012]=3 m[30020]=1 m[30021]=9 m[30022]=3",
         "cw=3 ix=12 iy=22 zf=0", 30, nullptr},
        {"REPE CMPSB first pair differs", "f3 a6", "cw=5 ix=10 iy=20 m[20010]=1 m[30020]=2", "cw=4 ix=11", 16, nullptr},
        {"REPNE SCASB finds the byte", "f2 ae", "cw=a iy=20 al=3 m[30020]=1 m[30021]=2 m[30022]=3",
         "cw=7 iy=23 zf=1", 14, nullptr},
        {"REPNE MOVSB runs the count whatever ZF", "f2 a4", "cw=2 ix=10 iy=20 zf=1", "cw=0 ix=12", 18, nullptr},
        {"REPNC STOSB with CF=1 stores once", "64 aa", "cw=4 iy=20 al=7 cf=1", "cw=3 iy=21 m[30020]=7 m[30021]=0", 6,
         nullptr},
        {"REPNC STOSB with CF=0 stores n", "64 aa", "cw=3 iy=20 al=7", "cw=0 iy=23 m[30022]=7", 14, nullptr},
        {"REPC LODSB with CF=1 runs n", "65 ac", "cw=3 ix=10 cf=1 m[20012]=9", "cw=0 ix=13 al=9", 14, nullptr},
        {"REPC CMPSB stops on CF=0", "65 a6", "cw=3 ix=10 iy=20 m[20010]=1 m[30020]=2 m[20011]=5 m[30021]=2",
         "cw=1 ix=12 cf=0", 30, nullptr},
        {"override after REP applies to the source", "f3 26 a4", "cw=1 ix=10 iy=20 m[30010]=66", "m[30020]=66 cw=0", 12,
         nullptr},
        {"second override after REP is an instruction", "f3 26 2e a4", "cw=5 ix=10 iy=20 m[10010]=67",
         "m[30020]=67 cw=5 ix=11", 12, "010103: REPE invalid\n"},
        {"REPE before a non-string opcode", "f3 90", "", "ip=102", 3, "010102: REPE invalid\n"},
        {"REPNE before a non-string opcode", "f2 90", "", "ip=102", 3, "010102: REPNE invalid\n"},
        {"REPC before a non-string opcode", "65 90", "", "ip=102", 3, "010102: REPC invalid\n"},
        {"REPNC before a non-string opcode", "64 90", "", "ip=102", 3, "010102: REPNC invalid\n"},
        {"REP before TEST AL,imm is not a string form", "f3 a8 01", "al=1", "zf=0 cw=0", 4, "010102: REPE invalid\n"},
    });
}

// Runs every memory ModR/M encoding of MOV r8,r/m8 (8A), 3 mods by 8 rms. Each form is checked
// through the address of its one logged memory access, then run again behind an ES prefix.
TEST(NecOps, EffectiveAddressForms) {
    // BW=1000 BP=2000 IX=0100 IY=0010; disp8 = 0x80 (-128); disp16 = 0x1234.
    struct Row {
        // mod 0 to 2 with rm 0 to 7. The mod 3 register forms make no memory access, so they have
        // no row.
        uint8_t mod, rm;
        // This is the expected 16-bit offset after wrapping. mod 1 rm 5 is IY + disp8 = 0010 -
        // 0080 = FF90, and mod 2 rm 0 is BW + IX + 1234 = 1000 + 0100 + 1234 = 2334.
        uint16_t offset;
        // True where the default segment is SS: rm 2 and 3 (BP plus an index) in every mod, and rm
        // 6 (BP plus a displacement) in mods 1 and 2. mod 0 rm 6 is a direct 16-bit address in DS.
        bool ss;
    };
    const Row rows[] = {
        {0, 0, 0x1100, false}, {0, 1, 0x1010, false}, {0, 2, 0x2100, true}, {0, 3, 0x2010, true},
        {0, 4, 0x0100, false}, {0, 5, 0x0010, false}, {0, 6, 0x1234, false}, {0, 7, 0x1000, false},
        {1, 0, 0x1080, false}, {1, 1, 0x0F90, false}, {1, 2, 0x2080, true},  {1, 3, 0x1F90, true},
        {1, 4, 0x0080, false}, {1, 5, 0xFF90, false}, {1, 6, 0x1F80, true},  {1, 7, 0x0F80, false},
        {2, 0, 0x2334, false}, {2, 1, 0x2244, false}, {2, 2, 0x3334, true},  {2, 3, 0x3244, true},
        {2, 4, 0x1334, false}, {2, 5, 0x1244, false}, {2, 6, 0x3234, true},  {2, 7, 0x2234, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "mod " << int(r.mod) << " rm " << int(r.rm));
        NecMachine m;
        // Reg field 0 selects AL as the destination, so the second byte holds just mod and rm.
        std::vector<uint8_t> code = {0x8A, (uint8_t)((r.mod << 6) | r.rm)};
        // As disp8, 0x80 sign-extends to -128, so the rows test subtraction and wrap below zero.
        if (r.mod == 1) code.push_back(0x80);
        // mod 2 and the direct mod 0 rm 6 form take a 16-bit displacement, stored low byte first
        // as 34 12.
        if (r.mod == 2 || (r.mod == 0 && r.rm == 6)) {
            code.push_back(0x34);
            code.push_back(0x12);
        }
        m.setup(code);
        nectest::applyState(m, "bw=1000 bp=2000 ix=0100 iy=0010");
        // All 24 forms are expected to cost the same 11 cycles.
        EXPECT_EQ(m.step(), 11);
        // ASSERT ends this row before log[0] is indexed if the instruction did not make exactly
        // one logged access.
        ASSERT_EQ(m.log.size(), 1u);
        // Physical address = segment * 16 + offset, using SS 4000 or DS 2000. For example, mod 0
        // rm 2 (BP+IX) reads 40000 + 2100 = 42100.
        EXPECT_EQ(m.log[0].address, (r.ss ? 0x40000u : 0x20000u) + r.offset);
        // IP must step past the opcode, the ModR/M and any displacement, ending at 102, 103 or
        // 104.
        EXPECT_EQ(m.cpu.ip, 0x100 + code.size());
        // The same form behind an ES override reads from ES.
        NecMachine o;
        std::vector<uint8_t> pre = code;
        // The ES prefix replaces the SS default as well as the DS one, so every form reads at
        // 30000 + offset.
        pre.insert(pre.begin(), 0x26);
        o.setup(pre);
        nectest::applyState(o, "bw=1000 bp=2000 ix=0100 iy=0010");
        o.step();
        ASSERT_EQ(o.log.size(), 1u);
        EXPECT_EQ(o.log[0].address, 0x30000u + r.offset);
        // seg_prefix is expected to be back at 0 after the step, so an override does not carry
        // into the next instruction.
        EXPECT_EQ(o.cpu.seg_prefix, 0);
    }
}

// Covers moves, exchanges, pointer loads, stack and frame instructions. With SS 4000 and SP 0100,
// the first pushed word lands at 400fe. In "LEA wraps the offset", FFFF + 0 + 5 wraps to 0004 and
// no memory is touched. In "LDS segment word wraps in 64 KB", the segment word at offset FFFE + 2
// wraps to 20000. PUSHA stores AW, CW, DW, BW, the original SP, BP, IX and IY downward from 400fe.
// POPA skips the saved SP word, so the 9999 there is dropped and SP ends at 100.
TEST(NecOps, DataMovementAndStack) {
    runTable({
        {"MOV r/m8,r8 register", "88 c1", "al=5", "cl=5", 2, nullptr},
        {"MOV r/m8,r8 memory", "88 07", "bw=11 al=5", "m[20011]=5", 9, nullptr},
        {"MOV r/m16,r16 even", "89 07", "bw=10 aw=1234", "mw[20010]=1234", 9, nullptr},
        {"MOV r/m16,r16 odd", "89 07", "bw=11 aw=1234", "mw[20011]=1234", 13, nullptr},
        {"MOV r8,r/m8 memory", "8a 07", "bw=10 m[20010]=7f", "al=7f", 11, nullptr},
        {"MOV r8,r/m8 register", "8a e0", "al=12", "ah=12", 2, nullptr},
        {"MOV r16,r/m16 even", "8b 07", "bw=10 mw[20010]=beef", "aw=beef", 11, nullptr},
        {"MOV r16,r/m16 odd", "8b 07", "bw=11 mw[20011]=beef", "aw=beef", 15, nullptr},
        {"MOV r16,r/m16 register", "8b c3", "bw=4321", "aw=4321", 2, nullptr},
        {"MOV r/m16,sreg register", "8c d8", "", "aw=2000", 2, nullptr},
        {"MOV r/m16,sreg even", "8c 07", "bw=10", "mw[20010]=3000", 10, nullptr},
        {"MOV r/m16,sreg odd", "8c 07", "bw=11", "mw[20011]=3000", 14, nullptr},
        {"MOV sreg,r/m16 register", "8e d8", "aw=5000", "ds=5000", 2, nullptr},
        {"MOV sreg,r/m16 even", "8e 07", "bw=10 mw[20010]=6000", "es=6000", 11, nullptr},
        {"MOV sreg,r/m16 odd", "8e 17", "bw=11 mw[20011]=6000", "ss=6000", 15, nullptr},
        {"MOV AL,[disp16]", "a0 10 00", "m[20010]=42", "al=42", 10, nullptr},
        {"MOV AW,[disp16] even", "a1 10 00", "mw[20010]=4242", "aw=4242", 10, nullptr},
        {"MOV AW,[disp16] odd", "a1 11 00", "mw[20011]=4242", "aw=4242", 14, nullptr},
        {"MOV [disp16],AL", "a2 10 00", "al=9", "m[20010]=9", 9, nullptr},
        {"MOV [disp16],AW even", "a3 10 00", "aw=1234", "mw[20010]=1234", 9, nullptr},
        {"MOV [disp16],AW odd", "a3 11 00", "aw=1234", "mw[20011]=1234", 13, nullptr},
        {"MOV AL,[disp16] with ES override", "26 a0 10 00", "m[30010]=43", "al=43", 12, nullptr},
        {"MOV CL,imm8", "b1 34", "", "cl=34", 4, nullptr},
        {"MOV BH,imm8", "b7 12", "", "bh=12 bw=1200", 4, nullptr},
        {"MOV AW,imm16", "b8 34 12", "", "aw=1234", 4, nullptr},
        {"MOV IY,imm16", "bf 34 12", "", "iy=1234", 4, nullptr},
        {"MOV r/m8,imm8 memory", "c6 07 55", "bw=11", "m[20011]=55", 11, nullptr},
        {"MOV r/m8,imm8 register ignores reg field", "c6 f8 55", "", "al=55", 4, nullptr},
        {"MOV r/m16,imm16 memory odd", "c7 07 34 12", "bw=11", "mw[20011]=1234", 15, nullptr},
        {"MOV r/m16,imm16 memory even", "c7 47 02 34 12", "bw=10", "mw[20012]=1234", 15, nullptr},
        {"MOV r/m16,imm16 register", "c7 c1 34 12", "", "cw=1234", 4, nullptr},
        {"LEA wraps the offset", "8d 42 05", "bp=ffff ix=0", "aw=4", 4, nullptr},
        {"LES odd", "c4 07", "bw=11 mw[20011]=1234 mw[20013]=5678", "aw=1234 es=5678", 26, nullptr},
        {"LDS even", "c5 1f", "bw=10 mw[20010]=1111 mw[20012]=2222", "bw=1111 ds=2222", 18, nullptr},
        {"LDS segment word wraps in 64 KB", "c5 07", "bw=fffe mw[2fffe]=1111 mw[20000]=3333", "aw=1111 ds=3333", 18,
         nullptr},
        {"XCHG r/m8,r8 memory", "86 07", "bw=10 al=1 m[20010]=2", "al=2 m[20010]=1", 18, nullptr},
        {"XCHG r/m8,r8 register", "86 c4", "aw=1234", "aw=3412", 3, nullptr},
        {"XCHG r/m16,r16 even", "87 07", "bw=10 aw=1 mw[20010]=2", "aw=2 mw[20010]=1", 16, nullptr},
        {"XCHG r/m16,r16 odd", "87 07", "bw=11 aw=1 mw[20011]=2", "aw=2 mw[20011]=1", 24, nullptr},
        {"XCHG r16,r16", "87 cb", "cw=1 bw=2", "cw=2 bw=1", 3, nullptr},
        {"NOP", "90", "", "ip=101", 3, nullptr},
        {"XCHG AW,CW", "91", "aw=1 cw=2", "aw=2 cw=1", 3, nullptr},
        {"XCHG AW,IY", "97", "aw=1 iy=2", "aw=2 iy=1", 3, nullptr},
        {"XLAT", "d7", "bw=10 al=5 m[20015]=77", "al=77", 9, nullptr},
        {"XLAT wraps the offset", "d7", "bw=ffff al=2 m[20001]=66", "al=66", 9, nullptr},
        {"XLAT with CS override", "2e d7", "bw=10 al=5 m[10015]=78", "al=78", 11, nullptr},
        {"PUSH AW", "50", "aw=1234", "sp=fe mw[400fe]=1234", 8, nullptr},
        {"PUSH SP pushes the decremented SP", "54", "", "sp=fe mw[400fe]=00fe", 8, nullptr},
        {"POP CW", "59", "mw[40100]=4321", "cw=4321 sp=102", 8, nullptr},
        {"POP SP keeps the popped value", "5c", "mw[40100]=1234", "sp=1234", 8, nullptr},
        {"PUSH ES", "06", "", "mw[400fe]=3000", 8, nullptr},
        {"PUSH CS", "0e", "", "mw[400fe]=1000", 8, nullptr},
        {"PUSH SS", "16", "", "mw[400fe]=4000", 8, nullptr},
        {"PUSH DS", "1e", "", "mw[400fe]=2000", 8, nullptr},
        {"POP ES", "07", "mw[40100]=7777", "es=7777 sp=102", 8, nullptr},
        {"POP SS", "17", "mw[40100]=4100", "ss=4100 sp=102", 8, nullptr},
        {"POP DS", "1f", "mw[40100]=7777", "ds=7777 sp=102", 8, nullptr},
        {"PUSH imm16 even", "68 34 12", "", "sp=fe mw[400fe]=1234", 8, nullptr},
        {"PUSH imm16 odd", "68 34 12", "sp=101", "sp=ff mw[400ff]=1234", 12, nullptr},
        {"PUSH imm8 sign-extended", "6a ff", "", "mw[400fe]=ffff", 7, nullptr},
        {"PUSH imm8 odd", "6a 01", "sp=101", "mw[400ff]=0001", 11, nullptr},
        {"POP r/m16 memory", "8f 07", "bw=10 mw[40100]=abcd", "mw[20010]=abcd sp=102", 21, nullptr},
        {"POP r/m16 register", "8f c3", "mw[40100]=abcd", "bw=abcd", 21, nullptr},
        {"PUSH r/m16 memory", "ff 37", "bw=10 mw[20010]=5555", "mw[400fe]=5555", 4, nullptr},
        {"PUSH r/m16 register", "ff f0", "aw=6666", "mw[400fe]=6666", 4, nullptr},
        {"PUSHA", "60", "aw=1 cw=2 dw=3 bw=4 bp=6 ix=7 iy=8",
         "sp=f0 mw[400fe]=1 mw[400fc]=2 mw[400fa]=3 mw[400f8]=4 mw[400f6]=100 mw[400f4]=6 mw[400f2]=7 mw[400f0]=8", 35,
         nullptr},
        {"POPA drops the SP word", "61",
         "sp=f0 mw[400f0]=8 mw[400f2]=7 mw[400f4]=6 mw[400f6]=9999 mw[400f8]=4 mw[400fa]=3 mw[400fc]=2 mw[400fe]=1",
         "iy=8 ix=7 bp=6 bw=4 dw=3 cw=2 aw=1 sp=100", 43, nullptr},
        {"PUSHF after reset has MD set", "9c", "", "mw[400fe]=f002", 8, nullptr},
        {"POPF", "9d", "mw[40100]=0ed5", "cf=1 pf=1 af=1 zf=1 sf=1 tf=0 if=1 df=1 of=1 md=0 sp=102", 8, nullptr},
        {"ENTER 8,0", "c8 08 00 00", "bp=1234", "sp=f6 bp=fe mw[400fe]=1234", 23, nullptr},
        {"ENTER 8,1 pushes the new BP", "c8 08 00 01", "bp=1234", "bp=fe sp=f4 mw[400f4]=00fe", 23, nullptr},
        {"ENTER 8,3 copies two frame pointers below the locals", "c8 08 00 03",
         "bp=1234 mw[400fc]=aaaa mw[400fa]=bbbb", "bp=fe sp=f0 mw[400f4]=aaaa mw[400f2]=bbbb mw[400f0]=00fe", 55,
         nullptr},
        {"LEAVE", "c9", "bp=f0 mw[400f0]=1234", "sp=f2 bp=1234", 8, nullptr},
    });
}

// Conditional jumps come first, then loops, jumps, calls, returns, interrupts and BOUND. Interrupt
// rows put the vector at 4 * type: INT3 reads 000c, INT 21 reads 0084, INTO reads 0010 and BOUND
// reads 0014. They also expect flags, CS and the return IP pushed in that order at 400fe, 400fc
// and 400fa.
TEST(NecOps, ControlTransfer) {
    // Jcc at 1000:0100 with displacement 0x10: taken lands at 0x112, not taken at 0x102.
    struct Jcc {
        // Opcode 70 to 7F, followed by rel8 0x10 in the setup code.
        uint8_t op;
        // Flag settings, written as applyState strings, under which the branch must and must not
        // be taken. In each row the two strings differ in exactly one flag, which pins the flag
        // the condition depends on.
        const char* taken;
        const char* notTaken;
    };
    const Jcc jcc[] = {
        {0x70, "of=1", "of=0"},
        {0x71, "of=0", "of=1"},
        {0x72, "cf=1", "cf=0"},
        {0x73, "cf=0", "cf=1"},
        {0x74, "zf=1", "zf=0"},
        {0x75, "zf=0", "zf=1"},
        {0x76, "cf=0 zf=1", "cf=0 zf=0"},
        {0x77, "cf=0 zf=0", "cf=1 zf=0"},
        {0x78, "sf=1", "sf=0"},
        {0x79, "sf=0", "sf=1"},
        {0x7a, "pf=1", "pf=0"},
        {0x7b, "pf=0", "pf=1"},
        {0x7c, "sf=1 of=0 zf=0", "sf=1 of=0 zf=1"},  // JL includes ZF
        {0x7d, "sf=1 of=0 zf=1", "sf=1 of=0 zf=0"},  // JGE includes ZF
        {0x7e, "sf=0 of=1 zf=0", "sf=0 of=0 zf=0"},
        {0x7f, "sf=1 of=1 zf=0", "sf=1 of=1 zf=1"},
    };
    for (const Jcc& j : jcc) {
        for (int taken = 0; taken < 2; taken++) {
            SCOPED_TRACE(testing::Message() << std::hex << int(j.op) << (taken ? " taken" : " not taken"));
            NecMachine m;
            m.setup({j.op, 0x10});
            nectest::applyState(m, taken ? j.taken : j.notTaken);
            // A taken branch costs 10 cycles and a branch not taken costs 4.
            EXPECT_EQ(m.step(), taken ? 10 : 4);
            // The taken target is the next IP, 0102, plus the sign-extended 0x10, which gives
            // 0112.
            EXPECT_EQ(m.cpu.ip, taken ? 0x112 : 0x102);
            EXPECT_EQ(m.cpu.prefetch_count, 0);  // the queue is emptied either way
        }
    }
    // Worked targets: JMP rel8 fe lands at 102 - 2 = 100, JMP rel16 1000 at 103 + 1000 = 1103, and
    // CALL rel16 0100 pushes 0103 and lands at 203. LOOP with CW=0 is taken because the decrement
    // gives ffff, which is not zero. RET imm16 4 leaves SP at 100 + 2 + 4 = 106. BOUND compares
    // unsigned, so ffff lies above the upper bound 20 and the row expects interrupt 5 to 0000:0300
    // with 0102 pushed.
    runTable({
        {"LOOPNE taken", "e0 10", "cw=2 zf=0", "cw=1 ip=112", 14, nullptr},
        {"LOOPNE not taken on ZF", "e0 10", "cw=2 zf=1", "cw=1 ip=102", 5, nullptr},
        {"LOOPE taken", "e1 10", "cw=2 zf=1", "cw=1 ip=112", 14, nullptr},
        {"LOOPE not taken", "e1 10", "cw=2 zf=0", "cw=1 ip=102", 5, nullptr},
        {"LOOP with CW=1 falls through", "e2 10", "cw=1", "cw=0 ip=102", 5, nullptr},
        {"LOOP with CW=0 wraps and is taken", "e2 10", "cw=0", "cw=ffff ip=112", 13, nullptr},
        {"JCXZ taken", "e3 10", "cw=0", "ip=112", 13, nullptr},
        {"JCXZ not taken", "e3 10", "cw=1", "ip=102", 5, nullptr},
        {"JMP rel8 backwards", "eb fe", "", "ip=100", 12, nullptr},
        {"JMP rel16", "e9 00 10", "", "ip=1103", 15, nullptr},
        {"JMP far", "ea 34 12 00 50", "", "ip=1234 cs=5000", 27, nullptr},
        {"CALL rel16", "e8 00 01", "", "ip=203 sp=fe mw[400fe]=0103", 24, nullptr},
        {"CALL far even SP", "9a 34 12 00 50", "", "ip=1234 cs=5000 sp=fc mw[400fe]=1000 mw[400fc]=0105", 21,
         nullptr},
        {"CALL far odd SP", "9a 34 12 00 50", "sp=101", "sp=fd mw[400ff]=1000 mw[400fd]=0105", 29, nullptr},
        {"CALL register", "ff d0", "aw=2000", "ip=2000 mw[400fe]=0102", 16, nullptr},
        {"CALL memory", "ff 17", "bw=10 mw[20010]=3000", "ip=3000 mw[400fe]=0102", 20, nullptr},
        {"CALL far memory", "ff 1f", "bw=10 mw[20010]=1234 mw[20012]=5000",
         "cs=5000 ip=1234 sp=fc mw[400fe]=1000 mw[400fc]=0102", 26, nullptr},
        {"JMP register", "ff e0", "aw=2000", "ip=2000", 13, nullptr},
        {"JMP memory", "ff 27", "bw=10 mw[20010]=3000", "ip=3000", 13, nullptr},
        {"JMP far memory", "ff 2f", "bw=10 mw[20010]=1234 mw[20012]=5000", "cs=5000 ip=1234", 15, nullptr},
        {"RET", "c3", "mw[40100]=0500", "ip=500 sp=102", 19, nullptr},
        {"RET imm16", "c2 04 00", "mw[40100]=0500", "ip=500 sp=106", 24, nullptr},
        {"RETF", "cb", "mw[40100]=0500 mw[40102]=6000", "ip=500 cs=6000 sp=104", 29, nullptr},
        {"RETF imm16", "ca 04 00", "mw[40100]=0500 mw[40102]=6000", "ip=500 cs=6000 sp=108", 32, nullptr},
        {"INT3", "cc", "mw[c]=0400 mw[e]=7000 if=1 tf=1",
         "cs=7000 ip=400 sp=fa mw[400fe]=f302 mw[400fc]=1000 mw[400fa]=0101 if=0 tf=0", 58, nullptr},
        {"INT imm8", "cd 21", "mw[84]=0400 mw[86]=7000 if=1", "cs=7000 ip=400 mw[400fe]=f202 mw[400fa]=0102 if=0",
         58, nullptr},
        {"INTO without OF", "ce", "", "ip=101 sp=100", 3, nullptr},
        {"INTO with OF", "ce", "of=1 mw[10]=0400 mw[12]=7000", "cs=7000 ip=400 mw[400fa]=0101", 60, nullptr},
        {"IRET", "cf", "mw[40100]=0500 mw[40102]=6000 mw[40104]=0202", "ip=500 cs=6000 sp=106 if=1 md=0", 47, nullptr},
        {"BOUND in range", "62 07", "bw=10 aw=15 mw[20010]=10 mw[20012]=20", "ip=102", 20,
         "010102: bound 0020 high 0010 low 0015 tmp\n"},
        {"BOUND compares unsigned", "62 07", "bw=10 aw=ffff mw[20010]=10 mw[20012]=20 mw[14]=0300 mw[16]=0000",
         "ip=300 cs=0 mw[400fa]=0102", 28, "000300: bound 0020 high 0010 low ffff tmp\n"},
        {"POLL with the input high falls through", "9b", "", "ip=101", 5, nullptr},
        {"BUSLOCK", "f0", "", "ip=101", 2, "010101: Warning - BUSLOCK\n"},
    });
}

// Covers single string instructions without REP. The source is DS:IX and the destination ES:IY,
// stepping by 1 or 2 and downward when DF=1; for example, LODSB at IX ffff wraps IX to 0. A CS
// override moves only the source side, since STOSB still writes ES:0010. Port instructions cost 4
// more for a word at an odd port, for example IN AW,DW costs 8 at port 300 and 12 at port 301.
TEST(NecOps, StringAndPorts) {
    runTable({
        {"MOVSB", "a4", "ix=10 iy=20 m[20010]=5a", "m[30020]=5a ix=11 iy=21", 8, nullptr},
        {"MOVSB with DF=1", "a4", "ix=10 iy=20 df=1 m[20010]=5a", "m[30020]=5a ix=f iy=1f", 8, nullptr},
        {"MOVSW odd costs the same", "a5", "ix=11 iy=21 mw[20011]=1234", "mw[30021]=1234 ix=13 iy=23", 16, nullptr},
        {"CMPSB source minus destination", "a6", "ix=10 iy=20 m[20010]=1 m[30020]=2", "cf=1 zf=0 sf=1 ix=11 iy=21",
         14, nullptr},
        {"CMPSW", "a7", "ix=11 iy=21 mw[20011]=5 mw[30021]=5", "zf=1 ix=13 iy=23", 14, nullptr},
        {"STOSB", "aa", "iy=20 al=7", "m[30020]=7 iy=21", 4, nullptr},
        {"STOSW even", "ab", "iy=20 aw=1234", "mw[30020]=1234 iy=22", 4, nullptr},
        {"STOSW odd", "ab", "iy=21 aw=1234", "mw[30021]=1234 iy=23", 8, nullptr},
        {"LODSB wraps IX", "ac", "ix=ffff m[2ffff]=3c", "al=3c ix=0", 4, nullptr},
        {"LODSW even", "ad", "ix=10 mw[20010]=abcd", "aw=abcd ix=12", 4, nullptr},
        {"LODSW odd", "ad", "ix=11 mw[20011]=abcd", "aw=abcd ix=13", 8, nullptr},
        {"SCASB", "ae", "iy=20 al=5 m[30020]=5", "zf=1 iy=21", 4, nullptr},
        {"SCASW odd", "af", "iy=11 aw=1", "iy=13 cf=0 zf=0", 8, nullptr},
        {"SCASW even with DF=1", "af", "iy=10 aw=0 mw[30010]=1 df=1", "iy=e cf=1", 4, nullptr},
        {"CS override on LODSB", "2e ac", "ix=10 m[10010]=99", "al=99", 6, nullptr},
        {"CS override leaves STOSB on ES", "2e aa", "iy=10 al=4", "m[30010]=4 m[10010]=0", 6, nullptr},
        {"INMB", "6c", "dw=5 iy=20 p[5]=33", "m[30020]=33 iy=21", 8, nullptr},
        {"INMW", "6d", "dw=5 iy=20 p[5]=4433", "mw[30020]=4433 iy=22", 10, nullptr},
        {"OUTMB", "6e", "dw=5 ix=10", "ix=11", 8, nullptr},
        {"OUTMW", "6f", "dw=5 ix=11", "ix=13", 10, nullptr},
        {"IN AL,imm8", "e4 40", "p[40]=12", "al=12", 9, nullptr},
        {"IN AW,imm8 even", "e5 40", "p[40]=1234", "aw=1234", 9, nullptr},
        {"IN AW,imm8 odd", "e5 41", "p[41]=1234", "aw=1234", 13, nullptr},
        {"OUT imm8,AL", "e6 40", "", "", 8, nullptr},
        {"OUT imm8,AW even", "e7 40", "", "", 8, nullptr},
        {"OUT imm8,AW odd", "e7 41", "", "", 12, nullptr},
        {"IN AL,DW", "ec", "dw=300 p[300]=5", "al=5", 8, nullptr},
        {"IN AW,DW even", "ed", "dw=300 p[300]=5", "aw=5", 8, nullptr},
        {"IN AW,DW odd", "ed", "dw=301 p[301]=5", "aw=5", 12, nullptr},
        {"OUT DW,AL", "ee", "dw=300", "", 8, nullptr},
        {"OUT DW,AW even", "ef", "dw=300", "", 8, nullptr},
        {"OUT DW,AW odd", "ef", "dw=301", "", 12, nullptr},
    });
}

// OUTMW reads the word at DS:IX, here 20010, and sends it to the port in DW. The machine is
// expected to record exactly one call, with kind 'o', width 16, port 1234 and value BEEF.
TEST(NecOps, PortCallsCarryPortAndValue) {
    NecMachine m;
    m.setup({0x6F});  // OUTMW
    nectest::applyState(m, "dw=1234 ix=10 mw[20010]=beef");
    m.step();
    // ASSERT guards ports[0], so a missing call fails before the entry is indexed.
    ASSERT_EQ(m.ports.size(), 1u);
    EXPECT_EQ(m.ports[0].kind, 'o');
    EXPECT_EQ(m.ports[0].width, 16);
    EXPECT_EQ(m.ports[0].port, 0x1234u);
    EXPECT_EQ(m.ports[0].value, 0xBEEFu);
}

// Counted shifts and rotates cost 7 plus the count. Counts larger than the width still rotate
// correctly: ROL byte by 9 acts like a rotate by 1 (81 to 03), and RCL through a 9-bit value by
// 255 acts like 255 mod 9 = 3 (81 with CF 0 to 0a), costing 262. Divide errors go through vector 0
// at 0000:0000. IDIV -7 by 2 gives quotient fd (-3) and remainder ff (-1). AAM and AAD use base 10
// whatever their immediate byte, so 2a splits into 4 and 2.
TEST(NecOps, ShiftsMultiplyDivideDecimal) {
    runTable({
        {"ROL AL,1", "d0 c0", "al=80", "al=01 cf=1 of=1", 6, nullptr},
        {"ROL AL,CL with CL=1 leaves OF", "d2 c0", "al=80 cl=1 of=0", "al=01 cf=1 of=0", 8, nullptr},
        {"ROR AL,1", "d0 c8", "al=01", "al=80 cf=1 of=1", 6, nullptr},
        {"RCL AL,1", "d0 d0", "al=80 cf=1", "al=01 cf=1 of=1", 6, nullptr},
        {"RCR AL,1", "d0 d8", "al=0 cf=1", "al=80 cf=0 of=1", 6, nullptr},
        {"SHL AL,1", "d0 e0", "al=c0", "al=80 cf=1 of=0 sf=1", 7, nullptr},
        {"SHR AL,1", "d0 e8", "al=81", "al=40 cf=1 of=1", 7, nullptr},
        {"SAR AL,1", "d0 f8", "al=81", "al=c0 cf=1 of=0", 7, nullptr},
        {"rotate by 1 keeps SF ZF PF", "d0 c0", "al=0 zf=0 sf=1 pf=0", "zf=0 sf=1 pf=0", 6, nullptr},
        {"ROL word memory", "d1 07", "bw=11 mw[20011]=8001", "mw[20011]=0003 cf=1", 16, nullptr},
        {"SHL word memory", "d1 27", "bw=10 mw[20010]=4000", "mw[20010]=8000 of=1 cf=0", 17, nullptr},
        {"RCR word register", "d1 d8", "aw=0001 cf=1", "aw=8000 cf=1 of=1", 6, nullptr},
        {"D0/6 is undefined", "d0 f0", "al=1", "al=1", 6, "010102: Undefined opcode 0xd0 0x30 (SHLA)\n"},
        {"D1/6 is undefined", "d1 37", "bw=10", "", 16, "010102: Undefined opcode 0xd1 0x30 (SHLA)\n"},
        {"SHL AL,CL with CL=0 changes nothing", "d2 e0", "al=ff cl=0 cf=1 zf=1", "al=ff cf=1 zf=1", 7, nullptr},
        {"SHL AL,CL with CL=9", "d2 e0", "al=ff cl=9", "al=0 cf=0 zf=1", 16, nullptr},
        {"ROL AL,CL by 9", "d2 c0", "al=81 cl=9", "al=03 cf=1", 16, nullptr},
        {"RCR AL,CL by 9 is the identity", "d2 d8", "al=81 cl=9 cf=0", "al=81 cf=0", 16, nullptr},
        {"RCL AL,CL by 255", "d2 d0", "al=81 cl=ff cf=0", "al=0a cf=0", 262, nullptr},
        {"ROR word by 17", "d3 c8", "aw=0001 cl=11", "aw=8000 cf=1", 24, nullptr},
        {"SHR word memory by CL", "d3 2f", "bw=10 cl=4 mw[20010]=00f8", "mw[20010]=000f cf=1", 23, nullptr},
        {"D2/6 with CL=0 prints nothing", "d2 f0", "cl=0", "", 7, nullptr},
        {"D2/6 is undefined", "d2 f0", "cl=3", "", 7, "010102: Undefined opcode 0xd2 0x30 (SHLA)\n"},
        {"D3/6 is undefined", "d3 f0", "cl=3", "", 7, "010102: Undefined opcode 0xd3 0x30 (SHLA)\n"},
        {"SHL AL,imm8", "c0 e0 04", "al=0f", "al=f0 cf=0 sf=1", 11, nullptr},
        {"SHL word memory,imm8", "c1 27 02", "bw=10 mw[20010]=c001", "mw[20010]=0004 cf=1", 21, nullptr},
        {"C0/6 is undefined", "c0 f0 01", "", "ip=103", 7, "010103: Undefined opcode 0xc0 0x30 (SHLA)\n"},
        {"C1/6 is undefined", "c1 f0 01", "", "ip=103", 7, "010103: Undefined opcode 0xc1 0x30 (SHLA)\n"},
        {"C0/6 with count 0 prints nothing", "c0 f0 00", "", "ip=103", 7, nullptr},
        {"MUL byte", "f6 e1", "al=10 cl=10", "aw=0100 cf=1 of=1", 30, nullptr},
        {"MUL byte small", "f6 e1", "al=10 cl=2 cf=1 of=1", "aw=0020 cf=0 of=0", 30, nullptr},
        {"MUL byte memory", "f6 27", "bw=10 al=3 m[20010]=4", "aw=000c", 36, nullptr},
        {"IMUL byte -1 x 1 sets CF", "f6 e9", "al=ff cl=1", "aw=ffff cf=1 of=1", 30, nullptr},
        {"IMUL byte memory", "f6 2f", "bw=10 al=3 m[20010]=2", "aw=0006 cf=0", 36, nullptr},
        {"MUL word", "f7 e3", "aw=ffff bw=2", "dw=1 aw=fffe cf=1", 30, nullptr},
        {"MUL word memory", "f7 27", "bw=10 aw=2 mw[20010]=3", "dw=0 aw=6 cf=0", 36, nullptr},
        {"IMUL word negative", "f7 eb", "aw=ffff bw=1", "dw=ffff aw=ffff cf=1 of=1", 30, nullptr},
        {"IMUL word memory", "f7 2f", "bw=10 aw=2 mw[20010]=3", "dw=0 aw=6 cf=0", 36, nullptr},
        {"IMUL AW,CW,imm16", "69 c1 ff 7f", "cw=2", "aw=fffe cf=1 of=1", 38, nullptr},
        {"IMUL memory,imm16", "69 07 03 00", "bw=10 mw[20010]=fffe", "aw=fffa cf=0 of=0", 47, nullptr},
        {"IMUL AW,CW,imm8", "6b c1 03", "cw=2", "aw=6 cf=0", 31, nullptr},
        {"IMUL memory,imm8", "6b 07 ff", "bw=10 mw[20010]=8000", "aw=8000 cf=1", 39, nullptr},
        {"DIV byte", "f6 f1", "aw=0007 cl=2", "al=3 ah=1", 43, nullptr},
        {"DIV byte memory", "f6 37", "bw=10 aw=0064 m[20010]=a", "al=a ah=0", 53, nullptr},
        {"DIV byte quotient too large", "f6 f1", "aw=0400 cl=2 mw[0]=0300 mw[2]=0000",
         "aw=0400 cs=0 ip=300 mw[400fa]=0102", 8, nullptr},
        {"DIV byte by zero", "f6 f1", "aw=0400 cl=0", "aw=0400 cs=0 ip=0", 51, nullptr},
        {"IDIV byte -256 / 1", "f6 f9", "aw=ff00 cl=1", "al=0 ah=0", 43, nullptr},
        {"IDIV byte 256 / 1 overflows", "f6 f9", "aw=0100 cl=1", "aw=0100 cs=0", 8, nullptr},
        {"IDIV byte -7 / 2", "f6 f9", "aw=fff9 cl=2", "al=fd ah=ff", 43, nullptr},
        {"IDIV byte memory", "f6 3f", "bw=10 aw=0009 m[20010]=fe", "al=fc ah=1", 53, nullptr},
        {"DIV word", "f7 f1", "dw=1 aw=0 cw=2", "aw=8000 dw=0", 43, nullptr},
        {"DIV word quotient too large", "f7 f1", "dw=2 aw=0 cw=2", "dw=2 aw=0 cs=0", 8, nullptr},
        {"DIV word memory by zero", "f7 37", "bw=10 dw=2 aw=0", "dw=2 cs=0", 61, nullptr},
        {"IDIV word 0x80000000 / -1", "f7 f9", "dw=8000 aw=0 cw=ffff", "dw=8000 aw=0 cw=ffff cs=0", 8, nullptr},
        {"IDIV word -7 / 2", "f7 f9", "dw=ffff aw=fff9 cw=2", "aw=fffd dw=ffff", 43, nullptr},
        {"IDIV word memory", "f7 3f", "bw=10 dw=0 aw=64 mw[20010]=fff6", "aw=fff6 dw=0", 53, nullptr},
        {"DAA 0x9A", "27", "al=9a", "al=00 cf=1 zf=1 af=1", 3, nullptr},
        {"DAA low nibble only", "27", "al=0f", "al=15 cf=0 af=1", 3, nullptr},
        {"DAA keeps OF", "27", "al=12 of=1", "al=12 of=1 af=0 cf=0", 3, nullptr},
        {"DAS low nibble", "2f", "al=1f", "al=19 af=1 cf=0", 3, nullptr},
        {"DAS with carry", "2f", "al=00 cf=1", "al=a0 cf=1 sf=1", 3, nullptr},
        {"AAA 0xF5 with AF", "37", "al=f5 ah=0 af=1", "al=0b ah=2 af=1 cf=1", 7, nullptr},
        {"AAA 0xFA", "37", "al=fa ah=0", "al=0 ah=1 af=1 cf=1", 7, nullptr},
        {"AAA no adjust", "37", "al=35 ah=0 af=0 cf=1", "al=05 ah=0 af=0 cf=0", 7, nullptr},
        {"AAS 0x0F", "3f", "al=0f ah=5", "al=09 ah=4 af=1 cf=1", 7, nullptr},
        {"AAS new AL below 6 takes 2 from AH", "3f", "al=0a ah=5", "al=04 ah=3 af=1 cf=1", 7, nullptr},
        {"AAS no adjust", "3f", "al=38 ah=5 cf=1", "al=08 ah=5 af=0 cf=0", 7, nullptr},
        {"AAM ignores its immediate", "d4 10", "al=2a", "ah=4 al=2 zf=0 sf=0 pf=0", 15, nullptr},
        {"AAM of 0", "d4 0a", "al=0 cf=1", "aw=0 zf=1 cf=1", 15, nullptr},
        {"AAD ignores its immediate", "d5 10", "ah=4 al=2", "al=2a ah=0 pf=0", 7, nullptr},
    });
}

// Shift counts 0, 1, 7, 8, 9, 16, 17, 31, 32 and 255 on 0x81 (byte) and 0x8001 (word); cost 7 + n
// (nothing more for 0).
TEST(NecOps, ShiftCounts) {
    // Each row is one SHL, SHR or SAR by CL applied to BL or BW.
    struct Row {
        uint8_t op;  // reg field: 4 SHL, 5 SHR, 7 SAR
        // Selects opcode D3 with operand 8001 instead of D2 with 81.
        bool word;
        // The count goes into CW, so CL = n. Counts past the operand width are not reduced: SHL
        // byte by 9 gives 0 with CF 0, not the result of a shift by 1.
        unsigned n;
        // The expected destination value; byte rows compare only BL.
        uint16_t result;
        // The expected CF, which is the last bit shifted out. SHL 81 by 8 pushes out bit 0 last,
        // so CF=1, while a shift by 9 pushes out a zero. SAR by 7 ends on bit 6, which is 0. For n
        // = 0, CF stays at the preset 1.
        int cf;
    };
    const Row rows[] = {
        {4, false, 0, 0x81, 1},    {4, false, 1, 0x02, 1},    {4, false, 7, 0x80, 0},    {4, false, 8, 0x00, 1},
        {4, false, 9, 0x00, 0},    {4, false, 16, 0x00, 0},   {4, false, 17, 0x00, 0},   {4, false, 31, 0x00, 0},
        {4, false, 32, 0x00, 0},   {4, false, 255, 0x00, 0},  {5, false, 1, 0x40, 1},    {5, false, 7, 0x01, 0},
        {5, false, 8, 0x00, 1},    {5, false, 9, 0x00, 0},    {5, false, 32, 0x00, 0},   {5, false, 255, 0x00, 0},
        {7, false, 1, 0xC0, 1},    {7, false, 7, 0xFF, 0},    {7, false, 8, 0xFF, 1},    {7, false, 9, 0xFF, 1},
        {7, false, 31, 0xFF, 1},   {7, false, 32, 0xFF, 1},   {7, false, 255, 0xFF, 1},  {4, true, 1, 0x0002, 1},
        {4, true, 7, 0x0080, 0},   {4, true, 8, 0x0100, 0},   {4, true, 9, 0x0200, 0},   {4, true, 16, 0x0000, 1},
        {4, true, 17, 0x0000, 0},  {4, true, 31, 0x0000, 0},  {4, true, 32, 0x0000, 0},  {4, true, 255, 0x0000, 0},
        {5, true, 1, 0x4000, 1},   {5, true, 7, 0x0100, 0},   {5, true, 8, 0x0080, 0},   {5, true, 9, 0x0040, 0},
        {5, true, 16, 0x0000, 1},  {5, true, 17, 0x0000, 0},  {5, true, 32, 0x0000, 0},  {5, true, 255, 0x0000, 0},
        {7, true, 1, 0xC000, 1},   {7, true, 7, 0xFF00, 0},   {7, true, 8, 0xFF80, 0},   {7, true, 9, 0xFFC0, 0},
        {7, true, 16, 0xFFFF, 1},  {7, true, 17, 0xFFFF, 1},  {7, true, 31, 0xFFFF, 1},  {7, true, 32, 0xFFFF, 1},
        {7, true, 255, 0xFFFF, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "op " << int(r.op) << (r.word ? " word" : " byte") << " n=" << r.n);
        NecMachine m;
        // ModR/M = C0 | op << 3 | 3, which is mod 3 with rm 3. For example op 4 gives E3, SHL BL
        // or SHL BW.
        m.setup({(uint8_t)(r.word ? 0xD3 : 0xD2), (uint8_t)(0xC0 | (r.op << 3) | 3)});  // BL or BW
        // regs[3] is BW; the byte rows put 81 in BL and 0 in BH.
        m.cpu.regs[3] = r.word ? 0x8001 : 0x0081;
        // regs[1] is CW, so CL holds the count, at most 255 here.
        m.cpu.regs[1] = (uint16_t)r.n;
        // CF starts at 1 so that a zero count can be seen to leave it alone.
        m.cpu.carry_val = 1;
        m.cpu.over_val = 0x800;  // the counted forms never touch OF
        // Each row costs 7 plus one cycle per count, for example 262 for n = 255 and 7 for n = 0.
        EXPECT_EQ(m.step(), 7 + (int)r.n);
        EXPECT_EQ(r.word ? m.cpu.regs[3] : (m.cpu.regs[3] & 0xFF), r.result);
        EXPECT_EQ(m.cpu.carry_val != 0, r.cf != 0);
        EXPECT_NE(m.cpu.over_val, 0u);
        // A zero count changes no flags, so ZF and SF are checked only when something was shifted.
        if (r.n != 0) {
            // In the packed flag word, bit 6 is Z and bit 7 is S; the POPF row uses the same
            // layout when it pops 0ed5.
            uint16_t f = nec_get_flags(&m.cpu);
            // SF follows the top bit of the operand width: 80 for bytes and 8000 for words.
            uint16_t top = r.word ? 0x8000 : 0x80;
            EXPECT_EQ((f >> 6) & 1, r.result == 0);
            EXPECT_EQ((f >> 7) & 1, (r.result & top) != 0);
        }
    }
}

// Covers the 0F-page bit, packed-decimal string and nibble-rotate instructions, then opcodes that
// are undefined, invalid or unimplemented. Those print a message and carry on, and each row fixes
// how many bytes they consume through the final IP. TEST1 and CLR1 take the bit number modulo the
// width, so CL 9 on a byte tests bit 1. ADD4S adds CL digits two per byte and costs 7 plus 19 per
// byte, so 2 digits cost 26 and 3 or 4 digits cost 45, plus 2 for a prefix. ROL4 with AL 12 and CL
// 34 gives CL 42 and AL 13.
TEST(NecOps, ExtensionPageAndUndefinedOpcodes) {
    runTable({
        {"TEST1 AL,CL uses CL mod 8", "0f 10 c0", "cl=9 al=02 cf=1 of=1", "zf=0 cf=0 of=0", 3, nullptr},
        {"TEST1 AL,CL clear bit", "0f 10 c0", "cl=9 al=fd", "zf=1", 3, nullptr},
        {"TEST1 word memory,CL", "0f 11 07", "bw=10 cl=0f mw[20010]=8000", "zf=0", 3, nullptr},
        {"CLR1 AL,CL", "0f 12 c0", "cl=0 al=ff", "al=fe", 5, nullptr},
        {"CLR1 word memory,CL uses CL mod 16", "0f 13 07", "bw=10 cl=1f mw[20010]=ffff", "mw[20010]=7fff", 5,
         nullptr},
        {"SET1 AL,CL", "0f 14 c0", "cl=7 al=0", "al=80", 4, nullptr},
        {"SET1 CW,CL", "0f 15 c1", "cw=0003", "cw=000b", 4, nullptr},
        {"NOT1 AL,CL", "0f 16 c0", "cl=0 al=1", "al=0", 4, nullptr},
        {"NOT1 word memory,CL", "0f 17 07", "bw=10 cl=1 mw[20010]=0", "mw[20010]=2", 4, nullptr},
        {"TEST1 AL,imm", "0f 18 c0 09", "al=02", "zf=0", 4, nullptr},
        {"TEST1 word memory,imm", "0f 19 07 0f", "bw=10 mw[20010]=7fff", "zf=1", 4, nullptr},
        {"CLR1 AL,imm", "0f 1a c0 00", "al=ff", "al=fe", 6, nullptr},
        {"CLR1 word memory,imm", "0f 1b 07 0f", "bw=10 mw[20010]=ffff", "mw[20010]=7fff", 6, nullptr},
        {"SET1 AL,imm", "0f 1c c0 07", "al=0", "al=80", 5, nullptr},
        {"SET1 word memory,imm", "0f 1d 47 02 0f", "bw=10 mw[20012]=0", "mw[20012]=8000", 5, nullptr},
        {"NOT1 AL,imm", "0f 1e c0 00", "al=1", "al=0", 5, nullptr},
        {"NOT1 word memory,15 keeps the flags", "0f 1f 07 0f", "bw=10 mw[20010]=0 zf=1 sf=0 cf=1",
         "mw[20010]=8000 zf=1 sf=0 cf=1", 5, nullptr},
        {"ADD4S 1234 + 8765", "0f 20", "cl=4 ix=10 iy=20 m[20010]=34 m[20011]=12 m[30020]=65 m[30021]=87",
         "m[30020]=99 m[30021]=99 cf=0 zf=0 cl=4 ix=10 iy=20", 45, nullptr},
        {"ADD4S 50 + 50 carries out", "0f 20", "cl=2 ix=10 iy=20 m[20010]=50 m[30020]=50", "m[30020]=00 cf=1 zf=1",
         26, nullptr},
        {"ADD4S odd digit count rounds up", "0f 20", "cl=3 ix=10 iy=20 m[20010]=99 m[30020]=01 m[20011]=0",
         "m[30020]=00 m[30021]=01 cf=0 zf=0", 45, nullptr},
        {"SUB4S 10 - 20 borrows", "0f 22", "cl=2 ix=10 iy=20 m[20010]=20 m[30020]=10", "m[30020]=90 cf=1 zf=0", 26,
         nullptr},
        {"CMP4S with CL=0", "0f 26", "cl=0 cf=1 zf=0", "zf=1 cf=0", 7, nullptr},
        {"CMP4S writes nothing", "0f 26", "cl=2 ix=10 iy=20 m[20010]=20 m[30020]=10", "m[30020]=10 cf=1 zf=0", 26,
         nullptr},
        {"ADD4S with an override warns and uses it", "26 0f 20", "cl=2 ix=10 iy=20 m[30010]=11 m[30020]=22",
         "m[30020]=33 cf=0", 28, "010103: Warning: seg_prefix defined for add4s\n"},
        {"SUB4S with an override warns", "2e 0f 22", "cl=2 ix=10 iy=20 m[10010]=1 m[30020]=3", "m[30020]=02", 28,
         "010103: Warning: seg_prefix defined for sub4s\n"},
        {"CMP4S with an override warns", "36 0f 26", "cl=0", "", 9, "010103: Warning: seg_prefix defined for cmp4s\n"},
        {"ROL4 CL", "0f 28 c1", "al=12 cl=34", "al=13 cl=42", 13, nullptr},
        {"ROL4 memory", "0f 28 07", "bw=10 al=12 m[20010]=34", "al=13 m[20010]=42", 28, nullptr},
        {"ROR4 CL", "0f 2a c1", "al=12 cl=34", "al=14 cl=23", 17, nullptr},
        {"ROR4 memory", "0f 2a 07", "bw=10 al=12 m[20010]=34", "al=14 m[20010]=23", 32, nullptr},
        {"bitfield INS", "0f 31 00 90", "", "ip=104", 3, "010103: Unimplemented bitfield INS\n"},
        {"bitfield EXT", "0f 33 00 90", "", "ip=104", 3, "010103: Unimplemented bitfield EXT\n"},
        {"BRKXA", "0f e0 00 90", "", "ip=104", 3, "010103: V33 unimplemented BRKXA (break to expansion address)\n"},
        {"RETXA", "0f f0 00 90", "", "ip=104", 3, "010103: V33 unimplemented RETXA (return from expansion address)\n"},
        {"BRKEM", "0f ff 00 90", "", "ip=104", 3, "010103: unimplemented BRKEM (break to 8080 emulation mode)\n"},
        {"unknown extension opcode", "0f 39 90", "", "ip=103", 3, "010102: Unknown V20 instruction\n"},
        {"unknown extension opcode 00", "0f 00 90", "", "ip=103", 3, "010102: Unknown V20 instruction\n"},
        {"63 invalid", "63", "", "ip=101", 10, "010101: Invalid Opcode\n"},
        {"66 invalid", "66", "", "ip=101", 10, "010101: Invalid Opcode\n"},
        {"67 invalid", "67", "", "ip=101", 10, "010101: Invalid Opcode\n"},
        {"F1 invalid", "f1", "", "ip=101", 10, "010101: Invalid Opcode\n"},
        {"SETALC with CF", "d6", "cf=1", "al=ff", 3, "010101: Undefined opcode (SETALC)\n"},
        {"SETALC without CF", "d6", "al=5", "al=0", 3, "010101: Undefined opcode (SETALC)\n"},
        {"escape consumes only the ModR/M byte", "d8 06 34 12", "", "ip=102", 2,
         "010102: Unimplemented floating point control 0006\n"},
        {"escape DF", "df c0", "", "ip=102", 2, "010102: Unimplemented floating point control 00c0\n"},
        {"F6/1 undefined", "f6 0f 90", "bw=10", "ip=103", 3, "010102: Undefined opcode 0xf6 0x08\n"},
        {"F7/1 undefined", "f7 c8 90", "", "ip=103", 3, "010102: Undefined opcode 0xf7 0x08\n"},
        {"FE/2 undefined", "fe 17 90", "bw=10 m[20010]=5", "ip=103 m[20010]=5", 3,
         "010102: FE Pre with unimplemented mod\n"},
        {"FE/7 undefined", "fe f8 90", "al=5", "ip=103 al=5", 3, "010102: FE Pre with unimplemented mod\n"},
        {"FF/7 undefined", "ff 3f 90", "", "ip=103", 3, "010102: FF Pre with unimplemented mod\n"},
        {"MOV Sreg invalid register (8C)", "8c e8 90", "", "ip=103 aw=0", 3, "010102: MOV Sreg - Invalid register\n"},
        {"8C invalid leaves the displacement to run as code", "8c 2e 90 90", "", "ip=103", 3,
         "010102: MOV Sreg - Invalid register\n"},
        {"MOV Sreg invalid register (8E)", "8e e8", "aw=1234", "ip=102 es=3000 cs=1000 ss=4000 ds=2000", 2,
         "010102: MOV Sreg - Invalid register\n"},
        {"8E invalid with memory reads and charges", "8e 77 02", "bw=10", "ip=103", 11,
         "010103: MOV Sreg - Invalid register\n"},
    });
}

}  // namespace
