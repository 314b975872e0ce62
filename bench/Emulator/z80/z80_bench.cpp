// Z80 speed: emulated cycles per host second, as a multiple of the cycles the sequel board gives
// its Z80 a second (its slice budget x slices x frames). Goal: at least 80x.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

#include "Emulator/boards/korunspi/KorunSPIClocks.h"
#include "Emulator/z80/z80.h"

namespace {

uint8_t g_mem[0x10000];
uint8_t readMem(uint32_t a) { return g_mem[a]; }
void writeMem(uint32_t a, uint8_t v) { g_mem[a] = v; }

// A sound-driver-like loop: table reads, indexed arithmetic and stores, a call with stack traffic,
// bit tests, a conditional indexed SET and DJNZ.
const uint8_t kProgram[] = {
    0x31, 0x00, 0xf0, 0xdd, 0x21, 0x00, 0x90, 0x21, 0x00, 0x80, 0x06, 0x40, 0x7e, 0xdd, 0x86, 0x01, 0xdd,
    0x77, 0x02, 0x23, 0xa9, 0x4f, 0x07, 0xe6, 0x1f, 0xcd, 0x28, 0x00, 0xcb, 0x5b, 0x28, 0x04, 0xdd, 0xcb,
    0x03, 0xce, 0x10, 0xe6, 0x18, 0xdf, 0xc5, 0x5f, 0x16, 0x00, 0xeb, 0x29, 0xeb, 0xc1, 0xc9,
};

constexpr double kSequelClock = double(kKorunZ80CyclesPerSlice) * kKorunFrame.slicesPerSecond();

void runSoundLoop(benchmark::State& state, bool directFetch) {
    std::memset(g_mem, 0, sizeof g_mem);
    std::memcpy(g_mem, kProgram, sizeof kProgram);
    for (int k = 0; k < 256; ++k) g_mem[0x8000 + k] = uint8_t(k * 37 + 11);
    static z80_state s;
    std::memset(&s, 0, sizeof s);
    z80_init(&s);
    s.read_memory = s.fetch_opcode = s.fetch_argument = readMem;
    s.write_memory = writeMem;
    z80_map_fetch(&s, 0, 0x10000, directFetch ? g_mem : nullptr);
    z80_reset(&s);

    int64_t cycles = 0;
    for (auto _ : state) {
        for (int slice = 0; slice < kKorunSlicesPerFrame; ++slice) z80_run(&s, kKorunZ80CyclesPerSlice);  // one frame
        cycles += kKorunZ80CyclesPerSlice * kKorunSlicesPerFrame;
    }
    state.counters["emulated_MHz"] = benchmark::Counter(double(cycles) / 1e6, benchmark::Counter::kIsRate);
    state.counters["x_sequel_clock"] = benchmark::Counter(double(cycles) / kSequelClock, benchmark::Counter::kIsRate);
}

void BM_Z80SoundLoop(benchmark::State& state) { runSoundLoop(state, false); }
BENCHMARK(BM_Z80SoundLoop);

// The same with opcodes and arguments read from memory the board maps for direct fetch.
void BM_Z80SoundLoopDirectFetch(benchmark::State& state) { runSoundLoop(state, true); }
BENCHMARK(BM_Z80SoundLoopDirectFetch);

}  // namespace
