// i386 core: reset state, cost table, run loop, interrupt lines, EFLAGS and the fetch region.
#include <sstream>

#include "Emulator/boards/korunspi/KorunSPIClocks.h"
#include "tests/Emulator/i386/i386_harness.h"

using namespace i386test;

namespace {

TEST_F(I386Core, ResetState) {
    EXPECT_EQ(out, "i386_init\ni386_reset\n");
    // Fresh record after reset (callbacks not yet installed by the board).
    i386_state r{};
    r.irq_ack = ack;
    r.read_byte = rd8;
    r.port_out_byte = pout8;
    bus.fetch_requests.clear();
    {
        vytest::StdoutCapture cap;
        i386_reset(&r);
        EXPECT_EQ(cap.take(), "i386_reset\n");
    }
    ASSERT_EQ(bus.fetch_requests.size(), 1u);
    EXPECT_EQ(bus.fetch_requests[0], 0xFFFFFFF0u);
    EXPECT_EQ(i386_get_pc(&r), 0xFFFFFFF0u);

    EXPECT_EQ(r.seg[I386_CS].selector, 0xF000);
    EXPECT_EQ(r.seg[I386_CS].base, 0xFFFF0000u);
    EXPECT_EQ(r.seg[I386_CS].limit, 0xFFFFu);
    EXPECT_EQ(r.seg[I386_CS].attributes, 0);
    for (int i : {I386_ES, I386_SS, I386_DS, I386_FS, I386_GS}) {
        EXPECT_EQ(r.seg[i].selector, 0);
        EXPECT_EQ(r.seg[i].base, 0u);
        EXPECT_EQ(r.seg[i].limit, 0xFFFFu);
        EXPECT_EQ(r.seg[i].attributes, 0x92);
    }
    EXPECT_EQ(r.eip, 0xFFF0u);
    EXPECT_EQ(r.gpr[I386_EDX], 0x308u);
    EXPECT_EQ(r.gpr[I386_EAX], 0u);
    EXPECT_EQ(r.cr[0], 0x7FFFFFE0u);
    EXPECT_EQ(r.idt_limit, 0x3FF);
    EXPECT_EQ(r.idt_base, 0u);
    EXPECT_EQ(r.eflags_keep_mask, 0x00030000u);
    EXPECT_EQ(r.ident[0], 0xFFFFFFFFu);
    EXPECT_EQ(r.ident[1], 0u);
    EXPECT_EQ(i386_compose_eflags(&r), 0x2u);
    EXPECT_EQ(r.cur_table, r.op_table16);
    EXPECT_EQ(r.cur_table0f, r.op0f_table16);
    EXPECT_EQ(r.irq_ack, ack);
    EXPECT_EQ(r.read_byte, nullptr);
    EXPECT_EQ(r.port_out_byte, nullptr);
    // Unfilled slots reach the invalid-opcode handler.
    EXPECT_EQ(r.op_table16[0xF1], i386_invalid_opcode);
    EXPECT_EQ(r.op0f_table32[0xFF], i386_invalid_opcode);
}

// The cost list as published for the processor model, ten indices a line.
const char* kCosts =
    "2, 2, 4, 2, 2, 2, 4, 2/18, 5/19, 2\n"
    "2, 3, 6, 3, 6, 5, 2, 2, 2, 18\n"
    "5, 4, 7/21, 24, 3, 5, 12/26, 13/27, 10/24, 11/25\n"
    "2, 7/22, 7/22, 7/22, 7/22, 7/22, 2, 2, 8, 6\n"
    "2, 2, 5, 4, 3, 2, 2, 8, 2, 7\n"
    "6, 2, 7, 2, 2, 6, 2, 6, 2, 5\n"
    "6, 2, 5, 2, 2, 5, 2, 5, 2, 2\n"
    "6, 4, 4, 4, 4, 17, 20, 25, 28, 41\n"
    "44, 17, 20, 25, 28, 41, 44, 17, 20, 25\n"
    "28, 41, 44, 26, 27, 42, 43, 14, 17, 22\n"
    "25, 38, 41, 19, 22, 27, 30, 43, 46, 19\n"
    "17, 3, 2, 3, 7, 9, 10, 3, 7, 3\n"
    "7, 2, 6, 10, 15/29, 5, 8, 14/28, 8, 5\n"
    "5, 5, 14/8, 5, 8, 12/6, 5, 5, 5, 14/8\n"
    "5, 8, 12/6, 5, 5, 11, 3, 9, 3, 3\n"
    "6, 3, 12, 6, 8, 6, 13, 6, 8, 6\n"
    "13, 6, 8, 6, 13, 7, 7, 10, 17/34, 22/38\n"
    "22/38, 7, 7, 7, 10, 12/27, 17/31, 17/31, 10, 10\n"
    "18/32, 18/32, 7, 7, 3, 3, 9, 5, 11, 11\n"
    "11, 4, 5, 10, 4, 37, 33, 35, 3, 10\n"
    "44, 22, 5, 11, 4, 5, 6, 22, 16, 14\n"
    "22, 12, 12, 3, 7, 0/20, 0/21, 0/15, 0/16, 11\n"
    "11, 0/20, 0/24, 11, 14, 0/21, 0/22, 0/23, 0/27, 9\n"
    "9, 0/2, 0/2, 2, 2, 0/2, 0/2, 0/10, 0/11, 0/15\n"
    "0/16, 0\n";

TEST_F(I386Core, CostTableMatchesListInBothModes) {
    std::vector<int> real, prot;
    std::string tok;
    std::stringstream ss(kCosts);
    while (std::getline(ss, tok, ',')) {
        for (std::string part : {tok}) {
            size_t nl;
            while ((nl = part.find('\n')) != std::string::npos) {
                std::string a = part.substr(0, nl);
                part = part.substr(nl + 1);
                if (a.find_first_not_of(" ") == std::string::npos) continue;
                size_t sl = a.find('/');
                real.push_back(std::stoi(a.substr(0, sl)));
                prot.push_back(sl == std::string::npos ? real.back() : std::stoi(a.substr(sl + 1)));
            }
            if (part.find_first_not_of(" ") == std::string::npos) continue;
            size_t sl = part.find('/');
            real.push_back(std::stoi(part.substr(0, sl)));
            prot.push_back(sl == std::string::npos ? real.back() : std::stoi(part.substr(sl + 1)));
        }
    }
    ASSERT_EQ(real.size(), 242u);
    for (int i = 0; i < 242; ++i) {
        s.cr[0] &= ~1u;
        EXPECT_EQ(i386_cost(&s, i), real[size_t(i)]) << "real index " << i;
        s.cr[0] |= 1u;
        EXPECT_EQ(i386_cost(&s, i), prot[size_t(i)]) << "protected index " << i;
    }
    // A CR0 write switches the column at once: MOV CR0 setting PE charges the protected cost, and
    // so does the next instruction of the same slice (OUT DX,AL: 10 real, 24 protected).
    s.cr[0] &= ~1u;
    install_ports(s);
    code(0x1000, {0x0F, 0x22, 0xC0, 0xEE, 0xF4});
    s.gpr[I386_EAX] = s.cr[0] | 1;
    s.cycles_left = 0;
    i386_run(&s, i386_cost_prot_table[203] + 1);
    EXPECT_EQ(s.eip, 0x1004u);
    ASSERT_EQ(bus.ports.size(), 1u);
    ASSERT_NE(i386_cost_real_table[28], i386_cost_prot_table[28]);
    EXPECT_EQ(s.cycles_left, 1 - i386_cost_prot_table[28]);
}

// Test-only handlers standing in for instructions of other opcode ranges.
void test_hlt(i386_state* s) {
    s->halted = 1;
    s->cycles_left -= 5;
    if (s->cycles_left > 0) s->cycles_left = 0;
}
void test_sti(i386_state* s) {
    s->sti_pending = 1;
    s->cycles_left -= 3;
}

TEST_F(I386Core, SliceCarriesOverrunAndCountsCycles) {
    // Endless INC AX (2 cycles each) then a 3-cycle slice overruns by 1.
    std::vector<uint8_t> prog(0x400, 0x40);
    code(0x1000, prog);
    i386_run(&s, 3);
    EXPECT_EQ(s.cycles_left, -1);
    EXPECT_EQ(s.total_cycles, 4u);
    EXPECT_EQ(s.gpr[I386_EAX] & 0xFFFF, 2u);
    // Next slice of 100 runs 99 cycles' worth: 50 INCs ending at -1 again.
    i386_run(&s, 100);
    EXPECT_EQ(s.cycles_slice, 99);
    EXPECT_EQ(s.cycles_left, -1);
    EXPECT_EQ(s.total_cycles, 104u);
    EXPECT_EQ(s.gpr[I386_EAX] & 0xFFFF, 52u);
}

TEST_F(I386Core, HaltEndsSliceUntilALineIsRaised) {
    s.op_table16[0xF4] = test_hlt;
    vector(0x20, 0, 0x3000);
    bus.put(0x3000, {0x43});  // INC BX in the handler
    code(0x1000, {0x40, 0xF4, 0x41, 0x41});
    i386_run(&s, 100);
    EXPECT_EQ(s.halted, 1u);
    EXPECT_EQ(s.cycles_left, 0);
    EXPECT_EQ(s.total_cycles, 100u);  // HLT gives up the rest of the slice
    // Halted slices execute nothing but count their budgets.
    i386_run(&s, 50);
    EXPECT_EQ(s.total_cycles, 150u);
    EXPECT_EQ(s.gpr[I386_ECX], 0u);
    i386_set_irq_line(&s, 0, 0);
    EXPECT_EQ(s.halted, 1u);
    // With IF clear the line only wakes the core, which resumes after the HLT.
    i386_set_irq_line(&s, 0, 1);
    EXPECT_EQ(s.halted, 0u);
    i386_run(&s, 4);
    EXPECT_EQ(s.gpr[I386_ECX] & 0xFFFF, 2u);
    EXPECT_EQ(s.gpr[I386_EBX], 0u);
}

TEST_F(I386Core, HaltWithInterruptsEnabledTakesTheInterruptFirst) {
    s.op_table16[0xF4] = test_hlt;
    vector(0x20, 0, 0x3000);
    bus.put(0x3000, std::vector<uint8_t>(16, 0x43));
    code(0x1000, {0xF4, 0x41});
    s.iflag = 1;
    i386_run(&s, 100);
    ASSERT_EQ(s.halted, 1u);
    i386_set_irq_line(&s, 0, 1);
    i386_run(&s, 4);  // 2 for taking the interrupt, then one INC BX
    EXPECT_EQ(s.gpr[I386_EBX] & 0xFFFF, 1u);
    EXPECT_EQ(s.gpr[I386_ECX], 0u);
    EXPECT_EQ(s.iflag, 0);
    // The frame returns to the instruction after HLT.
    EXPECT_EQ(bus.peek(0xFFFA, 16), 0x1001u);
}

TEST_F(I386Core, StiAndPopSsHoldInterruptsForOneInstruction) {
    s.op_table16[0xFB] = test_sti;
    vector(0x20, 0, 0x3000);
    bus.put(0x3000, std::vector<uint8_t>(16, 0x43));
    s.gpr[I386_ESP] = 0x2000;
    bus.poke(0x2000, 0x0000, 16);  // the value POP SS reads
    struct Case {
        const char* name;
        std::vector<uint8_t> prog;
        bool iflag;
        int cost;
    };
    for (const Case& c : {Case{"sti", {0xFB, 0x40, 0x40}, false, 3},
                          Case{"pop ss", {0x17, 0x40, 0x40}, true, 7}}) {
        SCOPED_TRACE(c.name);
        code(0x1000, c.prog);
        s.gpr[I386_EAX] = s.gpr[I386_EBX] = 0;
        s.gpr[I386_ESP] = 0x2000;
        s.iflag = c.iflag;
        s.irq_line = 0;
        s.cycles_left = 0;
        i386_run(&s, 1);  // STI / POP SS alone, overrunning to 1 - cost
        EXPECT_EQ(s.iflag, 0);
        EXPECT_EQ(s.sti_pending, 1);
        i386_set_irq_line(&s, 0, 1);
        // Exactly one instruction runs before the interrupt can be taken.
        i386_run(&s, c.cost);
        EXPECT_EQ(s.gpr[I386_EAX] & 0xFFFF, 1u);
        EXPECT_EQ(s.gpr[I386_EBX], 0u);
        EXPECT_EQ(s.iflag, 1);
        i386_run(&s, 3);
        EXPECT_EQ(s.gpr[I386_EAX] & 0xFFFF, 1u);
        EXPECT_EQ(s.gpr[I386_EBX] & 0xFFFF, 1u);
    }
}

TEST_F(I386Core, IrqAcknowledgeVectorAndNmi) {
    ack_vector = 0x31;
    vector(0x31, 0x0100, 0x0010);
    vector(2, 0x0200, 0x0020);
    code(0x1000, std::vector<uint8_t>(8, 0x40));
    bus.put(0x1010, {0x40});
    s.gpr[I386_ESP] = 0x2000;
    s.iflag = 1;
    i386_set_irq_line(&s, 0, 1);
    i386_run(&s, 1);
    // Interrupt taken; the first handler instruction (INC AX at 0x1010) runs in the same pass.
    EXPECT_EQ(s.seg[I386_CS].selector, 0x0100);
    EXPECT_EQ(s.seg[I386_CS].base, 0x1000u);
    EXPECT_EQ(s.eip, 0x11u);
    EXPECT_EQ(s.gpr[I386_ESP], 0x1FFAu);
    EXPECT_EQ(bus.peek(0x1FFA, 16), 0x1000u);  // return IP
    EXPECT_EQ(bus.peek(0x1FFC, 16), 0x0000u);  // CS
    EXPECT_EQ(bus.peek(0x1FFE, 16), 0x0202u);  // FLAGS with IF
    EXPECT_EQ(s.irq_line, 1);                  // acknowledging does not lower the line

    // NMI at once, outside the run loop, with IF clear, twice.
    i386_set_irq_line(&s, 0, 0);
    i386_set_irq_line(&s, I386_NMI_LINE, 1);
    EXPECT_EQ(s.seg[I386_CS].selector, 0x0200);
    EXPECT_EQ(s.eip, 0x20u);
    i386_set_irq_line(&s, I386_NMI_LINE, 1);
    EXPECT_EQ(s.gpr[I386_ESP], 0x1FFAu - 12);
    EXPECT_EQ(bus.peek(0x1FFA - 12, 16), 0x20u);
    uint32_t esp = s.gpr[I386_ESP];
    i386_set_irq_line(&s, I386_NMI_LINE, 0);
    EXPECT_EQ(s.gpr[I386_ESP], esp);
}

TEST_F(I386Core, RealModeEntryReturnAddressesAndTopMegabyte) {
    struct Case {
        int vector;
        int next;
        uint32_t pushed;
    };
    s.gpr[I386_ESP] = 0x2000;
    for (const Case& c : {Case{8, 0, 0x1000}, Case{3, 0, 0x1002}, Case{4, 0, 0x1002},
                          Case{9, 0, 0x1002}, Case{13, 1, 0x1002}}) {
        code(0x1000, {0x90});
        s.insn_eip = 0x1000;
        s.eip = 0x1002;
        s.cs_far_loaded = 0;
        vector(c.vector, 0x1234, 0x0010);
        i386_enter_interrupt(&s, c.vector, c.next, 0);
        EXPECT_EQ(bus.peek(s.gpr[I386_ESP], 16), c.pushed) << c.vector;
        // Before any far transfer, CS keeps the top-megabyte base bits.
        EXPECT_EQ(s.seg[I386_CS].base, 0xFFF12340u);
        EXPECT_EQ(s.fetch_linear, 0xFFF12350u);
        s.gpr[I386_ESP] = 0x2000;
    }
    code(0x1000, {0x90});
    i386_enter_interrupt(&s, 8, 0, 0);
    EXPECT_EQ(s.seg[I386_CS].base, 0x12340u);
}

TEST_F(I386Core, EflagsComposeAndDecompose) {
    i386_decompose_eflags(&s, 0xFFFFFFFFu);
    EXPECT_EQ(s.eflags_keep, 0x00030000u);
    for (uint8_t f : {s.cf, s.df, s.sf, s.of, s.zf, s.pf, s.af, s.iflag, s.tf, s.iopl_low,
                      s.iopl_high, s.nt})
        EXPECT_EQ(f, 1);
    EXPECT_EQ(i386_compose_eflags(&s), 0x00037FD7u);
    i386_decompose_eflags(&s, 0);
    EXPECT_EQ(i386_compose_eflags(&s), 0x2u);
}

TEST_F(I386Core, InvalidOpcodesRaiseVectorSixAtTheFirstByte) {
    vector(6, 0, 0x3000);
    struct Case {
        std::vector<uint8_t> bytes;
        const char* message;
    };
    for (const Case& c : {Case{{0xF1}, "i386: Invalid opcode F1 at 00001000\n"},
                          Case{{0x0F, 0xFF}, "i386: Invalid opcode FF at 00001001\n"},
                          Case{{0x66, 0x0F, 0xFF}, "i386: Invalid opcode FF at 00001002\n"}}) {
        code(0x1000, c.bytes);
        s.gpr[I386_ESP] = 0x2000;
        vytest::StdoutCapture cap;
        int cost = step();
        EXPECT_EQ(cap.take(), c.message);
        EXPECT_EQ(cost, 0);
        EXPECT_EQ(s.eip, 0x3000u);
        EXPECT_EQ(bus.peek(0x1FFA, 16), 0x1000u);
        EXPECT_EQ(s.operand32, 0u);
        EXPECT_EQ(s.cur_table, s.op_table16);
    }
}

TEST_F(I386Core, FetchNeverLeavesTheRegionTheBoardGave) {
    // The board's code region ends at 0x10FF; code that runs past it is fetched over the bus.
    bus.low_region_last = 0x10FF;
    code(0x10FE, {0x40, 0x40, 0x40, 0x40});
    for (int i = 0; i < 4; ++i) step();
    EXPECT_EQ(s.gpr[I386_EAX] & 0xFFFF, 4u);
    EXPECT_EQ(bus.log.size(), 2u);
    EXPECT_EQ(bus.log[0], (Access{'R', 8, 0x1100, 0x40}));
    // No code at all (no provider): the bytes still come through the read callback.
    i386_fetch_provider = nullptr;
    code(0x2000, {0x41});
    step();
    EXPECT_EQ(s.gpr[I386_ECX] & 0xFFFF, 1u);
}

TEST_F(I386Core, ShortJumpMovesEipAndFetchAddressWithoutLookup) {
    code(0x1000, {0x74, 0xFE});
    s.zf = 1;
    bus.fetch_requests.clear();
    EXPECT_EQ(step(), 7);
    EXPECT_EQ(s.eip, 0x1000u);
    EXPECT_EQ(s.fetch_linear, 0x1000u);
    EXPECT_TRUE(bus.fetch_requests.empty());
    s.zf = 0;
    EXPECT_EQ(step(), 3);
    EXPECT_EQ(s.eip, 0x1002u);
    // 16-bit code: eip is not reduced to 16 bits.
    code(0xFFFE, {0x74, 0x10});
    s.zf = 1;
    step();
    EXPECT_EQ(s.eip, 0x10010u);
}

TEST_F(I386Core, FreeInstructionLoopsStillEndTheSlice) {
    // Vector 6 points at an undefined opcode: every pass raises it again and charges nothing.
    vector(6, 0, 0x1000);
    code(0x1000, {0xF1});
    s.seg[I386_SS].base = 0x80000;  // the endless frames stay away from code and vectors
    {
        vytest::StdoutCapture cap;
        i386_run(&s, 100);
    }
    EXPECT_LE(s.cycles_left, 0);
    EXPECT_EQ(s.eip, 0x1000u);
    // Ordinary free instructions are still free: ARPL charges nothing.
    code(0x1000, {0x63, 0xC0, 0x63, 0xC0, 0x40});
    s.cycles_left = 0;
    i386_run(&s, 2);
    EXPECT_EQ(s.eip, 0x1005u);
    EXPECT_EQ(s.cycles_left, 0);
}

// The host work of a slice is bounded by its budget whatever the guest does: a storm of faults
// (free deliveries) costs a cycle per pass once a small per-slice allowance is used up, and a
// charged instruction between faults does not renew the allowance. Each delivery writes three
// words, so the writes count the passes. The storm's log lines are limited too.
TEST_F(I386Core, FaultStormsRunABoundedNumberOfPassesPerSlice) {
    struct Case {
        const char* name;
        std::vector<uint8_t> handler;
    } cases[] = {
        {"every pass faults", {0xF1}},
        {"a charged NOP between faults", {0x90, 0xF1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vector(6, 0, 0x1000);
        code(0x1000, c.handler);
        s.seg[I386_SS].base = 0x80000;  // the endless frames stay away from code and vectors
        s.cycles_left = 0;
        bus.log.clear();
        std::string printed;
        {
            vytest::StdoutCapture cap;
            for (int slice = 0; slice < 4; ++slice) i386_run(&s, kKorunI386CyclesPerSlice);
            printed = cap.take();
        }
        size_t writes = 0;
        for (const Access& a : bus.log) writes += a.kind == 'W';
        const size_t passes = writes / 3;
        EXPECT_LE(passes, size_t(4 * 2 * kKorunI386CyclesPerSlice)) << passes;  // at most twice the budget a slice
        EXPECT_LE(printed.size(), size_t(4096)) << printed.substr(0, 200);
    }
}

TEST_F(I386Core, TripleFaultResetKeepsBoardCallbacks) {
    install_ports(s);
    s.gpr[I386_EAX] = 5;
    vytest::StdoutCapture cap;
    i386_reset_keep_callbacks(&s);
    EXPECT_EQ(cap.take(), "i386_reset\n");
    EXPECT_EQ(s.gpr[I386_EAX], 0u);
    EXPECT_EQ(s.eip, 0xFFF0u);
    EXPECT_EQ(s.read_word, rd16);
    EXPECT_EQ(s.write_dword, wr32);
    EXPECT_EQ(s.port_in_byte, pin8);
    EXPECT_EQ(s.irq_ack, ack);
}

TEST_F(I386Core, MissingCallbacksReadAllOnesAndDropWrites) {
    // After a reset the board has not installed anything yet.
    i386_state r{};
    {
        vytest::StdoutCapture cap;
        i386_reset(&r);
    }
    EXPECT_EQ(i386_read8(&r, 0x10), 0xFFu);
    EXPECT_EQ(i386_read16(&r, 0x11), 0xFFFFu);
    EXPECT_EQ(i386_read32(&r, 0x10), 0xFFFFFFFFu);
    i386_write32(&r, 0x10, 1);
    EXPECT_EQ(i386_in8(&r, 0x80), 0xFFu);
    EXPECT_EQ(i386_in16(&r, 0x80), 0xFFFFu);
    EXPECT_EQ(i386_in32(&r, 0x80), 0xFFFFFFFFu);
    i386_out8(&r, 0x80, 1);
    // INSW with no port callback stores all ones.
    code(0x1000, {0x6D});
    s.gpr[I386_EDI] = 0x500;
    step();
    EXPECT_EQ(bus.peek(0x500, 16), 0xFFFFu);
    EXPECT_EQ(s.gpr[I386_EDI], 0x502u);
}

// The board asks for the program counter from inside its read callbacks (to spot a game's idle
// loop): there it is the linear address just past the bytes of the reading instruction fetched
// so far, and between instructions the address of the next one.
i386_state* g_pc_core = nullptr;
std::vector<uint32_t> g_pc_at_read;
uint32_t rd16Pc(uint32_t a) {
    g_pc_at_read.push_back(i386_get_pc(g_pc_core));
    return rd16(a);
}
uint32_t rd32Pc(uint32_t a) {
    g_pc_at_read.push_back(i386_get_pc(g_pc_core));
    return rd32(a);
}

TEST_F(I386Core, ProgramCounterSeenByReadsIsPastTheFetchedBytes) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        uint32_t address;
    } cases[] = {
        {"mov eax, [0x98D0]", {0x66, 0xA1, 0xD0, 0x98}, 0x98D0},
        {"mov ax, [0x98D0]", {0x8B, 0x06, 0xD0, 0x98}, 0x98D0},
        {"mov eax, [bx + 0x10]", {0x66, 0x8B, 0x47, 0x10}, 0x9010},
        {"cmp eax, [0x98D0]", {0x66, 0x3B, 0x06, 0xD0, 0x98}, 0x98D0},
        {"mov eax, [esi + ebx + 0x100]", {0x67, 0x66, 0x8B, 0x84, 0x1E, 0x00, 0x01, 0x00, 0x00}, 0x9110},
    };
    g_pc_core = &s;
    s.read_word = rd16Pc;
    s.read_dword = rd32Pc;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Code at CS base 0x10000, offset 0x3F06, followed by a jump to itself.
        std::vector<uint8_t> bytes = c.bytes;
        bytes.insert(bytes.end(), {0xEB, 0xFE});
        code(0x13F06, bytes);
        s.seg[I386_CS].base = 0x10000;
        s.eip = 0x3F06;
        i386_refresh_fetch(&s);
        EXPECT_EQ(i386_get_pc(&s), 0x13F06u);
        s.gpr[I386_EBX] = 0x9000;
        s.gpr[I386_ESI] = 0x10;
        if (c.bytes[0] == 0x67) s.gpr[I386_EBX] = 0x10, s.gpr[I386_ESI] = 0x9000;
        bus.log.clear();
        g_pc_at_read.clear();
        i386_run(&s, 40);
        const uint32_t end = 0x13F06u + uint32_t(c.bytes.size());
        ASSERT_EQ(g_pc_at_read.size(), 1u);
        EXPECT_EQ(g_pc_at_read[0], end);
        ASSERT_EQ(bus.log.size(), 1u);
        EXPECT_EQ(bus.log[0].address, c.address);
        // Parked on the jump: between instructions the counter is the jump's own address.
        EXPECT_EQ(i386_get_pc(&s), end);
    }
    g_pc_core = nullptr;
}

}  // namespace
