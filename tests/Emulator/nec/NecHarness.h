// Test machine for the NEC core: flat 1 MiB of memory behind the callbacks (addresses reduced to
// 20 bits as the board does), a fetch-base callback, access and port logs.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Emulator/nec/nec.h"

namespace nectest {

struct Access {
    char kind;  // 'r' 'w' byte read/write (word accesses are logged as their two byte accesses)
    // address as the core passed it (not reduced to 20 bits)
    uint32_t address;
    uint32_t value;
    bool operator==(const Access& o) const { return kind == o.kind && address == o.address && value == o.value; }
};

struct PortAccess {
    char kind;  // 'i' 'o'
    int width;  // 8 or 16
    uint32_t port;
    uint32_t value;
};

class NecMachine {
public:
    // slot 0 or 1: which set of callbacks (two machines may run side by side).
    explicit NecMachine(int slot = 0, bool withPorts = true);
    ~NecMachine();
    NecMachine(const NecMachine&) = delete;
    NecMachine& operator=(const NecMachine&) = delete;

    nec_state cpu{};
    std::vector<uint8_t> mem;
    std::vector<Access> log;
    std::vector<PortAccess> ports;
    std::map<uint32_t, uint16_t> portValues;  // value read from a port (default 0)
    std::vector<uint32_t> fetchBaseCalls;
    bool logging = true;
    // When false the fetch-base callback reports no region (code comes through read_byte).
    bool fetchRegions = true;

    void load(uint32_t linear, const std::vector<uint8_t>& bytes);
    void poke16(uint32_t linear, uint16_t v);
    uint16_t peek16(uint32_t linear) const;
    // Places code at CS:IP of a fixed test layout (CS 0x1000, IP 0x0100, DS 0x2000, ES 0x3000,
    // SS 0x4000, SP 0x0100) with a full prefetch queue.
    void setup(const std::vector<uint8_t>& code);
    // Reports all of memory as one code region (bounds included) instead of the plain pointer.
    void useWholeRegion();
    // One step of the run loop; returns the cycles it took (prefetch waits included).
    int step();

    int slot;
};

// Sets registers, flags, memory and port input values from text like
// "aw=1234 cf=1 m[20010]=5a mw[20010]=1234 p[40]=12" (hexadecimal; linear addresses).
void applyState(NecMachine& m, const std::string& text);
// Checks the same syntax; returns a description of each mismatch (empty when all match).
std::string checkState(NecMachine& m, const std::string& text);

uint32_t flagsOf(const nec_state& s);

}  // namespace nectest
