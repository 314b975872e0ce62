// Helpers shared by the tests of the i386 opcodes from 80 up and of the 0F page.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "tests/Emulator/i386/i386_harness.h"

namespace i386test {

inline uint32_t mask_of(int w) { return w == 32 ? 0xFFFFFFFFu : (1u << w) - 1; }
inline int parity(uint32_t v) { return __builtin_popcount(v & 0xFF) % 2 == 0; }

// One row of a handler table: bytes placed at the code address, a setup of registers and memory,
// the checks after one instruction, and the index of the cost it must charge (-1: nothing).
struct HandlerCase {
    const char* name;
    std::vector<uint8_t> bytes;
    void (*setup)(i386_state&, Bus&);
    void (*check)(const i386_state&, Bus&);
    int cost_index;
};

// Code at 0x1000 in a real-mode segment at 0; data segments at 0; stack at 0x8000; the invalid-
// opcode vector points at a HLT at 0x6000.
class HighOpcodes : public I386Core {
protected:
    static constexpr uint32_t kCode = 0x1000;

    void SetUp() override {
        I386Core::SetUp();
        install_ports(s);
        s.gpr[I386_ESP] = 0x8000;
        vector(6, 0x0000, 0x6000);
        bus.poke(0x6000, 0xF4, 8);
    }
    // Runs one instruction placed at kCode and returns its cost; the logs start empty.
    int run(const std::vector<uint8_t>& bytes, int32_t budget = 1000) {
        code(kCode, bytes);
        bus.log.clear();
        bus.ports.clear();
        s.cycles_left = budget;
        return step();
    }
    int cost(int index) const {
        return (s.cr[0] & 1) ? i386_cost_prot_table[index] : i386_cost_real_table[index];
    }
    // The invalid-opcode exception was raised as a fault of the instruction at kCode (real mode).
    bool raised_ud() {
        return s.eip == 0x6000 &&
               bus.peek(s.seg[I386_SS].base + (s.gpr[I386_ESP] & 0xFFFF), 16) == kCode;
    }
    // Segment prefixes charge their own small cost; 2E, 66 and 67 charge nothing.
    int prefix_cost(const std::vector<uint8_t>& bytes) const {
        int c = 0;
        for (uint8_t b : bytes) {
            if (b == 0x26 || b == 0x36 || b == 0x3E) c += cost(0);
            else if (b == 0x64 || b == 0x65) c += cost(1);
            else if (b != 0x2E && b != 0x66 && b != 0x67) break;
        }
        return c;
    }
    void run_table(const std::vector<HandlerCase>& cases) {
        for (const HandlerCase& k : cases) {
            SCOPED_TRACE(k.name);
            TearDown();
            bus = Bus{};
            s = i386_state{};
            SetUp();
            if (k.setup) k.setup(s, bus);
            int c;
            {
                vytest::StdoutCapture quiet;
                c = run(k.bytes);
            }
            if (k.check) k.check(s, bus);
            EXPECT_EQ(c, prefix_cost(k.bytes) + (k.cost_index < 0 ? 0 : cost(k.cost_index)));
        }
    }
};

}  // namespace i386test
