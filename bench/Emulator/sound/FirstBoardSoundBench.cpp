// Seconds of first-board sound (YM3812 + OKIM6295 through the mixer) produced per host second.
// Goal: at least 150x real time.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "Emulator/boards/vyrdan/Mixer.h"
#include "Emulator/sound/okim6295.h"
#include "Emulator/sound/ym3812.h"

namespace {

std::vector<uint8_t> g_rom(0x10000);
uint8_t rom_read(uint32_t a) { return g_rom[a & 0xFFFF]; }

void reg(_ym3812_state* w, int r, int v) {
    ym3812_write(w, 0, uint8_t(r));
    ym3812_write(w, 1, uint8_t(v));
}

void BM_FirstBoardSound(benchmark::State& state) {
    _ym3812_state ym;
    _okim6295_state oki;
    oki.rom_read = rom_read;
    ym3812_init(&ym, 3579545, 44100);
    okim6295_init(&oki, 1000000);
    okim6295_set_pin7(&oki, 1);
    // All nine channels sounding, with feedback, vibrato and tremolo on some operators.
    reg(&ym, 0x01, 0x20);
    reg(&ym, 0xBD, 0xC0);
    const int offs[9][2] = {{0, 3}, {1, 4}, {2, 5}, {8, 11}, {9, 12}, {10, 13}, {16, 19}, {17, 20}, {18, 21}};
    for (int ch = 0; ch < 9; ch++) {
        for (int o = 0; o < 2; o++) {
            int off = offs[ch][o];
            reg(&ym, 0x20 + off, (ch & 1 ? 0xC0 : 0x20) | (o ? 1 : 2 + ch % 3));
            reg(&ym, 0x40 + off, o ? 0x04 : 0x18);
            reg(&ym, 0x60 + off, 0xF3);
            reg(&ym, 0x80 + off, 0x24);
            reg(&ym, 0xE0 + off, ch & 3);
        }
        reg(&ym, 0xC0 + ch, 0x0C);
        reg(&ym, 0xA0 + ch, 0x44 + ch * 13);
        reg(&ym, 0xB0 + ch, 0x20 | (3 << 2) | 2);
    }
    for (size_t i = 0x400; i < g_rom.size(); i++) g_rom[i] = uint8_t(i * 37);
    g_rom[0x08 + 1] = 0x04;  // sample 1: 0x400 .. 0xFFFF
    g_rom[0x08 + 4] = 0xFF;
    g_rom[0x08 + 5] = 0xFF;

    auto mixer = std::make_unique<Mixer>();
    mixer->addSource([&](int n, int16_t* b) { ym3812_render(&ym, b, n); }, 0xFFFF);
    mixer->addSource([&](int n, int16_t* b) { okim6295_render(&oki, b, n); }, 0xFFFF);
    std::vector<int16_t> out(735);
    long frames = 0;
    for (auto _ : state) {
        if (!(okim6295_read_status(&oki, 0) & 1)) {
            okim6295_write(&oki, 0, 0x81);
            okim6295_write(&oki, 0, 0x10);
        }
        mixer->mix(735, out.data());
        benchmark::DoNotOptimize(out.data());
        frames++;
    }
    // One frame is 1/60 s of sound: the rate counter reads as "times real time".
    state.counters["x_realtime"] = benchmark::Counter(double(frames) / 60.0, benchmark::Counter::kIsRate);
    ym3812_end(&ym);
}
BENCHMARK(BM_FirstBoardSound)->Unit(benchmark::kMicrosecond);

// The YM3812 alone with the register set of the board's stress sound program (nine held FM
// voices with feedback), 1,470 samples a call as the board asks for them.
void BM_Ym3812StressVoices(benchmark::State& state) {
    static const uint8_t kOps[9][2] = {{0x00, 0x03}, {0x01, 0x04}, {0x02, 0x05}, {0x08, 0x0B}, {0x09, 0x0C},
                                       {0x0A, 0x0D}, {0x10, 0x13}, {0x11, 0x14}, {0x12, 0x15}};
    static const uint8_t kFnum[9] = {0x50, 0x75, 0x9A, 0xBF, 0xE4, 0x09, 0x2E, 0x53, 0x78};
    static const uint8_t kBlock[9] = {0x2D, 0x31, 0x35, 0x2D, 0x31, 0x36, 0x2E, 0x32, 0x36};
    _ym3812_state ym;
    ym3812_init(&ym, 3579545, 44100);
    for (int ch = 0; ch < 9; ch++) {
        for (int o = 0; o < 2; o++) {
            int off = kOps[ch][o];
            reg(&ym, 0x20 + off, 0x21);
            reg(&ym, 0x40 + off, o ? 0x00 : 0x10);
            reg(&ym, 0x60 + off, 0xF4);
            reg(&ym, 0x80 + off, 0x24);
        }
        reg(&ym, 0xC0 + ch, 0x0E);
        reg(&ym, 0xA0 + ch, kFnum[ch]);
        reg(&ym, 0xB0 + ch, kBlock[ch]);
    }
    std::vector<int16_t> out(1470);
    long samples = 0;
    for (auto _ : state) {
        ym3812_render(&ym, out.data(), (int)out.size());
        benchmark::DoNotOptimize(out.data());
        samples += (long)out.size();
    }
    state.counters["x_realtime"] = benchmark::Counter(double(samples) / 44100.0, benchmark::Counter::kIsRate);
    ym3812_end(&ym);
}
BENCHMARK(BM_Ym3812StressVoices)->Unit(benchmark::kMicrosecond);

}  // namespace
