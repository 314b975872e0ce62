// Protected mode under the run loop: an NMI raised by a memory access waits for the instruction
// boundary, and a state saved in protected mode continues identically in a fresh core.
#include <array>

#include "tests/Emulator/i386/protected/i386_pm_fixture.h"

using namespace i386pm;

namespace {

i386_state* g_nmi_core = nullptr;
uint32_t g_nmi_address = 0;

uint32_t read_raising_nmi(uint32_t a) {
    uint32_t v = rd8(a);
    if (a == g_nmi_address && g_nmi_core) {
        i386_set_irq_line(g_nmi_core, I386_NMI_LINE, 1);
        g_nmi_core = nullptr;
    }
    return v;
}

TEST(I386PmRun, NmiRaisedInsideACallbackWaitsForTheBoundary) {
    PM m;
    m.idt(2, CODE0, handler(2), 0x8E);
    m.bus.put(0x8000, {0x02, 0x03, 0x40});  // ADD AL,[EBX]; INC EAX
    m.bus.poke(0x500, 0x01, 8);
    m.s.gpr[I386_EAX] = 0xFF;
    m.s.gpr[I386_EBX] = 0x500;
    m.s.read_byte = read_raising_nmi;
    g_nmi_core = &m.s;
    g_nmi_address = 0x500;
    m.run([&] { i386_run(&m.s, 1); });
    // The ADD completed before the NMI: its result and flags are in the frame.
    EXPECT_EQ(m.s.gpr[I386_EAX], 0u);
    EXPECT_EQ(m.s.eip, handler(2));
    EXPECT_EQ(m.stack(0), 0x8002u);
    EXPECT_EQ(m.stack(8) & 0x41u, 0x41u);  // ZF and CF of the ADD
    EXPECT_EQ(m.s.nmi_pending, 0);
    // Mid-slice the NMI is taken before the next instruction runs.
    PM n;
    n.idt(2, CODE0, handler(2), 0x8E);
    n.bus.put(0x8000, {0x02, 0x03, 0x40});
    n.bus.put(handler(2), {0x43});  // INC EBX
    n.bus.poke(0x500, 0x01, 8);
    n.s.gpr[I386_EBX] = 0x500;
    n.s.read_byte = read_raising_nmi;
    g_nmi_core = &n.s;
    n.run([&] { i386_run(&n.s, 8); });
    EXPECT_EQ(n.s.gpr[I386_EAX], 1u);  // the INC EAX after the ADD never ran
    EXPECT_EQ(n.s.gpr[I386_EBX], 0x501u);
    EXPECT_EQ(n.stack(0), 0x8002u);
}

// Ring-3 counting loop; an external interrupt enters a ring-0 handler through the TSS stack.
void load_program(PM& m) {
    m.bus.put(0x8000, {0x40, 0x49, 0x75, 0xFC, 0x42, 0x75, 0xFE});  // INC EAX; DEC ECX; JNZ; INC EDX; JNZ $
    m.bus.put(0x9000, {0x43, 0x75, 0xFD});                          // INC EBX; JNZ back
    m.idt(0x20, CODE0, 0x9000, 0x8E);
    m.ring(3);
    m.s.iflag = 1;
    m.s.gpr[I386_ECX] = 60;
}

std::array<uint8_t, I386_STATE_SIZE> save(i386_state& s) {
    std::array<uint8_t, I386_STATE_SIZE> b{};
    StateWriter w(b.data(), b.size());
    i386_save_state(&s, w);
    EXPECT_EQ(w.offset(), size_t(I386_STATE_SIZE));
    return b;
}

TEST(I386PmRun, SaveInProtectedModeAndContinueInAFreshCore) {
    std::array<uint8_t, I386_STATE_SIZE> mid, end_a, end_b;
    std::vector<uint8_t> memory_mid, memory_a;
    {
        PM a;
        load_program(a);
        a.run([&] { i386_run(&a.s, 500); });
        ASSERT_EQ(a.s.cr[0] & 1, 1u);
        ASSERT_NE(a.s.gpr[I386_ECX], 0u);
        mid = save(a.s);
        memory_mid = a.bus.low;
        a.run([&] {
            i386_run(&a.s, 600);
            i386_set_irq_line(&a.s, 0, 1);
            i386_run(&a.s, 400);
        });
        EXPECT_EQ(a.s.cpl, 0);
        EXPECT_EQ(a.s.gpr[I386_ECX], 0u);
        EXPECT_NE(a.s.gpr[I386_EBX], 0u);
        end_a = save(a.s);
        memory_a = a.bus.low;
    }
    PM b;
    b.bus.low = memory_mid;
    StateReader in(mid.data(), mid.size());
    ASSERT_TRUE(i386_load_state(&b.s, in));
    b.run([&] {
        i386_run(&b.s, 600);
        i386_set_irq_line(&b.s, 0, 1);
        i386_run(&b.s, 400);
    });
    end_b = save(b.s);
    EXPECT_EQ(end_a, end_b);
    EXPECT_TRUE(memory_a == b.bus.low);
}

}  // namespace
