// The sequels' board run unthrottled on a stress load: an i386 that never idles, a running
// Z80, all twelve YMF271 groups sounding, and a full picture with 256 sprites every frame.
// Reports frames per host second as a multiple of the board's 54 frames per second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "Emulator/boards/korunspi/KorunSPIBoard.h"

namespace {

bool noIntro() { return false; }
int zero() { return 0; }
int one() { return 1; }
void none(int) {}
void none2(int, int) {}
void noneB(bool) {}
bool no() { return false; }
void nothing() {}
bool noLoad(const char*) { return false; }
int settingInt(const char*, int d) { return d; }
bool settingBool(const char*, bool d) { return d; }
int noScore(int, const char*) { return 0; }

void quietHost() {
    // Fields by name: the table grows as the board asks the host for more.
    korunspi_host = {};
    korunspi_host.is_intro_mode = noIntro;
    korunspi_host.get_difficulty = zero;
    korunspi_host.get_stage = one;
    korunspi_host.get_stage_index = zero;
    korunspi_host.get_play_mode = zero;
    korunspi_host.on_achievement = none;
    korunspi_host.on_high_score = none2;
    korunspi_host.schedule_game_over = none;
    korunspi_host.schedule_end_intro = none;
    korunspi_host.set_game_completed = noneB;
    korunspi_host.set_touch_move_blocked = noneB;
    korunspi_host.is_touch_move_blocked = no;
    korunspi_host.user_pause = nothing;
    korunspi_host.is_autofire = no;
    korunspi_host.get_autofire_phase = zero;
    korunspi_host.set_autofire_phase = none;
    korunspi_host.is_fast_touch = no;
    korunspi_host.load_state_file = noLoad;
    korunspi_host.setting_int = settingInt;
    korunspi_host.setting_bool = settingBool;
    korunspi_host.read_high_score = noScore;
}

uint64_t fnv1a(uint64_t h, const void* data, size_t n) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < n; i++) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

void setUpStress(korunspi_board* b) {
    // i386 (real mode from the reset vector): add, store and count in RAM, forever.
    std::vector<uint8_t>& rom = korunspi_rom.program;
    const uint8_t loop[] = {0xA1, 0x00, 0x09, 0x05, 0x03, 0x00, 0xA3, 0x00, 0x09,
                            0xFF, 0x06, 0x02, 0x09, 0xD1, 0xC0, 0x31, 0xC3, 0xEB, 0xED};
    std::memcpy(&rom[0x1FF000], loop, sizeof loop);
    rom[0x1FFFF0] = 0xE9;  // jmp near 0xF000
    rom[0x1FFFF1] = 0x0D;
    rom[0x1FFFF2] = 0xF0;
    i386_reset(&b->i386);
    korunspi_install_callbacks(b);
    // Z80: INC HL / LD (0x1000),HL / JR back.
    const uint8_t z80[] = {0x23, 0x22, 0x00, 0x10, 0x18, 0xFA};
    std::memcpy(b->z80_ram, z80, sizeof z80);
    z80_reset(&b->z80);
    korunspi_flag.z80_running = 1;
    // YMF271: every group a four-operator voice.
    for (int g = 0; g < 12; ++g) {
        int nibble = g + g / 3;
        auto fm = [&](int bank, int type, int value) {
            ymf271_write(&b->ymf271, 2 * bank, uint8_t(type << 4 | nibble));
            ymf271_write(&b->ymf271, 2 * bank + 1, uint8_t(value));
        };
        for (int bank = 0; bank < 4; ++bank) {
            fm(bank, 11, 0);
            fm(bank, 4, 10);
            fm(bank, 3, 1);
            fm(bank, 5, 0x1F);
        }
        fm(0, 12, 3);
        fm(0, 13, 0x22);
        fm(0, 10, 0x40 | (g & 7));
        fm(0, 9, 0x80);
        fm(0, 0, 1);
    }
    // Video: palette, all layers, 256 one-tile sprites.
    for (int i = 0; i < int(KORUN_PALETTE_ENTRIES); ++i) b->palette[i] = (b->palette[i] & 0x10000) | uint32_t(i * 7);
    for (size_t i = 0; i < korunspi_rom.spr_gfx.size(); ++i) korunspi_rom.spr_gfx[i] = uint8_t(i % 61);
    for (size_t i = 0; i < korunspi_rom.bg_gfx.size(); ++i) korunspi_rom.bg_gfx[i] = uint8_t(i % 60);
    for (size_t i = 0; i < korunspi_rom.text_gfx.size(); ++i) korunspi_rom.text_gfx[i] = uint8_t(i % 32);
    for (int i = 0; i < 256; ++i) {
        uint32_t w0 = uint32_t(1 + i % 200) << 16 | uint32_t(i & 63) | uint32_t(i & 3) << 6;
        uint32_t w1 = uint32_t((i * 37) & 0x3FF) | uint32_t((i * 11) & 0xFF) << 16;
        for (int k = 0; k < 4; ++k) {
            b->sprite_ram[8 * i + k] = uint8_t(w0 >> (8 * k));
            b->sprite_ram[8 * i + 4 + k] = uint8_t(w1 >> (8 * k));
        }
    }
}

void BM_KorunSPIFrames(benchmark::State& state) {
    quietHost();
    korunspi_board* b = new korunspi_board();
    korunspi_prepare_bare(b, KORUN_GAME_VYFI2);
    setUpStress(b);
    std::vector<int16_t> sound(816 * 2);
    std::vector<uint16_t> frame(320 * 240);
    // Warm-up frames double as a fingerprint of the output: a speed change that alters a pixel, a
    // sample or a state byte shows up as a different digest.
    uint64_t digest = 1469598103934665603ull;
    for (int i = 0; i < 300; ++i) {
        ymf271_update(&b->ymf271, 816, sound.data());
        korunspi_run_frame(b);
        b->scroll[0]++;
        korunspi_render(b, frame.data(), 320, false);
        digest = fnv1a(digest, sound.data(), sound.size() * sizeof sound[0]);
        digest = fnv1a(digest, frame.data(), frame.size() * sizeof frame[0]);
    }
    std::vector<uint8_t> block(korunspi_state_size());
    korunspi_save_state(b, block.data(), block.size());
    digest = fnv1a(digest, block.data(), block.size());
    std::fprintf(stderr, "korunspi stress digest after 300 frames: %016llx\n", (unsigned long long)digest);
    int64_t frames = 0;
    for (auto _ : state) {
        ymf271_update(&b->ymf271, 816, sound.data());
        korunspi_run_frame(b);
        b->scroll[0]++;  // the layers move every frame
        korunspi_render(b, frame.data(), 320, false);
        benchmark::DoNotOptimize(frame.data());
        ++frames;
    }
    state.counters["x54"] = benchmark::Counter(double(frames) / 54.0, benchmark::Counter::kIsRate);
    korunspi_end(b);
    delete b;
}
BENCHMARK(BM_KorunSPIFrames)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
