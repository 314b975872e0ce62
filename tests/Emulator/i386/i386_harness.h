// Test bench for the i386 core: flat memory with an access log, a port log, a fetch seam over
// the same memory, and helpers to place code and run single instructions. It steps handlers one
// at a time and primes the record as a state load does, so it works with the core's internals.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Emulator/i386/i386.h"
#include "Emulator/i386/i386_internal.h"
#include "tests/support/TestSupport.h"

namespace i386test {

struct Access {
    char kind;  // 'R' or 'W'
    int width;  // 8, 16, 32
    uint32_t address;
    uint32_t value;
    bool operator==(const Access& o) const {
        return kind == o.kind && width == o.width && address == o.address && value == o.value;
    }
};

inline std::ostream& operator<<(std::ostream& os, const Access& a) {
    return os << a.kind << a.width << "@" << std::hex << a.address << "=" << a.value << std::dec;
}

// Low memory: 0 - 0x10FFFF (real-mode reach). Top: 0xFFFF0000 - 0xFFFFFFFF (reset ROM).
struct Bus {
    std::vector<uint8_t> low = std::vector<uint8_t>(0x110000, 0);
    std::vector<uint8_t> top = std::vector<uint8_t>(0x10000, 0);
    std::vector<Access> log;
    std::vector<Access> ports;
    std::vector<uint32_t> fetch_requests;
    // Fetch region of low memory offered to the core (defaults to all of it).
    uint32_t low_region_last = 0x10FFFF;

    uint8_t* byte(uint32_t a) {
        if (a < low.size()) return &low[a];
        if (a >= 0xFFFF0000u) return &top[a - 0xFFFF0000u];
        return nullptr;
    }
    uint32_t peek(uint32_t a, int w) {
        uint32_t v = 0;
        for (int i = 0; i < w / 8; ++i) {
            uint8_t* p = byte(a + uint32_t(i));
            v |= uint32_t(p ? *p : 0) << (8 * i);
        }
        return v;
    }
    void poke(uint32_t a, uint32_t v, int w) {
        for (int i = 0; i < w / 8; ++i)
            if (uint8_t* p = byte(a + uint32_t(i))) *p = uint8_t(v >> (8 * i));
    }
    void put(uint32_t a, const std::vector<uint8_t>& bytes) {
        for (size_t i = 0; i < bytes.size(); ++i) poke(a + uint32_t(i), bytes[i], 8);
    }
};

inline Bus* g_bus = nullptr;

inline uint32_t rd(uint32_t a, int w) {
    uint32_t v = g_bus->peek(a, w);
    g_bus->log.push_back({'R', w, a, v});
    return v;
}
inline void wr(uint32_t a, uint32_t v, int w) {
    g_bus->log.push_back({'W', w, a, v});
    g_bus->poke(a, v, w);
}
inline uint32_t rd8(uint32_t a) { return rd(a, 8); }
inline uint32_t rd16(uint32_t a) { return rd(a, 16); }
inline uint32_t rd32(uint32_t a) { return rd(a, 32); }
inline void wr8(uint32_t a, uint32_t v) { wr(a, v, 8); }
inline void wr16(uint32_t a, uint32_t v) { wr(a, v, 16); }
inline void wr32(uint32_t a, uint32_t v) { wr(a, v, 32); }

inline uint32_t pin(uint32_t p, int w) {
    uint32_t v = 0x40u + p;  // recognisable per port
    g_bus->ports.push_back({'R', w, p, v});
    return v;
}
inline uint32_t pin8(uint32_t p) { return pin(p, 8) & 0xFF; }
inline uint32_t pin16(uint32_t p) { return pin(p, 16) & 0xFFFF; }
inline uint32_t pin32(uint32_t p) { return pin(p, 32); }
inline void pout8(uint32_t p, uint32_t v) { g_bus->ports.push_back({'W', 8, p, v}); }
inline void pout16(uint32_t p, uint32_t v) { g_bus->ports.push_back({'W', 16, p, v}); }
inline void pout32(uint32_t p, uint32_t v) { g_bus->ports.push_back({'W', 32, p, v}); }

inline int ack_vector = 0x20;
inline int ack(int) { return ack_vector; }

inline i386_fetch_region fetch_seam(uint32_t a) {
    g_bus->fetch_requests.push_back(a);
    if (a >= 0xFFFF0000u) return {g_bus->top.data(), 0xFFFF0000u, 0xFFFFFFFFu};
    if (a <= g_bus->low_region_last) return {g_bus->low.data(), 0, g_bus->low_region_last};
    return {nullptr, 0, 0};
}

inline void install_callbacks(i386_state& s) {
    s.read_byte = rd8;
    s.read_word = rd16;
    s.read_dword = rd32;
    s.write_byte = wr8;
    s.write_word = wr16;
    s.write_dword = wr32;
}
inline void install_ports(i386_state& s) {
    s.port_in_byte = pin8;
    s.port_in_word = pin16;
    s.port_in_dword = pin32;
    s.port_out_byte = pout8;
    s.port_out_word = pout16;
    s.port_out_dword = pout32;
}

// A fixture with a reset core whose code runs from low memory (CS = 0, base 0).
class I386Core : public ::testing::Test {
protected:
    Bus bus;
    i386_state s{};
    std::string out;  // what init/reset printed

    void SetUp() override {
        g_bus = &bus;
        i386_fetch_provider = fetch_seam;
        ack_vector = 0x20;
        vytest::StdoutCapture cap;
        s.irq_ack = ack;
        i386_init(&s);
        i386_reset(&s);
        out = cap.take();
        install_callbacks(s);
    }
    void TearDown() override {
        i386_fetch_provider = nullptr;
        g_bus = nullptr;
    }

    // Places code at linear `at` and points CS:EIP (CS 0, base 0) at it.
    void code(uint32_t at, const std::vector<uint8_t>& bytes) {
        bus.put(at, bytes);
        s.cs_far_loaded = 1;
        s.seg[I386_CS].selector = 0;
        s.seg[I386_CS].base = 0;
        s.seg[I386_CS].is32 = 0;
        s.operand32 = s.address32 = 0;
        i386_select_tables(&s);
        s.eip = at;
        i386_refresh_fetch(&s);
        i386_lookup_fetch_region(&s, s.fetch_linear);
    }
    // 32-bit code segment defaults.
    void code32() {
        s.seg[I386_CS].is32 = 1;
        s.operand32 = s.address32 = 1;
        i386_select_tables(&s);
    }
    // One instruction as the run loop runs it; returns the cycles it charged.
    int step() {
        int32_t before = s.cycles_left;
        i386_select_cost(&s);  // as a slice start does: the test may have written CR0 itself
        s.override_on = 0;
        s.insn_eip = s.eip;
        s.opcode = i386_fetch_byte(&s);
        s.cur_table[s.opcode](&s);
        return int(before - s.cycles_left);
    }
    // Real-mode vector table entry.
    void vector(int v, uint16_t cs, uint16_t ip) {
        bus.poke(4u * uint32_t(v), ip, 16);
        bus.poke(4u * uint32_t(v) + 2, cs, 16);
    }
    uint32_t eflags() const { return i386_compose_eflags(&s); }
};

}  // namespace i386test
