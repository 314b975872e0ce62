// Protected-mode interrupt and exception delivery: gate frames, privilege change, entry checks,
// double and triple fault, task gates and task switches.
#include "tests/Emulator/i386/protected/i386_pm_fixture.h"

using namespace i386pm;

namespace {

// Each case fills the IDT entry with the given access byte, enters at ring 0 with no stack change,
// and checks the frame width, which flags are cleared, and which return address is pushed;
// 0x8E/0x86 are interrupt gates and 0x8F/0x87 trap gates.
TEST(I386Interrupt, GateFramesFlagsAndReturnAddress) {
    struct Case {
        uint8_t access;
        // 1 asks for the address after the instruction (s.eip, 0x8000 from ring()); 0 asks for the
        // instruction's own start (insn_eip, 0x7FFE), except for vectors 3, 4 and 9.
        int vector, return_to_next;
        // 12 bytes means three 4-byte slots from a 386 gate; 6 bytes means three 2-byte slots from
        // a 286 gate.
        int frame_bytes;
        uint8_t iflag_after;
        uint32_t return_address;
    };
    const Case cases[] = {
        {0x8E, 0x40, 1, 12, 0, 0x8000},  // 386 interrupt gate, external interrupt
        {0x8F, 0x40, 1, 12, 1, 0x8000},  // 386 trap gate keeps IF
        {0x86, 0x40, 1, 6, 0, 0x8000},   // 286 interrupt gate
        {0x87, 0x40, 0, 6, 1, 0x7FFE},   // 286 trap gate, fault: the faulting instruction
        {0x8E, 0x40, 0, 12, 0, 0x7FFE},
        {0x8E, 3, 0, 12, 0, 0x8000},     // INT3, INTO and vector 9 return past the instruction
        {0x8E, 4, 0, 12, 0, 0x8000},
        {0x8E, 9, 0, 12, 0, 0x8000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "access " << std::hex << int(c.access) << " vector " << c.vector);
        PM m;
        m.idt(c.vector, CODE0, 0x12345678, c.access);
        m.s.iflag = 1;
        m.s.tf = 1;
        m.s.nt = 1;
        m.s.cf = 1;
        // RF is bit 16; the pushed image is masked with 0x00FCFFFF, which clears bits 16 and 17
        // and the top byte.
        m.s.eflags_keep |= 0x00010000u;  // RF: never pushed
        // Read before entry, because entry clears TF and NT and may clear IF, while the pushed
        // image must still show them set.
        const uint32_t flags = i386_compose_eflags(&m.s);
        EXPECT_EQ(m.run([&] { i386_enter_interrupt(&m.s, c.vector, c.return_to_next, 0); }), "");
        // From ring 0 the frame goes on the current stack, so ESP drops from kStack0 (0x6000) by
        // exactly the frame size, e.g. 0x6000 - 12 = 0x5FF4.
        EXPECT_EQ(m.s.gpr[I386_ESP], kStack0 - uint32_t(c.frame_bytes));
        // Slot width in bits; slots then sit at byte offsets 0, w/8 and w/4: 0/4/8 for a 32-bit
        // frame, 0/2/4 for a 16-bit frame.
        const int w = c.frame_bytes == 12 ? 32 : 16;
        const uint32_t mask = w == 32 ? 0xFFFFFFFFu : 0xFFFFu;
        EXPECT_EQ(m.stack(0, w), c.return_address & mask);
        EXPECT_EQ(m.stack(w / 8, w), uint32_t(CODE0));
        EXPECT_EQ(m.stack(w / 4, w), flags & 0x00FCFFFFu & mask);
        EXPECT_EQ(m.s.seg[I386_CS].selector, CODE0);
        // The full gate offset, also through a 16-bit gate.
        EXPECT_EQ(m.s.eip, 0x12345678u);
        // CODE0 has base 0, so the linear fetch address equals EIP.
        EXPECT_EQ(m.s.fetch_linear, 0x12345678u);
        EXPECT_EQ(m.s.iflag, c.iflag_after);
        EXPECT_EQ(m.s.tf, 0);
        EXPECT_EQ(m.s.nt, 0);
        EXPECT_EQ(m.s.cpl, 0);
    }
}

TEST(I386Interrupt, PrivilegeChangeTakesTheStackFromTheTss) {
    // 386 gate from ring 3 to ring 0: SS:ESP from TSS +8/+4, 20-byte frame.
    {
        PM m;
        // CPL 3 with CS = CODE3|3, all data segments DATA3|3, and ESP = kStack3.
        m.ring(3);
        m.idt(0x40, CODE0, 0x9900, 0x8E);
        const uint32_t flags = i386_compose_eflags(&m.s);
        // The ring-0 SS:ESP comes from the TSS A fields that build() filled: DATA0 at +8 and
        // kStack0 at +4.
        i386_enter_interrupt(&m.s, 0x40, 1, 0);
        EXPECT_EQ(m.s.seg[I386_SS].selector, DATA0);
        // 20 bytes = five dwords: old SS, old ESP, EFLAGS, CS and EIP.
        EXPECT_EQ(m.s.gpr[I386_ESP], kStack0 - 20);
        // Listed from the lowest address up: the return EIP, the old CS with its RPL 3, flags,
        // then the old ESP and SS pushed first.
        const uint32_t frame[5] = {0x8000, CODE3 | 3, flags, kStack3, DATA3 | 3};
        for (int i = 0; i < 5; ++i) EXPECT_EQ(m.stack(4 * i), frame[i]) << i;
        EXPECT_EQ(m.s.cpl, 0);
        EXPECT_EQ(m.s.seg[I386_CS].selector, CODE0);
        EXPECT_EQ(m.s.eip, 0x9900u);
        // Follows the new CS descriptor: CODE0 has flags 0xC, which sets the 32-bit default size.
        EXPECT_EQ(m.s.operand32, 1u);
    }
    // 286 gate: SS from TSS +4, SP from +2; the upper half of ESP stays.
    {
        PM m;
        m.ring(3);
        // The upper half 0xABCD is a marker; a 286 gate loads only SP, so it must survive the
        // switch.
        m.s.gpr[I386_ESP] = 0xABCD7000u;
        m.s.seg[I386_SS].is32 = 1;
        // 286 ring-0 fields in the 386 TSS: SP0 at +2 and SS0 at +4. SS0 overlaps the 386 ESP0
        // field.
        m.bus.poke(kTssA + 2, kStack16, 16);
        m.bus.poke(kTssA + 4, DATA0_16, 16);
        m.idt(0x40, CODE0_16, 0x9900, 0x86);
        const uint32_t flags = i386_compose_eflags(&m.s);
        i386_enter_interrupt(&m.s, 0x40, 1, 0);
        EXPECT_EQ(m.s.seg[I386_SS].selector, DATA0_16);
        // kStack16 0x5000 minus five 16-bit words gives SP 0x4FF6 under the kept 0xABCD upper
        // half.
        EXPECT_EQ(m.s.gpr[I386_ESP], 0xABCD0000u | (kStack16 - 10));
        // Only the low 16 bits of the old ESP (0x7000) and of EFLAGS fit the 16-bit slots.
        const uint32_t frame[5] = {0x8000, CODE3 | 3, flags & 0xFFFF, 0x7000, DATA3 | 3};
        for (int i = 0; i < 5; ++i) EXPECT_EQ(m.stack(2 * i, 16), frame[i]) << i;
        EXPECT_EQ(m.s.cpl, 0);
        EXPECT_EQ(m.s.seg[I386_CS].selector, CODE0_16);
        // CODE0_16 was built with flags 0, so the handler runs with 16-bit operands.
        EXPECT_EQ(m.s.operand32, 0u);
    }
}

// A conforming handler runs at the caller's level on the caller's stack.
TEST(I386Interrupt, ConformingHandlerKeepsTheLevel) {
    PM m;
    m.ring(3);
    // CONF0 has access 0x9E, which is conforming code, so the DPL 0 target does not raise CPL 3.
    m.idt(0x40, CONF0, 0x9900, 0x8E);
    i386_enter_interrupt(&m.s, 0x40, 1, 0);
    EXPECT_EQ(m.s.cpl, 3);
    // The new CS takes the caller's CPL as its RPL.
    EXPECT_EQ(m.s.seg[I386_CS].selector, CONF0 | 3);
    EXPECT_EQ(m.s.seg[I386_SS].selector, DATA3 | 3);
    // No TSS stack: a 12-byte frame on the ring-3 stack at kStack3.
    EXPECT_EQ(m.s.gpr[I386_ESP], kStack3 - 12);
}

// One failing entry case: the ring before entry, a change to the default bench, the expected
// printout, the exception vector it raises, and the error code that exception pushes.
struct EntryFault {
    const char* name;
    int level;
    std::function<void(PM&)> setup;
    std::string message;
    int vector;
    uint32_t error;
};

// Each failing check prints its line and delivers its exception (here through a ring-0 gate,
// so from ring 3 on the TSS stack) with the error code on top of the frame.
TEST(I386Interrupt, EntryChecksRaiseTheirExceptions) {
    // The IDT error code for vector 0x40: 8 * 0x40 = 0x200 for the entry, plus bit 1 to mark the
    // IDT, giving 0x202.
    const uint32_t vc = 8 * 0x40 + 2;
    // Each setup breaks one check just past the value that BoundaryValuesPass accepts, e.g. IDT
    // limit 0x1FF against 0x200, TSS ESP1 19 against 20, and offset 0x1000 against limit 0xFFF of
    // CODE3_SMALL. Selector error codes are listed as the code reports them, e.g. 0x301 as 0x300.
    const EntryFault cases[] = {
        {"past IDT limit", 3, [](PM& m) { m.s.idt_limit = 8 * 0x40 - 1; },
         "\nIRQ: Vector is past IDT limit.\n", 13, vc},
        {"not a gate", 3, [](PM& m) { m.idt(0x40, CODE3, 0, 0xEC); },
         "\nIRQ: Vector segment is not an interrupt, trap or task gate.\n", 13, vc},
        {"gate absent", 3, [](PM& m) { m.idt(0x40, CODE3, 0, 0x6E); },
         "\nIRQ: Vector segment is not present.\n", 11, vc},
        {"TSS in LDT", 3, [](PM& m) { m.idt(0x40, TSS_B | 4, 0, 0x85); },
         "\nIRQ: Task gate: TSS is not in the GDT.\n", 10, TSS_B},
        {"TSS past GDT", 3, [](PM& m) { m.idt(0x40, 0x100, 0, 0x85); },
         "\nIRQ: Task gate: TSS is past GDT limit.\n", 10, 0x100},
        {"TSS busy", 3, [](PM& m) { m.idt(0x40, TSS_A, 0, 0x85); },
         "\nIRQ: Task gate: TSS is not an available TSS.\n", 10, TSS_A},
        {"TSS absent", 3, [](PM& m) { m.idt(0x40, TSS_B, 0, 0x85); m.set_access(TSS_B, 0x09); },
         "\nIRQ: Task gate: TSS is not present.\n", 11, TSS_B},
        {"null segment", 3, [](PM& m) { m.idt(0x40, 3, 0, 0x8E); },
         "\nIRQ: Gate segment is null.\n", 13, 0},
        {"past GDT", 3, [](PM& m) { m.idt(0x40, 0x203, 0, 0x8E); },
         "\nIRQ: Gate segment is past GDT limit.\n", 13, 0x203},
        {"past LDT", 3, [](PM& m) { m.idt(0x40, 0x0C, 0, 0x8E); },
         "\nIRQ: Gate segment is past LDT limit.\n", 13, 0x0C},
        {"not code", 3, [](PM& m) { m.idt(0x40, DATA0, 0, 0x8E); },
         "IRQ: Gate descriptor is not a code segment.\n", 13, DATA0},
        {"code absent", 3, [](PM& m) { m.idt(0x40, CODE3_SMALL, 0, 0x8E); m.set_access(CODE3_SMALL, 0x7A); },
         "IRQ: Gate segment is not present.\n", 11, CODE3_SMALL},
        {"outer DPL", 0, [](PM& m) { m.idt(0x40, CODE3, 0, 0x8E); },
         "IRQ: Gate descriptor is non-conforming, and DPL does not equal CPL.\n", 13, CODE3},
        {"offset past limit", 3, [](PM& m) { m.idt(0x40, CODE3_SMALL, 0x1000, 0x8E); },
         "IRQ: Gate segment offset is past segment limit.\n", 13, 0},
        {"stack null", 3, [](PM& m) { m.idt(0x40, CODE1, 0, 0x8E); m.bus.poke(kTssA + 16, 1, 32); },
         "IRQ: New stack selector is null.\n", 13, 0},
        {"stack past GDT", 3, [](PM& m) { m.idt(0x40, CODE1, 0, 0x8E); m.bus.poke(kTssA + 16, 0x301, 32); },
         "IRQ: New stack selector is past GDT limit.\n", 10, 0x300},
        {"stack past LDT", 3, [](PM& m) { m.idt(0x40, CODE1, 0, 0x8E); m.bus.poke(kTssA + 16, 0x0D, 32); },
         "IRQ: New stack selector is past LDT limit.\n", 10, 0x08},
        {"stack RPL", 3, [](PM& m) { m.idt(0x40, CODE1, 0, 0x8E); m.bus.poke(kTssA + 16, DATA1, 32); },
         "IRQ: New stack selector RPL is not equal to code segment DPL.\n", 10, DATA1},
        {"stack DPL", 3, [](PM& m) { m.idt(0x40, CODE1, 0, 0x8E); m.bus.poke(kTssA + 16, DATA3 | 1, 32); },
         "IRQ: New stack segment DPL is not equal to code segment DPL.\n", 10, DATA3},
        {"stack not writable", 3, [](PM& m) { m.idt(0x40, CODE1, 0, 0x8E); m.bus.poke(kTssA + 16, CODE1 | 1, 32); },
         "IRQ: New stack segment is not a writable data segment.\n", 10, CODE1},
        {"stack absent", 3, [](PM& m) { m.idt(0x40, CODE1, 0, 0x8E); m.bus.poke(kTssA + 16, DATA1_ABSENT | 1, 32); },
         "IRQ: New stack segment is not present.\n", 12, DATA1_ABSENT},
        {"new stack room", 3, [](PM& m) { m.idt(0x40, CODE1, 0, 0x8E); m.bus.poke(kTssA + 12, 19, 32); },
         "IRQ: New stack has no space for return addresses.\n", 12, 0},
        {"new EIP", 3, [](PM& m) { m.idt(0x40, CODE1, 0x10000, 0x8E); },
         "IRQ: New EIP is past code segment limit.\n", 13, 0},
        {"same-level room", 3, [](PM& m) { m.idt(0x40, CODE3, 0, 0x8E); m.s.gpr[I386_ESP] = 9; },
         "IRQ: Stack has no space left (needs 10 bytes).\n", 12, 0},
        {"same-level room 16", 3, [](PM& m) { m.idt(0x40, CODE3, 0, 0x86); m.s.gpr[I386_ESP] = 5; },
         "IRQ: Stack has no space left (needs 6 bytes).\n", 12, 0},
    };
    for (const EntryFault& c : cases) {
        SCOPED_TRACE(c.name);
        PM m;
        m.ring(c.level);
        // A valid ring-0 gate is put in place first, so a setup that only alters the IDT limit, a
        // descriptor or TSS A still reaches the gate it targets.
        m.idt(0x40, CODE0, 0x9900, 0x8E);
        c.setup(m);
        // Taken before entry; from ring 3 the exception switches to the TSS stack and pushes this
        // old SS.
        const uint16_t ss_before = m.s.seg[I386_SS].selector;
        EXPECT_EQ(m.run([&] { i386_enter_interrupt(&m.s, 0x40, 1, 0); }), c.message);
        // Exceptions land at handler(v) = 0x9000 + 0x10 * v, e.g. 0x90D0 for #GP.
        EXPECT_EQ(m.s.eip, handler(c.vector));
        EXPECT_EQ(m.s.cpl, 0);
        EXPECT_EQ(m.stack(0), c.error);
        // The exception is a fault of the interrupted instruction.
        EXPECT_EQ(m.stack(4), 0x7FFEu);
        if (c.level == 3) {
            // 24 bytes: the 4-byte error code plus the 20-byte ring-change frame, on kStack0.
            EXPECT_EQ(m.s.gpr[I386_ESP], kStack0 - 24);
            // Offset 20 skips the error code, EIP, CS, EFLAGS and ESP, and lands on the old SS.
            EXPECT_EQ(m.stack(20), uint32_t(ss_before));
        }
    }
}

// The boundary values of each room and limit check are accepted.
TEST(I386Interrupt, BoundaryValuesPass) {
    struct Case {
        std::function<void(PM&)> setup;
        uint32_t offset;
    };
    // Cases, in order: IDT limit 0x200, which reaches entry 0x40; ESP 10 and 6 for same-level
    // frames; TSS ESP1 20; a 286 gate with 286 ring-1 fields; and offset 0xFFF at limit 0xFFF.
    const Case cases[] = {
        {[](PM& m) { m.s.idt_limit = 8 * 0x40; m.idt(0x40, CODE3, 0x9900, 0x8E); }, 0x9900},
        {[](PM& m) { m.idt(0x40, CODE3, 0x9900, 0x8E); m.s.gpr[I386_ESP] = 10; }, 0x9900},
        {[](PM& m) { m.idt(0x40, CODE3, 0x9900, 0x86); m.s.gpr[I386_ESP] = 6; }, 0x9900},
        {[](PM& m) { m.idt(0x40, CODE1, 0x9900, 0x8E); m.bus.poke(kTssA + 12, 20, 32); }, 0x9900},
        {[](PM& m) {
             m.idt(0x40, CODE1, 0x9900, 0x86);
             // In the 286 TSS layout SP1 and SS1 sit four bytes past SP0/SS0, at +6 and +8. SP 10
             // is exactly the five-word 16-bit ring-change frame.
             m.bus.poke(kTssA + 2 + 4, 10, 16);
             // RPL 1 matches the DPL 1 of CODE1, which the stack RPL check requires.
             m.bus.poke(kTssA + 4 + 4, DATA1 | 1, 16);
         },
         0x9900},
        {[](PM& m) { m.idt(0x40, CODE3_SMALL, 0xFFF, 0x8E); }, 0xFFF},
    };
    // The cases carry no names, so the trace shows their index.
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(i++);
        PM m;
        m.ring(3);
        c.setup(m);
        EXPECT_EQ(m.run([&] { i386_enter_interrupt(&m.s, 0x40, 1, 0); }), "");
        EXPECT_EQ(m.s.eip, c.offset);
    }
}

TEST(I386Interrupt, DoubleFaultAfterTwoNestedFaults) {
    PM m;
    // Access 0x0E has the present bit clear, so the entry raises #NP (11).
    m.idt(0x40, CODE0, 0x9900, 0x0E);  // absent
    // The #NP gate is absent as well; this second fault during delivery turns into a double fault
    // through the ring-0 gate for vector 8 from build().
    m.idt(11, CODE0, handler(11), 0x0E);  // absent as well
    std::string out = m.run([&] { i386_enter_interrupt(&m.s, 0x40, 1, 0); });
    EXPECT_EQ(out, "\nIRQ: Vector segment is not present.\n\nIRQ: Vector segment is not present.\n"
                   "\nIRQ: Double fault.\n");
    EXPECT_EQ(m.s.eip, handler(8));
    // Double-fault code 0, then the codes of the faults that led there, innermost first.
    const uint32_t expect[] = {8 * 0x40 + 2, 8 * 11 + 2, 0, 0x7FFE, CODE0};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(m.stack(4 * i), expect[i]) << i;
    // Three 4-byte error codes above a 12-byte frame, all on kStack0 because CPL stays 0.
    EXPECT_EQ(m.s.gpr[I386_ESP], kStack0 - 24);
}

TEST(I386Interrupt, TripleFaultResetsAndKeepsTheBoard) {
    PM m;
    m.idt(0x40, CODE0, 0x9900, 0x0E);
    m.idt(11, CODE0, handler(11), 0x0E);
    // The double-fault gate is absent too, so a third fault during delivery resets the core.
    m.idt(8, CODE0, handler(8), 0x0E);
    std::string out = m.run([&] { i386_enter_interrupt(&m.s, 0x40, 1, 0); });
    EXPECT_EQ(out, "\nIRQ: Vector segment is not present.\n\nIRQ: Vector segment is not present.\n"
                   "\nIRQ: Double fault.\n\nIRQ: Vector segment is not present.\n"
                   "\nIRQ: Triple fault. CPU reset.\ni386_reset\n");
    EXPECT_EQ(m.s.cr[0], 0x7FFFFFE0u);
    EXPECT_EQ(m.s.seg[I386_CS].selector, 0xF000);
    EXPECT_EQ(m.s.eip, 0xFFF0u);
    // The error codes still held by the nested deliveries do not land on the reset stack.
    EXPECT_EQ(m.s.gpr[I386_ESP], 0u);
    // The callback pointers set in the constructor survive the reset.
    EXPECT_EQ(m.s.irq_ack, ack);
    EXPECT_EQ(m.s.read_dword, rd32);
    EXPECT_EQ(m.s.write_byte, wr8);
    // The core runs on from the reset vector on the same board.
    m.bus.put(0xFFFFFFF0u, {0x40, 0x40});
    m.run([&] { i386_run(&m.s, 4); });
    EXPECT_EQ(m.s.gpr[I386_EAX] & 0xFFFF, 2u);
}

TEST(I386Interrupt, TaskGateSwitchesWithoutBackLink) {
    PM m;
    // Access 0x85 makes vector 0x40 a task gate to the available TSS B.
    m.idt(0x40, TSS_B, 0, 0x85);
    // Each register gets a distinct value, so every save slot in TSS A can be matched.
    for (int r = 0; r < 8; ++r) m.s.gpr[r] = 0xA0000000u + uint32_t(r);
    m.s.gpr[I386_ESP] = 0x5F00;
    m.s.cr[3] = 0x777000;
    m.s.cf = 1;
    m.s.eip = 0x8123;
    EXPECT_EQ(m.run([&] { i386_enter_interrupt(&m.s, 0x40, 1, 0); }),
              "386 Task Switch from selector 0028 to 0030\n");
    // Outgoing context in TSS A.
    EXPECT_EQ(m.bus.peek(kTssA + 28, 32), 0x777000u);
    EXPECT_EQ(m.bus.peek(kTssA + 32, 32), 0x8123u);
    // CF (bit 0) plus bit 1, which is always set in EFLAGS.
    EXPECT_EQ(m.bus.peek(kTssA + 36, 32), 0x3u);
    for (int r = 0; r < 8; ++r)
        EXPECT_EQ(m.bus.peek(kTssA + 40 + 4u * uint32_t(r), 32), r == I386_ESP ? 0x5F00u : 0xA0000000u + uint32_t(r));
    const uint16_t saved[6] = {DATA0, CODE0, DATA0, DATA0, DATA0, DATA0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(m.bus.peek(kTssA + 72 + 4u * uint32_t(i), 32), saved[i]);
    // Busy bits: old cleared (not nested), new set; no back link and NT clear.
    EXPECT_EQ(m.access_byte(TSS_A), 0x89);
    EXPECT_EQ(m.access_byte(TSS_B), 0x8B);
    EXPECT_EQ(m.bus.peek(kTssB, 32), 0u);
    EXPECT_EQ(m.s.nt, 0);
    // Incoming context from TSS B.
    EXPECT_EQ(m.s.task_seg.selector, TSS_B);
    EXPECT_EQ(m.s.task_seg.base, kTssB);
    EXPECT_EQ(m.s.task_seg.limit, 0x67u);
    // CR0 bit 3, TS, is set by the switch.
    EXPECT_EQ(m.s.cr[0] & 8, 8u);
    EXPECT_EQ(m.s.cr[3], 0x123000u);
    EXPECT_EQ(m.s.eip, 0x9C00u);
    EXPECT_EQ(m.s.fetch_linear, 0x9C00u);
    // From TSS B's EFLAGS 0x202, whose bit 9 is IF; CF comes back clear from the same word.
    EXPECT_EQ(m.s.iflag, 1);
    EXPECT_EQ(m.s.cf, 0);
    EXPECT_EQ(m.s.gpr[I386_EAX], 0xB0000000u);
    // ESP comes from TSS B +56, which is 0x5800.
    EXPECT_EQ(m.s.gpr[I386_ESP], 0x5800u);
    EXPECT_EQ(m.s.seg[I386_CS].selector, CODE0);
    EXPECT_EQ(m.s.cpl, 0);
}

// A fault delivered through a task gate pushes its error code on the new task's stack.
TEST(I386Interrupt, FaultThroughTaskGatePushesOnTheNewStack) {
    PM m;
    // #GP is routed through a task gate to TSS B.
    m.idt(13, TSS_B, 0, 0x85);
    m.idt(0x40, CODE3, 0, 0x8E);  // non-conforming DPL 3 at CPL 0: #GP
    std::string out = m.run([&] { i386_enter_interrupt(&m.s, 0x40, 1, 0); });
    EXPECT_EQ(out, "IRQ: Gate descriptor is non-conforming, and DPL does not equal CPL.\n"
                   "386 Task Switch from selector 0028 to 0030\n");
    // TSS B's ESP 0x5800 less one 4-byte error code.
    EXPECT_EQ(m.s.gpr[I386_ESP], 0x5800u - 4);
    // The error code names CODE3, the gate target whose DPL check failed.
    EXPECT_EQ(m.stack(0), uint32_t(CODE3));
    // The interrupted task resumes at the faulting instruction's successor as saved.
    EXPECT_EQ(m.bus.peek(kTssA + 32, 32), 0x8000u);
}

TEST(I386Interrupt, TaskSwitch286KeepsFsGsCr3AndUpperHalves) {
    PM m;
    // The upper halves 0xA5A5 mark what a 286 TSS cannot reach; only the low 16 bits are loaded.
    for (int r = 0; r < 8; ++r) m.s.gpr[r] = 0xA5A50000u + uint32_t(r);
    // FS, GS and CR3 have no slots in a 286 TSS, so these values must remain after the switch.
    m.load(I386_FS, DATA3 | 3);
    m.load(I386_GS, CONF0);
    m.s.cr[3] = 0x444000;
    m.s.eflags_keep |= 0x00010000u;
    // 286 TSS layout: IP at +14, FLAGS at +16, AX..DI from +18, and ES, CS, SS, DS from +34.
    m.bus.poke(kTssC + 14, 0x9D00, 16);
    // 0x0246 has bit 6 set (ZF), checked after the switch.
    m.bus.poke(kTssC + 16, 0x0246, 16);
    for (int r = 0; r < 8; ++r) m.bus.poke(kTssC + 18 + 2u * uint32_t(r), 0x1100u + uint32_t(r), 16);
    const uint16_t sels[4] = {DATA0, CODE0_16, DATA0_16, DATA0};
    for (int i = 0; i < 4; ++i) m.bus.poke(kTssC + 34 + 2u * uint32_t(i), sels[i], 16);
    m.s.eip = 0x8005;
    // With 1 as the last argument the switch is nested, as the back link, NT and busy checks below
    // show.
    std::string out = m.run([&] { i386_switch_task_16(&m.s, TSS_C, 1); });
    EXPECT_EQ(out, "286 Task Switch from selector 0028 to 0068\n");
    // Saved as 16-bit values into the old (386) TSS at the 286 offsets.
    EXPECT_EQ(m.bus.peek(kTssA + 14, 16), 0x8005u);
    EXPECT_EQ(m.bus.peek(kTssA + 18, 16), 0x0000u);
    // In the 286 layout CS sits at +36, between ES at +34 and SS at +38.
    EXPECT_EQ(m.bus.peek(kTssA + 36, 16), uint32_t(CODE0));
    // Nested: back link (16 bits), NT set, old task stays busy.
    EXPECT_EQ(m.bus.peek(kTssC, 16), uint32_t(TSS_A));
    EXPECT_EQ(m.s.nt, 1);
    // TSS A stays busy (0x8B) because it is nested; TSS C goes from available 0x81 to busy 0x83.
    EXPECT_EQ(m.access_byte(TSS_A), 0x8B);
    EXPECT_EQ(m.access_byte(TSS_C), 0x83);
    for (int r = 0; r < 8; ++r) EXPECT_EQ(m.s.gpr[r], 0xA5A51100u + uint32_t(r)) << r;
    EXPECT_EQ(m.s.seg[I386_FS].selector, DATA3 | 3);
    EXPECT_EQ(m.s.seg[I386_GS].selector, CONF0);
    EXPECT_EQ(m.s.cr[3], 0x444000u);
    // RF, set before the switch, is cleared.
    EXPECT_EQ(m.s.eflags_keep & 0x00010000u, 0u);
    EXPECT_EQ(m.s.zf, 1);
    EXPECT_EQ(m.s.eip, 0x9D00u);
    EXPECT_EQ(m.s.seg[I386_CS].selector, CODE0_16);
    EXPECT_EQ(m.s.operand32, 0u);
    EXPECT_EQ(m.s.seg[I386_SS].selector, DATA0_16);
}

TEST(I386Interrupt, FetchGateDecodesAndHonoursTheLimit) {
    PM m;
    // A call gate at GDT slot 0x40 with access 0xEC and a parameter count of 0x1F.
    m.gate(0x40, 0x1234, 0xCAFE5678, 0xEC, 0x1F);
    i386_gate g{};
    g.selector = 0x40;
    i386_fetch_gate(&m.s, &g);
    EXPECT_EQ(g.target_selector, 0x1234);
    EXPECT_EQ(g.target_offset, 0xCAFE5678u);
    EXPECT_EQ(g.access, 0xEC);
    // DPL is taken from bits 5 and 6 of access 0xEC, which gives 3.
    EXPECT_EQ(g.dpl, 3);
    EXPECT_EQ(g.param_count, 0x1F);
    EXPECT_EQ(g.present, 1);
    // Selector + 7 past the limit (RPL included): left as it was.
    m.s.gdt_limit = 0x47;
    i386_gate h{};
    h.selector = 0x43;
    // 0x43 + 7 = 0x4A is past the limit 0x47, although 0x40 + 7 = 0x47 would not be.
    i386_fetch_gate(&m.s, &h);
    // The zeros are those of the value-initialised h.
    EXPECT_EQ(h.access, 0);
    EXPECT_EQ(h.target_offset, 0u);
}

}  // namespace

namespace {

// Error codes are 4 bytes even after a 16-bit gate's 6-byte frame.
TEST(I386Interrupt, ErrorCodeIsFourBytesAfterA16BitFrame) {
    PM m;
    // #GP goes through a 286 interrupt gate to 16-bit code.
    m.idt(13, CODE0_16, 0x9900, 0x86);
    m.s.gpr[I386_ESP] = kStack0;
    m.run([&] { i386_raise_fault_code(&m.s, 13, 0x12345678); });
    // 10 bytes: a 6-byte 16-bit frame plus the 4-byte error code.
    EXPECT_EQ(m.s.gpr[I386_ESP], kStack0 - 10);
    EXPECT_EQ(m.stack(0), 0x12345678u);
    // Above the error code the frame's slots are 16 bits wide: IP at +4, CS at +6.
    EXPECT_EQ(m.stack(4, 16), 0x7FFEu);
    EXPECT_EQ(m.stack(6, 16), uint32_t(CODE0));
}

}  // namespace
