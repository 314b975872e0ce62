// Running one recorded 8086 case (the independent per-instruction test data) on the i386 core:
// loading its initial state into the core and the test bus, and comparing the result with its
// final state where the two processors agree.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/Emulator/i386/i386_harness.h"
#include "tests/support/TestSupport.h"

namespace i386test {

// The metadata of the recorded data in dir (opcode status and flag masks); a fatal failure when it
// cannot be read.
inline void read_8086_metadata(const std::string& dir, nlohmann::json* meta) {
    std::ifstream meta_in(dir + "/metadata.json");
    ASSERT_TRUE(meta_in) << "cannot read " << dir << "/metadata.json";
    *meta = nlohmann::json::parse(meta_in);
}

inline const char* const kCaseRegs[8] = {"ax", "cx", "dx", "bx", "sp", "bp", "si", "di"};
inline const char* const kCaseSegs[4] = {"es", "cs", "ss", "ds"};

// Registers, real-mode segments, IP, flags and memory of the case; the memory cells written are
// added to touched so the caller can clear them afterwards.
inline void load_8086_case(i386_state& s, Bus& bus, const nlohmann::json& ini, std::vector<uint32_t>& touched) {
    for (int i = 0; i < 8; ++i) s.gpr[i] = ini["regs"][kCaseRegs[i]];
    for (int i = 0; i < 4; ++i) {
        s.seg[i].selector = uint16_t(ini["regs"][kCaseSegs[i]]);
        s.seg[i].base = uint32_t(s.seg[i].selector) << 4;
    }
    s.cs_far_loaded = 1;
    s.eip = ini["regs"]["ip"];
    i386_decompose_eflags(&s, uint32_t(ini["regs"]["flags"]));
    for (const auto& r : ini["ram"]) {
        bus.low[size_t(r[0])] = uint8_t(r[1]);
        touched.push_back(r[0]);
    }
    i386_refresh_fetch(&s);
    i386_lookup_fetch_region(&s, s.fetch_linear);
    bus.log.clear();
}

// After the step: true when the 386 formed a linear address past 1 MiB or did not wrap IP at
// 64 KiB, which is outside what the two processors share. Written cells go to touched.
inline bool beyond_8086(const i386_state& s, const Bus& bus, std::vector<uint32_t>& touched) {
    bool beyond = s.eip > 0xFFFF || s.fetch_linear > 0x100000;
    for (const Access& a : bus.log) beyond |= a.address + uint32_t(a.width / 8) > 0x100000;
    for (const Access& a : bus.log)
        if (a.kind == 'W')
            for (int k = 0; k < a.width / 8; ++k) touched.push_back(a.address + uint32_t(k));
    return beyond;
}

// The differences from the case's final state ("" when none): general registers under gprMask,
// segment selectors, IP, the flags under fmask and the final memory cells.
inline std::string diff_8086_case(const i386_state& s, const Bus& bus, const nlohmann::json& ini,
                                  const nlohmann::json& fin, uint32_t fmask, uint32_t gprMask) {
    auto want = [&](const char* name) {
        return fin["regs"].contains(name) ? uint32_t(fin["regs"][name]) : uint32_t(ini["regs"][name]);
    };
    std::ostringstream diff;
    diff << std::hex;
    for (int i = 0; i < 8; ++i)
        if ((s.gpr[i] & gprMask) != want(kCaseRegs[i]))
            diff << " " << kCaseRegs[i] << "=" << s.gpr[i] << "/" << want(kCaseRegs[i]);
    for (int i = 0; i < 4; ++i)
        if (s.seg[i].selector != want(kCaseSegs[i]))
            diff << " " << kCaseSegs[i] << "=" << s.seg[i].selector << "/" << want(kCaseSegs[i]);
    if (s.eip != want("ip")) diff << " ip=" << s.eip << "/" << want("ip");
    uint32_t flags = i386_compose_eflags(&s);
    if ((flags ^ want("flags")) & fmask) diff << " flags=" << flags << "/" << want("flags");
    for (const auto& r : fin["ram"])
        if (bus.low[size_t(r[0])] != uint8_t(r[1]))
            diff << " [" << uint32_t(r[0]) << "]=" << int(bus.low[size_t(r[0])]) << "/" << int(r[1]);
    return diff.str();
}

// The comparisons of a run over the data: cases compared, and per opcode the cases that differ
// (the first of each reported in full).
struct CaseTally {
    int checked = 0;
    std::map<std::string, int> failures;

    // After the step: compares the case unless it went beyond what the 8086 shares, then clears
    // the memory cells it touched.
    void compare(const i386_state& s, Bus& bus, const nlohmann::json& t, uint32_t fmask, uint32_t gprMask,
                 std::vector<uint32_t>& touched) {
        if (!beyond_8086(s, bus, touched)) {
            ++checked;
            std::string diff = diff_8086_case(s, bus, t["initial"], t["final"], fmask, gprMask);
            const std::string opname = t["opcode"];
            if (!diff.empty() && ++failures[opname] == 1)
                ADD_FAILURE() << "opcode " << opname << " \"" << std::string(t["name"]) << "\":" << diff;
        }
        for (uint32_t a : touched)
            if (a < bus.low.size()) bus.low[a] = 0;
    }

    void finish() const {
        EXPECT_GT(checked, 1000);  // the data was read, not silently skipped
        for (auto& f : failures) ADD_FAILURE() << f.first << ": " << f.second << " cases differ";
    }

    // Hands every case of the data's sample file in dir to fn, which passes it over or loads it,
    // steps it and calls compare; then reports the tally.
    void run(const std::string& dir, const std::function<void(const nlohmann::json&)>& fn) {
        bool ok = vytest::forEachJsonLine(dir + "/tests-sample.jsonl.gz", [&](const nlohmann::json& t) {
            fn(t);
            return true;
        });
        ASSERT_TRUE(ok);
        finish();
    }
};

}  // namespace i386test
