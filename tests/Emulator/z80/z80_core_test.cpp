// Z80 core: run loop, interrupts, costs, prefixes, block steps, log lines, state stream and tables.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "Emulator/boards/korunspi/KorunSPIClocks.h"
#include "Emulator/common/GuestLog.h"
#include "Emulator/z80/z80.h"
#include "tests/support/TestSupport.h"

namespace {

enum class Kind { Opcode, Argument, Read, Write, PortIn, PortOut };
struct Access {
    Kind kind;
    uint32_t address;
    uint8_t value;
};

uint8_t g_mem[0x10000];
std::vector<Access> g_log;
uint8_t g_port_value = 0;

uint8_t fetchOpcode(uint32_t a) {
    g_log.push_back({Kind::Opcode, a, g_mem[a]});
    return g_mem[a];
}
uint8_t fetchArgument(uint32_t a) {
    g_log.push_back({Kind::Argument, a, g_mem[a]});
    return g_mem[a];
}
uint8_t readMemory(uint32_t a) {
    g_log.push_back({Kind::Read, a, g_mem[a]});
    return g_mem[a];
}
void writeMemory(uint32_t a, uint8_t v) {
    g_log.push_back({Kind::Write, a, v});
    g_mem[a] = v;
}
uint8_t readPort(uint32_t p) {
    g_log.push_back({Kind::PortIn, p, g_port_value});
    return g_port_value;
}
void writePort(uint32_t p, uint8_t v) { g_log.push_back({Kind::PortOut, p, v}); }

size_t countKind(Kind k) {
    size_t n = 0;
    for (const Access& a : g_log) n += a.kind == k;
    return n;
}

class Z80Core : public ::testing::Test {
protected:
    z80_state s{};

    void SetUp() override {
        std::memset(g_mem, 0, sizeof g_mem);  // all NOPs
        g_log.clear();
        g_port_value = 0;
        std::memset(&s, 0, sizeof s);
        vytest::StdoutCapture quiet;
        z80_init(&s);
        s.fetch_opcode = fetchOpcode;
        s.fetch_argument = fetchArgument;
        s.read_memory = readMemory;
        s.write_memory = writeMemory;
        z80_reset(&s);
    }

    void load(uint16_t at, std::initializer_list<uint8_t> bytes) {
        for (uint8_t b : bytes) g_mem[at++] = b;
    }

    // Runs with a budget of 0 (exactly one instruction, or an interrupt and its handler's first
    // one) and returns the cycles it cost; the printed lines go to *out when given.
    int step(std::string* out = nullptr) {
        s.cycles_left = 0;
        vytest::StdoutCapture cap;
        z80_run(&s, 0);
        std::string text = cap.take();
        if (out) *out = text;
        return -s.cycles_left;
    }
};

TEST_F(Z80Core, InitAndResetSetTheirFieldsAndPrintTheirLines) {
    z80_state t;
    std::memset(&t, 0x5A, sizeof t);
    t.fetch_opcode = fetchOpcode;
    t.cycles_left = 123;
    vytest::StdoutCapture cap;
    z80_init(&t);
    EXPECT_EQ(cap.take(), "z80_init\n");
    EXPECT_EQ(t.ix.d, 0xFFFFu);
    EXPECT_EQ(t.iy.d, 0xFFFFu);
    EXPECT_EQ(t.af.d, 0x0040u);
    EXPECT_EQ(t.pc.d | t.sp.d | t.bc.d | t.de.d | t.hl.d | t.memptr.d | t.hl_alt.d, 0u);
    EXPECT_EQ(t.iff1 | t.iff2 | t.halted | t.interrupt_mode | t.ei_delay | t.nmi_pending | t.irq_line, 0);
    EXPECT_EQ(t.irq_vector_callback, &z80_default_irq_vector);
    EXPECT_EQ(t.cycles_main, z80_cycles_main);
    EXPECT_EQ(t.cycles_extra, z80_cycles_extra);
    EXPECT_EQ(t.fetch_pages_mapped, 0u);  // every fetch on the callbacks
    for (uintptr_t page : t.fetch_page) EXPECT_EQ(page, 0u);
    // Left alone: callbacks, budget, spare byte and vector.
    EXPECT_EQ(t.fetch_opcode, &fetchOpcode);
    EXPECT_EQ(t.cycles_left, 123);
    EXPECT_EQ(t.spare_byte, 0x5A);
    EXPECT_EQ(t.irq_vector, 0x5A);
    EXPECT_EQ(z80_default_irq_vector(&t), 0x5A);

    t.pc.d = 0x1234;
    t.bc.d = 0x4321;
    t.iff1 = t.iff2 = 1;
    t.i = 7;
    t.r = 9;
    t.interrupt_mode = 2;
    t.halted = 1;
    vytest::StdoutCapture cap2;
    z80_reset(&t);
    EXPECT_EQ(cap2.take(), "z80_reset\n");
    EXPECT_EQ(t.pc.d, 0u);
    EXPECT_EQ(t.memptr.d, 0u);
    EXPECT_EQ(t.iff1 | t.iff2 | t.i | t.r, 0);
    EXPECT_EQ(t.bc.d, 0x4321u);
    EXPECT_EQ(t.interrupt_mode, 0);
    EXPECT_EQ(t.halted, 0);  // else the first interrupt would return past the byte at 0
    EXPECT_EQ(t.cycles_left, 123);
}

TEST_F(Z80Core, BudgetZeroRunsOneInstructionAndTheDebtCarriesOver) {
    load(0, {0x01, 0x34, 0x12});  // LD BC,$1234 (10), then NOPs
    z80_run(&s, 0);
    EXPECT_EQ(s.pc.d, 3u);
    EXPECT_EQ(s.cycles_left, -10);
    z80_run(&s, 15);  // 5 left: two NOPs
    EXPECT_EQ(s.pc.d, 5u);
    EXPECT_EQ(s.cycles_left, -3);
    EXPECT_EQ(s.r, 3);
}

// Costs and the program counter after one instruction, taken and not taken.
TEST_F(Z80Core, InstructionCosts) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        uint8_t f;   // flags before
        uint8_t b;   // B before
        int cost;
        uint16_t pc;
    };
    const Case cases[] = {
        {"JR NZ not taken", {0x20, 0x10}, Z80_ZF, 0, 7, 2},
        {"JR NZ taken", {0x20, 0x10}, 0, 0, 12, 0x12},
        {"JR", {0x18, 0xFE}, 0, 0, 12, 0},
        {"DJNZ falls through", {0x10, 0x10}, 0, 1, 8, 2},
        {"DJNZ taken", {0x10, 0x10}, 0, 2, 13, 0x12},
        {"RET NZ not taken", {0xC0}, Z80_ZF, 0, 5, 1},
        {"RET NZ taken", {0xC0}, 0, 0, 11, 0},
        {"CALL NZ not taken", {0xC4, 0x00, 0x20}, Z80_ZF, 0, 10, 3},
        {"CALL NZ taken", {0xC4, 0x00, 0x20}, 0, 0, 17, 0x2000},
        {"RST 38", {0xFF}, 0, 0, 11, 0x38},
        {"EX (SP),HL", {0xE3}, 0, 0, 19, 1},
        {"DD 21: LD IX,nn", {0xDD, 0x21, 0x34, 0x12}, 0, 0, 14, 4},
        {"DD 64: LD IXH,IXH", {0xDD, 0x64}, 0, 0, 9, 2},
        {"DD E3: EX (SP),IX", {0xDD, 0xE3}, 0, 0, 23, 2},
        {"DD 01: LD BC,nn unindexed", {0xDD, 0x01, 0x34, 0x12}, 0, 0, 4, 4},
        {"DD C4: CALL NZ unindexed taken", {0xDD, 0xC4, 0x00, 0x20}, 0, 0, 11, 0x2000},
        {"DD 20: JR NZ unindexed taken", {0xDD, 0x20, 0x10}, 0, 0, 9, 0x13},
        {"CB 00: RLC B", {0xCB, 0x00}, 0, 0, 8, 2},
        {"CB 46: BIT 0,(HL)", {0xCB, 0x46}, 0, 0, 12, 2},
        {"CB 86: RES 0,(HL)", {0xCB, 0x86}, 0, 0, 15, 2},
        {"DDCB BIT", {0xDD, 0xCB, 0x02, 0x46}, 0, 0, 20, 4},
        {"DDCB RLC with copy", {0xDD, 0xCB, 0x02, 0x00}, 0, 0, 23, 4},
        {"ED 00 undefined", {0xED, 0x00}, 0, 0, 8, 2},
        {"ED 4B: LD BC,(nn)", {0xED, 0x4B, 0x00, 0x30}, 0, 0, 20, 4},
        {"ED 67: RRD", {0xED, 0x67}, 0, 0, 18, 2},
        {"ED A0: LDI", {0xED, 0xA0}, 0, 0, 16, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        for (size_t k = 0; k < c.bytes.size(); ++k) g_mem[k] = c.bytes[k];
        s.af.b.l = c.f;
        s.bc.b.h = c.b;
        s.sp.d = 0x8000;
        s.hl.d = 0x4000;
        EXPECT_EQ(step(), c.cost);
        EXPECT_EQ(s.pc.d, c.pc);
    }
}

TEST_F(Z80Core, ConditionalRelativeJumpNotTakenSkipsTheDisplacementUnread) {
    load(0, {0x20, 0x10, 0x10, 0x05});  // JR NZ (Z set), DJNZ with B = 1
    s.af.b.l = Z80_ZF;
    s.bc.b.h = 1;
    step();
    step();
    EXPECT_EQ(countKind(Kind::Argument), 0u);
    EXPECT_EQ(s.pc.d, 4u);
}

TEST_F(Z80Core, NmiIsEdgeTriggeredAndTakenAtTheStartOfARun) {
    z80_set_line(&s, Z80_LINE_NMI, 1);
    EXPECT_EQ(s.nmi_pending, 1);
    s.nmi_pending = 0;
    z80_set_line(&s, Z80_LINE_NMI, 1);  // still high: no new edge
    EXPECT_EQ(s.nmi_pending, 0);
    z80_set_line(&s, Z80_LINE_NMI, 0);
    z80_set_line(&s, Z80_LINE_NMI, 1);
    EXPECT_EQ(s.nmi_pending, 1);

    s.pc.d = 0x1234;
    s.sp.d = 0x8000;
    s.iff1 = s.iff2 = 1;
    std::string out;
    EXPECT_EQ(step(&out), 11 + 4);  // NMI, then the NOP at 0x0066
    EXPECT_EQ(out, "Z80 take NMI\n");
    EXPECT_EQ(s.pc.d, 0x67u);
    EXPECT_EQ(s.memptr.d, 0x66u);
    EXPECT_EQ(s.sp.d, 0x7FFEu);
    EXPECT_EQ(g_mem[0x7FFE] | (g_mem[0x7FFF] << 8), 0x1234);
    EXPECT_EQ(s.iff1, 0);
    EXPECT_EQ(s.iff2, 1);
    EXPECT_EQ(s.nmi_pending, 0);
    EXPECT_EQ(s.prev_pc, 0x66u);

    // Lines 0 and 1 only store their value; unknown lines are ignored.
    z80_set_line(&s, 0, 77);
    z80_set_line(&s, 1, 88);
    z80_set_line(&s, 5, 1);
    EXPECT_EQ(s.line0_value, 77u);
    EXPECT_EQ(s.line1_value, 88u);
}

z80_state* g_nmiTarget = nullptr;
void writeRaisesNmi(uint32_t a, uint8_t v) {
    writeMemory(a, v);
    z80_set_line(g_nmiTarget, Z80_LINE_NMI, 1);
}

TEST_F(Z80Core, NmiRaisedDuringARunWaitsForTheNextCall) {
    load(0, {0x32, 0x00, 0x40});  // LD ($4000),A raises the NMI line; NOPs follow
    g_nmiTarget = &s;
    s.write_memory = writeRaisesNmi;
    s.sp.d = 0x8000;
    std::string out;
    {
        vytest::StdoutCapture cap;
        z80_run(&s, 30);
        out = cap.take();
    }
    EXPECT_EQ(out, "");
    EXPECT_EQ(s.nmi_pending, 1);
    EXPECT_EQ(s.pc.d, 3u + 5u);  // 13 + five NOPs: the run went on
    step(&out);
    EXPECT_EQ(out, "Z80 take NMI\n");
    EXPECT_EQ(s.pc.d, 0x67u);
}

TEST_F(Z80Core, NmiWhileHaltedReturnsPastTheHalt) {
    load(0x100, {0x76});
    s.pc.d = 0x100;
    s.sp.d = 0x8000;
    z80_run(&s, 20);
    EXPECT_EQ(s.halted, 1);
    z80_set_line(&s, Z80_LINE_NMI, 1);
    step();
    EXPECT_EQ(s.halted, 0);
    EXPECT_EQ(g_mem[0x7FFE] | (g_mem[0x7FFF] << 8), 0x101);
}

TEST_F(Z80Core, IrqAcceptanceByMode) {
    struct Case {
        const char* what;
        uint8_t mode, vector;
        uint16_t handler;  // pc after acceptance
        bool pushes;
        int cost;
        const char* log;
    };
    const Case cases[] = {
        {"IM1", 1, 0x00, 0x0038, true, 13, "Z80 IM1 $0038\n"},
        {"IM2 vector bit 0 in the address", 2, 0x35, 0x4567, true, 19, "Z80 IM2 [$1235] = $4567\n"},
        {"IM0 vector D7 is RST 10h", 0, 0xD7, 0x0010, true, 13, ""},
        {"IM0 vector FF is RST 38h", 0, 0xFF, 0x0038, true, 13, ""},
        {"IM0 vector 0 only clears the flip-flops", 0, 0x00, 0x0200, false, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        load(0x1235, {0x67, 0x45});
        s.pc.d = 0x200;
        s.sp.d = 0x8000;
        s.i = 0x12;
        s.interrupt_mode = c.mode;
        s.iff1 = s.iff2 = 1;
        s.irq_vector = c.vector;
        z80_set_line(&s, Z80_LINE_IRQ, 1);
        std::string out;
        EXPECT_EQ(step(&out), c.cost + 4);  // plus the handler's first NOP
        EXPECT_EQ(out, c.log);
        EXPECT_EQ(s.pc.d, uint32_t(c.handler + 1));
        EXPECT_EQ(s.memptr.d, c.handler);
        EXPECT_EQ(s.iff1, 0);
        EXPECT_EQ(s.iff2, 0);
        EXPECT_EQ(s.sp.d, c.pushes ? 0x7FFEu : 0x8000u);
        if (c.pushes) {
            EXPECT_EQ(g_mem[0x7FFE] | (g_mem[0x7FFF] << 8), 0x200);
        }
        EXPECT_EQ(s.irq_line, 1);  // a level: stays until the board clears it
    }
}

TEST_F(Z80Core, IrqAsksTheVectorCallback) {
    s.interrupt_mode = 0;
    s.iff1 = 1;
    s.irq_vector_callback = [](z80_state*) -> uint8_t { return 0xCF; };  // RST 08h
    s.sp.d = 0x8000;
    z80_set_line(&s, Z80_LINE_IRQ, 1);
    step();
    EXPECT_EQ(s.pc.d, 0x09u);
}

TEST_F(Z80Core, EiDelaysAcceptanceByOneInstructionAcrossCalls) {
    load(0, {0xFB, 0x00, 0x00});  // EI, NOP, NOP
    s.interrupt_mode = 1;
    s.sp.d = 0x8000;
    z80_set_line(&s, Z80_LINE_IRQ, 1);
    step();  // EI ends this call
    EXPECT_EQ(s.pc.d, 1u);
    EXPECT_EQ(s.ei_delay, 1);
    step();  // the instruction after EI runs first
    EXPECT_EQ(s.pc.d, 2u);
    std::string out;
    step(&out);  // now the IRQ
    EXPECT_EQ(out, "Z80 IM1 $0038\n");
    EXPECT_EQ(s.pc.d, 0x39u);
    EXPECT_EQ(g_mem[0x7FFE] | (g_mem[0x7FFF] << 8), 2);

    SetUp();
    load(0, {0xF3});  // DI
    s.iff1 = s.iff2 = 1;
    step();
    EXPECT_EQ(s.iff1 | s.iff2, 0);
}

TEST_F(Z80Core, HaltBurnsTheBudgetAndR) {
    load(0x300, {0x76});
    s.pc.d = 0x300;
    z80_run(&s, 14);  // HALT's 4, then 10 burnt in three 4-cycle steps
    EXPECT_EQ(s.pc.d, 0x300u);
    EXPECT_EQ(s.halted, 1);
    EXPECT_EQ(s.r, 1 + 3);
    EXPECT_EQ(s.cycles_left, -2);

    s.interrupt_mode = 1;
    s.iff1 = 1;
    s.sp.d = 0x8000;
    z80_set_line(&s, Z80_LINE_IRQ, 1);
    step();
    EXPECT_EQ(s.halted, 0);
    EXPECT_EQ(g_mem[0x7FFE] | (g_mem[0x7FFF] << 8), 0x301);
}

TEST_F(Z80Core, HaltWithIrqButInterruptsDisabledRepeatsStepByStep) {
    load(0, {0x76});
    z80_set_line(&s, Z80_LINE_IRQ, 1);
    s.iff1 = 0;
    z80_run(&s, 12);
    EXPECT_EQ(s.r, 3);  // three passes of 4 cycles, no burn
    EXPECT_EQ(s.cycles_left, 0);
    EXPECT_EQ(s.pc.d, 0u);
    EXPECT_EQ(s.halted, 1);
}

// Within one long run the IRQ is accepted at the first pass boundary that allows it: right after
// the operation whose memory write raised the line, after the instruction that follows EI, right
// after RETN has copied IFF2 into IFF1, and never while IFF1 is clear.
z80_state* g_irq_target = nullptr;
void writeRaisingIrq(uint32_t a, uint8_t v) {
    writeMemory(a, v);
    if (a == 0x9000) z80_set_line(g_irq_target, Z80_LINE_IRQ, 1);
}

TEST_F(Z80Core, IrqAcceptedAtTheFirstAllowedBoundaryOfALongRun) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;  // at 0x100; raises the line by writing 0x9000 where needed
        uint8_t iff1, iff2;
        bool line_at_start;
        int pushed;  // return address of the accepted IRQ, -1 for none
    };
    const Case cases[] = {
        {"LD (nn),A raises the line", {0x32, 0x00, 0x90, 0x00, 0x00}, 1, 1, false, 0x103},
        {"LD (IX+d),A raises it", {0xDD, 0x77, 0x00, 0x00}, 1, 1, false, 0x103},
        {"LD (nn),BC raises it", {0xED, 0x43, 0x00, 0x90, 0x00}, 1, 1, false, 0x104},
        {"SET 0,(HL) raises it", {0xCB, 0xC6, 0x00}, 1, 1, false, 0x102},
        {"IFF1 clear: never", {0x32, 0x00, 0x90, 0x00, 0x00, 0x00}, 0, 0, false, -1},
        {"DI, then the line", {0xF3, 0x32, 0x00, 0x90, 0x00, 0x00}, 1, 1, false, -1},
        {"EI, then one more instruction", {0x00, 0xFB, 0x00, 0x00}, 0, 0, true, 0x103},
        {"DD-prefixed EI too", {0x00, 0xDD, 0xFB, 0x00, 0x00}, 0, 0, true, 0x104},
        {"RETN copies IFF2", {0x00, 0xED, 0x45}, 0, 1, true, 0x200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        g_irq_target = &s;
        s.write_memory = writeRaisingIrq;
        for (size_t k = 0; k < c.bytes.size(); ++k) g_mem[0x100 + k] = c.bytes[k];
        load(0x38, {0x76});  // the handler halts
        load(0x7FF0, {0x00, 0x02});  // RETN's return address 0x200 (NOPs there)
        s.pc.d = 0x100;
        s.sp.d = 0x7FF0;
        s.hl.d = 0x9000;
        s.ix.d = 0x9000;
        s.bc.d = 0x0000;
        s.interrupt_mode = 1;
        s.iff1 = c.iff1;
        s.iff2 = c.iff2;
        if (c.line_at_start) z80_set_line(&s, Z80_LINE_IRQ, 1);
        vytest::StdoutCapture quiet;
        z80_run(&s, 200);
        quiet.take();
        if (c.pushed < 0) {
            EXPECT_EQ(s.iff1, 0);
            EXPECT_NE(s.pc.d, 0x38u);
        } else {
            EXPECT_EQ(s.pc.d, 0x38u);
            EXPECT_EQ(s.halted, 1);
            const uint16_t sp = uint16_t(s.sp.d);
            EXPECT_EQ(g_mem[sp] | (g_mem[uint16_t(sp + 1)] << 8), c.pushed);
        }
    }
}

TEST_F(Z80Core, PrefixesWithoutIndexedFormLogAndRunTheUnprefixedOperation) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* log;
        int cost;
        int r;
    };
    const Case cases[] = {
        {"DD 00", {0xDD, 0x00, 0x99}, "Z80 ill. opcode $00 $99\n", 4, 2},
        {"DD 3E 07", {0xDD, 0x3E, 0x07}, "Z80 ill. opcode $3e $07\n", 4, 2},
        {"FD DD 21 00 10", {0xFD, 0xDD, 0x21, 0x00, 0x10}, "Z80 ill. opcode $dd $21\n", 4 + 14, 3},
        {"DD 64 has an indexed form", {0xDD, 0x64}, "", 9, 2},
        {"DD ED 44", {0xDD, 0xED, 0x44}, "Z80 ill. opcode $ed $44\n", 4 + 8, 3},
        {"DD 76", {0xDD, 0x76}, "Z80 ill. opcode $76 $00\n", 4, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        for (size_t k = 0; k < c.bytes.size(); ++k) g_mem[k] = c.bytes[k];
        s.af.b.h = 1;
        std::string out;
        EXPECT_EQ(step(&out), c.cost);
        EXPECT_EQ(out, c.log);
        EXPECT_EQ(s.r, c.r);
    }
    // Results of the cases above that show which operation ran.
    SetUp();
    load(0, {0xDD, 0x3E, 0x07});
    step();
    EXPECT_EQ(s.af.b.h, 7);
    EXPECT_EQ(s.pc.d, 3u);
    SetUp();
    load(0, {0xFD, 0xDD, 0x21, 0x00, 0x10});
    step();
    EXPECT_EQ(s.ix.d, 0x1000u);
    EXPECT_EQ(s.iy.d, 0xFFFFu);
    SetUp();
    load(0, {0xDD, 0xED, 0x44});  // NEG behind DD
    s.af.b.h = 1;
    step();
    EXPECT_EQ(s.af.b.h, 0xFF);
    SetUp();
    load(0, {0xDD, 0x76});
    step();
    EXPECT_EQ(s.halted, 1);
    EXPECT_EQ(s.pc.d, 1u);  // on the 76 byte: from now on the plain HALT runs
}

TEST_F(Z80Core, IndexedOperandsUseTheDisplacedAddress) {
    load(0, {0xDD, 0x36, 0xFE, 0x55});  // LD (IX-2),$55 with IX = 1
    s.ix.d = 1;
    EXPECT_EQ(step(), 19);
    EXPECT_EQ(g_mem[0xFFFF], 0x55);
    EXPECT_EQ(s.effective_address, 0xFFFFu);
    EXPECT_EQ(s.memptr.d, 0xFFFFu);

    SetUp();
    load(0, {0xDD, 0x66, 0x05, 0xDD, 0x26, 0x09});  // LD H,(IX+5); LD IXH,9
    s.ix.d = 0x2000;
    g_mem[0x2005] = 0xA7;
    step();
    step();
    EXPECT_EQ(s.hl.b.h, 0xA7);
    EXPECT_EQ(s.ix.d, 0x0900u);
}

TEST_F(Z80Core, IndexedBitPageTakesDisplacementAndSubOpcodeAsArguments) {
    load(0, {0xDD, 0xCB, 0x02, 0x46});  // BIT 0,(IX+2)
    s.ix.d = 0x2000;
    g_mem[0x2002] = 0x01;
    EXPECT_EQ(step(), 20);
    EXPECT_EQ(s.r, 2);
    EXPECT_EQ(s.pc.d, 4u);
    ASSERT_EQ(g_log.size(), 5u);
    EXPECT_EQ(g_log[0].kind, Kind::Opcode);
    EXPECT_EQ(g_log[1].kind, Kind::Opcode);
    EXPECT_EQ(g_log[2].kind, Kind::Argument);  // displacement
    EXPECT_EQ(g_log[3].kind, Kind::Argument);  // sub-opcode
    EXPECT_EQ(g_log[4].kind, Kind::Read);
    EXPECT_EQ(g_log[4].address, 0x2002u);
    EXPECT_EQ(s.af.b.l & Z80_ZF, 0);

    struct Case {
        const char* what;
        uint16_t ix;
        uint8_t d, sub;
        uint16_t address;
        uint8_t before, after;
        int copyReg;  // 0 B .. 7 A, -1 none
    };
    const Case cases[] = {
        {"RLC (IX+5) memory only", 0x1000, 0x05, 0x06, 0x1005, 0x81, 0x03, -1},
        {"RLC (IX+5) copy into B", 0x1000, 0x05, 0x00, 0x1005, 0x81, 0x03, 0},
        {"RES 0 copy into H, not IXH", 0x1000, 0x80, 0x84, 0x0F80, 0xFF, 0xFE, 4},
        {"SET 0 copy into A", 0x1000, 0x7F, 0xC7, 0x107F, 0x10, 0x11, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        load(0, {0xDD, 0xCB, c.d, c.sub});
        s.ix.d = c.ix;
        s.af.b.l = 0xFF;
        g_mem[c.address] = c.before;
        EXPECT_EQ(step(), 23);
        EXPECT_EQ(g_mem[c.address], c.after);
        EXPECT_EQ(countKind(Kind::Read), 1u);
        EXPECT_EQ(countKind(Kind::Write), 1u);
        EXPECT_EQ(s.ix.d, c.ix);
        const uint8_t regs[8] = {s.bc.b.h, s.bc.b.l, s.de.b.h, s.de.b.l, s.hl.b.h, s.hl.b.l, 0, s.af.b.h};
        for (int k = 0; k < 8; ++k)
            if (k != 6) {
                EXPECT_EQ(regs[k], k == c.copyReg ? c.after : 0) << "register " << k;
            }
        // RES/SET leave F; RLC 0x81 -> 0x03 gives even parity and carry.
        EXPECT_EQ(s.af.b.l, c.sub >= 0x80 ? 0xFF : 0x05);
    }
}

// Bits 5 and 3 of BIT: the register itself, memptr's high byte for (HL), the address for (IX+d).
TEST_F(Z80Core, BitTakesBits5And3FromTheRightSource) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        uint8_t h, memptrHigh, mem;
        uint16_t iy;
        uint8_t flags;
    };
    const Case cases[] = {
        {"BIT 7,H set", {0xCB, 0x7C}, 0x80, 0x00, 0, 0, 0x91},
        {"BIT 7,H clear: Y X from H", {0xCB, 0x7C}, 0x28, 0x00, 0, 0, 0x7D},
        {"BIT 0,(HL): Y X from memptr high", {0xCB, 0x46}, 0x00, 0x28, 0xFE, 0, 0x7D},
        {"BIT 0,(HL): not from the byte", {0xCB, 0x46}, 0x28, 0x00, 0xE8, 0, 0x55},
        {"FDCB BIT 0,(IY-1): Y X from the address", {0xFD, 0xCB, 0xFF, 0x46}, 0x00, 0x00, 0x00, 0x0000, 0x7D},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        for (size_t k = 0; k < c.bytes.size(); ++k) g_mem[k] = c.bytes[k];
        s.hl.b.h = c.h;
        s.hl.b.l = 0x80;
        s.memptr.b.h = c.memptrHigh;
        s.iy.d = c.iy;
        g_mem[(c.h << 8) | 0x80] = c.mem;
        g_mem[0xFFFF] = c.mem;
        s.af.b.l = Z80_CF;
        const uint16_t memptrBefore = s.memptr.w.l;
        step();
        EXPECT_EQ(s.af.b.l, c.flags);
        if (c.bytes[0] == 0xCB) {
            EXPECT_EQ(s.memptr.w.l, memptrBefore);
        }
        EXPECT_EQ(countKind(Kind::Write), 0u);
    }
}

TEST_F(Z80Core, BlockTransferRepeatsOnePassAtATime) {
    load(0x100, {0xED, 0xB0});  // LDIR
    load(0x4000, {1, 2, 3});
    s.pc.d = 0x100;
    s.hl.d = 0x4000;
    s.de.d = 0x5000;
    s.bc.d = 3;
    EXPECT_EQ(step(), 21);
    EXPECT_EQ(s.pc.d, 0x100u);
    EXPECT_EQ(step(), 21);
    EXPECT_EQ(s.memptr.d, 0x101u);  // address of the B0 byte
    EXPECT_EQ(step(), 16);
    EXPECT_EQ(s.pc.d, 0x102u);
    EXPECT_EQ(s.memptr.d, 0x101u);
    EXPECT_EQ(s.r, 6);
    EXPECT_EQ(s.af.b.l & Z80_PF, 0);
    EXPECT_EQ(g_mem[0x5000] | (g_mem[0x5001] << 8) | (g_mem[0x5002] << 16), 0x030201);

    // CPIR stops on a match while BC is not 0.
    SetUp();
    load(0x100, {0xED, 0xB1});
    load(0x4000, {9, 7, 5});
    s.pc.d = 0x100;
    s.hl.d = 0x4000;
    s.bc.d = 3;
    s.af.b.h = 7;
    step();
    step();
    EXPECT_EQ(s.pc.d, 0x102u);
    EXPECT_EQ(s.af.b.l & (Z80_ZF | Z80_PF), Z80_ZF | Z80_PF);
    EXPECT_EQ(s.bc.d, 1u);
}

TEST_F(Z80Core, IrqBetweenBlockStepsResumesTheCopyAfterReti) {
    load(0x100, {0xED, 0xB0});        // LDIR
    load(0x38, {0xED, 0x4D});         // RETI
    load(0x4000, {1, 2, 3, 4});
    s.pc.d = 0x100;
    s.hl.d = 0x4000;
    s.de.d = 0x5000;
    s.bc.d = 4;
    s.sp.d = 0x8000;
    s.interrupt_mode = 1;
    s.iff1 = s.iff2 = 1;
    step();  // first step
    z80_set_line(&s, Z80_LINE_IRQ, 1);
    step();  // IRQ accepted, RETI runs as the handler's first instruction
    EXPECT_EQ(g_mem[0x7FFE] | (g_mem[0x7FFF] << 8), 0x100);  // the ED prefix's address
    EXPECT_EQ(s.pc.d, 0x100u);
    z80_set_line(&s, Z80_LINE_IRQ, 0);
    z80_run(&s, 100);
    EXPECT_EQ(s.bc.d, 0u);
    EXPECT_EQ(s.hl.d, 0x4004u);
    EXPECT_EQ(g_mem[0x5003], 4);
}

TEST_F(Z80Core, BlockInputAndOutputSetMemptrAroundTheBDecrement) {
    struct Case {
        const char* what;
        uint8_t op;
        uint16_t bc, hl;
        uint8_t value;  // port input or (HL)
        uint16_t memptr, port;
        uint8_t b, f;
    };
    const Case cases[] = {
        {"INI", 0xA2, 0x01FF, 0x3000, 0x80, 0x0200, 0x01FF, 0x00, 0x46},
        {"IND", 0xAA, 0x0110, 0x3000, 0x01, 0x010F, 0x0110, 0x00, 0x44},
        {"OUTI", 0xA3, 0x0134, 0x10FF, 0x01, 0x0035, 0x0034, 0x00, 0x40},
        {"OUTD", 0xAB, 0x0234, 0x1010, 0x01, 0x0133, 0x0134, 0x01, 0x00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        s.read_port = readPort;
        s.write_port = writePort;
        load(0, {0xED, c.op});
        s.bc.d = c.bc;
        s.hl.d = c.hl;
        g_port_value = c.value;
        g_mem[c.hl] = c.value;
        step();
        EXPECT_EQ(s.memptr.d, c.memptr);
        EXPECT_EQ(s.bc.b.h, c.b);
        EXPECT_EQ(s.af.b.l, c.f);
        bool sawPort = false;
        for (const Access& a : g_log)
            if (a.kind == Kind::PortIn || a.kind == Kind::PortOut) {
                EXPECT_EQ(a.address, c.port);
                sawPort = true;
            }
        EXPECT_TRUE(sawPort);
    }
}

// Only the A forms of IN r,(C) and OUT (C),r move MEMPTR; IN (C) keeps its value, OUT (C),0 sends 0.
TEST_F(Z80Core, PortFormsThroughBC) {
    struct Case {
        uint8_t op;
        bool in;
        uint8_t sent;      // for OUT
        uint16_t memptr;   // after
    };
    const Case cases[] = {
        {0x40, true, 0, 0x1111},   // IN B,(C)
        {0x78, true, 0, 0x0543},   // IN A,(C)
        {0x70, true, 0, 0x1111},   // IN (C)
        {0x41, false, 0x05, 0x1111},  // OUT (C),B
        {0x79, false, 0x9C, 0x0543},  // OUT (C),A
        {0x71, false, 0x00, 0x1111},  // OUT (C),0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.op));
        SetUp();
        s.read_port = readPort;
        s.write_port = writePort;
        load(0, {0xED, c.op});
        s.bc.d = 0x0542;
        s.af.d = 0x9C01;
        s.memptr.d = 0x1111;
        g_port_value = 0x28;
        step();
        EXPECT_EQ(s.memptr.d, c.memptr);
        ASSERT_EQ(g_log.size(), 3u);
        EXPECT_EQ(g_log[2].kind, c.in ? Kind::PortIn : Kind::PortOut);
        EXPECT_EQ(g_log[2].address, 0x0542u);
        if (c.in) {
            EXPECT_EQ(s.af.b.l, 0x28 | 0x04 | 0x01);  // Y X from the byte, even parity, carry kept
            EXPECT_EQ(s.bc.b.h, c.op == 0x40 ? 0x28 : 0x05);
            EXPECT_EQ(s.af.b.h, c.op == 0x78 ? 0x28 : 0x9C);
        } else {
            EXPECT_EQ(g_log[2].value, c.sent);
            EXPECT_EQ(s.af.b.l, 0x01);
        }
    }
}

TEST_F(Z80Core, OtirOutputsOneByteAPassWithTheDecrementedB) {
    s.write_port = writePort;
    load(0x100, {0xED, 0xB3});
    load(0x4000, {0xA1, 0xA2});
    s.pc.d = 0x100;
    s.hl.d = 0x4000;
    s.bc.d = 0x0210;
    EXPECT_EQ(step(), 21);
    EXPECT_EQ(s.pc.d, 0x100u);
    EXPECT_EQ(step(), 16);
    EXPECT_EQ(s.pc.d, 0x102u);
    std::vector<std::pair<uint32_t, uint8_t>> outs;
    for (const Access& a : g_log)
        if (a.kind == Kind::PortOut) outs.push_back({a.address, a.value});
    const std::vector<std::pair<uint32_t, uint8_t>> want = {{0x0110, 0xA1}, {0x0010, 0xA2}};
    EXPECT_EQ(outs, want);
    EXPECT_EQ(s.memptr.d, 0x0011u);
}

// SCF and CCF OR bits 5 and 3 of A into those of F, whatever the previous instruction did.
TEST_F(Z80Core, ScfAndCcfOrBits5And3OfAIntoF) {
    struct Case {
        uint8_t op, f, a, want;
    };
    const Case cases[] = {
        {0x37, 0x28, 0x00, 0x29},
        {0x37, 0x00, 0x28, 0x29},
        {0x37, 0xD6, 0x00, 0xC5},
        {0x3F, 0x28, 0x00, 0x29},
        {0x3F, 0x01, 0x08, 0x18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int(c.op) << " f " << int(c.f) << " a " << int(c.a));
        SetUp();
        load(0, {0xB7, c.op});  // OR A changes the flags first
        step();
        s.af.b.l = c.f;
        s.af.b.h = c.a;
        step();
        EXPECT_EQ(s.af.b.l, c.want);
    }
}

TEST_F(Z80Core, RetnLogsAndBothReturnsCopyIff2) {
    for (uint8_t op : {0x45, 0x4D}) {
        SetUp();
        load(0, {0xED, op});
        load(0x8000, {0x34, 0x12});
        s.sp.d = 0x8000;
        s.iff1 = 0;
        s.iff2 = 1;
        std::string out;
        EXPECT_EQ(step(&out), 14);
        EXPECT_EQ(out, op == 0x45 ? "Z80 RETN z80->iff1:0 z80->iff2:1\n" : "");
        EXPECT_EQ(s.iff1, 1);
        EXPECT_EQ(s.pc.d, 0x1234u);
        EXPECT_EQ(s.memptr.d, 0x1234u);
        EXPECT_EQ(s.sp.d, 0x8002u);
    }
}

TEST_F(Z80Core, UndefinedEdOpcodesLogAndDoNothing) {
    for (uint8_t op : {0x00, 0x77, 0xFF}) {
        SetUp();
        load(0, {0xED, op});
        const z80_state before = s;
        std::string out;
        EXPECT_EQ(step(&out), 8);
        char want[40];
        std::snprintf(want, sizeof want, "Z80 ill. opcode $ed $%02x\n", op);
        EXPECT_EQ(out, want);
        EXPECT_EQ(s.pc.d, 2u);
        EXPECT_EQ(s.r, 2);
        EXPECT_EQ(s.af.d, before.af.d);
        EXPECT_EQ(s.memptr.d, before.memptr.d);
    }
}

TEST_F(Z80Core, UnsetPortsReadFFAndDropWrites) {
    load(0, {0xDB, 0x10, 0xED, 0x40, 0xD3, 0x10, 0xED, 0x79, 0xED, 0xA3});  // IN A,(n); IN B,(C); OUT; OUT; OUTI
    s.bc.d = 0x0510;
    step();
    EXPECT_EQ(s.af.b.h, 0xFF);
    step();
    EXPECT_EQ(s.bc.b.h, 0xFF);
    EXPECT_EQ(s.af.b.l & (Z80_SF | Z80_PF), Z80_SF | Z80_PF);
    step();
    step();
    step();
    EXPECT_EQ(s.pc.d, 10u);
}

TEST_F(Z80Core, LdRAndLdAR) {
    struct Case {
        uint8_t a, expect;
    };
    for (const Case c : {Case{0x7F, 0x01}, Case{0xFF, 0x81}}) {
        SetUp();
        load(0, {0xED, 0x4F, 0xED, 0x5F});
        s.af.b.h = c.a;
        s.iff2 = 1;
        step();
        step();
        EXPECT_EQ(s.af.b.h, c.expect);
        EXPECT_EQ(s.af.b.l & Z80_PF, Z80_PF);
    }
}

TEST_F(Z80Core, StateStreamRoundTrip) {
    z80_state a = s;
    a.prev_pc = 0x11223344;
    z80_word* words[] = {&a.pc, &a.sp, &a.af, &a.bc, &a.de, &a.hl, &a.ix, &a.iy, &a.memptr,
                         &a.af_alt, &a.bc_alt, &a.de_alt, &a.hl_alt};
    for (size_t k = 0; k < 13; ++k) words[k]->d = uint32_t(0x1001 * (k + 1));
    a.line0_value = 0xA0A0A0A0;
    a.line1_value = 0xB1B1B1B1;
    a.effective_address = 0xFFFF;
    a.cycles_left = -7;
    uint8_t* bytes[] = {&a.r, &a.r_bit7, &a.iff1, &a.iff2, &a.halted, &a.interrupt_mode, &a.i,
                        &a.nmi_line, &a.nmi_pending, &a.irq_line, &a.ei_delay, &a.spare_byte, &a.irq_vector};
    for (size_t k = 0; k < 13; ++k) *bytes[k] = uint8_t(0x21 + k);

    uint8_t buffer[96];
    std::memset(buffer, 0xEE, sizeof buffer);
    StateWriter w(buffer + 4, sizeof buffer - 4);
    z80_save_state(&a, w);
    EXPECT_TRUE(w.ok());
    EXPECT_EQ(w.offset(), 88u);
    EXPECT_EQ(buffer[4 + 4], 0x01);      // pc at offset 4, little-endian
    EXPECT_EQ(buffer[4 + 5], 0x10);
    EXPECT_EQ(buffer[4 + 68], 0xF9);     // cycles_left -7
    EXPECT_EQ(buffer[4 + 71], 0xFF);
    EXPECT_EQ(buffer[4 + 72], 0x21);     // r
    EXPECT_EQ(buffer[4 + 84], 0x2D);     // irq_vector
    for (int k = 85; k < 88; ++k) EXPECT_EQ(buffer[4 + k], 0xEE) << "padding byte " << k << " written";

    z80_state b;
    std::memset(&b, 0, sizeof b);
    b.read_memory = readMemory;
    b.irq_vector_callback = nullptr;
    StateReader r(buffer + 4, sizeof buffer - 4);
    EXPECT_TRUE(z80_load_state(&b, r));
    EXPECT_EQ(r.offset(), 88u);
    EXPECT_EQ(b.prev_pc, a.prev_pc);
    const z80_word* bw[] = {&b.pc, &b.sp, &b.af, &b.bc, &b.de, &b.hl, &b.ix, &b.iy, &b.memptr,
                            &b.af_alt, &b.bc_alt, &b.de_alt, &b.hl_alt};
    for (size_t k = 0; k < 13; ++k) EXPECT_EQ(bw[k]->d, words[k]->d) << "word " << k;
    EXPECT_EQ(b.line0_value, a.line0_value);
    EXPECT_EQ(b.line1_value, a.line1_value);
    EXPECT_EQ(b.effective_address, a.effective_address);
    EXPECT_EQ(b.cycles_left, -7);
    const uint8_t* bb[] = {&b.r, &b.r_bit7, &b.iff1, &b.iff2, &b.halted, &b.interrupt_mode, &b.i,
                           &b.nmi_line, &b.nmi_pending, &b.irq_line, &b.ei_delay, &b.spare_byte, &b.irq_vector};
    for (size_t k = 0; k < 13; ++k) EXPECT_EQ(*bb[k], *bytes[k]) << "byte " << k;
    // Callbacks and table references are not in the stream.
    EXPECT_EQ(b.read_memory, &readMemory);
    EXPECT_EQ(b.irq_vector_callback, nullptr);
    EXPECT_EQ(b.cycles_main, nullptr);
}

TEST(Z80Tables, BuiltOncePerProcessAndFreedByEnd) {
    z80_state s;
    std::memset(&s, 0, sizeof s);
    vytest::StdoutCapture cap;
    z80_init(&s);
    uint8_t* add = z80_flags_add;
    z80_init(&s);
    EXPECT_EQ(z80_flags_add, add);  // not built again
    // Spot values of the rules: ADD 0x7F+1 overflows with half carry; SUB 0-1 borrows.
    EXPECT_EQ(z80_flags_add[(0x7F << 8) | 0x80], Z80_SF | Z80_HF | Z80_VF);
    EXPECT_EQ(z80_flags_add[(1 << 16) | (0xFF << 8) | 0xFF], Z80_SF | Z80_YF | Z80_HF | Z80_XF | Z80_CF);
    EXPECT_EQ(z80_flags_sub[(0x00 << 8) | 0xFF], Z80_SF | Z80_YF | Z80_HF | Z80_XF | Z80_NF | Z80_CF);
    EXPECT_EQ(z80_flags_sub[(0x80 << 8) | 0x7F], Z80_YF | Z80_HF | Z80_XF | Z80_VF | Z80_NF);
    std::vector<uint8_t> addCopy(z80_flags_add, z80_flags_add + 2 * 65536);
    std::vector<uint8_t> subCopy(z80_flags_sub, z80_flags_sub + 2 * 65536);
    z80_end();
    EXPECT_EQ(z80_flags_add, nullptr);
    EXPECT_EQ(z80_flags_sub, nullptr);
    z80_init(&s);
    ASSERT_NE(z80_flags_add, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(z80_flags_add, z80_flags_add + 2 * 65536), addCopy);
    EXPECT_EQ(std::vector<uint8_t>(z80_flags_sub, z80_flags_sub + 2 * 65536), subCopy);
    const std::string out = cap.take();
    EXPECT_EQ(out, "z80_init\nz80_init\nz80_end\nz80_init\n");
}

// Mapped pages serve opcode and argument fetches without the callbacks, while data still goes
// through them; a write callback that maps another bank changes the very next fetch, and a word
// operand split across a mapped and an unmapped page takes each byte from its own side.
uint8_t g_rom[0x400];
uint8_t g_bank[2][0x400];
z80_state* g_bank_target = nullptr;
void writeSwitchingBank(uint32_t a, uint8_t v) {
    writeMemory(a, v);
    if (a == 0x9000) z80_map_fetch(g_bank_target, 0x400, 0x400, g_bank[v & 1]);
}

TEST_F(Z80Core, DirectFetchPages) {
    const std::pair<uint32_t, uint32_t> refused[] = {{0x100, 0x400}, {0, 0x300}, {0xFC00, 0x800}, {0x10400, 0}};
    for (const auto& r : refused) EXPECT_FALSE(z80_map_fetch(&s, r.first, r.second, g_rom));
    EXPECT_EQ(s.fetch_pages_mapped, 0u);

    std::memset(g_rom, 0, sizeof g_rom);
    const uint8_t program[] = {0x3A, 0x01, 0x90, 0x32, 0x00, 0x90, 0xC3, 0x00, 0x04};  // LD A,(9001) LD (9000),A JP 400
    std::memcpy(g_rom, program, sizeof program);
    g_rom[0x3FE] = 0x21, g_rom[0x3FF] = 0x34;  // LD HL,$12xx; the high byte lies on the next page
    g_bank[0][0] = 0x3E, g_bank[0][1] = 0x11;  // LD A,n in each bank and behind the callbacks
    g_bank[1][0] = 0x3E, g_bank[1][1] = 0x77;
    load(0x400, {0x3E, 0x55});
    g_mem[0x9001] = 1;
    ASSERT_TRUE(z80_map_fetch(&s, 0, 0x400, g_rom));
    g_bank_target = &s;
    s.write_memory = writeSwitchingBank;

    z80_run(&s, 13 + 13 + 10 + 7);
    EXPECT_EQ(s.pc.d, 0x402u);
    EXPECT_EQ(s.af.b.h, 0x77);  // from the bank the write mapped
    EXPECT_EQ(s.fetch_pages_mapped, 2u);
    EXPECT_EQ(countKind(Kind::Opcode) + countKind(Kind::Argument), 0u);
    EXPECT_EQ(countKind(Kind::Read), 1u);
    EXPECT_EQ(countKind(Kind::Write), 1u);

    const uint8_t* const banks[] = {g_bank[0], nullptr};
    for (const uint8_t* bank : banks) {
        ASSERT_TRUE(z80_map_fetch(&s, 0x400, 0x400, bank));
        g_log.clear();
        s.pc.d = 0x400;
        step();
        EXPECT_EQ(s.af.b.h, bank ? 0x11 : 0x55);
        EXPECT_EQ(g_log.size(), bank ? 0u : 2u);  // unmapped again: opcode and argument callbacks
    }
    EXPECT_EQ(s.fetch_pages_mapped, 1u);

    g_log.clear();
    s.pc.d = 0x3FE;
    g_mem[0x400] = 0x12;
    step();
    EXPECT_EQ(s.hl.d, 0x1234u);
    ASSERT_EQ(g_log.size(), 1u);
    EXPECT_EQ(g_log[0].kind, Kind::Argument);
    EXPECT_EQ(g_log[0].address, 0x400u);
}

// Guest memory, programs and stored counts must not hang, overrun or overflow the host.
TEST_F(Z80Core, HostSafety) {
    // Memory full of prefix bytes: an endless chain ends each pass, the run returns on budget.
    std::memset(g_mem, 0xDD, sizeof g_mem);
    for (size_t k = 1; k < sizeof g_mem; k += 3) g_mem[k] = 0xFD;
    {
        vytest::StdoutCapture quiet;
        z80_run(&s, 100000);
    }
    EXPECT_LE(s.cycles_left, 0);

    // A long but finite chain is cut into passes and still ends as one instruction would:
    // each prefix logs once and counts once in R and the chain costs 4 per extra prefix.
    SetUp();
    std::memset(g_mem, 0xFD, 300);
    load(300, {0xDD, 0x21, 0x34, 0x12});
    std::string lines;
    int cost = 0;
    {
        vytest::StdoutCapture cap;
        for (int k = 0; k < 10 && s.pc.d != 304; ++k) {
            s.cycles_left = 0;
            z80_run(&s, 0);
            cost -= s.cycles_left;
        }
        lines = cap.take();
    }
    EXPECT_EQ(s.pc.d, 304u);
    EXPECT_EQ(cost, 300 * 4 + 14);
    EXPECT_EQ(s.ix.d, 0x1234u);
    EXPECT_EQ(s.iy.d, 0xFFFFu);
    EXPECT_EQ(s.r, uint8_t(302));
    // 300 lines logged, printed as the guest log limits them: the first 8, then the 16th, 32nd,
    // 64th, 128th and 256th, each followed by its count.
    size_t count = 0;
    for (size_t at = 0; (at = lines.find("Z80 ill. opcode", at)) != std::string::npos; ++at) ++count;
    EXPECT_EQ(count, size_t(GUEST_LOG_FIRST + 5));
    EXPECT_NE(lines.find("(the line above occurred 256 times so far)"), std::string::npos);
    EXPECT_EQ(lines.find("512 times"), std::string::npos);

    // A corrupt stream: bits above the 16-bit registers are dropped, a huge budget is bounded.
    SetUp();
    load(0x1234, {0x76});
    z80_state a = s;
    a.cycles_left = INT_MAX;
    uint8_t buffer[88] = {};
    StateWriter w(buffer, sizeof buffer);
    z80_save_state(&a, w);
    buffer[4] = 0x34, buffer[5] = 0x12, buffer[6] = 0xAB, buffer[7] = 0xCD;  // pc with high garbage
    StateReader r(buffer, sizeof buffer);
    ASSERT_TRUE(z80_load_state(&s, r));
    EXPECT_EQ(s.pc.d, 0x1234u);
    z80_run(&s, kKorunZ80CyclesPerSlice);  // HALT burns the bounded budget in one step
    EXPECT_LE(s.cycles_left, 0);
    EXPECT_GT(s.cycles_left, -4);

    s.cycles_left = INT_MIN;
    s.halted = 0;
    load(0x1234, {0x00});
    s.pc.d = 0x1234;
    z80_run(&s, kKorunZ80CyclesPerSlice);
    EXPECT_LT(s.cycles_left, 0);
    EXPECT_EQ(s.pc.d, 0x1235u);
}

}  // namespace
