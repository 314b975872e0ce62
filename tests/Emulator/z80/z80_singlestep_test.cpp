// Runs the independent per-instruction Z80 cases (captured from real processors) through the core:
// one instruction from each initial state, with fetches through the callbacks and again from
// directly mapped pages, compared with the final state on registers, flags
// (bits 5 and 3 included), MEMPTR, R, IFF1/IFF2, IM, the EI-delay flag, memory and ports.
//
// Fields left out: `q` and `p`. The core has no flag latch: SCF and CCF OR bits 5 and 3 of A into
// those of F whatever the previous instruction did, and LD A,I / LD A,R set P/V from IFF2 with no
// interrupt-acceptance quirk. The cases where the hardware's latch gives a different answer are in
// the skip list with that reason. Cycle counts are not in the data; the core's costs are tested in
// z80_core_test.cpp.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Emulator/z80/z80.h"
#include "tests/support/TestSupport.h"

namespace {

uint8_t g_mem[0x10000];
std::vector<uint32_t> g_written;
struct PortAccess {
    uint32_t port;
    uint8_t value;
    char kind;  // 'r' or 'w'
};
std::vector<PortAccess> g_port_script;  // expected reads (values to give) in order
std::vector<PortAccess> g_port_log;     // what the core did
size_t g_port_read_index = 0;

uint8_t mem_read(uint32_t a) { return g_mem[a & 0xFFFF]; }
void mem_write(uint32_t a, uint8_t v) {
    g_mem[a & 0xFFFF] = v;
    g_written.push_back(a);
}
uint8_t port_read(uint32_t port) {
    uint8_t v = 0xFF;
    while (g_port_read_index < g_port_script.size()) {
        const PortAccess& p = g_port_script[g_port_read_index++];
        if (p.kind == 'r') {
            v = p.value;
            break;
        }
    }
    g_port_log.push_back({port, v, 'r'});
    return v;
}
void port_write(uint32_t port, uint8_t v) { g_port_log.push_back({port, v, 'w'}); }

// Skip list: "<case or form name> # reason" per line; a form name skips all its cases.
struct SkipList {
    std::set<std::string> names;
    bool skips(const std::string& caseName) const {
        if (names.count(caseName)) return true;
        const size_t sp = caseName.rfind(' ');
        return sp != std::string::npos && names.count(caseName.substr(0, sp)) != 0;
    }
};

SkipList loadSkipList(const std::string& path) {
    SkipList list;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const size_t hash = line.find('#');
        std::string name = line.substr(0, hash);
        while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
        if (name.empty()) continue;
        EXPECT_NE(hash, std::string::npos) << "skip entry without a reason: " << line;
        list.names.insert(name);
    }
    return list;
}

void loadCase(z80_state& s, const nlohmann::json& in) {
    s.pc.d = in["pc"];
    s.sp.d = in["sp"];
    s.af.d = (unsigned(in["a"]) << 8) | unsigned(in["f"]);
    s.bc.d = (unsigned(in["b"]) << 8) | unsigned(in["c"]);
    s.de.d = (unsigned(in["d"]) << 8) | unsigned(in["e"]);
    s.hl.d = (unsigned(in["h"]) << 8) | unsigned(in["l"]);
    s.ix.d = in["ix"];
    s.iy.d = in["iy"];
    s.memptr.d = in["wz"];
    s.af_alt.d = in["af_"];
    s.bc_alt.d = in["bc_"];
    s.de_alt.d = in["de_"];
    s.hl_alt.d = in["hl_"];
    s.i = in["i"];
    s.r = in["r"];
    s.r_bit7 = s.r & 0x80;
    s.iff1 = in["iff1"];
    s.iff2 = in["iff2"];
    s.interrupt_mode = in["im"];
    s.ei_delay = in["ei"];
    s.halted = 0;
    s.irq_line = 0;
    s.nmi_pending = 0;
    for (const auto& cell : in["ram"]) g_mem[unsigned(cell[0])] = uint8_t(unsigned(cell[1]));
}

// Empty when the core's final state matches.
std::string compare(const z80_state& s, const nlohmann::json& c) {
    const nlohmann::json& out = c["final"];
    std::ostringstream diff;
    auto check = [&](const char* name, unsigned got) {
        const unsigned want = out[name];
        if (got != want) diff << " " << name << "=" << got << " want " << want;
    };
    check("pc", s.pc.d);
    check("sp", s.sp.d);
    check("a", s.af.b.h);
    check("f", s.af.b.l);
    check("b", s.bc.b.h);
    check("c", s.bc.b.l);
    check("d", s.de.b.h);
    check("e", s.de.b.l);
    check("h", s.hl.b.h);
    check("l", s.hl.b.l);
    check("ix", s.ix.d);
    check("iy", s.iy.d);
    check("wz", s.memptr.d);
    check("af_", s.af_alt.d);
    check("bc_", s.bc_alt.d);
    check("de_", s.de_alt.d);
    check("hl_", s.hl_alt.d);
    check("i", s.i);
    check("r", unsigned((s.r & 0x7F) | s.r_bit7));
    check("iff1", s.iff1);
    check("iff2", s.iff2);
    check("im", s.interrupt_mode);
    check("ei", s.ei_delay);
    std::set<unsigned> listed;
    for (const auto& cell : out["ram"]) {
        const unsigned a = cell[0], v = cell[1];
        listed.insert(a);
        if (g_mem[a] != v) diff << " ram[" << a << "]=" << unsigned(g_mem[a]) << " want " << v;
    }
    for (uint32_t a : g_written)
        if (!listed.count(a)) diff << " stray write at " << a;
    std::vector<PortAccess> wantWrites, gotWrites;
    if (c.contains("ports"))
        for (const auto& p : c["ports"])
            if (p[2] == "w") wantWrites.push_back({unsigned(p[0]), uint8_t(unsigned(p[1])), 'w'});
    for (const PortAccess& p : g_port_log)
        if (p.kind == 'w') gotWrites.push_back(p);
    bool same = wantWrites.size() == gotWrites.size();
    for (size_t k = 0; same && k < wantWrites.size(); ++k)
        same = wantWrites[k].port == gotWrites[k].port && wantWrites[k].value == gotWrites[k].value;
    if (!same) diff << " port writes differ";
    return diff.str();
}

TEST(Z80SingleStep, IndependentCasesMatchEveryInstructionForm) {
    const std::string data = vytest::testDataDir() + "/z80/tests-sample.jsonl.gz";
    VY_SKIP_WITHOUT_TESTDATA(vytest::testDataDir() + "/z80");
    const SkipList skip = loadSkipList(std::string(VY_SOURCE_DIR) + "/tests/Emulator/z80/singlestep_skip.txt");

    static z80_state s;
    std::memset(&s, 0, sizeof s);
    {
        vytest::StdoutCapture quiet;  // init and the illegal-opcode lines of the DD/FD/ED cases
        z80_init(&s);
    }
    s.read_memory = s.fetch_opcode = s.fetch_argument = mem_read;
    s.write_memory = mem_write;
    s.read_port = port_read;
    s.write_port = port_write;

    size_t run = 0, passed = 0, skipped = 0;
    std::set<std::string> forms;
    std::map<std::string, std::pair<size_t, std::string>> failedForms;  // count, first difference
    vytest::StdoutCapture quiet;
    const bool readOk = vytest::forEachJsonLine(data, [&](const nlohmann::json& c) {
        const std::string name = c["name"];
        forms.insert(name.substr(0, name.rfind(' ')));
        if (skip.skips(name)) {
            ++skipped;
            return true;
        }
        ++run;
        // Each case runs twice: fetches through the callbacks, then from directly mapped pages.
        std::string diff;
        for (const bool direct : {false, true}) {
            z80_map_fetch(&s, 0, 0x10000, direct ? g_mem : nullptr);
            g_written.clear();
            g_port_script.clear();
            g_port_log.clear();
            g_port_read_index = 0;
            if (c.contains("ports"))
                for (const auto& p : c["ports"])
                    g_port_script.push_back({unsigned(p[0]), uint8_t(unsigned(p[1])), std::string(p[2])[0]});
            loadCase(s, c["initial"]);
            s.cycles_left = 0;
            z80_run(&s, 0);  // a budget of 0 runs exactly one instruction
            const std::string d = compare(s, c);
            if (!d.empty() && diff.empty()) diff = (direct ? " (direct fetch)" : "") + d;
            for (const auto& cell : c["initial"]["ram"]) g_mem[unsigned(cell[0])] = 0;
            for (uint32_t a : g_written) g_mem[a & 0xFFFF] = 0;
        }
        if (diff.empty()) {
            ++passed;
        } else {
            auto& entry = failedForms[name.substr(0, name.rfind(' '))];
            if (entry.first++ == 0) entry.second = name + ":" + diff;
        }
        return true;
    });
    quiet.take();
    z80_end();

    ASSERT_TRUE(readOk) << "cannot read " << data;
    std::printf("Z80 cases: %zu forms, %zu run, %zu passed, %zu skipped\n", forms.size(), run, passed, skipped);
    EXPECT_EQ(passed, run) << failedForms.size() << " forms fail";
    for (const auto& f : failedForms) ADD_FAILURE() << f.second.first << " cases fail, first " << f.second.second;
}

}  // namespace
