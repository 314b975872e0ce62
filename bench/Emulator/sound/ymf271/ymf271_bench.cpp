// Seconds of YMF271 output rendered per host second with all 48 slots keyed.
// Goal: at least 40 (counter "realtime_x").
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Emulator/sound/ymf271.h"

namespace {

// Each call writes an address byte to port 2*bank and then a data byte to port 2*bank+1. setUp
// passes the operator index 0-3 as the bank.
void fm(ymf271_state* c, int bank, uint8_t a, uint8_t d) {
    ymf271_write(c, 2 * bank, a);
    ymf271_write(c, 2 * bank + 1, d);
}
// Writes address then data through ports 0xC and 0xD. setUp sets each group's mode here.
void timer(ymf271_state* c, uint8_t a, uint8_t d) {
    ymf271_write(c, 0xC, a);
    ymf271_write(c, 0xD, d);
}
void pcm(ymf271_state* c, uint8_t a, uint8_t d) {
    ymf271_write(c, 8, a);
    ymf271_write(c, 9, d);
}

// The twelve group numbers that form the low nibble of each per-group address. Nibbles 3, 7, 11
// and 15 are skipped, so group 3 uses nibble 4.
const uint8_t kNibble[12] = {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14};

// sync: 0 = twelve 4-operator voices, 3 = 48 PCM voices, -1 = a mix of all four modes.
void setUp(ymf271_state* c, int sync) {
    for (int g = 0; g < 12; g++) {
        // With sync -1, g % 4 gives modes 0, 1, 2, 3 in turn, three groups each.
        int mode = sync >= 0 ? sync : g % 4;
        uint8_t a = kNibble[g];
        timer(c, a, uint8_t(mode));
        for (int op = 0; op < 4; op++) {
            // An operator is PCM for every operator in mode 3, and only for operator 3 in mode 2.
            bool isPcm = mode == 3 || (mode == 2 && op == 3);
            fm(c, op, 0xB0 | a, isPcm ? 7 : uint8_t(0x30 | (op % 6)));
            fm(c, op, 0x30 | a, uint8_t(1 + op));
            fm(c, op, 0x50 | a, 0x1C);
            fm(c, op, 0x20 | a, 0x5A);  // LFO: square pitch, some amplitude
            fm(c, op, 0x10 | a, 0xC0);
            fm(c, op, 0x40 | a, 0x10);
            fm(c, op, 0xC0 | a, uint8_t(g + op));
            fm(c, op, 0x90 | a, uint8_t(0x10 * g + op));
            fm(c, op, 0xA0 | a, uint8_t(0x35 + op));
        }
        // Register 0 of the group gets 1 for each operator, only after all its other registers are
        // set.
        for (int op = 0; op < 4; op++) fm(c, op, a, 0x01);
    }
    for (uint8_t r : kNibble) {
        pcm(c, 0x30 | r, 0xFF);
        pcm(c, 0x40 | r, 0x3F);
        pcm(c, 0x70 | r, 0x10);
        pcm(c, 0x90 | r, uint8_t(r & 4));
    }
}

void BM_Ymf271(benchmark::State& state) {
    std::vector<uint8_t> mem(0x280000);
    // The low byte of i*37>>3 gives varied data, e.g. i=1 gives 4.
    for (size_t i = 0; i < mem.size(); i++) mem[i] = uint8_t(i * 37 >> 3);
    auto chip = std::make_unique<ymf271_state>();
    ymf271_init(chip.get(), {nullptr, nullptr, nullptr}, mem.data(), mem.size(), 16934400);
    ymf271_reset(chip.get());
    setUp(chip.get(), int(state.range(0)));
    // 44,100 / 54 is about 816.7, rounded down. out holds two values per sample frame.
    const int frames = 816;  // one emulated frame at 54 frames per second
    std::vector<int16_t> out(2 * frames);
    int64_t rendered = 0;
    for (auto _ : state) {
        ymf271_update(chip.get(), frames, out.data());
        benchmark::DoNotOptimize(out.data());
        rendered += frames;
    }
    // Dividing by 44,100 gives seconds of output, so the rate reads as seconds per host second.
    state.counters["realtime_x"] =
        benchmark::Counter(double(rendered) / 44100.0, benchmark::Counter::kIsRate);
    ymf271_end(chip.get());
}

BENCHMARK(BM_Ymf271)->Arg(0)->Arg(3)->Arg(-1)->ArgName("sync");

}  // namespace
