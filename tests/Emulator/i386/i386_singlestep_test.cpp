// The one-byte opcodes below 80 against per-instruction cases recorded on a real 8086, where the
// two processors agree. Opcodes whose defined behaviour differs on purpose are listed, with the
// reason, in i386_singlestep_skips.txt.
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "tests/Emulator/i386/i386_singlestep.h"

#include "tests/Emulator/i386/i386_harness.h"

using namespace i386test;

namespace {

// "XX reason" lines; "XX-YY reason" for a range; "XX@AAAA reason" for the case of opcode XX
// that starts with AX = AAAA.
struct Skips {
    std::set<int> opcodes;
    std::set<std::pair<int, uint32_t>> cases;
    bool covers(int op, uint32_t ax) const { return opcodes.count(op) || cases.count({op, ax}); }
};

Skips read_skips(const std::string& path) {
    Skips skips;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream ls(line);
        std::string ops;
        ls >> ops;
        size_t at = ops.find('@');
        if (at != std::string::npos) {
            skips.cases.insert({std::stoi(ops.substr(0, at), nullptr, 16),
                                uint32_t(std::stoul(ops.substr(at + 1), nullptr, 16))});
            continue;
        }
        size_t dash = ops.find('-');
        int lo = std::stoi(ops.substr(0, dash), nullptr, 16);
        int hi = dash == std::string::npos ? lo : std::stoi(ops.substr(dash + 1), nullptr, 16);
        for (int o = lo; o <= hi; ++o) skips.opcodes.insert(o);
    }
    return skips;
}

TEST_F(I386Core, AgreesWithRecordedCasesBelow80) {
    const std::string dir = vytest::testDataDir() + "/x86-8086";
    VY_SKIP_WITHOUT_TESTDATA(dir);
    nlohmann::json meta;
    ASSERT_NO_FATAL_FAILURE(read_8086_metadata(dir, &meta));
    const Skips skips = read_skips(VY_SOURCE_DIR "/tests/Emulator/i386/i386_singlestep_skips.txt");
    ASSERT_FALSE(skips.opcodes.empty());

    CaseTally tally;
    tally.run(dir, [&](const nlohmann::json& t) {
        const std::string opname = t["opcode"];
        int op = std::stoi(opname.substr(0, 2), nullptr, 16);
        if (op >= 0x80 || skips.covers(op, uint32_t(t["initial"]["regs"]["ax"]))) return;
        const nlohmann::json& info = meta["opcodes"][opname];
        const std::string status = info.value("status", "");
        if (status != "normal") return;
        const std::vector<int> bytes = t["bytes"];
        if (bytes[0] == 0xF2 || bytes[0] == 0xF3) return;  // REP before a non-string opcode
        uint32_t fmask = info.contains("flags-mask") ? uint32_t(info["flags-mask"]) : 0xFFFFu;
        fmask &= 0x0FD5;  // CF PF AF ZF SF TF IF DF OF: bits 1 and 12-15 are the 8086's own

        std::vector<uint32_t> touched;
        load_8086_case(s, bus, t["initial"], touched);
        s.cycles_left = 1000;
        step();
        tally.compare(s, bus, t, fmask, 0xFFFFFFFFu, touched);
    });
}

}  // namespace
