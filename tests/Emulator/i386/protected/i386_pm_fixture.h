// Protected-mode bench: GDT, IDT and task-state segments built in flat test memory.
#pragma once

#include <functional>
#include <string>

#include "Emulator/i386/i386_internal.h"
#include "tests/Emulator/i386/i386_harness.h"

namespace i386pm {

using namespace i386test;

// Table placement.
constexpr uint32_t kGdt = 0x1000, kIdt = 0x2000;
constexpr uint32_t kTssA = 0x3000, kTssB = 0x3100, kTssC = 0x3200;
constexpr uint32_t kStack0 = 0x6000, kStack1 = 0x6800, kStack3 = 0x7000, kStack16 = 0x5000;

// Selectors.
enum : uint16_t {
    CODE0 = 0x08,     // 32-bit code, DPL 0, flat
    DATA0 = 0x10,     // 32-bit data, DPL 0, flat
    CODE3 = 0x18,     // 32-bit code, DPL 3, flat
    DATA3 = 0x20,     // 32-bit data, DPL 3, flat
    TSS_A = 0x28,     // 386 TSS of the running task (busy)
    TSS_B = 0x30,     // available 386 TSS
    CODE0_16 = 0x38,  // 16-bit code, DPL 0, limit FFFF
    GATE32 = 0x40,    // 386 call gate, DPL 3, 2 parameters -> CODE0:9400
    GATE16 = 0x48,    // 286 call gate, DPL 3, 2 parameters -> CODE0_16:9500
    TASKGATE = 0x50,  // task gate, DPL 3 -> TSS_B
    CONF0 = 0x58,     // conforming readable code, DPL 0
    DATA0_16 = 0x60,  // 16-bit data, DPL 0, limit FFFF
    TSS_C = 0x68,     // available 286 TSS
    CODE3_SMALL = 0x70,  // 32-bit code, DPL 3, limit FFF
    CODE1 = 0x78,     // 32-bit code, DPL 1, limit FFFF
    DATA1 = 0x80,     // 32-bit data, DPL 1, flat
    DATA1_ABSENT = 0x88,  // data, DPL 1, not present
    CONF3 = 0x90,     // conforming code, DPL 3
    DATA3_16 = 0x98,  // 16-bit data, DPL 3, limit FFFF
    LDT_DESC = 0xA0,  // an LDT descriptor (system type 2)
    GDT_END = 0xA8
};

inline uint32_t handler(int vector) { return 0x9000u + 0x10u * uint32_t(vector); }

class PM {
public:
    Bus bus;
    i386_state s{};

    PM() {
        g_bus = &bus;
        i386_fetch_provider = fetch_seam;
        s.irq_ack = ack;
        vytest::StdoutCapture cap;
        i386_init(&s);
        i386_reset(&s);
        cap.take();
        install_callbacks(s);
        build();
    }
    ~PM() {
        i386_fetch_provider = nullptr;
        g_bus = nullptr;
    }

    void desc(uint16_t sel, uint32_t base, uint32_t limit, uint8_t access, uint8_t flags) {
        uint32_t lo = (limit & 0xFFFF) | (base << 16);
        uint32_t hi = ((base >> 16) & 0xFF) | (uint32_t(access) << 8) | (limit & 0xF0000) |
                      (uint32_t(flags) << 20) | (base & 0xFF000000u);
        bus.poke(kGdt + (sel & 0xFFF8u), lo, 32);
        bus.poke(kGdt + (sel & 0xFFF8u) + 4, hi, 32);
    }
    static void gate_at(Bus& b, uint32_t addr, uint16_t sel, uint32_t offset, uint8_t access,
                        uint8_t params = 0) {
        b.poke(addr, (offset & 0xFFFF) | (uint32_t(sel) << 16), 32);
        b.poke(addr + 4, (offset & 0xFFFF0000u) | (uint32_t(access) << 8) | params, 32);
    }
    void gate(uint16_t sel, uint16_t target, uint32_t offset, uint8_t access, uint8_t params = 0) {
        gate_at(bus, kGdt + (sel & 0xFFF8u), target, offset, access, params);
    }
    void idt(int vector, uint16_t sel, uint32_t offset, uint8_t access) {
        gate_at(bus, kIdt + 8u * uint32_t(vector), sel, offset, access);
    }
    uint8_t access_byte(uint16_t sel) { return uint8_t(bus.peek(kGdt + (sel & 0xFFF8u) + 5, 8)); }
    void set_access(uint16_t sel, uint8_t a) { bus.poke(kGdt + (sel & 0xFFF8u) + 5, a, 8); }

    void build() {
        desc(CODE0, 0, 0xFFFFF, 0x9A, 0xC);
        desc(DATA0, 0, 0xFFFFF, 0x92, 0xC);
        desc(CODE3, 0, 0xFFFFF, 0xFA, 0xC);
        desc(DATA3, 0, 0xFFFFF, 0xF2, 0xC);
        desc(TSS_A, kTssA, 0x67, 0x8B, 0);
        desc(TSS_B, kTssB, 0x67, 0x89, 0);
        desc(CODE0_16, 0, 0xFFFF, 0x9A, 0);
        gate(GATE32, CODE0, 0x9400, 0xEC, 2);
        gate(GATE16, CODE0_16, 0x9500, 0xE4, 2);
        gate(TASKGATE, TSS_B, 0, 0xE5);
        desc(CONF0, 0, 0xFFFFF, 0x9E, 0xC);
        desc(DATA0_16, 0, 0xFFFF, 0x92, 0);
        desc(TSS_C, kTssC, 0x2B, 0x81, 0);
        desc(CODE3_SMALL, 0, 0xFFF, 0xFA, 0x4);
        desc(CODE1, 0, 0xFFFF, 0xBA, 0x4);
        desc(DATA1, 0, 0xFFFFF, 0xB2, 0xC);
        desc(DATA1_ABSENT, 0, 0xFFFFF, 0x32, 0xC);
        desc(CONF3, 0, 0xFFFFF, 0xFE, 0xC);
        desc(DATA3_16, 0, 0xFFFF, 0xF2, 0);
        desc(LDT_DESC, 0x4000, 0x7, 0x82, 0);
        // Exceptions go to DPL-0 interrupt gates; from ring 3 they switch to the TSS stack.
        for (int v : {6, 8, 10, 11, 12, 13}) idt(v, CODE0, handler(v), 0x8E);
        // Ring stacks of task A (386 layout): level 0 and level 1.
        bus.poke(kTssA + 4, kStack0, 32);
        bus.poke(kTssA + 8, DATA0, 32);
        bus.poke(kTssA + 12, kStack1, 32);
        bus.poke(kTssA + 16, DATA1 | 1, 32);
        // Task B: a ring-0 task.
        bus.poke(kTssB + 32, 0x9C00, 32);
        bus.poke(kTssB + 36, 0x00000202, 32);
        for (int r = 0; r < 8; ++r) bus.poke(kTssB + 40 + 4u * uint32_t(r), 0xB0000000u + uint32_t(r), 32);
        bus.poke(kTssB + 56, 0x5800, 32);  // ESP
        const uint16_t sels[6] = {DATA0, CODE0, DATA0, DATA0, DATA0, DATA0};
        for (int i = 0; i < 6; ++i) bus.poke(kTssB + 72 + 4u * uint32_t(i), sels[i], 32);
        bus.poke(kTssB + 28, 0x00123000, 32);  // CR3

        s.gdt_base = kGdt;
        s.gdt_limit = GDT_END - 1;
        s.idt_base = kIdt;
        s.idt_limit = 0x7FF;
        s.cr[0] |= 1;
        s.cs_far_loaded = 1;
        s.task_seg = {TSS_A, 0x8B, kTssA, 0x67};
        s.ldt_seg = {0, 0, 0, 0};
        ring(0);
    }

    void load(int index, uint16_t sel) {
        s.seg[index].selector = sel;
        i386_reload_segment(&s, index);
    }
    // Puts the core at `level` 0 or 3 with flat code, data and stack of that level.
    void ring(int level) {
        uint16_t code = level ? (CODE3 | 3) : CODE0;
        uint16_t data = level ? (DATA3 | 3) : DATA0;
        s.cpl = uint8_t(level);
        load(I386_CS, code);
        for (int i : {I386_SS, I386_DS, I386_ES, I386_FS, I386_GS}) load(i, data);
        s.gpr[I386_ESP] = level ? kStack3 : kStack0;
        s.eip = 0x8000;
        s.insn_eip = 0x7FFE;  // as if a two-byte instruction had just been fetched
        i386_refresh_fetch(&s);
    }

    uint32_t stack(int byte_offset, int width = 32) {
        return bus.peek(s.seg[I386_SS].base + i386_stack_pointer(&s) + uint32_t(byte_offset), width);
    }
    // What a call printed on stdout.
    std::string run(const std::function<void()>& fn) {
        vytest::StdoutCapture cap;
        fn();
        return cap.take();
    }
};

}  // namespace i386pm
