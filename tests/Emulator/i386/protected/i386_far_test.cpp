// Far JMP, CALL, RETF and IRET in protected mode: code segments, call gates, task gates and
// TSS descriptors, privilege changes and their checks.
#include "tests/Emulator/i386/protected/i386_pm_fixture.h"

using namespace i386pm;

namespace {

// One far JMP or CALL with its expected outcome, as run by check.
struct FarCase {
    const char* name;
    // The CPL, set with ring before setup runs.
    int level;
    std::function<void(PM&)> setup;
    uint16_t selector;
    uint32_t offset;
    // Passed to the transfer as its operand-size flag; 0 cuts the offset to 16 bits, as the
    // "16-bit offset" case shows with 0x10FFF becoming 0xFFF.
    int operand32;
    // Everything the transfer prints, compared as a whole.
    std::string out;
    int vector;      // -1: the transfer succeeds
    uint32_t value;  // error code, or the new CS selector
    uint32_t eip;    // new EIP on success
};

// Builds a fresh PM at the case's level, applies setup, then runs a far call or jump and compares
// what it printed. On success it checks the new CS selector, the EIP and that the fetch position
// is CS base + EIP; otherwise it checks that EIP is at the vector's handler and that the error
// code is on top of the stack.
void check(const FarCase& c, bool call) {
    SCOPED_TRACE(c.name);
    PM m;
    m.ring(c.level);
    if (c.setup) c.setup(m);
    std::string out = m.run([&] {
        if (call)
            i386_far_call_protected(&m.s, c.selector, c.offset, c.operand32);
        else
            i386_far_jump_protected(&m.s, c.selector, c.offset, c.operand32);
    });
    EXPECT_EQ(out, c.out);
    if (c.vector < 0) {
        EXPECT_EQ(m.s.seg[I386_CS].selector, c.value);
        EXPECT_EQ(m.s.eip, c.eip);
        EXPECT_EQ(m.s.fetch_linear, m.s.seg[I386_CS].base + c.eip);
    } else {
        EXPECT_EQ(m.s.eip, handler(c.vector));
        EXPECT_EQ(m.stack(0), c.value);
        EXPECT_EQ(m.stack(4), 0x7FFEu);  // a fault of the transfer instruction
    }
}

// Printed first by every call through the default 32-bit call gate, which takes 2 parameters.
const std::string kCallGateAt = "CALL: Call gate at 00008000 (2 parameters)\n";

// Fills the 286-layout TSS at kTssC: IP 0x9D00 at offset 14, and from offset 34 the selectors in
// ES, CS, SS, DS order, so CODE0_16 becomes CS after the switch.
void setup_tss_c(PM& m) {
    m.bus.poke(kTssC + 14, 0x9D00, 16);
    const uint16_t sels[4] = {DATA0, CODE0_16, DATA0_16, DATA0};
    for (int i = 0; i < 4; ++i) m.bus.poke(kTssC + 34 + 2u * uint32_t(i), sels[i], 16);
}

TEST(I386FarJump, Cases) {
    // Error codes carry the selector with its RPL bits cleared (0x403 gives 0x400, 0x0E gives
    // 0x0C), and 0 for null selectors and offsets past a limit. A segment that is not present
    // gives vector 11, except a TSS, which gives 13; the other failures give 13. With "RPL below
    // CPL takes CPL" the new CS gets RPL 3 from the CPL, while a conforming target keeps its
    // selector as given.
    const FarCase cases[] = {
        {"RPL below CPL takes CPL", 3, nullptr, CODE3, 0x1234, 1, "", -1, CODE3 | 3, 0x1234},
        {"RPL above CPL", 0, nullptr, CODE0 | 3, 0, 1, "JMP: RPL 3 is less than CPL 0\n", 13, CODE0, 0},
        {"DPL not CPL", 3, nullptr, CODE0 | 3, 0, 1, "JMP: DPL 0 is not equal CPL 3\n", 13, CODE0, 0},
        {"conforming above CPL", 0, nullptr, CONF3, 0, 1, "JMP: DPL 3 is less than CPL 0\n", 13, CONF3, 0},
        {"conforming keeps selector", 3, nullptr, CONF0, 0x55, 1, "", -1, CONF0, 0x55},
        {"null", 0, nullptr, 3, 0, 1, "JMP: Segment is null.\n", 13, 0, 0},
        {"past GDT", 0, nullptr, 0x403, 0, 1, "JMP: Segment is past GDT limit.\n", 13, 0x400, 0},
        {"past LDT", 0, nullptr, 0x0E, 0, 1, "JMP: Segment is past LDT limit.\n", 13, 0x0C, 0},
        {"data", 0, nullptr, DATA0, 0, 1, "JMP: Segment is a data segment\n", 13, DATA0, 0},
        {"absent", 3, [](PM& m) { m.set_access(CODE3_SMALL, 0x7A); }, CODE3_SMALL, 0, 1,
         "JMP: Segment is not present\n", 11, CODE3_SMALL, 0},
        {"offset past limit", 3, nullptr, CODE3_SMALL, 0x1000, 1, "JMP: Offset is past segment limit\n", 13, 0, 0},
        {"16-bit offset", 3, nullptr, CODE3_SMALL, 0x10FFF, 0, "", -1, CODE3_SMALL | 3, 0xFFF},
        {"call gate", 0, nullptr, GATE32, 0, 1, "JMP: Call gate at 00008000\n", -1, CODE0, 0x9400},
        {"call gate never changes level", 3, nullptr, GATE32, 0, 1,
         "JMP: Call gate at 00008000\nJMP: Call Gate: Gate DPL does not equal CPL\n", 13, CODE0, 0},
        {"call gate DPL", 3, [](PM& m) { m.set_access(GATE32, 0x8C); }, GATE32, 0, 1,
         "JMP: Call gate at 00008000\nJMP: Call Gate: DPL 0 is less than CPL 3\n", 13, GATE32, 0},
        {"call gate absent", 0, [](PM& m) { m.set_access(GATE32, 0x6C); }, GATE32, 0, 1,
         "JMP: Call gate at 00008000\nJMP: Call Gate: Segment is not present\n", 11, GATE32, 0},
        {"call gate null", 0, [](PM& m) { m.gate(GATE32, 0, 0x9400, 0xEC, 2); }, GATE32, 0, 1,
         "JMP: Call gate at 00008000\nJMP: Call Gate: Gate selector is null\n", 13, 0, 0},
        {"call gate offset", 0, [](PM& m) { m.gate(GATE32, CODE0_16, 0x10000, 0xEC); }, GATE32, 0, 1,
         "JMP: Call gate at 00008000\nJMP: Call Gate: Gate offset is past Gate segment limit\n", 13, 0, 0},
        {"call gate to another level", 0, [](PM& m) { m.gate(GATE32, CODE1, 0, 0xEC); }, GATE32, 0, 1,
         "JMP: Call gate at 00008000\nJMP: Call Gate: Gate DPL does not equal CPL\n", 13, CODE1, 0},
        {"task gate", 3, nullptr, TASKGATE, 0, 1,
         "JMP: Task gate at 00008000\n386 Task Switch from selector 0028 to 0030\n", -1, CODE0, 0x9C00},
        {"task gate to busy TSS", 3, [](PM& m) { m.gate(TASKGATE, TSS_A, 0, 0xE5); }, TASKGATE, 0, 1,
         "JMP: Task gate at 00008000\nJMP: Task Gate TSS: Segment is not an available TSS.\n", 13, TSS_A, 0},
        {"task gate DPL", 3, [](PM& m) { m.set_access(TASKGATE, 0x85); }, TASKGATE, 0, 1,
         "JMP: Task gate at 00008000\nJMP: Task Gate: Gate DPL 0 is less than CPL 3\n", 13, TASKGATE, 0},
        {"286 TSS", 0, setup_tss_c, TSS_C, 0, 1,
         "JMP: Available 386 TSS at 00008000\n286 Task Switch from selector 0028 to 0068\n", -1, CODE0_16, 0x9D00},
        {"TSS DPL", 3, nullptr, TSS_B, 0, 1,
         "JMP: Available 386 TSS at 00008000\nJMP: TSS: DPL 0 is less than CPL 3\n", 13, TSS_B, 0},
        {"TSS absent is a #GP", 0, [](PM& m) { m.set_access(TSS_B, 0x09); }, TSS_B, 0, 1,
         "JMP: Available 386 TSS at 00008000\nJMP: TSS: Segment is not present\n", 13, TSS_B, 0},
        {"busy TSS", 0, nullptr, TSS_A, 0, 1, "JMP: Invalid segment type (11) to jump to.\n", 13, TSS_A, 0},
        {"LDT descriptor", 0, nullptr, LDT_DESC, 0, 1, "JMP: Invalid segment type (2) to jump to.\n", 13, LDT_DESC, 0},
    };
    for (const FarCase& c : cases) check(c, false);
}

// A JMP through the task gate leaves TSS_A available (0x89) and TSS_B busy (0x8B), writes no back
// link into TSS_B and leaves NT clear.
TEST(I386FarJump, TaskSwitchClearsTheOldBusyBitAndSetsNoLink) {
    PM m;
    m.run([&] { i386_far_jump_protected(&m.s, TASKGATE, 0, 1); });
    EXPECT_EQ(m.access_byte(TSS_A), 0x89);
    EXPECT_EQ(m.access_byte(TSS_B), 0x8B);
    EXPECT_EQ(m.s.nt, 0);
    EXPECT_EQ(m.bus.peek(kTssB, 32), 0u);
    // Offset 32 of the old 386 TSS receives the EIP saved by the switch, 0x8000.
    EXPECT_EQ(m.bus.peek(kTssA + 32, 32), 0x8000u);
}

// Calls differ from jumps in two faults: a stack too short for the return address gives #SS (12),
// and the inner stack selector taken from the TSS is checked with #TS (10), its selector without
// RPL being the error code; an absent inner stack gives #SS.
TEST(I386FarCall, Cases) {
    // Makes GATE32 a call gate with access 0xEC and 2 parameters, pointing at target:offset.
    auto gate_to = [](uint16_t target, uint32_t offset) {
        return [=](PM& m) { m.gate(GATE32, target, offset, 0xEC, 2); };
    };
    // The "stack ..." cases go from ring 3 to ring 1 through the gate, so the inner stack comes
    // from TSS_A's ring-1 fields: SS at offset 16 and ESP at offset 12. "room 16" shows that on a
    // 16-bit stack only SP counts: ESP 0x10003 leaves SP 3, below the 4 bytes needed.
    const FarCase cases[] = {
        {"RPL above CPL", 0, nullptr, CODE0 | 3, 0, 1, "CALL: RPL 3 is greater than CPL 0\n", 13, CODE0, 0},
        {"DPL not CPL", 3, nullptr, CODE0, 0, 1, "CALL: Code segment DPL 0 is not equal to CPL 3\n", 13, CODE0, 0},
        {"conforming above CPL", 0, nullptr, CONF3, 0, 1, "CALL: Code segment DPL 3 is greater than CPL 0\n", 13, CONF3, 0},
        {"conforming keeps selector", 3, nullptr, CONF0, 0x66, 1, "", -1, CONF0, 0x66},
        {"null", 0, nullptr, 2, 0, 1, "CALL: Selector is null.\n", 13, 0, 0},
        {"past LDT", 0, nullptr, 0x0C, 0, 1, "CALL: Selector is past LDT limit.\n", 13, 0x08, 0},
        {"past GDT", 0, nullptr, 0x403, 0, 1, "CALL: Selector is past GDT limit.\n", 13, 0x400, 0},
        {"data", 0, nullptr, DATA0, 0, 1, "CALL: Segment is a data segment.\n", 13, DATA0, 0},
        {"absent", 3, [](PM& m) { m.set_access(CODE3_SMALL, 0x7A); }, CODE3_SMALL, 0, 1,
         "CALL: Code segment is not present.\n", 11, CODE3_SMALL, 0},
        {"offset", 3, nullptr, CODE3_SMALL, 0x1000, 1, "CALL: EIP is past segment limit.\n", 13, 0, 0},
        {"room 32", 3, [](PM& m) { m.s.gpr[I386_ESP] = 7; }, CODE3, 0, 1,
         "CALL: Stack has no room for return address.\n", 12, 0, 0},
        {"room 16", 3, [](PM& m) { m.load(I386_SS, DATA3_16 | 3); m.s.gpr[I386_ESP] = 0x10003; }, CODE3, 0, 0,
         "CALL: Stack has no room for return address.\n", 12, 0, 0},
        {"invalid type", 0, nullptr, LDT_DESC, 0, 1, "CALL: Invalid special segment type (2) to jump to.\n", 13, LDT_DESC, 0},
        {"gate DPL below CPL", 3, [](PM& m) { m.set_access(GATE32, 0x8C); }, GATE32, 0, 1,
         kCallGateAt + "CALL: Call gate DPL 0 is less than CPL 3.\n", 13, GATE32, 0},
        {"gate DPL below RPL", 0, [](PM& m) { m.set_access(GATE32, 0x8C); }, GATE32 | 3, 0, 1,
         kCallGateAt + "CALL: Call gate DPL 0 is less than RPL 3.\n", 13, GATE32, 0},
        {"gate absent", 3, [](PM& m) { m.set_access(GATE32, 0x6C); }, GATE32, 0, 1,
         kCallGateAt + "CALL: Call gate is not present.\n", 11, GATE32, 0},
        {"gate target null", 3, gate_to(3, 0), GATE32, 0, 1, kCallGateAt + "CALL: Call gate: Segment is null.\n", 13, 0, 0},
        {"gate target past GDT", 3, gate_to(0x300, 0), GATE32, 0, 1,
         kCallGateAt + "CALL: Call gate: Segment is past GDT limit\n", 13, 0x300, 0},
        {"gate target data", 3, gate_to(DATA0, 0), GATE32, 0, 1,
         kCallGateAt + "CALL: Call gate: Segment is not a code segment.\n", 13, DATA0, 0},
        {"gate target outer", 0, gate_to(CODE3, 0), GATE32, 0, 1,
         kCallGateAt + "CALL: Call gate: Segment DPL 3 is greater than CPL 0.\n", 13, CODE3, 0},
        {"same-level gate", 0, nullptr, GATE32, 0, 1, kCallGateAt, -1, CODE0, 0x9400},
        {"stack null", 3, [=](PM& m) { gate_to(CODE1, 0)(m); m.bus.poke(kTssA + 16, 1, 32); }, GATE32, 0, 1,
         kCallGateAt + "CALL: Call gate: TSS selector is null\n", 10, 0, 0},
        {"stack past LDT", 3, [=](PM& m) { gate_to(CODE1, 0)(m); m.bus.poke(kTssA + 16, 0x0D, 32); }, GATE32, 0, 1,
         kCallGateAt + "CALL: Call gate: TSS selector is past LDT limit\n", 10, 0x08, 0},
        {"stack RPL", 3, [=](PM& m) { gate_to(CODE1, 0)(m); m.bus.poke(kTssA + 16, DATA1, 32); }, GATE32, 0, 1,
         kCallGateAt + "CALL: Call gate: Stack selector RPL does not equal code segment DPL 1\n", 10, DATA1, 0},
        {"stack DPL", 3, [=](PM& m) { gate_to(CODE1, 0)(m); m.bus.poke(kTssA + 16, DATA3 | 1, 32); }, GATE32, 0, 1,
         kCallGateAt + "CALL: Call gate: Stack DPL does not equal code segment DPL 1\n", 10, DATA3, 0},
        {"stack not writable", 3, [=](PM& m) { gate_to(CODE1, 0)(m); m.bus.poke(kTssA + 16, CODE1 | 1, 32); }, GATE32, 0, 1,
         kCallGateAt + "CALL: Call gate: Stack segment is not a writable data segment\n", 10, CODE1, 0},
        {"stack absent", 3, [=](PM& m) { gate_to(CODE1, 0)(m); m.bus.poke(kTssA + 16, DATA1_ABSENT | 1, 32); }, GATE32, 0, 1,
         kCallGateAt + "CALL: Call gate: Stack segment is not a writable data segment\n", 12, DATA1_ABSENT, 0},
        {"new stack room 32", 3, [=](PM& m) { gate_to(CODE1, 0)(m); m.bus.poke(kTssA + 12, 17, 32); }, GATE32, 0, 1,
         kCallGateAt + "CALL: Call gate: New stack has no room for 32-bit return address and parameters.\n", 12, 0, 0},
        {"new EIP", 3, gate_to(CODE1, 0x10000), GATE32, 0, 1,
         kCallGateAt + "CALL: Call gate: EIP is past segment limit.\n", 13, 0, 0},
        {"TSS busy type", 0, nullptr, TSS_A, 0, 1, "CALL: Invalid special segment type (11) to jump to.\n", 13, TSS_A, 0},
        {"TSS DPL", 3, nullptr, TSS_B, 0, 1,
         "CALL: Available TSS at 00008000\nCALL: TSS: DPL is less than CPL.\n", 10, TSS_B, 0},
        {"task gate DPL", 3, [](PM& m) { m.set_access(TASKGATE, 0x85); }, TASKGATE, 0, 1,
         "CALL: Task gate at 00008000\nCALL: Task Gate: Gate DPL is less than CPL.\n", 10, TASKGATE, 0},
        {"task gate to busy TSS", 3, [](PM& m) { m.gate(TASKGATE, TSS_A, 0, 0xE5); }, TASKGATE, 0, 1,
         "CALL: Task gate at 00008000\nCALL: Task Gate: TSS is busy.\n", 10, TSS_A, 0},
        {"task gate TSS in LDT", 3, [](PM& m) { m.gate(TASKGATE, TSS_B | 4, 0, 0xE5); }, TASKGATE, 0, 1,
         "CALL: Task gate at 00008000\nCALL: Task Gate: TSS is not global.\n", 10, TSS_B, 0},
    };
    for (const FarCase& c : cases) check(c, true);
}

// The room checks accept the boundary: 16-bit SP 4 (CS then IP pushed), 32-bit ESP 8.
TEST(I386FarCall, DirectCallPushesTheReturnAddress) {
    {
        // 16-bit call at the boundary: SP falls from 4 to 0 with IP at address 0 below CS, and the
        // upper half 0x1234 of ESP is kept.
        PM m;
        m.ring(3);
        m.load(I386_SS, DATA3_16 | 3);
        m.s.gpr[I386_ESP] = 0x12340004u;
        m.s.eip = 0x8765;
        EXPECT_EQ(m.run([&] { i386_far_call_protected(&m.s, CODE3, 0x4321, 0); }), "");
        EXPECT_EQ(m.s.gpr[I386_ESP], 0x12340000u);
        EXPECT_EQ(m.bus.peek(0, 16), 0x8765u);
        EXPECT_EQ(m.bus.peek(2, 16), uint32_t(CODE3 | 3));
        EXPECT_EQ(m.s.seg[I386_CS].selector, CODE3 | 3);
        EXPECT_EQ(m.s.eip, 0x4321u);
    }
    {
        // 32-bit call at the boundary: ESP 8 holds EIP and CS as dwords and ends at 0.
        PM m;
        m.ring(3);
        m.s.gpr[I386_ESP] = 8;
        m.s.eip = 0x8765;
        i386_far_call_protected(&m.s, CODE3, 0x4321, 1);
        EXPECT_EQ(m.s.gpr[I386_ESP], 0u);
        EXPECT_EQ(m.bus.peek(0, 32), 0x8765u);
        EXPECT_EQ(m.bus.peek(4, 32), uint32_t(CODE3 | 3));
    }
}

// From ring 3 through a call gate with two parameters: the inner stack from the TSS receives
// old SS, old SP, the parameter words in their old order, CS and IP.
TEST(I386FarCall, CallGateCopiesParametersToTheInnerStack) {
    {
        PM m;
        m.ring(3);
        // For the 16-bit gate, the test puts the inner SP and SS as 16-bit words at offsets 2 and
        // 4 of TSS_A.
        m.bus.poke(kTssA + 2, kStack16, 16);
        m.bus.poke(kTssA + 4, DATA0_16, 16);
        m.bus.poke(kStack3, 0x1111, 16);
        m.bus.poke(kStack3 + 2, 0x2222, 16);
        m.s.eip = 0x8007;
        // Refreshes the fetch state after moving EIP, so the printed gate address follows it:
        // 00008007.
        i386_refresh_fetch(&m.s);
        EXPECT_EQ(m.run([&] { i386_far_call_protected(&m.s, GATE16, 0, 0); }), "CALL: Call gate at 00008007 (2 parameters)\n");
        EXPECT_EQ(m.s.cpl, 0);
        EXPECT_EQ(m.s.seg[I386_CS].selector, CODE0_16);
        EXPECT_EQ(m.s.seg[I386_SS].selector, DATA0_16);
        EXPECT_EQ(m.s.eip, 0x9500u);
        // Six 16-bit words are pushed: 12 bytes.
        EXPECT_EQ(m.s.gpr[I386_ESP] & 0xFFFF, kStack16 - 12);
        // From the top: IP, CS, the two parameters in their old order, then old SP and old SS. The
        // saved SP is kStack3, which still points at the parameters left on the outer stack.
        const uint32_t expect[6] = {0x8007, CODE3 | 3, 0x1111, 0x2222, kStack3, DATA3 | 3};
        for (int i = 0; i < 6; ++i) EXPECT_EQ(m.stack(2 * i, 16), expect[i]) << i;
    }
    {
        PM m;
        m.ring(3);
        m.bus.poke(kStack3, 0x1111, 16);
        m.bus.poke(kStack3 + 2, 0x2222, 16);
        m.bus.poke(kStack3 + 4, 0x3333, 16);  // a third word: only count words are copied
        m.s.eip = 0x8007;
        // A gate selector with RPL 3 passes the check against the gate's DPL 3.
        m.run([&] { i386_far_call_protected(&m.s, GATE32 | 3, 0, 1); });
        EXPECT_EQ(m.s.cpl, 0);
        EXPECT_EQ(m.s.seg[I386_CS].selector, CODE0);
        // 20 bytes: EIP and CS as dwords, two parameter words of 2 bytes each even through a
        // 32-bit gate, then ESP and SS as dwords.
        EXPECT_EQ(m.s.gpr[I386_ESP], kStack0 - 20);
        EXPECT_EQ(m.stack(0), 0x8007u);
        EXPECT_EQ(m.stack(4), uint32_t(CODE3 | 3));
        EXPECT_EQ(m.stack(8, 16), 0x1111u);
        EXPECT_EQ(m.stack(10, 16), 0x2222u);
        EXPECT_EQ(m.stack(12), kStack3);
        EXPECT_EQ(m.stack(16), uint32_t(DATA3 | 3));
        EXPECT_EQ(m.s.cs_far_loaded, 1);
    }
    // 20 bytes hold a 32-bit gate's frame with two parameter words.
    {
        PM m;
        m.ring(3);
        m.gate(GATE32, CODE1, 0x100, 0xEC, 2);
        // ESP1 of exactly 20 fits the frame, so ESP ends at 0; the "new stack room 32" case fails
        // with 17.
        m.bus.poke(kTssA + 12, 20, 32);
        EXPECT_EQ(m.run([&] { i386_far_call_protected(&m.s, GATE32, 0, 1); }), kCallGateAt);
        EXPECT_EQ(m.s.cpl, 1);
        EXPECT_EQ(m.s.gpr[I386_ESP], 0u);
        // The new CS takes RPL 1 from the new level.
        EXPECT_EQ(m.s.seg[I386_CS].selector, CODE1 | 1);
    }
}

// CALL to a TSS links the new task back; IRET with NT set returns to the caller's task.
TEST(I386FarCall, NestedTaskAndIretBack) {
    PM m;
    m.s.eip = 0x8010;
    i386_refresh_fetch(&m.s);
    // A marker in EBX, which the switch saves into TSS_A and the return restores.
    m.s.gpr[I386_EBX] = 0x5151;
    EXPECT_EQ(m.run([&] { i386_far_call_protected(&m.s, TSS_B, 0, 1); }),
              "CALL: Available TSS at 00008010\n386 Task Switch from selector 0028 to 0030\n");
    // After the CALL, NT is set, TSS_B's back link at offset 0 holds TSS_A, and both TSSs are
    // busy.
    EXPECT_EQ(m.s.nt, 1);
    EXPECT_EQ(m.bus.peek(kTssB, 32), uint32_t(TSS_A));
    EXPECT_EQ(m.access_byte(TSS_A), 0x8B);
    EXPECT_EQ(m.access_byte(TSS_B), 0x8B);
    EXPECT_EQ(m.s.eip, 0x9C00u);
    // Cleared so that 0x5151 after the IRET can only come from TSS_A.
    m.s.gpr[I386_EBX] = 0;
    EXPECT_EQ(m.run([&] { i386_iret_protected(&m.s, 1); }),
              "IRET: Nested task return.\n386 Task Switch from selector 0030 to 0028\n");
    // The IRET frees TSS_B (0x89), and TSS_A stays busy as the current task again.
    EXPECT_EQ(m.access_byte(TSS_B), 0x89);
    EXPECT_EQ(m.access_byte(TSS_A), 0x8B);
    EXPECT_EQ(m.s.task_seg.selector, TSS_A);
    EXPECT_EQ(m.s.eip, 0x8010u);
    EXPECT_EQ(m.s.gpr[I386_EBX], 0x5151u);
    EXPECT_EQ(m.s.nt, 0);  // as saved with the calling task
}

// Each case puts a back link at offset 0 of TSS_A with NT set. Bad links give #TS (10) and a link
// that is not present gives #NP (11); the error code is the link with its low three bits cleared,
// so TSS_B | 4 gives TSS_B.
TEST(I386FarCall, NestedIretChecksTheBackLink) {
    struct Case {
        uint32_t link;
        std::function<void(PM&)> setup;
        std::string message;
        int vector;
    };
    // A link with the TI bit set and one past the GDT (0x800) both print "not in GDT"; TSS_B left
    // alone is not busy; access 0x0B makes it a busy TSS that is not present.
    const Case cases[] = {
        {TSS_B | 4, nullptr, "IRET: Task return: Back-linked TSS is not in GDT.\n", 10},
        {0x800, nullptr, "IRET: Task return: Back-linked TSS is not in GDT.\n", 10},
        {TSS_B, nullptr, "IRET: Task return: Back-linked TSS is not a busy TSS.\n", 10},
        {TSS_B, [](PM& m) { m.set_access(TSS_B, 0x0B); }, "IRET: Task return: Back-linked TSS is not present.\n", 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        PM m;
        m.s.nt = 1;
        m.bus.poke(kTssA, c.link, 32);
        if (c.setup) c.setup(m);
        m.s.gpr[I386_ESP] -= 12;
        EXPECT_EQ(m.run([&] { i386_iret_protected(&m.s, 1); }), "IRET: Nested task return.\n" + c.message);
        EXPECT_EQ(m.s.eip, handler(c.vector));
        EXPECT_EQ(m.stack(0), c.link & 0xFFF8u);
    }
}

// Lowers ESP by the frame size, then writes the values at consecutive width-sized slots from the
// new top, at SS base plus the stack pointer: three 32-bit values take 12 bytes.
void push_frame(PM& m, std::initializer_list<uint32_t> values, int width) {
    // values in pop order: the first is at the top of the stack.
    uint32_t n = uint32_t(values.size()) * uint32_t(width / 8);
    m.s.gpr[I386_ESP] -= n;
    uint32_t a = m.s.seg[I386_SS].base + i386_stack_pointer(&m.s);
    for (uint32_t v : values) {
        m.bus.poke(a, v, width);
        a += uint32_t(width / 8);
    }
}

// EFLAGS 0x3203 has IOPL 3 (bits 12-13), IF (bit 9) and CF (bit 0). At CPL 3 the IRET takes IOPL
// and IF from the frame, and popping the three dwords brings ESP back to kStack3.
TEST(I386Iret, SameLevelTakesIoplAndIfAsPopped) {
    PM m;
    m.ring(3);
    push_frame(m, {0x1234, CODE3 | 3, 0x3203}, 32);
    EXPECT_EQ(m.run([&] { i386_iret_protected(&m.s, 1); }), "");
    EXPECT_EQ(m.s.eip, 0x1234u);
    EXPECT_EQ(m.s.iopl_low + 2 * m.s.iopl_high, 3);
    EXPECT_EQ(m.s.iflag, 1);
    EXPECT_EQ(m.s.cf, 1);
    EXPECT_EQ(m.s.gpr[I386_ESP], kStack3);
    EXPECT_EQ(m.s.cpl, 3);
}

// A return from ring 0 to ring 3 pops EIP, CS, FLAGS, ESP and SS, switches stack, and clears the
// data segment registers the new level may not use.
TEST(I386Iret, OuterLevelRestoresStackAndClearsInaccessibleSegments) {
    for (int width : {16, 32}) {
        SCOPED_TRACE(width);
        PM m;
        m.load(I386_DS, DATA0);        // DPL 0 data: cleared
        m.load(I386_ES, CONF0);        // conforming readable code: kept
        m.load(I386_FS, DATA3 | 3);    // DPL 3 data: kept
        m.load(I386_GS, CODE0);        // non-conforming code of DPL 0: cleared
        // A 16-bit stack; the upper half of ESP survives only 16-bit frames.
        m.s.gpr[I386_ESP] = (width == 16 ? 0xFFFF0000u : 0) | kStack0;
        m.load(I386_SS, DATA0_16);
        push_frame(m, {0x1234, CODE3 | 3, 0x0202, 0x6FF0, DATA3 | 3}, width);
        EXPECT_EQ(m.run([&] { i386_iret_protected(&m.s, width == 32); }), "");
        EXPECT_EQ(m.s.cpl, 3);
        EXPECT_EQ(m.s.seg[I386_CS].selector, CODE3 | 3);
        EXPECT_EQ(m.s.seg[I386_SS].selector, DATA3 | 3);
        // A 32-bit frame replaces all of ESP with 0x6FF0; a 16-bit frame replaces only SP and
        // keeps the 0xFFFF set before.
        EXPECT_EQ(m.s.gpr[I386_ESP], width == 32 ? 0x6FF0u : 0xFFFF6FF0u);
        EXPECT_EQ(m.s.eip, 0x1234u);
        EXPECT_EQ(m.s.seg[I386_DS].selector, 0);
        EXPECT_EQ(m.s.seg[I386_ES].selector, CONF0);
        EXPECT_EQ(m.s.seg[I386_FS].selector, DATA3 | 3);
        EXPECT_EQ(m.s.seg[I386_GS].selector, 0);
        // A cleared register loses its attributes too, not only its selector.
        EXPECT_EQ(m.s.seg[I386_DS].attributes, 0);
    }
}

// Returning to virtual-8086 mode is not supported: the IRET faults with its frame in place.
TEST(I386Iret, ReturnToVirtual8086FaultsAndKeepsTheFrame) {
    PM m;
    // Nine dwords, with the VM bit (17) set in the popped EFLAGS.
    push_frame(m, {0x1234, CODE3 | 3, 0x00020202, 0x6FF0, DATA3 | 3, 0, 0, 0, 0}, 32);
    const uint32_t esp = m.s.gpr[I386_ESP];
    EXPECT_EQ(m.run([&] { i386_iret_protected(&m.s, 1); }), "IRET: Unimplemented return to Virtual 8086 mode.\n");
    EXPECT_EQ(m.s.eip, handler(13));
    // The fault pushes 16 bytes, error code 0 on top, onto the same ring-0 stack just below the
    // untouched IRET frame, whose EIP 0x1234 stays at offset 16.
    EXPECT_EQ(m.s.gpr[I386_ESP], esp - 16);
    EXPECT_EQ(m.stack(0), 0u);
    EXPECT_EQ(m.stack(4), 0x7FFEu);
    EXPECT_EQ(m.stack(16), 0x1234u);
    // VM stays clear and CPL stays 0, so the core never entered virtual-8086 mode.
    EXPECT_EQ(m.s.eflags_keep & 0x00020000u, 0u);
    EXPECT_EQ(m.s.cpl, 0);
}

// IRET inside virtual-8086 mode is refused with #GP after the frame is popped.
TEST(I386Iret, InsideVirtual8086IsAGeneralProtectionFault) {
    PM m;
    m.ring(3);
    push_frame(m, {0x1234, CODE3 | 3, 0x0202}, 32);
    // VM is set after the frame is pushed, so the IRET runs as if inside virtual-8086 mode at ring
    // 3.
    m.s.eflags_keep |= 0x00020000u;
    EXPECT_EQ(m.run([&] { i386_iret_protected(&m.s, 1); }), "IRET: Is in Virtual 8086 mode.\n");
    EXPECT_EQ(m.s.eip, handler(13));
    // The #GP handler runs at CPL 0 with error code 0.
    EXPECT_EQ(m.s.cpl, 0);
    EXPECT_EQ(m.stack(0), 0u);
    EXPECT_EQ(m.stack(16), kStack3);  // the outer ESP saved after the pops
}

// Each case writes a frame of 32-bit entries: EIP, CS, EFLAGS and, for outer returns, ESP and SS.
// Every case fails with #GP; the error code is 0 where the fault is about a null CS or the EIP.
TEST(I386Iret, Checks) {
    struct Case {
        const char* name;
        int level;
        std::vector<uint32_t> frame;
        std::function<void(PM&)> setup;
        std::string message;
        int vector;
        uint32_t error;
    };
    const Case cases[] = {
        {"RPL below CPL", 3, {0, CODE0, 2}, nullptr, "IRET: Return CS RPL is less than CPL.\n", 13, CODE0},
        {"null CS", 0, {0, 0, 2}, nullptr, "IRET: Return CS selector is null.\n", 13, 0},
        {"CS past LDT", 0, {0, 0x0C, 2}, nullptr, "IRET: Return CS selector (000c) is past LDT limit.\n", 13, 0x08},
        {"CS not code", 0, {0, DATA0, 2}, nullptr, "IRET: Return CS segment is not a code segment.\n", 13, DATA0},
        {"EIP past limit", 3, {0x1000, CODE3_SMALL | 3, 2}, nullptr, "IRET: Return EIP is past return CS limit.\n", 13, 0},
        {"outer SS RPL", 0, {0, CODE3 | 3, 2, 0x6000, DATA3}, nullptr,
         "IRET: Return SS RPL is not equal to return CS RPL.\n", 13, DATA3},
        {"outer SS not data", 0, {0, CODE3 | 3, 2, 0x6000, CODE3 | 3}, nullptr,
         "IRET: Return SS segment is not a data segment.\n", 13, CODE3},
        {"outer SS DPL", 0, {0, CODE3 | 3, 2, 0x6000, DATA0 | 3}, nullptr,
         "IRET: Return SS DPL does not equal SS RPL.\n", 13, DATA0},
        {"outer CS DPL", 0, {0, CODE1 | 3, 2, 0x6000, DATA3 | 3}, nullptr,
         "IRET: Non-conforming return CS DPL does not equal CS RPL.\n", 13, CODE1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PM m;
        m.ring(c.level);
        if (c.setup) c.setup(m);
        // Writes the frame directly at ESP, first entry on top, using ESP alone as the address,
        // unlike push_frame.
        m.s.gpr[I386_ESP] -= uint32_t(4 * c.frame.size());
        for (size_t i = 0; i < c.frame.size(); ++i) m.bus.poke(m.s.gpr[I386_ESP] + 4 * uint32_t(i), c.frame[i], 32);
        EXPECT_EQ(m.run([&] { i386_iret_protected(&m.s, 1); }), c.message);
        EXPECT_EQ(m.s.eip, handler(c.vector));
        EXPECT_EQ(m.stack(0), c.error);
    }
}

TEST(I386Retf, ReleaseDropsParametersOnBothStacks) {
    // Same level: 0x104 bytes after the return address.
    {
        PM m;
        // Same level, with an immediate of 0x104 bytes to release.
        push_frame(m, {0x1234, CODE0}, 32);
        const uint32_t esp = m.s.gpr[I386_ESP];
        EXPECT_EQ(m.run([&] { i386_retf_protected(&m.s, 0x104, 1); }), "");
        // EIP and CS as dwords (8 bytes), plus the 0x104 released.
        EXPECT_EQ(m.s.gpr[I386_ESP], esp + 8 + 0x104);
        EXPECT_EQ(m.s.eip, 0x1234u);
        EXPECT_EQ(m.s.seg[I386_CS].selector, CODE0);
    }
    // Outer level: dropped again on the outer stack; data segments the new level may not use
    // are cleared.
    for (int width : {16, 32}) {
        SCOPED_TRACE(width);
        PM m;
        m.load(I386_DS, DATA0);
        m.load(I386_ES, DATA3 | 3);
        // Entry width in bytes: 2 or 4.
        const uint32_t b = uint32_t(width / 8);
        // The frame from the top: EIP, CS, 0x104 bytes of parameters, then the outer ESP and SS.
        m.s.gpr[I386_ESP] -= 4 * b + 0x104;
        const uint32_t top = m.s.gpr[I386_ESP];
        // A 16-bit return gets only 0x1234 of this value; a 32-bit return gets 0x11234.
        m.bus.poke(top, 0x11234, width);
        m.bus.poke(top + b, CODE3 | 3, width);
        m.bus.poke(top + 2 * b + 0x104, 0x6E00, width);
        m.bus.poke(top + 3 * b + 0x104, DATA3 | 3, width);
        EXPECT_EQ(m.run([&] { i386_retf_protected(&m.s, 0x104, width == 32); }), "");
        EXPECT_EQ(m.s.cpl, 3);
        EXPECT_EQ(m.s.seg[I386_SS].selector, DATA3 | 3);
        // The parameters are released again on the outer stack, giving 0x6E00 + 0x104; a 16-bit
        // return is compared in SP only.
        EXPECT_EQ(m.s.gpr[I386_ESP] & (width == 32 ? 0xFFFFFFFFu : 0xFFFFu), 0x6E00u + 0x104);
        EXPECT_EQ(m.s.eip, width == 32 ? 0x11234u : 0x1234u);
        EXPECT_EQ(m.s.seg[I386_DS].selector, 0);
        EXPECT_EQ(m.s.seg[I386_ES].selector, DATA3 | 3);
    }
}

// Every case is a #GP except the outer ESP past the stack limit, which is #SS (12) with error code
// 0.
TEST(I386Retf, Checks) {
    struct Case {
        const char* name;
        int level;
        std::vector<uint32_t> frame;
        std::string message;
        int vector;
        uint32_t error;
    };
    const Case cases[] = {
        {"RPL below CPL", 3, {0, CODE0}, "RETF: Return segment RPL is less than CPL.\n", 13, CODE0},
        {"null", 0, {0, 0}, "RETF: Return segment RPL is less than CPL.\n", 13, 0},
        {"not code", 0, {0, DATA0}, "RETF: Return segment is not a code segment.\n", 13, DATA0},
        {"EIP", 3, {0x1000, CODE3_SMALL | 3}, "RETF: EIP is past code segment limit.\n", 13, 0},
        {"past GDT", 0, {0, 0x400}, "RETF: Return segment is past GDT limit.\n", 13, 0x400},
        {"outer null SS", 0, {0, CODE3 | 3, 0x6000, 3}, "RETF: SS segment is null.\n", 13, 0},
        {"outer SS not writable", 0, {0, CODE3 | 3, 0x6000, CODE3 | 3},
         "RETF: SS segment is not a writable data segment.\n", 13, CODE3},
        {"outer SS absent is a #GP", 0, {0, CODE1 | 1, 0x6000, DATA1_ABSENT | 1}, "RETF: SS segment is not present.\n", 13,
         DATA1_ABSENT},
        {"outer CS DPL", 0, {0, CODE1 | 3, 0x6000, DATA3 | 3},
         "RETF: Non-conforming CS segment DPL is not equal to return selector RPL.\n", 13, CODE1},
        {"outer ESP", 0, {0, CODE3 | 3, 0xFFFFFFF8u, DATA3 | 3}, "RETF: ESP is past stack segment limit.\n", 12, 0},
    };
    // Frame entries are 32-bit and addressed by ESP; nothing is released.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PM m;
        m.ring(c.level);
        m.s.gpr[I386_ESP] -= uint32_t(4 * c.frame.size());
        for (size_t i = 0; i < c.frame.size(); ++i) m.bus.poke(m.s.gpr[I386_ESP] + 4 * uint32_t(i), c.frame[i], 32);
        EXPECT_EQ(m.run([&] { i386_retf_protected(&m.s, 0, 1); }), c.message);
        EXPECT_EQ(m.s.eip, handler(c.vector));
        EXPECT_EQ(m.stack(0), c.error);
    }
}

}  // namespace

namespace {

// The cases show a data or non-conforming code segment cleared when its DPL is below the CPL or
// below the selector's RPL (DATA1 | 3 at CPL 1), conforming CONF0 kept at CPL 3, and an
// execute-only code segment and the LDT descriptor cleared.
TEST(I386Retf, ClearInaccessibleSegmentRules) {
    struct Case {
        uint16_t selector;
        int cpl;
        bool cleared;
    };
    const Case cases[] = {
        {DATA3 | 3, 3, false},  {DATA3, 3, false},      {DATA0, 3, true},  {DATA1 | 3, 1, true},
        {CONF0 | 3, 3, false},  {CODE3 | 3, 3, false},  {CODE0, 3, true},  {CODE3_SMALL | 3, 3, true},
        {LDT_DESC, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.selector << " at " << c.cpl);
        PM m;
        // Makes CODE3_SMALL execute-only in every case, so loading it into DS at CPL 3 clears it
        // despite its DPL 3.
        m.set_access(CODE3_SMALL, 0xF8);  // execute-only
        m.load(I386_DS, c.selector);
        m.s.cpl = uint8_t(c.cpl);
        i386_clear_inaccessible_segment(&m.s, I386_DS);
        EXPECT_EQ(m.s.seg[I386_DS].selector, c.cleared ? 0 : c.selector);
    }
}

}  // namespace
