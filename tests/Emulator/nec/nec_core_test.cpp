// NEC core: reset, run loop and prefetch accounting, interrupt lines, single step, fetch pointer,
// host safety and save states.
#include <gtest/gtest.h>

#include <cstring>

#include "Emulator/boards/vyrdan/VyrdanClocks.h"
#include "tests/Emulator/nec/NecHarness.h"
#include "tests/support/TestSupport.h"

using nectest::NecMachine;

namespace {

// The NMI input line number, used with nec_set_irq_line below.
constexpr int kNmi = NEC_INPUT_LINE_NMI;

TEST(NecCore, InitZeroesTheRecordAndSetsTheModel) {
    nec_state s;
    // The record is filled with 0xA5 first, so every zero checked afterwards shows that nec_init
    // wrote it.
    std::memset(&s, 0xA5, sizeof s);
    nec_init(&s);
    EXPECT_EQ(s.irq_ack, &nec_default_irq_ack);
    EXPECT_EQ(s.cpu_type, 8u);
    EXPECT_EQ(s.prefetch_size, 6);
    EXPECT_EQ(s.prefetch_cycles, 2);
    EXPECT_EQ(s.read_byte, nullptr);
    EXPECT_EQ(s.port_in_byte, nullptr);
    EXPECT_EQ(s.get_fetch_base, nullptr);
    EXPECT_EQ(s.fetch_base, nullptr);
    for (uint16_t r : s.regs) EXPECT_EQ(r, 0);
    EXPECT_EQ(s.cycles_left, 0);
    EXPECT_EQ(s.irq_vector, 0u);
    EXPECT_EQ(s.pending_irq, 0u);
    EXPECT_EQ(s.halted, 0);
    EXPECT_EQ(s.seg_prefix, 0);
}

TEST(NecCore, ResetStateAndFirstFetchAtFFFF0) {
    NecMachine m;
    m.cpu.regs[0] = 0x1234;
    // The cycles_left and irq_vector values set here must survive the reset, while regs[0] must be
    // cleared by it.
    m.cpu.cycles_left = -7;
    m.cpu.irq_vector = 50;
    m.fetchBaseCalls.clear();
    nec_reset(&m.cpu);
    ASSERT_EQ(m.fetchBaseCalls.size(), 1u);
    // FFFF:0000 is linear 0xFFFF0.
    EXPECT_EQ(m.fetchBaseCalls[0], 0xFFFF0u);
    EXPECT_EQ(m.cpu.sregs[1], 0xFFFF);
    EXPECT_EQ(m.cpu.ip, 0);
    EXPECT_EQ(m.cpu.regs[0], 0);
    EXPECT_EQ(m.cpu.cycles_left, -7);  // left as it was
    EXPECT_EQ(m.cpu.irq_vector, 50u);
    EXPECT_EQ(m.cpu.poll_state, 1u);
    EXPECT_EQ(m.cpu.prefetch_reset, 1);
    // Every status flag reads 0, MD reads 1.
    EXPECT_EQ(nec_get_flags(&m.cpu), 0xF002);
    m.load(0xFFFF0, {0xB0, 0x42, 0xF4});  // MOV AL,0x42; HALT
    vytest::StdoutCapture cap;
    nec_run(&m.cpu, 100);
    // The printed address, 0ffff3, is the byte after HALT: 0xFFFF0 plus the two-byte MOV and the
    // one-byte HALT.
    EXPECT_EQ(cap.take(), "0ffff3: HALT\n");
    EXPECT_EQ(m.cpu.regs[0] & 0xFF, 0x42);
    EXPECT_EQ(nec_get_pc(&m.cpu), 0xFFFF3u);
}

TEST(NecCore, PrefetchQueueAccounting) {
    NecMachine m;
    // A run of one-byte, two-cycle instructions keeps the queue full and costs 2 each.
    std::vector<uint8_t> clc(20, 0xF8);
    // CLC (0xF8) is one byte, and setup starts with a full queue.
    m.setup(clc);
    for (int i = 0; i < 10; i++) {
        EXPECT_EQ(m.step(), 2);
        EXPECT_EQ(m.cpu.prefetch_count, 6);
    }
    // After a taken jump the queue is empty: MOV AW,imm16 (own cost 4) costs 8 and leaves one byte.
    NecMachine j;
    j.setup({0xE9, 0x00, 0x00, 0xB8, 0x34, 0x12});
    // E9 00 00 jumps to the very next instruction, 0x103, but the transfer still costs 15 and
    // flushes the queue.
    EXPECT_EQ(j.step(), 15);
    EXPECT_EQ(j.step(), 8);
    EXPECT_EQ(j.cpu.prefetch_count, 1);
    // A JZ that is not taken still empties the queue.
    NecMachine z;
    z.setup({0x74, 0x00, 0xB8, 0x34, 0x12});
    // Flags are clear after reset and setup, so this JZ is not taken.
    EXPECT_EQ(z.step(), 4);
    EXPECT_EQ(z.cpu.prefetch_count, 0);
    EXPECT_EQ(z.step(), 8);
    // Right after reset the queue is flushed: the first one-byte instruction waits 2 cycles.
    NecMachine r;
    r.load(0xFFFF0, {0xF8, 0xF8});
    // No setup was called, so the core starts at FFFF:0000 with prefetch_reset set; each CLC pays
    // its own 2 cycles plus a 2-cycle wait.
    EXPECT_EQ(r.step(), 4);
    EXPECT_EQ(r.cpu.prefetch_count, 0);
    EXPECT_EQ(r.step(), 4);
    EXPECT_EQ(r.cpu.prefetch_count, 1);
}

TEST(NecCore, BudgetOverrunCarriesIntoTheNextSlice) {
    NecMachine m;
    std::vector<uint8_t> code(400, 0x90);
    code[0] = 0xF3;  // REP STOSB, then NOPs
    code[1] = 0xAA;
    m.setup(code);
    // A long repeated string instruction runs whole inside the slice that starts it.
    m.cpu.regs[1] = 100;
    nec_run(&m.cpu, 10);
    EXPECT_EQ(m.cpu.regs[1], 0);
    // regs[1] is CW. REP STOSB costs 2 + 100 × 4 = 402, so a budget of 10 ends at 10 - 402 = -392.
    EXPECT_EQ(m.cpu.cycles_left, 10 - (2 + 100 * 4));
    int before = m.cpu.cycles_left;
    nec_run(&m.cpu, 100);  // still in deficit: nothing runs
    EXPECT_EQ(m.cpu.cycles_left, before + 100);
    // IP is still just past the two bytes F3 AA, because no NOP ran.
    EXPECT_EQ(m.cpu.ip, 0x102);
    nec_run(&m.cpu, kVyrdanV30CyclesPerSlice);
    EXPECT_LE(m.cpu.cycles_left, 0);
    // The last NOP of a full slice overruns it by at most 2 cycles.
    EXPECT_GT(m.cpu.cycles_left, -3);
}

// Interrupt vector table entries used below: vector 2 (NMI) -> 0200:0000, vector 50 -> 0300:0000.
void vectors(NecMachine& m) {
    // Each vector table entry is the offset followed by the segment, at vector × 4.
    m.poke16(2 * 4, 0x0000);
    m.poke16(2 * 4 + 2, 0x0200);
    m.poke16(50 * 4, 0x0000);
    m.poke16(50 * 4 + 2, 0x0300);
    // Handlers start with NOPs, so a step that enters one runs a known one-byte instruction
    // afterwards.
    std::vector<uint8_t> nops(16, 0x90);
    m.load(0x2000, nops);
    m.load(0x3000, nops);
}

TEST(NecCore, InterruptLines) {
    {
        SCOPED_TRACE("the board's maskable request: vector from irq_vector, 8 cycles, line lowered");
        NecMachine m;
        m.setup(std::vector<uint8_t>(16, 0x90));
        vectors(m);
        m.cpu.int_flag = 1;
        m.cpu.irq_vector = 50;
        nec_set_irq_line(&m.cpu, 0, 2);
        EXPECT_EQ(m.step(), 8 + 3);  // the entry, then the handler's first instruction
        EXPECT_EQ(m.cpu.sregs[1], 0x0300);
        // IP 1 means the handler's first NOP at 0300:0000 already ran in the same step.
        EXPECT_EQ(m.cpu.ip, 1);
        EXPECT_EQ(m.cpu.irq_state, 0u);
        EXPECT_EQ(m.cpu.pending_irq, 0u);
        EXPECT_EQ(m.cpu.int_flag, 0);
        // The frame lies below SS:SP 4000:0100: the flags at 0x400FE, the old CS at 0x400FC and
        // the old IP at 0x400FA.
        EXPECT_EQ(m.peek16(0x400FE), 0xF202);  // flags with IF as it was
        EXPECT_EQ(m.peek16(0x400FC), 0x1000);
        EXPECT_EQ(m.peek16(0x400FA), 0x0100);
    }
    {
        SCOPED_TRACE("INT raised and lowered before a boundary is lost");
        NecMachine m;
        m.setup(std::vector<uint8_t>(16, 0x90));
        vectors(m);
        m.cpu.int_flag = 1;
        nec_set_irq_line(&m.cpu, 0, 1);
        nec_set_irq_line(&m.cpu, 0, 0);
        m.step();
        EXPECT_EQ(m.cpu.sregs[1], 0x1000);
    }
    {
        SCOPED_TRACE("INT waits for IF; STI lets it in before the next instruction");
        NecMachine m;
        // int_flag is still 0 from reset, so the raised line waits through the NOP and then
        // through STI.
        m.setup({0x90, 0xFB, 0x90});
        vectors(m);
        m.cpu.irq_vector = 50;
        nec_set_irq_line(&m.cpu, 0, 1);
        m.step();
        EXPECT_EQ(m.cpu.sregs[1], 0x1000);
        m.step();  // STI
        EXPECT_EQ(m.cpu.int_flag, 1);
        m.step();
        EXPECT_EQ(m.cpu.sregs[1], 0x0300);
        EXPECT_EQ(m.cpu.irq_state, 0u);
    }
    {
        SCOPED_TRACE("NMI is an edge: level 1 twice gives one; low then high again gives another");
        NecMachine m;
        m.setup(std::vector<uint8_t>(16, 0x90));
        vectors(m);
        nec_set_irq_line(&m.cpu, kNmi, 1);
        nec_set_irq_line(&m.cpu, kNmi, 1);
        m.step();
        EXPECT_EQ(m.cpu.sregs[1], 0x0200);
        // CS:IP is moved back to the code so that the next step shows that the level held high
        // gives no second NMI.
        m.cpu.sregs[1] = 0x1000;
        m.cpu.ip = 0x100;
        m.step();
        EXPECT_EQ(m.cpu.sregs[1], 0x1000);
        nec_set_irq_line(&m.cpu, kNmi, 0);
        nec_set_irq_line(&m.cpu, kNmi, 1);
        m.step();
        EXPECT_EQ(m.cpu.sregs[1], 0x0200);
    }
    {
        SCOPED_TRACE("NMI before INT when both are pending; INT after IF is set again");
        NecMachine m;
        m.setup(std::vector<uint8_t>(16, 0x90));
        vectors(m);
        // This overwrites the first NOP of the NMI handler at 0200:0000 with STI.
        m.load(0x2000, {0xFB, 0x90});  // the NMI handler sets IF
        m.cpu.int_flag = 1;
        m.cpu.irq_vector = 50;
        nec_set_irq_line(&m.cpu, 0, 1);
        nec_set_irq_line(&m.cpu, kNmi, 1);
        m.step();
        EXPECT_EQ(m.cpu.sregs[1], 0x0200);
        // The maskable request stays pending while the NMI is taken, and it is taken on the next
        // step once STI has set IF.
        EXPECT_EQ(m.cpu.pending_irq, 1u);
        m.step();
        EXPECT_EQ(m.cpu.sregs[1], 0x0300);
    }
    {
        SCOPED_TRACE("other lines are ignored; line 20 is the POLL input");
        NecMachine m;
        // 0x9B is POLL.
        m.setup({0x9B, 0x90});
        nec_set_irq_line(&m.cpu, 1, 1);
        nec_set_irq_line(&m.cpu, 20, 0);
        EXPECT_EQ(m.cpu.pending_irq, 0u);
        EXPECT_EQ(m.step(), 5);
        EXPECT_EQ(m.cpu.ip, 0x100);  // POLL waits while the input is low
        nec_set_irq_line(&m.cpu, 20, 1);
        m.step();
        EXPECT_EQ(m.cpu.ip, 0x101);
    }
}

TEST(NecCore, InterruptInhibitWindow) {
    struct Row {
        const char* name;
        std::vector<uint8_t> code;
        const char* out;
    };
    // Each row is an instruction that holds off interrupts for one more instruction.
    const Row rows[] = {
        {"POP SS", {0x17, 0x90, 0x90}, ""},
        {"MOV SS,AW", {0x8E, 0xD0, 0x90, 0x90}, ""},
        {"BUSLOCK", {0xF0, 0x90, 0x90}, "010101: Warning - BUSLOCK\n"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        NecMachine m;
        m.setup(r.code);
        vectors(m);
        // POP SS pops 0x4000 from 0x40100, and MOV SS,AW loads AW = 0x4000, so SS is left
        // unchanged in both rows.
        m.poke16(0x40100, 0x4000);
        m.cpu.regs[0] = 0x4000;
        m.cpu.int_flag = 1;
        m.cpu.irq_vector = 50;
        vytest::StdoutCapture cap;
        m.step();
        EXPECT_EQ(m.cpu.no_interrupt, 1);
        nec_set_irq_line(&m.cpu, 0, 1);
        m.step();  // exactly one more instruction runs first
        EXPECT_EQ(m.cpu.sregs[1], 0x1000);
        // IP is past every byte but the last NOP; for example MOV SS,AW plus one NOP gives 0x100 +
        // 4 - 1 = 0x103.
        EXPECT_EQ(m.cpu.ip, r.code.size() - 1 + 0x100);
        m.step();
        EXPECT_EQ(m.cpu.sregs[1], 0x0300);
        EXPECT_EQ(cap.take(), r.out);
    }
}

TEST(NecCore, HaltEndsTheSliceUntilALineIsRaised) {
    NecMachine m;
    m.setup({0xF4, 0x90, 0x90});
    vectors(m);
    m.cpu.irq_vector = 50;
    vytest::StdoutCapture cap;
    nec_run(&m.cpu, kVyrdanV30CyclesPerSlice);
    EXPECT_EQ(cap.take(), "010101: HALT\n");
    EXPECT_EQ(m.cpu.halted, 1);
    // A halt drops what is left of the slice, so cycles_left ends at 0 rather than positive.
    EXPECT_EQ(m.cpu.cycles_left, 0);
    m.cpu.cycles_left = -30;  // a carried deficit is dropped while halted
    nec_run(&m.cpu, kVyrdanV30CyclesPerSlice);
    EXPECT_EQ(m.cpu.cycles_left, 0);
    EXPECT_EQ(m.cpu.ip, 0x101);
    // IF = 0: raising INT leaves the halt and continues after HALT; the request stays pending.
    nec_set_irq_line(&m.cpu, 0, 1);
    EXPECT_EQ(m.cpu.halted, 0);
    m.step();
    EXPECT_EQ(m.cpu.sregs[1], 0x1000);
    EXPECT_EQ(m.cpu.ip, 0x102);
    EXPECT_EQ(m.cpu.pending_irq, 1u);
}

TEST(NecCore, SingleStepAfterPopfAndIret) {
    {
        SCOPED_TRACE("POPF with TF runs one more instruction, then interrupt 1 with TF cleared");
        NecMachine m;
        m.setup({0x9D, 0x40, 0x40});  // POPF; INC AW; INC AW
        // POPF pops 0x0100, which is TF.
        m.poke16(0x40100, 0x0100);
        m.poke16(1 * 4, 0x0000);
        m.poke16(1 * 4 + 2, 0x0500);
        // The step covers POPF, the one INC AW and the entry to vector 1 at 0500:0000.
        EXPECT_EQ(m.step(), 8 + 2 + 8);
        EXPECT_EQ(m.cpu.regs[0], 1);
        EXPECT_EQ(m.cpu.sregs[1], 0x0500);
        EXPECT_EQ(m.cpu.trap_flag, 0);
        EXPECT_EQ(m.peek16(0x40100) & 0x100, 0x100);  // the pushed flags have TF set
        // After POPF, SP is 0x102, so the trap pushes the flags at 0x40100, CS at 0x400FE and IP
        // 0x0102 at 0x400FC.
        EXPECT_EQ(m.peek16(0x400FC), 0x0102);
        // TF that was already set has no effect of its own afterwards.
        NecMachine n;
        n.setup({0x40, 0x40});
        n.cpu.trap_flag = 1;
        n.step();
        n.step();
        EXPECT_EQ(n.cpu.sregs[1], 0x1000);
    }
    {
        SCOPED_TRACE("IRET popping TF runs one instruction of the interrupted code");
        NecMachine m;
        m.setup({0xCF});
        // IRET pops IP 0x0200, CS 0x1000 and flags 0x0100 with TF set, so execution resumes at
        // 1000:0200.
        m.poke16(0x40100, 0x0200);
        m.poke16(0x40102, 0x1000);
        m.poke16(0x40104, 0x0100);
        m.load(0x10200, {0x40, 0x40});
        m.poke16(4, 0x0000);
        m.poke16(6, 0x0500);
        m.step();
        EXPECT_EQ(m.cpu.regs[0], 1);
        EXPECT_EQ(m.cpu.sregs[1], 0x0500);
        // The trap frame starts at SP 0x106, so its IP, 0x0201, lies at 0x40100, after the one INC
        // that ran.
        EXPECT_EQ(m.peek16(0x40100), 0x0201);  // return address: after the one instruction
    }
    {
        SCOPED_TRACE("an override in force before POPF stays on the stepped instruction");
        NecMachine m;
        m.setup({0x26, 0x9D, 0x8A, 0x07});  // ES: POPF; MOV AL,[BW]
        m.poke16(0x40100, 0x0100);
        // ES 0x3000 plus BW 0x10 gives linear 0x30010.
        m.mem[0x30010] = 0x77;
        m.cpu.regs[3] = 0x10;
        m.step();
        EXPECT_EQ(m.cpu.regs[0] & 0xFF, 0x77);
        EXPECT_EQ(m.cpu.seg_prefix, 0);
    }
}

TEST(NecCore, PrefixAndStepChainsStayBounded) {
    // A segment full of prefixes (IP wraps forever) and a code segment of POPF over a stack that
    // always pops TF: both end the step and the slice instead of recursing or spinning.
    {
        NecMachine m;
        m.setup({});
        // Every byte of code segment 0x1000 is an ES prefix.
        std::fill(m.mem.begin() + 0x10000, m.mem.begin() + 0x20000, 0x26);
        nec_run(&m.cpu, kVyrdanV30CyclesPerSlice);
        EXPECT_LE(m.cpu.cycles_left, 0);
        EXPECT_EQ(m.cpu.seg_prefix, 0);
    }
    {
        // REPE before REPE charges nothing: the bytes still cost their fetches.
        NecMachine m;
        m.setup({});
        m.logging = false;
        std::fill(m.mem.begin() + 0x10000, m.mem.begin() + 0x20000, 0xF3);
        vytest::StdoutCapture cap;
        nec_run(&m.cpu, kVyrdanV30CyclesPerSlice);
        nec_run(&m.cpu, kVyrdanV30CyclesPerSlice);
        EXPECT_LE(m.cpu.cycles_left, 0);
        EXPECT_NE(cap.take().find("REPE invalid"), std::string::npos);
    }
    {
        // Undefined opcodes that charge nothing still pay for their bytes.
        NecMachine m;
        m.setup({});
        m.logging = false;
        // Two-byte undefined opcodes fill the segment.
        for (uint32_t a = 0x10000; a < 0x20000; a += 2) m.load(a, {0x0F, 0x00});
        vytest::StdoutCapture cap;
        nec_run(&m.cpu, kVyrdanV30CyclesPerSlice);
        EXPECT_LE(m.cpu.cycles_left, 0);
    }
    {
        NecMachine m;
        m.setup({});
        m.logging = false;
        std::fill(m.mem.begin() + 0x10000, m.mem.begin() + 0x20000, 0x9D);
        for (uint32_t a = 0x40000; a < 0x50000; a += 2) m.poke16(a, 0x0100);
        m.poke16(4, 0x0000);
        // Vector 1 points to 1000:0000, so each trap lands in more POPFs that pop TF again.
        m.poke16(6, 0x1000);
        nec_run(&m.cpu, kVyrdanV30CyclesPerSlice);
        EXPECT_LE(m.cpu.cycles_left, 0);
    }
}

TEST(NecCore, FetchPointerRefreshRules) {
    {
        SCOPED_TRACE("JMP rel8 across a 4 KB boundary keeps the pointer; JMP rel16 refreshes");
        // One region for all of memory, so that only the transfers themselves ask for a pointer.
        NecMachine m;
        // One region spans all memory, so only a transfer that asks for a pointer shows up in
        // fetchBaseCalls.
        m.useWholeRegion();
        m.cpu.sregs[1] = 0x1000;
        m.cpu.ip = 0x0FF0;
        // EB 20 at 0x0FF0 targets 0x0FF2 + 0x20 = 0x1012, linear 0x11012, on the far side of
        // 0x11000.
        m.load(0x10FF0, {0xEB, 0x20});
        m.cpu.prefetch_count = 6;
        m.cpu.prefetch_reset = 0;
        m.fetchBaseCalls.clear();
        m.step();
        EXPECT_EQ(m.cpu.ip, 0x1012);
        EXPECT_TRUE(m.fetchBaseCalls.empty());
        m.cpu.ip = 0x0FF0;
        // E9 1F 00 targets 0x0FF3 + 0x1F = 0x1012, the same place, but this transfer asks for a
        // pointer.
        m.load(0x10FF0, {0xE9, 0x1F, 0x00});
        m.step();
        EXPECT_EQ(m.cpu.ip, 0x1012);
        ASSERT_EQ(m.fetchBaseCalls.size(), 1u);
        EXPECT_EQ(m.fetchBaseCalls[0], 0x11012u);
        m.fetchBaseCalls.clear();
        m.load(0x11012, {0xE9, 0x00, 0x00});  // same page: no call
        m.step();
        EXPECT_TRUE(m.fetchBaseCalls.empty());
    }
    {
        SCOPED_TRACE("MOV CS,AW changes CS without a refresh or flush");
        NecMachine m;
        m.useWholeRegion();
        m.setup({0x8E, 0xC8});
        // After the two bytes, IP is 0x102, so the next fetch is 1001:0102, linear 0x10010 + 0x102
        // = 0x10112.
        m.cpu.regs[0] = 0x1001;
        m.load(0x10112, {0xB0, 0x55});  // the next byte at 1001:0102
        m.step();
        EXPECT_EQ(m.cpu.sregs[1], 0x1001);
        EXPECT_TRUE(m.fetchBaseCalls.empty());
        EXPECT_EQ(m.cpu.prefetch_count, 5);  // two bytes taken, one refilled: not emptied
        m.step();
        EXPECT_EQ(m.cpu.regs[0] & 0xFF, 0x55);
    }
}

TEST(NecCore, CodeOutsideTheRegionComesThroughTheReadCallback) {
    {
        SCOPED_TRACE("above 1 MB: the board's pointer covers the reduced address only");
        NecMachine m;
        m.cpu.sregs[1] = 0xFFFF;
        // 0xFFFF0 + 0x20 = 0x100010, past 1 MiB; the two code bytes are loaded where the harness's
        // masking finds them.
        m.cpu.ip = 0x0020;  // linear 0x100010
        m.load(0x00010, {0xB0, 0x66});
        m.cpu.prefetch_count = 6;
        m.cpu.prefetch_reset = 0;
        m.step();
        EXPECT_EQ(m.cpu.regs[0] & 0xFF, 0x66);
        ASSERT_EQ(m.log.size(), 2u);
        EXPECT_EQ(m.log[0].address, 0x100010u);
        // Both bytes came through read_byte with the unreduced address, rather than from the fetch
        // pointer.
        EXPECT_EQ(m.log[1].address, 0x100011u);
    }
    {
        SCOPED_TRACE("no region at all");
        NecMachine m;
        m.fetchRegions = false;
        m.setup({0xB0, 0x67, 0x90});
        // The reset is repeated so that its pointer request gets the null answer; CS:IP are then
        // set by hand, because the reset moved them.
        nec_reset(&m.cpu);
        m.cpu.sregs[1] = 0x1000;
        m.cpu.ip = 0x100;
        m.step();
        EXPECT_EQ(m.cpu.regs[0] & 0xFF, 0x67);
        EXPECT_EQ(m.cpu.fetch_base, nullptr);
    }
    {
        SCOPED_TRACE("a region with bounds: running off its end continues through read_byte");
        // The vector is static so that the lambda without captures can reach it.
        static std::vector<uint8_t> rom(0x1000, 0x90);  // a 4 KB region at 0x10000
        NecMachine m;
        m.cpu.get_fetch_region = [](uint32_t a, uint32_t* first, uint32_t* last) -> const uint8_t* {
            if (a < 0x10000 || a > 0x10FFF) return nullptr;
            *first = 0x10000;
            *last = 0x10FFF;
            return rom.data();  // the byte at *first
        };
        nec_reset(&m.cpu);
        rom[0xFFF] = 0xB0;  // MOV AL,imm8 whose immediate lies past the region
        // Flat memory differs from the region's 0xB0 at 0x10FFF, so the result shows that the
        // opcode came from the region and only the immediate at 0x11000 came from memory.
        m.mem[0x10FFF] = 0x00;
        m.mem[0x11000] = 0x5A;
        m.cpu.sregs[1] = 0x1000;
        m.cpu.ip = 0x0FFF;
        m.log.clear();
        m.step();
        EXPECT_EQ(m.cpu.regs[0] & 0xFF, 0x5A);
        ASSERT_EQ(m.log.size(), 1u);
        EXPECT_EQ(m.log[0].address, 0x11000u);
    }
}

// Pages the core reads and writes itself: inside them no callback runs; a word over a page's end,
// a write to a read-only page and unmapped pages still reach the board. Either way an instruction
// leaves the same registers and memory and costs the same cycles.
TEST(NecCore, DirectPagesBypassTheCallbacksOnlyWhereMapped) {
    struct Case {
        const char* name;
        std::vector<uint8_t> code;
        std::vector<std::pair<char, uint32_t>> bus;  // callback traffic with the pages mapped
    };
    // DS 2000: pages 0x20000 and 0x21000 read/write; ES 3000: page 0x30000 read-only; SS 4000 unmapped.
    const Case cases[] = {
        {"byte read inside", {0xA0, 0x10, 0x00}, {}},
        {"word read inside", {0xA1, 0xFE, 0x0F}, {}},
        {"word read over a page end", {0xA1, 0xFF, 0x0F}, {{'r', 0x20FFF}, {'r', 0x21000}}},
        {"word write inside", {0x89, 0x47, 0x02}, {}},
        {"word write over a page end", {0xA3, 0xFF, 0x0F}, {{'w', 0x20FFF}, {'w', 0x21000}}},
        {"byte read-modify-write inside", {0xFE, 0x07}, {}},
        {"word read-modify-write at an odd address", {0x81, 0x47, 0x03, 0x11, 0x10}, {}},
        {"read-only page: read", {0x26, 0xA1, 0x00, 0x01}, {}},
        {"read-only page: write", {0x26, 0xA2, 0x00, 0x01}, {{'w', 0x30100}}},
        {"string move into the read-only page", {0xA5}, {{'w', 0x30200}, {'w', 0x30201}}},
        {"stack outside the pages", {0x50}, {{'w', 0x400FE}, {'w', 0x400FF}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NecMachine plain(0), direct(1);
        for (NecMachine* m : {&plain, &direct}) {
            // Both machines get the same non-uniform pattern, so every read returns a value that
            // tells addresses apart.
            for (uint32_t a = 0x20000; a < 0x31000; a++) m->mem[a] = (uint8_t)(a * 7 + (a >> 8));
            m->setup(c.code);
            m->cpu.regs[0] = 0xA55A;
            m->cpu.regs[3] = 0x0100;  // BW
            m->cpu.regs[6] = 0x0300;  // IX
            m->cpu.regs[7] = 0x0200;  // IY
            m->log.clear();
        }
        uint8_t* mem = direct.mem.data();
        // Two 4 KB pages at 0x20000 are mapped for reading and writing; a null write pointer makes
        // page 0x30000 read-only.
        ASSERT_TRUE(nec_map_direct(&direct.cpu, 0x20000, 0x2000, mem + 0x20000, mem + 0x20000));
        ASSERT_TRUE(nec_map_direct(&direct.cpu, 0x30000, 0x1000, mem + 0x30000, nullptr));
        // Cycle costs must match with and without the mapped pages.
        EXPECT_EQ(direct.step(), plain.step());
        std::vector<std::pair<char, uint32_t>> bus;
        for (const auto& a : direct.log) bus.push_back({a.kind, a.address});
        // Only the accesses listed in the case reach the callbacks. For example, the word at
        // DS:0FFF (0x20FFF) spans two mapped pages but still costs two logged byte reads.
        EXPECT_EQ(bus, c.bus);
        EXPECT_EQ(std::memcmp(direct.cpu.regs, plain.cpu.regs, sizeof plain.cpu.regs), 0);
        EXPECT_EQ(nec_get_flags(&direct.cpu), nec_get_flags(&plain.cpu));
        EXPECT_EQ(direct.cpu.ip, plain.cpu.ip);
        EXPECT_TRUE(direct.mem == plain.mem);
    }
    // Only whole pages inside the 1 MB space are taken; a refused call maps nothing.
    NecMachine m;
    uint8_t* mem = m.mem.data();
    // Refused cases: a start that is not on a page boundary, a size that is not whole pages, a
    // range running past 0x100000, and a start at 1 MiB.
    EXPECT_FALSE(nec_map_direct(&m.cpu, 0x800, 0x1000, mem, mem));
    EXPECT_FALSE(nec_map_direct(&m.cpu, 0x1000, 0x800, mem, mem));
    EXPECT_FALSE(nec_map_direct(&m.cpu, 0xFF000, 0x2000, mem, mem));
    EXPECT_FALSE(nec_map_direct(&m.cpu, 0x100000, 0x1000, mem, mem));
    // 256 pages of 4 KB cover the 1 MiB space; none may be set after refusals.
    for (int p = 0; p < 256; p++) {
        EXPECT_EQ(m.cpu.read_page[p], nullptr);
        EXPECT_EQ(m.cpu.write_page[p], nullptr);
    }
}

TEST(NecCore, PortsWithoutCallbacksReadAllOnes) {
    NecMachine m(0, false);
    // IN AL,10h; IN AW,DW; OUT 10h,AL; OUT DW,AW; INSB. DW is 0x20 and IY is 0x40.
    m.setup({0xE4, 0x10, 0xED, 0xE6, 0x10, 0xEF, 0x6C});
    m.cpu.regs[2] = 0x20;
    m.cpu.regs[7] = 0x40;
    m.step();
    // AH keeps its 0, and only AL receives 0xFF.
    EXPECT_EQ(m.cpu.regs[0], 0x00FF);
    m.step();
    EXPECT_EQ(m.cpu.regs[0], 0xFFFF);
    m.step();
    m.step();
    m.step();
    // INSB stores the all-ones byte at ES:IY = 0x30000 + 0x40.
    EXPECT_EQ(m.mem[0x30040], 0xFF);
}

// Every field of the block at its offset, little-endian.
TEST(NecCore, SaveStateLayout) {
    NecMachine m;
    nec_state& s = m.cpu;
    // Each field gets a distinct value, so a swapped offset shows up; -2 is saved as 0xFFFFFFFE.
    s.sign_val = -2;
    s.aux_val = 0x10;
    s.over_val = 0x800;
    s.zero_val = 0x12345678;
    s.carry_val = 0x10000;
    s.parity_val = 0xA5;
    s.pending_irq = 3;
    s.nmi_state = 1;
    s.irq_state = 2;
    s.poll_state = 1;
    s.cycles_left = -17;
    s.prefix_base = 0x12340;
    s.irq_vector = 50;
    for (int i = 0; i < 8; i++) s.regs[i] = (uint16_t)(0x1111 * (i + 1));
    for (int i = 0; i < 4; i++) s.sregs[i] = (uint16_t)(0xA000 + i);
    s.ip = 0xBEEF;
    s.trap_flag = 1;
    s.int_flag = 1;
    s.dir_flag = 0;
    s.mode_flag = 1;
    s.no_interrupt = 1;
    s.halted = 1;
    s.prefetch_count = 5;
    s.prefetch_reset = 1;
    s.seg_prefix = 0;
    uint8_t buf[200];
    std::memset(buf, 0xEE, sizeof buf);
    StateWriter cur(buf, sizeof buf);
    nec_save_state(&s, cur);
    EXPECT_TRUE(cur.ok());
    EXPECT_EQ(cur.offset(), 93u);
    // The byte past the block still holds the fill, so the save wrote exactly 93 bytes.
    EXPECT_EQ(buf[93], 0xEE);
    auto u32 = [&](int o) { return (uint32_t)(buf[o] | buf[o + 1] << 8 | buf[o + 2] << 16 | (uint32_t)buf[o + 3] << 24); };
    auto u16 = [&](int o) { return (uint32_t)(buf[o] | buf[o + 1] << 8); };
    EXPECT_EQ(u32(0), 0xFFFFFFFEu);
    EXPECT_EQ(u32(4), 0x10u);
    EXPECT_EQ(u32(8), 0x800u);
    EXPECT_EQ(u32(12), 0x12345678u);
    EXPECT_EQ(u32(16), 0x10000u);
    EXPECT_EQ(u32(20), 0xA5u);
    EXPECT_EQ(u32(24), 3u);
    EXPECT_EQ(u32(28), 1u);
    EXPECT_EQ(u32(32), 2u);
    EXPECT_EQ(u32(36), 1u);
    EXPECT_EQ(u32(40), (uint32_t)-17);
    // Offset 44 holds cpu_type, which nec_init set to 8.
    EXPECT_EQ(u32(44), 8u);
    EXPECT_EQ(u32(48), 0x12340u);
    EXPECT_EQ(u32(52), 50u);
    for (int i = 0; i < 8; i++) EXPECT_EQ(u16(56 + 2 * i), 0x1111u * (i + 1));
    for (int i = 0; i < 4; i++) EXPECT_EQ(u16(72 + 2 * i), 0xA000u + i);
    EXPECT_EQ(u16(80), 0xBEEFu);
    // Bytes from 82 to 92 hold trap, int, dir and mode flags, no_interrupt, halted, prefetch_size,
    // prefetch_cycles, prefetch_count, prefetch_reset and seg_prefix.
    const uint8_t bytes[] = {1, 1, 0, 1, 1, 1, 6, 2, 5, 1, 0};
    for (int i = 0; i < 11; i++) EXPECT_EQ(buf[82 + i], bytes[i]) << "offset " << 82 + i;

    // Loaded into another record every field comes back; callbacks and the fetch pointer are the
    // live record's own, refreshed for CS:IP.
    NecMachine other(1);
    other.fetchBaseCalls.clear();
    StateReader in(buf, sizeof buf);
    EXPECT_TRUE(nec_load_state(&other.cpu, in));
    EXPECT_EQ(in.offset(), 93u);
    uint8_t again[93];
    StateWriter cur2(again, sizeof again);
    nec_save_state(&other.cpu, cur2);
    EXPECT_TRUE(cur2.ok());
    // A second save of the loaded record matches byte for byte.
    EXPECT_EQ(std::memcmp(buf, again, 93), 0);
    ASSERT_EQ(other.fetchBaseCalls.size(), 1u);
    // The load requests one pointer for CS:IP A001:BEEF = 0xA0010 + 0xBEEF.
    EXPECT_EQ(other.fetchBaseCalls[0], 0xA001u * 16 + 0xBEEF);
    // The loaded record keeps slot 1's own read callback.
    EXPECT_EQ(other.cpu.read_byte, NecMachine(1).cpu.read_byte);
}

TEST(NecCore, LoadStateRefusesFieldsOutOfRange) {
    NecMachine good;
    uint8_t block[93];
    StateWriter cur(block, sizeof block);
    nec_save_state(&good.cpu, cur);
    struct Row {
        const char* name;
        int offset;
        std::vector<uint8_t> bytes;
    };
    // Each row corrupts one field. For example, bytes 0 0 10 0 make prefix_base 0x100000, bytes 0
    // 1 0 0 make irq_vector 256, and 0xF0 is a negative prefetch_count.
    const Row rows[] = {
        {"pending_irq", 24, {4, 0, 0, 0}},
        {"positive cycles_left", 40, {1, 0, 0, 0}},
        {"huge deficit", 40, {0, 0, 0, 0x80}},
        {"cpu_type", 44, {0, 0, 0, 0}},
        {"prefix_base", 48, {0, 0, 0x10, 0}},
        {"irq_vector", 52, {0, 1, 0, 0}},
        {"trap_flag", 82, {2}},
        {"mode_flag", 85, {0xFF}},
        {"no_interrupt", 86, {2}},
        {"halted", 87, {2}},
        {"prefetch_size", 88, {200}},
        {"prefetch_cycles", 89, {0}},
        {"prefetch_count", 90, {7}},
        {"negative prefetch_count", 90, {0xF0}},
        {"prefetch_reset", 91, {2}},
        {"seg_prefix", 92, {2}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        uint8_t bad[93];
        std::memcpy(bad, block, 93);
        std::memcpy(bad + r.offset, r.bytes.data(), r.bytes.size());
        NecMachine m;
        m.cpu.regs[0] = 0x4321;
        StateReader in(bad, sizeof bad);
        vytest::StdoutCapture cap;
        EXPECT_FALSE(nec_load_state(&m.cpu, in));
        EXPECT_NE(cap.take().find("out of range"), std::string::npos);
        EXPECT_FALSE(in.ok());
        // regs[0] keeps its value, so a refused block changes nothing in the record.
        EXPECT_EQ(m.cpu.regs[0], 0x4321);
    }
}

}  // namespace
