// Runs the assembled protected-mode self-check from the reset vector and compares its result
// block and its printed transfers with what each step must produce; then runs it again moving
// the state into a fresh core at every slice boundary.
#include <array>
#include <memory>
#include <regex>

#include "tests/Emulator/i386/protected/i386_pm_fixture.h"

using namespace i386test;

namespace {

struct ProgramRun {
    std::string out;
    std::array<uint8_t, I386_STATE_SIZE> state{};
    std::vector<uint8_t> low;
    uint32_t cr0 = 0, cs_base = 0;
    uint16_t cs = 0, tr = 0;
    int protected_saves = 0;
};

std::unique_ptr<i386_state> fresh_core() {
    auto s = std::make_unique<i386_state>();
    s->irq_ack = ack;
    i386_init(s.get());
    i386_reset(s.get());
    install_callbacks(*s);
    return s;
}

ProgramRun run_program(bool move_each_slice) {
    std::vector<uint8_t> rom = vytest::readFile(VY_TEST_BINARY_DIR "/i386_protected_selfcheck.bin");
    EXPECT_EQ(rom.size(), 0x10000u);
    ProgramRun r;
    if (rom.size() != 0x10000u) return r;
    Bus bus;
    g_bus = &bus;
    i386_fetch_provider = fetch_seam;
    bus.top.assign(rom.begin(), rom.end());
    // The board shows the same image below 1 MiB, where the real-mode far jump lands.
    std::copy(rom.begin(), rom.end(), bus.low.begin() + 0xF0000);
    {
        vytest::StdoutCapture cap;
        std::unique_ptr<i386_state> s = fresh_core();
        // Short slices, so that many boundaries fall inside the protected-mode part.
        for (int slice = 0; slice < 2000; ++slice) {
            i386_run(s.get(), 20);
            if (!move_each_slice) continue;
            std::array<uint8_t, I386_STATE_SIZE> block{};
            StateWriter w(block.data(), block.size());
            i386_save_state(s.get(), w);
            r.protected_saves += int(s->cr[0] & 1);
            std::unique_ptr<i386_state> next = fresh_core();
            StateReader rd(block.data(), block.size());
            EXPECT_TRUE(i386_load_state(next.get(), rd));
            s = std::move(next);
        }
        r.out = cap.take();
        StateWriter w(r.state.data(), r.state.size());
        i386_save_state(s.get(), w);
        r.cr0 = s->cr[0];
        r.cs = s->seg[I386_CS].selector;
        r.cs_base = s->seg[I386_CS].base;
        r.tr = s->task_seg.selector;
    }
    r.low = bus.low;
    i386_fetch_provider = nullptr;
    g_bus = nullptr;
    return r;
}

TEST(I386PmProgram, SelfCheckFromTheResetVector) {
    ProgramRun r = run_program(false);
    std::string out = std::regex_replace(r.out, std::regex("at [0-9a-f]{8}"), "at ADDR");
    EXPECT_EQ(out,
              "i386_init\ni386_reset\n"
              "JMP: Segment is a data segment\n"
              "CALL: Call gate at ADDR (1 parameters)\n"
              "386 Task Switch from selector 0028 to 0030\n"
              "JMP: Available 386 TSS at ADDR\n386 Task Switch from selector 0030 to 0028\n"
              "CALL: Available TSS at ADDR\n386 Task Switch from selector 0028 to 0030\n"
              "IRET: Nested task return.\n386 Task Switch from selector 0030 to 0028\n"
              "CALL: Call gate at ADDR (0 parameters)\n");

    const uint32_t expect[22] = {
        0x11111111,              // entered protected mode
        2, 0x1B, 0x6000 - 20,    // INT 30h twice; last from ring 3, frame on the TSS stack
        0x10, 0,                 // #GP error code; return address is the faulting JMP
        0x1B, 0, 0,              // ring 3 reached through IRET
        0x1234, 0x1B, 0x6FFC,    // call gate: parameter word, caller CS, caller ESP
        0x6FFE,                  // RETF 2 dropped the word on both stacks
        0xB0B0B0B0, 0,           // task B through the task gate: no back link
        0xA0A0A0A0,              // task A resumed by B's JMP
        0x28, 1,                 // CALL to task B: back link to A and NT set
        0xA1A1A1A1, 0,           // IRET returned to A, whose NT is clear
        0xE0E0E0E0,              // ring 0 again through the second call gate
        0x600D600D,              // back in real mode
    };
    ASSERT_EQ(r.low.size(), 0x110000u);
    for (uint32_t i = 0; i < 22; ++i) {
        uint32_t v = r.low[0x500 + 4 * i] | r.low[0x501 + 4 * i] << 8 | r.low[0x502 + 4 * i] << 16 |
                     uint32_t(r.low[0x503 + 4 * i]) << 24;
        EXPECT_EQ(v, expect[i]) << "R" << i;
    }
    EXPECT_EQ(r.cr0 & 1, 0u);
    EXPECT_EQ(r.cs, 0xF000);
    EXPECT_EQ(r.cs_base, 0xF0000u);
    EXPECT_EQ(r.tr, 0x28);
}

// Saved at every slice boundary (protected mode, ring 3 and task B included) and continued in a
// fresh core each time: the same memory and the same final state.
TEST(I386PmProgram, StateMovedToAFreshCoreAtEverySliceEndsTheSame) {
    ProgramRun a = run_program(false);
    ProgramRun b = run_program(true);
    EXPECT_GT(b.protected_saves, 20);
    EXPECT_EQ(a.state, b.state);
    EXPECT_TRUE(a.low == b.low);
}

}  // namespace
