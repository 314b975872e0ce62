// The one-byte opcodes from 80 up against per-instruction cases recorded on a real 8086, where
// the two processors agree. What differs on purpose is listed, with the reason, in
// i386_high_opcodes_singlestep_skips.txt: "XX" or "XX.r" (opcode, ModR/M reg) skips the opcode; with a
// condition, "XX cl>31" skips only the cases whose CL is above 31 and "XX reg>3" those whose
// ModR/M reg field (the byte after the opcode) is above 3.
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "tests/Emulator/i386/i386_singlestep.h"

#include "tests/Emulator/i386/high_opcodes/i386_high_opcodes_fixture.h"

using namespace i386test;

namespace {

struct Skips {
    std::set<std::string> opcodes;
    std::set<std::string> cl_over_31;
    std::set<std::string> reg_over_3;
    static bool has(const std::set<std::string>& set, const std::string& opname) {
        return set.count(opname) || set.count(opname.substr(0, 2));
    }
    bool covers(const std::string& opname, uint32_t cx, const std::vector<int>& bytes) const {
        if (has(opcodes, opname)) return true;
        if (has(cl_over_31, opname) && (cx & 0xFF) > 31) return true;
        if (has(reg_over_3, opname)) {
            const int op = std::stoi(opname.substr(0, 2), nullptr, 16);
            for (size_t i = 0; i + 1 < bytes.size(); ++i)
                if (bytes[i] == op) return ((bytes[i + 1] >> 3) & 7) > 3;
        }
        return false;
    }
};

Skips read_skips(const std::string& path) {
    Skips skips;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream ls(line);
        std::string ops, cond;
        ls >> ops >> cond;
        (cond == "cl>31" ? skips.cl_over_31 : cond == "reg>3" ? skips.reg_over_3 : skips.opcodes).insert(ops);
    }
    return skips;
}

TEST_F(HighOpcodes, AgreesWithRecordedCasesFrom80Up) {
    const std::string dir = vytest::testDataDir() + "/x86-8086";
    VY_SKIP_WITHOUT_TESTDATA(dir);
    nlohmann::json meta;
    ASSERT_NO_FATAL_FAILURE(read_8086_metadata(dir, &meta));
    const Skips skips = read_skips(VY_SOURCE_DIR "/tests/Emulator/i386/high_opcodes/i386_high_opcodes_singlestep_skips.txt");
    ASSERT_FALSE(skips.opcodes.empty());
    s.port_in_byte = nullptr;  // ports are compared through the recorded data only
    s.port_out_byte = nullptr;

    CaseTally tally;
    tally.run(dir, [&](const nlohmann::json& t) {
        const std::string opname = t["opcode"];
        const int op = std::stoi(opname.substr(0, 2), nullptr, 16);
        const std::vector<int> bytes = t["bytes"];
        if (op < 0x80 || skips.covers(opname, uint32_t(t["initial"]["regs"]["cx"]), bytes)) return;
        const nlohmann::json* info = &meta["opcodes"][opname.substr(0, 2)];
        if (opname.size() > 2) info = &(*info)["reg"][opname.substr(3)];
        if (info->value("status", "") != "normal") return;
        uint32_t fmask = info->contains("flags-mask") ? uint32_t((*info)["flags-mask"]) : 0xFFFFu;
        fmask &= 0x0FD5;  // bits 1 and 12-15 are the 8086's own

        const nlohmann::json& ini = t["initial"];
        const nlohmann::json& fin = t["final"];
        // A divide error pushes a frame on the 8086; this core raises no divide exception.
        if ((op == 0xF6 || op == 0xF7) && (opname == "F6.6" || opname == "F6.7" || opname == "F7.6" || opname == "F7.7") &&
            fin["regs"].contains("cs"))
            return;
        std::vector<uint32_t> touched;
        load_8086_case(s, bus, ini, touched);
        s.halted = 0;
        s.cycles_left = 1 << 30;
        {
            vytest::StdoutCapture quiet;
            step();
        }
        tally.compare(s, bus, t, fmask, 0xFFFFu, touched);
    });
}

}  // namespace
