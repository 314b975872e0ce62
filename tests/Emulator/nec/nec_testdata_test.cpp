// The NEC core against the independent per-instruction 8086 test cases: every case of an opcode
// where the V30 and the 8086 agree must match; the cases this core defines differently on purpose
// are listed with their reasons in nec_8086_skiplist.txt.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "tests/Emulator/nec/NecHarness.h"
#include "tests/support/TestSupport.h"

using nectest::NecMachine;

namespace {

struct SkipList {
    std::map<std::string, std::string> opcodes;  // "F6.1" or "D4" -> reason
    std::map<std::string, std::string> cases;    // test_hash -> reason
    std::map<std::string, std::pair<uint16_t, std::string>> masks;  // opcode -> flag bits not compared
    std::set<std::string> usedCases;
};

// Lines: "opcode <op> <reason>", "case <hash> <reason>", "mask <op> <hex flag bits> <reason>";
// '#' starts a comment. Every entry needs a reason.
bool readSkipList(const std::string& path, SkipList& out, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        n++;
        if (line.empty() || line[0] == '#') continue;
        std::istringstream ls(line);
        std::string kind, key, reason;
        ls >> kind >> key;
        uint16_t bits = 0;
        if (kind == "mask") {
            std::string b;
            ls >> b;
            bits = (uint16_t)std::stoul(b, nullptr, 16);
        }
        std::getline(ls, reason);
        if (reason.find_first_not_of(" \t") == std::string::npos) {
            error = "line " + std::to_string(n) + " has no reason";
            return false;
        }
        if (kind == "opcode") out.opcodes[key] = reason;
        else if (kind == "case") out.cases[key] = reason;
        else if (kind == "mask") out.masks[key] = {bits, reason};
        else {
            error = "line " + std::to_string(n) + ": unknown kind " + kind;
            return false;
        }
    }
    return true;
}

bool isString(uint8_t op) { return (op >= 0xA4 && op <= 0xA7) || (op >= 0xAA && op <= 0xAF); }

// Opcodes whose V30 definition differs from the 8086 as the data README lists them.
bool differsByDesign(const std::string& op, const std::vector<uint8_t>& bytes) {
    unsigned b = (unsigned)std::stoul(op.substr(0, 2), nullptr, 16);
    if (b == 0x0F || (b >= 0x60 && b <= 0x6F) || b == 0xC0 || b == 0xC1 || b == 0xC8 || b == 0xC9 || b == 0xD6 ||
        (b >= 0xD8 && b <= 0xDF) || b == 0xF1)
        return true;
    if (b == 0xD4 || b == 0xD5) {
        // Only a base of 10 means the same on both.
        for (size_t i = 0; i + 1 < bytes.size(); i++)
            if (bytes[i] == b) return bytes[i + 1] != 0x0A;
        return true;
    }
    return false;
}

TEST(NecTestData, MatchesThe8086WhereTheyAgree) {
    const std::string dir = vytest::testDataDir() + "/x86-8086";
    VY_SKIP_WITHOUT_TESTDATA(dir);
    std::ifstream mf(dir + "/metadata.json");
    ASSERT_TRUE(mf.good()) << "missing " << dir << "/metadata.json";
    nlohmann::json meta = nlohmann::json::parse(mf)["opcodes"];
    SkipList skip;
    std::string error;
    ASSERT_TRUE(readSkipList(std::string(VY_SOURCE_DIR) + "/tests/Emulator/nec/nec_8086_skiplist.txt", skip, error))
        << error;

    int ran = 0, passed = 0, skipped = 0;
    std::map<std::string, int> failuresByOpcode;
    NecMachine m(0, false);  // no port callbacks: reads see all ones, as in the data
    m.logging = true;
    std::vector<uint32_t> touched;
    bool ok = vytest::forEachJsonLine(dir + "/tests-sample.jsonl.gz", [&](const nlohmann::json& t) {
        const std::string op = t["opcode"];
        const std::string hash = t["test_hash"];
        std::vector<uint8_t> bytes = t["bytes"].get<std::vector<uint8_t>>();
        // Form status and flag mask from the metadata (per opcode, or per ModR/M reg field).
        const std::string base = op.substr(0, 2);
        nlohmann::json info = meta[base];
        if (op.size() > 2) info = info["reg"][op.substr(3)];
        const std::string status = info.value("status", "normal");
        uint16_t mask = (uint16_t)info.value("flags-mask", 0xFFFF);
        mask &= (uint16_t)~0xF002;  // reserved bits; the V30 keeps its mode flag in bit 15
        if (differsByDesign(op, bytes) || status == "undocumented" || status == "undefined" || status == "fpu" ||
            status == "prefix" || skip.opcodes.count(op) || skip.opcodes.count(base)) {
            skipped++;
            return true;
        }
        // A repeat prefix before a non-string instruction.
        size_t p = 0;
        bool rep = false;
        while (p < bytes.size() && (bytes[p] == 0x26 || bytes[p] == 0x2E || bytes[p] == 0x36 || bytes[p] == 0x3E ||
                                    bytes[p] == 0xF2 || bytes[p] == 0xF3 || bytes[p] == 0xF0)) {
            if (bytes[p] == 0xF2 || bytes[p] == 0xF3) rep = true;
            p++;
        }
        if (rep && p < bytes.size() && !isString(bytes[p])) {
            skipped++;
            return true;
        }
        if (skip.cases.count(hash)) {
            skip.usedCases.insert(hash);
            skipped++;
            return true;
        }
        auto mk = skip.masks.find(op);
        if (mk == skip.masks.end()) mk = skip.masks.find(base);
        if (mk != skip.masks.end()) mask &= (uint16_t)~mk->second.first;

        const auto& ini = t["initial"];
        const auto& fin = t["final"];
        const auto& r = ini["regs"];
        // Divide errors read the vector table at 0-3: this core's entry differs in what it pushes
        // only by the mode bit, but the README excludes them; recognised by a final IP that is not
        // the one after the instruction.
        uint16_t ipAfter = (uint16_t)(r["ip"].get<int>() + bytes.size());
        if (base == "F6" || base == "F7") {
            int sub = op.size() > 2 ? op[3] - '0' : 0;
            if (sub >= 6 && fin["regs"].value("ip", (int)ipAfter) != ipAfter) {
                skipped++;
                return true;
            }
        }

        // Clear only what the previous case touched.
        for (uint32_t a : touched) m.mem[a] = 0;
        touched.clear();
        for (const auto& e : ini["ram"]) {
            uint32_t a = e[0].get<uint32_t>() & 0xFFFFF;
            m.mem[a] = (uint8_t)e[1].get<int>();
            touched.push_back(a);
        }
        nec_state& c = m.cpu;
        const char* names[8] = {"ax", "cx", "dx", "bx", "sp", "bp", "si", "di"};
        const char* snames[4] = {"es", "cs", "ss", "ds"};
        for (int i = 0; i < 8; i++) c.regs[i] = (uint16_t)r[names[i]].get<int>();
        for (int i = 0; i < 4; i++) c.sregs[i] = (uint16_t)r[snames[i]].get<int>();
        c.ip = (uint16_t)r["ip"].get<int>();
        uint16_t f0 = (uint16_t)r["flags"].get<int>();
        // Native mode whatever bit 15 of the data says, as the core runs after reset.
        nec_set_flags(&c, uint16_t(f0 | 0x8000));
        c.pending_irq = 0;
        c.halted = 0;
        c.no_interrupt = 0;
        c.prefetch_count = 6;
        c.prefetch_reset = 0;
        c.fetch_base = nullptr;
        c.fetch_first = 0xFFFFFFFFu;
        c.fetch_span = 0;
        m.log.clear();
        m.ports.clear();
        m.fetchBaseCalls.clear();
        vytest::StdoutCapture cap;
        m.step();
        cap.take();
        ran++;
        for (const auto& acc : m.log)
            if (acc.kind == 'w') touched.push_back(acc.address & 0xFFFFF);

        std::string diff;
        char buf[96];
        const auto& fr = fin["regs"];
        for (int i = 0; i < 8; i++) {
            int want = fr.value(names[i], r[names[i]].get<int>());
            if (c.regs[i] != want) {
                std::snprintf(buf, sizeof buf, " %s=%04x(want %04x)", names[i], c.regs[i], want);
                diff += buf;
            }
        }
        for (int i = 0; i < 4; i++) {
            int want = fr.value(snames[i], r[snames[i]].get<int>());
            if (c.sregs[i] != want) {
                std::snprintf(buf, sizeof buf, " %s=%04x(want %04x)", snames[i], c.sregs[i], want);
                diff += buf;
            }
        }
        int wantIp = fr.value("ip", r["ip"].get<int>());
        if (c.ip != wantIp) {
            std::snprintf(buf, sizeof buf, " ip=%04x(want %04x)", c.ip, wantIp);
            diff += buf;
        }
        uint16_t wantF = (uint16_t)fr.value("flags", (int)f0);
        uint16_t gotF = nec_get_flags(&c);
        if ((gotF & mask) != (wantF & mask)) {
            std::snprintf(buf, sizeof buf, " flags=%04x(want %04x mask %04x)", gotF, wantF, mask);
            diff += buf;
        }
        std::map<uint32_t, uint8_t> wantRam;
        for (const auto& e : fin["ram"]) wantRam[e[0].get<uint32_t>() & 0xFFFFF] = (uint8_t)e[1].get<int>();
        for (const auto& [a, v] : wantRam)
            if (m.mem[a] != v) {
                std::snprintf(buf, sizeof buf, " [%05x]=%02x(want %02x)", a, m.mem[a], v);
                diff += buf;
            }
        // Nothing written outside what the case expects.
        for (const auto& acc : m.log)
            if (acc.kind == 'w' && !wantRam.count(acc.address & 0xFFFFF)) {
                std::snprintf(buf, sizeof buf, " stray write [%05x]", acc.address & 0xFFFFF);
                diff += buf;
            }
        if (diff.empty()) {
            passed++;
        } else if (failuresByOpcode[op]++ < 3) {
            ADD_FAILURE() << op << " " << t["name"].get<std::string>() << " (" << hash << "):" << diff;
        }
        return true;
    });
    ASSERT_TRUE(ok) << "cannot read " << dir << "/tests-sample.jsonl.gz";
    for (const auto& [h, reason] : skip.cases)
        EXPECT_TRUE(skip.usedCases.count(h)) << "skip list names case " << h << " that is not in the data";
    std::printf("8086 test data: %d ran, %d passed, %d skipped\n", ran, passed, skipped);
    EXPECT_EQ(passed, ran);
    EXPECT_GT(ran, 0);
}

}  // namespace
