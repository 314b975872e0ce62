// Runs the assembled self-check of the opcodes from 80 up and of the 0F page (real mode, then
// 32-bit protected mode with the flat segments the program sets up) and reads its result block.
#include <fstream>
#include <regex>

#include "Emulator/boards/korunspi/KorunSPIClocks.h"
#include "tests/Emulator/i386/high_opcodes/i386_high_opcodes_fixture.h"

using namespace i386test;

namespace {

// The checks the program makes: its EXPECT and EXPECTF lines after the macro definitions.
std::vector<std::string> expect_lines(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    bool body = false;
    std::vector<std::string> lines;
    const std::regex check(R"(^\s+EXPECTF?\s.*)");
    while (std::getline(in, line)) {
        if (line.rfind("start:", 0) == 0) body = true;
        if (body && std::regex_match(line, check)) lines.push_back(line);
    }
    return lines;
}

TEST_F(HighOpcodes, SelfCheckProgramInRealAndProtectedMode) {
    std::vector<uint8_t> image = vytest::readFile(VY_TEST_BINARY_DIR "/i386_high_opcodes_selfcheck.bin");
    ASSERT_GT(image.size(), 64u);
    const std::vector<std::string> checks = expect_lines(vytest::sourceDir() + "/tests/roms/i386/i386_high_opcodes_selfcheck.asm");
    ASSERT_GT(checks.size(), 50u);

    bus.put(0x10000, image);
    code(0x10000, {});
    s.seg[I386_CS].selector = 0x1000;
    s.seg[I386_CS].base = 0x10000;
    s.eip = 0;
    i386_refresh_fetch(&s);
    i386_lookup_fetch_region(&s, s.fetch_linear);
    s.iflag = 0;
    vytest::StdoutCapture cap;
    for (int slice = 0; slice < 200 && !s.halted; ++slice) i386_run(&s, kKorunI386CyclesPerSlice);
    EXPECT_EQ(cap.take(), "");
    EXPECT_EQ(s.halted, 1u);

    const uint32_t done = bus.peek(0x10010, 32), fails = bus.peek(0x10008, 32), first = bus.peek(0x1000C, 32);
    EXPECT_EQ(done, 0x600DD00Eu);
    EXPECT_EQ(fails, 0u);
    EXPECT_EQ(first, 0u) << (first >= 1 && first <= checks.size() ? checks[first - 1] : std::string("?"));
    EXPECT_EQ(bus.peek(0x10004, 32), uint32_t(checks.size()));
    EXPECT_EQ(s.cr[0] & 1, 1u);
    EXPECT_EQ(s.seg[I386_CS].is32, 1u);
}

}  // namespace
