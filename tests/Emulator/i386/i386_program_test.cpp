// Runs the assembled real-mode self-check from the reset vector and compares its result stack
// with results computed here from the documented x86 arithmetic.
#include <fstream>
#include <regex>

#include "tests/Emulator/i386/i386_harness.h"

using namespace i386test;

namespace {

struct Expected {
    uint32_t value;
    int bytes;
};

struct RefOut {
    uint32_t result;
    bool cf, pf, zf, sf, of;
};

// Reference arithmetic: carries from unsigned sums, overflow from signed ranges.
RefOut reference(const std::string& op, int w, uint32_t a, uint32_t b, uint32_t cin) {
    const uint64_t mask = (uint64_t(1) << w) - 1;
    const int64_t smin = -(int64_t(1) << (w - 1)), smax = (int64_t(1) << (w - 1)) - 1;
    auto sgn = [&](uint32_t v) { return (v >> (w - 1)) & 1 ? int64_t(v) - int64_t(mask) - 1 : int64_t(v); };
    RefOut o{};
    uint64_t r = a;
    if (op == "add" || op == "adc") {
        uint64_t c = op == "adc" ? cin : 0;
        r = uint64_t(a) + b + c;
        o.cf = r > mask;
        int64_t sr = sgn(a) + sgn(b) + int64_t(c);
        o.of = sr < smin || sr > smax;
    } else if (op == "sub" || op == "sbb" || op == "cmp") {
        uint64_t c = op == "sbb" ? cin : 0;
        o.cf = uint64_t(a) < uint64_t(b) + c;
        r = (uint64_t(a) - b - c) & mask;
        int64_t sr = sgn(a) - sgn(b) - int64_t(c);
        o.of = sr < smin || sr > smax;
    } else if (op == "and" || op == "or" || op == "xor") {
        r = op == "and" ? (a & b) : op == "or" ? (a | b) : (a ^ b);
    } else if (op == "inc" || op == "dec") {
        int64_t sr = sgn(a) + (op == "inc" ? 1 : -1);
        r = (uint64_t(a) + (op == "inc" ? 1 : mask)) & mask;
        o.cf = cin;  // untouched
        o.of = sr < smin || sr > smax;
    }
    r &= mask;
    o.zf = r == 0;
    o.sf = (r >> (w - 1)) & 1;
    o.pf = __builtin_popcount(unsigned(r & 0xFF)) % 2 == 0;
    o.result = op == "cmp" ? a : uint32_t(r);
    return o;
}

void push_flags(std::vector<Expected>& e, const RefOut& o) {
    for (bool f : {o.cf, o.pf, o.zf, o.sf, o.of}) e.push_back({f ? 1u : 0u, 2});
}

std::vector<Expected> expected_stack(const std::string& source) {
    std::vector<Expected> e;
    std::ifstream in(source);
    std::string line;
    const std::regex form(R"(^\s*(ALU|MEM|UN)(16|32)\s+(\w+),\s*(\w+),\s*(\w+)(?:,\s*(\w+))?\s*$)");
    std::smatch m;
    while (std::getline(in, line)) {
        if (!std::regex_match(line, m, form)) continue;
        std::string kind = m[1], op = m[3];
        int w = std::stoi(m[2]);
        uint32_t a = uint32_t(std::stoul(m[4], nullptr, 0));
        uint32_t b = kind == "UN" ? 0 : uint32_t(std::stoul(m[5], nullptr, 0));
        uint32_t cin = uint32_t(std::stoul(kind == "UN" ? std::string(m[5]) : std::string(m[6]), nullptr, 0));
        RefOut o = reference(op, w, a, b, cin);
        if (kind == "MEM") {
            push_flags(e, o);
            e.push_back({o.result, w / 8});
        } else {
            e.push_back({o.result, w / 8});
            push_flags(e, o);
        }
    }
    // The fixed cases at the end of the program.
    for (Expected x : {Expected{55, 2}, Expected{0x1111, 2}, Expected{0x2222, 2}, Expected{0x3333, 2},
                       Expected{0x0047, 2}, Expected{0x0107, 2}, Expected{0x12233445, 4},
                       Expected{uint32_t(300 * -3) & 0xFFFF, 2},
                       Expected{uint32_t(uint64_t(100000) * 100000), 4}})
        e.push_back(x);
    // Flags after the overflowing IMUL: CF and OF set, the others from the ADD before it.
    for (uint32_t f : {1u, 0u, 0u, 0u, 1u}) e.push_back({f, 2});
    e.push_back({0xD00E, 2});
    return e;
}

TEST_F(I386Core, SelfCheckProgramFromTheResetVector) {
    std::vector<uint8_t> rom = vytest::readFile(VY_TEST_BINARY_DIR "/i386_alu_selfcheck.bin");
    ASSERT_EQ(rom.size(), 0x10000u);
    std::vector<Expected> expect =
        expected_stack(vytest::sourceDir() + "/tests/roms/i386/i386_alu_selfcheck.asm");
    ASSERT_GT(expect.size(), 100u);  // the case lines of the source were read

    // Power-on: the program starts at the reset vector of a freshly reset core.
    bus.top.assign(rom.begin(), rom.end());
    bus.fetch_requests.clear();
    {
        vytest::StdoutCapture cap;
        i386_reset(&s);
        install_callbacks(s);
        EXPECT_EQ(bus.fetch_requests.front(), 0xFFFFFFF0u);
        for (int slice = 0; slice < 20; ++slice) i386_run(&s, 10000);
        EXPECT_EQ(cap.take(), "i386_reset\ni386: Invalid opcode F1 at FFFFFFFA\n");
    }
    // Parked in its final loop, in the top megabyte (no far transfer happened).
    uint32_t pc = i386_get_pc(&s);
    i386_run(&s, 1000);
    EXPECT_EQ(i386_get_pc(&s), pc);
    EXPECT_EQ(s.seg[I386_CS].base, 0xFFFF0000u);

    uint32_t p = 0x20000;
    for (size_t i = 0; i < expect.size(); ++i) {
        p -= uint32_t(expect[i].bytes);
        ASSERT_EQ(bus.peek(p, expect[i].bytes * 8), expect[i].value)
            << "item " << i << " at " << std::hex << p;
    }
    EXPECT_EQ(s.gpr[I386_ESP] & 0xFFFF, p & 0xFFFF);
}

}  // namespace
