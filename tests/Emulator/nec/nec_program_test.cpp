// The self-checking V30 program (tests/roms/nec/v30_selfcheck.asm) run from reset in the board's
// slices: its result block against values worked out here from the instruction set's
// documented behaviour; two instances run alternately; save and load at slice boundaries.
#include <gtest/gtest.h>

#include <cstring>

#include "Emulator/boards/vyrdan/VyrdanClocks.h"
#include "tests/Emulator/nec/NecHarness.h"
#include "tests/support/TestSupport.h"

using nectest::NecMachine;

namespace {

constexpr uint32_t kResults = 0x5000;
constexpr int kSlice = kVyrdanV30CyclesPerSlice;
constexpr int kMaxSlices = 2000;

// Status flags as the 8086 documents them (OF SF ZF AF PF CF), for the cases the program uses.
uint16_t szp(uint32_t r, int w) {
    uint32_t mask = w == 8 ? 0xFF : 0xFFFF;
    r &= mask;
    int bits = 0;
    for (int i = 0; i < 8; i++) bits += (r >> i) & 1;
    uint16_t f = 0;
    if (r == 0) f |= 0x40;
    if (r & (w == 8 ? 0x80 : 0x8000)) f |= 0x80;
    if (bits % 2 == 0) f |= 0x04;
    return f;
}
uint16_t addFlags(int a, int b, int c, int w) {
    int full = a + b + c;
    int lim = w == 8 ? 0x100 : 0x10000;
    int sa = a >= lim / 2 ? a - lim : a, sb = b >= lim / 2 ? b - lim : b;
    int ssum = sa + sb + c;
    uint16_t f = szp((uint32_t)full, w);
    if (full >= lim) f |= 0x01;
    if ((a & 0xF) + (b & 0xF) + c > 0xF) f |= 0x10;
    if (ssum < -lim / 2 || ssum >= lim / 2) f |= 0x800;
    return f;
}
uint16_t subFlags(int a, int b, int c, int w) {
    int full = a - b - c;
    int lim = w == 8 ? 0x100 : 0x10000;
    int sa = a >= lim / 2 ? a - lim : a, sb = b >= lim / 2 ? b - lim : b;
    int sdiff = sa - sb - c;
    uint16_t f = szp((uint32_t)(full & (lim - 1)), w);
    if (full < 0) f |= 0x01;
    if ((a & 0xF) - (b & 0xF) - c < 0) f |= 0x10;
    if (sdiff < -lim / 2 || sdiff >= lim / 2) f |= 0x800;
    return f;
}
uint16_t logicFlags(uint32_t r, int w) { return szp(r, w); }

std::vector<uint16_t> expectedResults() {
    std::vector<uint16_t> e;
    auto put = [&](int v) { e.push_back((uint16_t)v); };
    // arithmetic and logic
    put(0x7FFF + 1);
    put(addFlags(0x7FFF, 1, 0, 16));
    put(0x1234 + 0x1111 + 1);
    put(addFlags(0x1234, 0x1111, 1, 16));
    put(0x0100 - 1);
    put(subFlags(0x0100, 1, 0, 16));
    put(5 - 7 - 1);
    put(subFlags(5, 7, 1, 16));
    put(0x00F0 & 0x0F0F);
    put(logicFlags(0, 16));
    put(0x00F0 | 0x0F00);
    put(logicFlags(0x0FF0, 16));
    put(0xFF00 | (0x00 ^ 0x81));
    put(logicFlags(0x81, 8));
    put(subFlags(3, 5, 0, 16));
    // INC keeps CF, which the previous flag store's AND cleared.
    put((addFlags(0x7F, 1, 0, 8) & ~0x01) | 0);
    put(0x0080);
    put(0x7FFF);
    put(subFlags(0x8000, 1, 0, 16) & ~0x01);
    put(-1);
    put(~0x5A5A);
    put(0xFF80);
    put(0xFFFF);
    put(logicFlags(0x1234 & 0x0200, 16));
    // moves, exchanges, stack
    put(0xBEEF);
    put(0x1142);
    put(0x0010 + 4 + 0x100);
    put(0x0800);
    put(0x3344);
    put(0x2222);
    put(0x1111);
    put(0x0099);
    put(-2);
    put(0x1234);
    put(0xAAAA);
    put(1 + 2 + 3 + 4 + 6 + 7 + 8);
    put(4);
    put(0x0ABC);
    // control transfer
    put(5 + 4 + 3 + 2 + 1);
    put(0x5151);
    put(0x6262);
    put(0x7373);
    put(0x01 | 0x02 | 0x04 | 0x10 | 0x20 | 0x40);  // JB, JL, not JG, JE, JGE, not JA
    // strings
    put(0);      // REPE CMPSB over six equal bytes
    put(2);      // REPNE SCASB finds 'D' at index 3 of six
    put(0x7777);
    put(0x4645);
    // shifts, multiplication, division
    put(0x0003);
    put((0x1234 << 4) & 0xFFFF);
    put(0xF000);
    put(0x00F0 >> 4);
    put(0x00C0);
    put((300 * 200) & 0xFFFF);
    put((300 * 200) >> 16);
    put((-300 * 7) & 0xFFFF);
    put(1000 / 7);
    put(1000 % 7);
    put(-1000 / 7);
    put(-1000 % 7);
    put(7 * 100);
    // decimal adjustment
    put(0x47);    // 19 + 28 = 47 in BCD
    put(0x28);    // 47 - 19 = 28 in BCD
    put(0x0104);  // 9 + 5 = 14 unpacked
    put(0x0909);  // AAM of 99
    put(35);      // AAD of 3, 5
    // extension page
    put(0x81);
    put(1);
    put(2);
    put(0x9999);  // 1234 + 8765
    put(0x4213);
    // ports, override, end marker
    put(0x00FF);
    put(0xC0DE);
    // flag transfer, exchange, loops, returns with a count, extension page
    put(0xD700);  // SAHF of D5 then LAHF: bit 1 set
    put(0x1111);
    put(0x2222);
    put(10 - 3);  // LOOPNE stops when the count reaches 3
    put(1);       // JCXZ taken
    put(0x4444);
    put(0x1000);  // RET 2 dropped the pushed word
    put(0x8765);  // 9999 - 1234
    put(0x2314);
    put(1);       // CLC, CMC: CF = 1
    put(0x600D);
    return e;
}

std::vector<uint8_t> loadProgram() { return vytest::readFile(VY_TEST_BINARY_DIR "/v30_selfcheck.bin"); }

void boot(NecMachine& m, const std::vector<uint8_t>& rom) {
    m.logging = false;
    m.load(0xF0000, rom);
    nec_reset(&m.cpu);
}

// Runs whole slices until HALT; returns the number of slices.
int runToHalt(NecMachine& m) {
    int n = 0;
    while (!m.cpu.halted && n < kMaxSlices) {
        nec_run(&m.cpu, kSlice);
        n++;
    }
    return n;
}

std::vector<uint8_t> stateBlock(const nec_state& s) {
    std::vector<uint8_t> b(NEC_STATE_SIZE);
    StateWriter w(b.data(), b.size());
    nec_save_state(&s, w);
    return b;
}

TEST(NecProgram, ResultBlockMatchesDocumentedBehaviour) {
    std::vector<uint8_t> rom = loadProgram();
    ASSERT_EQ(rom.size(), 0x10000u);
    NecMachine m(0, false);  // the board installs no port callbacks
    boot(m, rom);
    vytest::StdoutCapture cap;
    int slices = runToHalt(m);
    std::string out = cap.take();
    ASSERT_TRUE(m.cpu.halted) << "no HALT after " << slices << " slices";
    EXPECT_NE(out.find(": HALT\n"), std::string::npos);
    std::vector<uint16_t> want = expectedResults();
    for (size_t i = 0; i < want.size(); i++)
        EXPECT_EQ(m.peek16(kResults + 2 * i), want[i]) << "result word " << i;
    EXPECT_EQ(m.peek16(kResults + 2 * want.size()), 0) << "more results than expected";
}

TEST(NecProgram, TwoInstancesRunAlternately) {
    std::vector<uint8_t> rom = loadProgram();
    ASSERT_EQ(rom.size(), 0x10000u);
    NecMachine solo(0, false);
    boot(solo, rom);
    vytest::StdoutCapture cap;
    runToHalt(solo);

    // Main and sub CPU as the board runs them: one slice each, in turn. The sub CPU starts one
    // slice late, so the two are never at the same point.
    NecMachine a(0, false), b(1, false);
    boot(a, rom);
    boot(b, rom);
    nec_run(&a.cpu, kSlice);
    for (int i = 0; i < kMaxSlices && !(a.cpu.halted && b.cpu.halted); i++) {
        nec_run(&b.cpu, kSlice);
        nec_run(&a.cpu, kSlice);
    }
    cap.take();
    ASSERT_TRUE(a.cpu.halted && b.cpu.halted);
    EXPECT_EQ(stateBlock(a.cpu), stateBlock(solo.cpu));
    EXPECT_EQ(stateBlock(b.cpu), stateBlock(solo.cpu));
    EXPECT_TRUE(a.mem == solo.mem);
    EXPECT_TRUE(b.mem == solo.mem);
}

// The whole space as pages the core reads and writes itself: the same results, the same memory and
// the same cycle count as through the callbacks, which then see no data access at all.
TEST(NecProgram, DirectPagesRunLikeTheCallbacks) {
    std::vector<uint8_t> rom = loadProgram();
    ASSERT_EQ(rom.size(), 0x10000u);
    vytest::StdoutCapture cap;
    NecMachine viaCallbacks(0, false);
    boot(viaCallbacks, rom);
    const int slices = runToHalt(viaCallbacks);
    NecMachine direct(1, false);
    boot(direct, rom);
    ASSERT_TRUE(nec_map_direct(&direct.cpu, 0, 0x100000, direct.mem.data(), direct.mem.data()));
    direct.logging = true;
    EXPECT_EQ(runToHalt(direct), slices);
    cap.take();
    ASSERT_TRUE(direct.cpu.halted);
    EXPECT_EQ(stateBlock(direct.cpu), stateBlock(viaCallbacks.cpu));
    EXPECT_TRUE(direct.mem == viaCallbacks.mem);
    EXPECT_TRUE(direct.log.empty()) << direct.log.size() << " accesses through the callbacks";
}

TEST(NecProgram, SaveAndLoadAtSliceBoundariesContinueIdentically) {
    std::vector<uint8_t> rom = loadProgram();
    ASSERT_EQ(rom.size(), 0x10000u);
    vytest::StdoutCapture cap;
    NecMachine whole(0, false);
    boot(whole, rom);
    int total = runToHalt(whole);
    ASSERT_GT(total, 3);
    for (int at : {1, 2, total / 2, total - 1}) {
        SCOPED_TRACE(testing::Message() << "saved after slice " << at);
        NecMachine first(0, false);
        boot(first, rom);
        for (int i = 0; i < at; i++) nec_run(&first.cpu, kSlice);
        std::vector<uint8_t> block = stateBlock(first.cpu);
        // A fresh record on the other slot, given the memory and the block.
        NecMachine second(1, false);
        boot(second, rom);
        second.mem = first.mem;
        StateReader in(block.data(), block.size());
        ASSERT_TRUE(nec_load_state(&second.cpu, in));
        runToHalt(second);
        EXPECT_EQ(stateBlock(second.cpu), stateBlock(whole.cpu));
        EXPECT_TRUE(second.mem == whole.mem);
    }
    cap.take();
}

}  // namespace
