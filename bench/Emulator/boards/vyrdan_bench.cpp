// The first board run unthrottled on a stress program: both V30s never idle, the full sprite
// list in both passes, every tile of every layer rewritten (and decoded) each frame, all YM3812
// channels and all OKIM6295 voices sounding. The counter "x60" is the speed as a multiple of the
// board's 60 frames a second (goal: at least 40).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Emulator/boards/vyrdan/VyrdanBoard.h"
#include "Emulator/boards/vyrdan/VyrdanEmulator.h"
#include "Emulator/config/AppConfig.h"
#include "Emulator/runtime/AudioSystem.h"
#include "Emulator/runtime/Emulator.h"

namespace {

class NullAudio : public AudioSystem<short> {
protected:
    bool openOutput() override { return true; }
    void closeOutput() override {}
    void frameHook() override {}
    void resumeOutput() override {}
    void pauseOutput() override {}
    void freeChunks() override {}
};

std::vector<uint8_t> readWhole(const std::string& path) {
    std::vector<uint8_t> data;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        uint8_t buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.insert(data.end(), buf, buf + n);
        std::fclose(f);
    }
    return data;
}

bool writeWhole(const std::string& path, const std::vector<uint8_t>& data) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    return std::fclose(f) == 0 && ok;
}

uint64_t fnv1a(uint64_t h, const void* data, size_t n) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < n; i++) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

// Writes the stress ROM set under a new resource root; returns the root, or "" on failure.
std::string makeRomSet() {
    char root[] = "/tmp/vyrdan-bench-XXXXXX";
    if (!mkdtemp(root)) return "";
    std::string dir = std::string(root) + "/roms/vyrdan";
    if (std::system(("mkdir -p '" + dir + "'").c_str()) != 0) return "";
    std::vector<uint8_t> files[VYRDAN_ROM_COUNT];
    files[VYRDAN_ROM_MAIN] = readWhole(VYRDAN_STRESS_DIR "/vyrdan_stress_main.bin");
    files[VYRDAN_ROM_SUB] = readWhole(VYRDAN_STRESS_DIR "/vyrdan_stress_sub.bin");
    files[VYRDAN_ROM_AUDIO] = readWhole(VYRDAN_STRESS_DIR "/vyrdan_stress_audio.bin");
    // Phrase 1: 48 KB of varied ADPCM nibbles.
    files[VYRDAN_ROM_OKI].assign(0x10000, 0);
    uint8_t* e = files[VYRDAN_ROM_OKI].data() + 8;
    e[0] = 0x00, e[1] = 0x04, e[2] = 0x00, e[3] = 0x00, e[4] = 0xFF, e[5] = 0xFF;
    uint32_t seed = 12345;
    for (uint32_t i = 0x400; i < 0x10000; i++) {
        seed = seed * 1103515245u + 12345u;
        files[VYRDAN_ROM_OKI][i] = (uint8_t)(seed >> 16);
    }
    // Opaque graphics (pens 0-14) so every layer writes every pixel.
    for (int g = VYRDAN_ROM_GFX1; g <= VYRDAN_ROM_GFX4; g++) {
        files[g].resize(vyrdan_rom_size[g]);
        for (size_t i = 0; i < files[g].size(); i++) files[g][i] = (uint8_t)((i * 7 + i / 256) % 15);
    }
    for (int i = 0; i < VYRDAN_ROM_COUNT; i++) {
        if (files[i].size() != vyrdan_rom_size[i]) return "";
        if (!writeWhole(dir + "/" + vyrdan_rom_file[i], files[i])) return "";
    }
    return root;
}

void BM_VyrdanStressFrame(benchmark::State& state) {
    std::string root = makeRomSet();
    if (root.empty()) {
        state.SkipWithError("cannot build the stress ROM set");
        return;
    }
    setenv("VY_RESOURCE_DIR", root.c_str(), 1);
    AppConfig::getInstance()->setEdition(7);
    NullAudio audio;
    vyrdan_set_audio_output(&audio);
    VyrdanEmulator board;
    Emulator::Boot(&board, "vyrdan");
    if (!board.isReady()) {
        state.SkipWithError("the board refused the stress ROM set");
        return;
    }
    std::vector<uint16_t> screen(224 * 256);
    std::vector<short> sound(1470);
    // Warm-up frames double as a fingerprint of the output: a speed change that alters a pixel, a
    // sample or a state byte shows up as a different digest.
    uint64_t digest = 1469598103934665603ull;
    for (int i = 0; i < 300; i++) {
        board.runFrame(1, 0, 1);
        board.render(screen.data(), 224);
        int got = audio.read(sound.data(), 1470);
        digest = fnv1a(digest, screen.data(), screen.size() * sizeof screen[0]);
        if (got > 0) digest = fnv1a(digest, sound.data(), (size_t)got * sizeof sound[0]);
    }
    std::vector<uint8_t> block((size_t)vyrdan_state_size());
    vyrdan_save_state(vyrdan_current, block.data(), (int)block.size());
    digest = fnv1a(digest, block.data(), block.size());
    std::fprintf(stderr, "vyrdan stress digest after 300 frames: %016llx\n", (unsigned long long)digest);
    for (auto _ : state) {
        board.runFrame(1, 0, 1);
        board.render(screen.data(), 224);
        // Drain what the sound device takes in one frame (44,100 / 60 samples), so the ring settles
        // where it does in play and each frame renders one frame of sound, as in the game.
        audio.read(sound.data(), 735);
    }
    state.counters["x60"] = benchmark::Counter((double)state.iterations() / 60.0, benchmark::Counter::kIsRate);
    Emulator::Boot(nullptr, "");
    vyrdan_set_audio_output(nullptr);
    std::system(("rm -rf '" + root + "'").c_str());
}
BENCHMARK(BM_VyrdanStressFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
