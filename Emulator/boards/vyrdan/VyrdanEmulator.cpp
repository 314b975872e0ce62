// The first game's board: ROM loading, init, reset and end, and its answers to the runner.
#include "Emulator/boards/vyrdan/VyrdanEmulator.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Emulator/boards/vyrdan/Mixer.h"
#include "Emulator/boards/vyrdan/VyrdanBoard.h"
#include "Emulator/boards/vyrdan/VyrdanClocks.h"
#include "Emulator/config/AppConfig.h"
#include "Emulator/config/FilePaths.h"
#include "Emulator/config/GameSetupRange.h"
#include "Emulator/devices/RomFile.h"
#include "Emulator/runtime/AudioSystemSDLMixer.h"
#include "Emulator/runtime/Emulator.h"
#include "Emulator/runtime/NetplaySession.h"
#include "engine/base/GxUserDefault.h"
#include "game/services/SaveFiles.h"
#include "engine/base/GxLog.h"
#include "log/Log.h"

uint8_t* vyrdan_rom[VYRDAN_ROM_COUNT] = {};

namespace {

AudioSystem<short>* g_audio_override = nullptr;
AudioSystem<short>* g_audio_in_use = nullptr;

AudioSystem<short>* process_audio_output() {
    static AudioSystemSDLMixer<short> output;
    return &output;
}

const char* const kPathLines[VYRDAN_ROM_COUNT] = {
    "maincpu_rom_path : %s\n", "subcpu_rom_path : %s\n", "audiocpu_rom_path : %s\n", "oki_rom_path : %s\n",
    "gfx1_rom_path : %s\n",    "gfx2_rom_path : %s\n",   "gfx3_rom_path : %s\n",     "gfx4_rom_path : %s\n"};

// Reads exactly size bytes of the file into a new buffer; null (with a line naming the file and
// what is wrong with it, also put in *why) when the file is missing, out of reach, a folder or
// shorter, so the boot can be refused before any code runs. The player gets the reason at every
// try; the line is printed once a run for the same file and reason.
uint8_t* load_rom(const std::string& path, const char* name, uint32_t size, std::string* why) {
    uint8_t* buffer = static_cast<uint8_t*>(std::malloc(size));
    std::string problem = buffer ? readRomFile(path.c_str(), buffer, size) : "cannot be read (out of memory)";
    if (problem.empty()) return buffer;
    std::free(buffer);
    const std::string reason = std::string("ROM file ") + name + " " + problem;
    // A missing file has no path: its name, in the reason, keys it.
    vy::log::warningOnce("vyrdan_init : " + reason + " " + path, "vyrdan_init : %s, boot refused\n", reason.c_str());
    if (why) *why = reason;
    return nullptr;
}

void free_roms() {
    for (auto& r : vyrdan_rom) {
        std::free(r);
        r = nullptr;
    }
}

void setup_nec(nec_state*& cpu, bool main) {
    cpu = static_cast<nec_state*>(std::calloc(1, sizeof(nec_state)));
    nec_init(cpu);
    nec_read_byte_fn rb = main ? vyrdan_main_read_byte : vyrdan_sub_read_byte;
    cpu->spare_read_byte_1 = rb;
    cpu->spare_read_byte_2 = rb;
    cpu->read_byte = rb;
    cpu->write_byte = main ? vyrdan_main_write_byte : vyrdan_sub_write_byte;
    cpu->read_word = main ? vyrdan_main_read_word : vyrdan_sub_read_word;
    cpu->write_word = main ? vyrdan_main_write_word : vyrdan_sub_write_word;
    cpu->get_fetch_region = main ? vyrdan_main_fetch_base : vyrdan_sub_fetch_base;
    // The board's own plain RAM (no access side effects) is read and written by the core itself;
    // it lives in the record that owns the CPUs, so the pointers stay valid as long as they do.
    vyrdan_board* b = vyrdan_current;
    if (main) {
        nec_map_direct(cpu, 0x0000, sizeof b->work_ram, b->work_ram, b->work_ram);
        nec_map_direct(cpu, 0x7000, sizeof b->sprite_ram, b->sprite_ram, b->sprite_ram);
        nec_map_direct(cpu, 0xA000, sizeof b->shared_ram, b->shared_ram, b->shared_ram);
    } else {
        nec_map_direct(cpu, 0x0000, sizeof b->sub_ram, b->sub_ram, b->sub_ram);
        nec_map_direct(cpu, 0x4000, sizeof b->shared_ram, b->shared_ram, b->shared_ram);
    }
}

void free_parts(vyrdan_board* b) {
    std::free(b->maincpu);
    std::free(b->subcpu);
    b->maincpu = b->subcpu = nullptr;
    if (b->audiocpu) {
        z80_end();
        std::free(b->audiocpu);
        b->audiocpu = nullptr;
    }
    if (b->ym3812) {
        ym3812_end(b->ym3812);
        delete b->ym3812;
        b->ym3812 = nullptr;
    }
    delete b->okim6295;
    b->okim6295 = nullptr;
    delete b->mixer;
    b->mixer = nullptr;
}

}  // namespace

AudioSystem<short>* vyrdan_audio_output() {
    if (g_audio_in_use) return g_audio_in_use;
    return g_audio_override ? g_audio_override : process_audio_output();
}

void vyrdan_set_audio_output(AudioSystem<short>* output) { g_audio_override = output; }

bool vyrdan_init(std::string* why) {
    std::string paths[VYRDAN_ROM_COUNT];
    getVyrdanRomPaths(paths);
    return vyrdan_init_from(paths, why);
}

bool vyrdan_init_from(const std::string paths[VYRDAN_ROM_COUNT], std::string* why) {
    vyrdan_board* b = vyrdan_current;
    g2d::debugLog("vyrdan_init\n");
    g2d::debugLog("vyrdan_init : 2\n");
    std::memset(b, 0, sizeof *b);

    b->audiocpu = static_cast<z80_state*>(std::calloc(1, sizeof(z80_state)));
    z80_init(b->audiocpu);
    b->audiocpu->fetch_opcode = vyrdan_z80_read;
    b->audiocpu->fetch_argument = vyrdan_z80_read;
    b->audiocpu->read_memory = vyrdan_z80_read;
    b->audiocpu->write_memory = vyrdan_z80_write;

    b->ym3812 = new _ym3812_state();
    ym3812_init(b->ym3812, kVyrdanSoundClock, kVyrdanSampleRate, vyrdan_ym3812_irq);
    b->okim6295 = new _okim6295_state();
    okim6295_init(b->okim6295, kVyrdanOkiClock);
    okim6295_set_pin7(b->okim6295, 1);
    b->okim6295->rom_read = vyrdan_okim6295_rom_read;

    // The record's memories are part of it (zeroed above), Z80 RAM included.
    g2d::debugLog("vyrdan_init : loading roms\n");
    for (int i = 0; i < VYRDAN_ROM_COUNT; i++) g2d::debugLog(kPathLines[i], paths[i].c_str());
    free_roms();
    for (int i = 0; i < VYRDAN_ROM_COUNT; i++) {
        vyrdan_rom[i] = load_rom(paths[i], vyrdan_rom_file[i], vyrdan_rom_size[i], why);
        if (!vyrdan_rom[i]) {
            free_roms();
            free_parts(b);
            return false;
        }
    }

    setup_nec(b->maincpu, true);
    setup_nec(b->subcpu, false);

    b->mixer = new Mixer();
    _ym3812_state* ym = b->ym3812;
    _okim6295_state* oki = b->okim6295;
    b->mixer->addSource([ym](int n, int16_t* out) { ym3812_render(ym, out, n); }, 0xFFFF);
    b->mixer->addSource([oki](int n, int16_t* out) { okim6295_render(oki, out, n); }, 0xFFFF);
    Mixer* mixer = b->mixer;
    g_audio_in_use = g_audio_override ? g_audio_override : process_audio_output();
    g_audio_in_use->init(kVyrdanSampleRate, 1, kVyrdanSamplesPerFrame,
                         [mixer](int n, short* out) { mixer->mix(n, out); });
    // The chips render 735 samples every frame whatever the device has taken: what they render
    // moves their state (an ADPCM voice's end, which the sound CPU reads back), so a frame run
    // again by a rollback must render what it rendered the first time. The output side keeps
    // the device's pace.
    g_audio_in_use->lockToFrameRate(float(kVyrdanFrameRate));

    // Size of the YM3812's block in the state stream (it depends only on the chip's layout).
    std::vector<uint8_t> scratch(1 << 16);
    StateWriter scratchWriter(scratch.data(), scratch.size());
    ym3812_save_state(b->ym3812, scratchWriter);
    b->ym_state_size = (int)scratchWriter.offset();

    // A boot is a power-on: the watcher forgets the last game (its lives, bombs and stage would
    // otherwise read as a death, a bomb or a stage change of this one) and the latches between
    // the CPUs hold nothing; the reset then sets what the start of a game needs.
    vyrdan_watcher = vyrdan_watcher_state{};
    vyrdan_latch = kVyrdanLatchPowerOn;
    return true;
}

void vyrdan_reset() {
    vyrdan_board* b = vyrdan_current;
    vyrdan_watcher_state& w = vyrdan_watcher;
    g2d::debugLog("vyrdan_reset\n");
    g2d::GxUserDefault* settings = g2d::GxUserDefault::sharedUserDefault();
    w.player_count = clampPlayerCount(settings->getIntegerForKey("nb_simultaneous_players", 1));

    nec_reset(b->maincpu);
    nec_reset(b->subcpu);
    z80_reset(b->audiocpu);
    ym3812_reset(b->ym3812);
    okim6295_reset(b->okim6295);
    vyrdan_update_sound_irq(0);
    b->sound_bank = vyrdan_rom[VYRDAN_ROM_AUDIO] + 0x10000;
    vyrdan_map_z80_fetch(b);
    b->audiocpu->cycles_left = 0;

    std::memset(b->work_ram, 0, sizeof b->work_ram);
    std::memset(b->sub_ram, 0, sizeof b->sub_ram);
    std::memset(b->shared_ram, 0, sizeof b->shared_ram);
    std::memset(b->sprite_ram, 0, sizeof b->sprite_ram);
    std::memset(b->sprite_buffer, 0, sizeof b->sprite_buffer);
    std::memset(b->text_ram, 0, sizeof b->text_ram);
    std::memset(b->bg_ram, 0, sizeof b->bg_ram);
    std::memset(b->fg_ram, 0, sizeof b->fg_ram);
    std::memset(b->palette_ram, 0, sizeof b->palette_ram);
    std::memset(b->scroll_regs, 0, sizeof b->scroll_regs);
    std::memset(b->bg_bitmap, 0, sizeof b->bg_bitmap);
    std::memset(b->fg_bitmap, 0, sizeof b->fg_bitmap);
    std::memset(b->text_bitmap, 0, sizeof b->text_bitmap);
    std::memset(b->palette_rgb565, 0, sizeof b->palette_rgb565);
    std::memset(b->bg_dirty, 1, sizeof b->bg_dirty);
    std::memset(b->fg_dirty, 1, sizeof b->fg_dirty);
    std::memset(b->text_dirty, 1, sizeof b->text_dirty);
    b->coin_latch = 0;
    std::memset(b->input_ports, 0xFF, sizeof b->input_ports);

    const int play_mode = AppConfig::getInstance()->getPlayMode();
    const int difficulty = Emulator::GetDifficulty();
    const bool stage_start = play_mode != 0 && Emulator::GetStage() != 0;
    w.carrier_start = !stage_start;
    std::string name = "roms/vyrdan/vyrdan";
    if (w.player_count != 1) name += "_2p";
    name += stage_start ? "_saveState" : "_porte_avion";
    name += difficulty == 0 ? "_medium" : "_very_hard";
    Emulator::getInstance()->loadStateFile(name.c_str(), nullptr);

    g2d::debugLog("Mission selected : %d\n", Emulator::GetStage());
    b->work_ram[0x402] = (uint8_t)Emulator::GetStage();

    if (play_mode == 2) {
        w.infinite_credits = true;
        b->work_ram[0x404] = 99;
    } else {
        w.infinite_credits = false;
        if (difficulty == 0) b->work_ram[0x404] = 4;
        else if (difficulty == 1) b->work_ram[0x404] = 3;
        else if (difficulty == 2) b->work_ram[0x404] = 10;
    }

    int lives = g2d::GxUserDefault::sharedUserDefault()->getIntegerForKey("nbLives", 5);
    if (lives != 3) lives = 5;
    w.lives_setting = lives;
    w.lives_applied = false;
    b->work_ram[0xBC4] = (uint8_t)lives;

    uint32_t high = b->work_ram[0xC27] | b->work_ram[0xC28] << 8 | b->work_ram[0xC29] << 16;
    if (difficulty >= 0 && difficulty <= 7) {
        uint32_t s = (uint32_t)readSaveFileInt(difficulty, "vyrdan_highscores") & 0xFFFFFF;
        if (s > high) {
            for (int i = 0; i < 3; i++) {
                b->work_ram[0xC27 + i] = (uint8_t)(s >> (8 * i));
                b->work_ram[0xC81 + i] = (uint8_t)(s >> (8 * i));
            }
        }
    }

    w.last_stage = 0;
    w.carrier_frames = 0;
}

void vyrdan_end() {
    g2d::debugLog("vyrdan_end\n");
    if (g_audio_in_use) {
        g_audio_in_use->pause();
        g_audio_in_use->close();
        g_audio_in_use = nullptr;
    }
    if (vyrdan_current) free_parts(vyrdan_current);
    free_roms();
}

// ---- Contract ----

void VyrdanEmulator::pauseAudio() {
    if (board_) vyrdan_audio_output()->pause();
}
void VyrdanEmulator::resetAudio() {
    if (board_) vyrdan_audio_output()->reset();
}
void VyrdanEmulator::playAudio() {
    if (board_) vyrdan_audio_output()->play();
}

void VyrdanEmulator::init(const char*, int) {
    g2d::debugLog("VyrdanEmulator::init begin\n");
    AppConfig::getInstance()->setGameId(7);
    if (board_) shutdown();
    board_ = static_cast<vyrdan_board*>(std::calloc(1, sizeof(vyrdan_board)));
    vyrdan_current = board_;
    Emulator::getInstance()->getFrameBuffer()->init(224, 256);
    bootFailure_.clear();
    if (!vyrdan_init(&bootFailure_)) {
        std::free(board_);
        board_ = nullptr;
        vyrdan_current = nullptr;
        return;
    }
    vyrdan_reset();
    int d = Emulator::IsIntroMode() ? -1 : Emulator::GetDifficulty();
    NetplaySession::getInstance()->startSingleplayer();
    Emulator::SetDifficulty(d);
}

void VyrdanEmulator::shutdown() {
    if (!board_) return;
    vyrdan_current = board_;
    vyrdan_end();
    std::free(board_);
    board_ = nullptr;
    vyrdan_current = nullptr;
}

void VyrdanEmulator::setPlayerInput(int player, uint32_t buttons) {
    if (!board_) return;
    vyrdan_current = board_;
    vyrdan_set_player_input(player, buttons);
}

void VyrdanEmulator::pointerDown(int, int x, int y) {
    if (!board_) return;
    vyrdan_current = board_;
    vyrdan_pointer_down(x, y);
}

void VyrdanEmulator::pointerMove(int player, uint16_t x, uint16_t y) {
    if (!board_ || player != 1) return;
    vyrdan_current = board_;
    vyrdan_drag_ship(Emulator::IsFastTouch(), (float)x / 255.0f, (float)y / 255.0f);
}

void VyrdanEmulator::runFrame(int render, int, int fillAudio) {
    if (!board_) return;
    vyrdan_current = board_;
    vyrdan_audio_output()->generate(fillAudio != 0);
    vyrdan_run_frame();
    vyrdan_watcher.skip_draw = !render;
}

void VyrdanEmulator::render(uint16_t* pixels, int rowLength) {
    if (!pixels || rowLength < 224) return;
    if (!board_) {
        // A refused boot shows black rather than whatever the frame buffer held.
        std::memset(pixels, 0, sizeof(uint16_t) * (size_t)rowLength * 256);
        return;
    }
    vyrdan_current = board_;
    board_->target = pixels;
    board_->target_row = rowLength;
    if (!vyrdan_watcher.skip_draw) vyrdan_draw_screen();
}

bool VyrdanEmulator::loadState(const unsigned char* data, int size, int, void*) {
    if (!board_) return false;
    vyrdan_current = board_;
    return vyrdan_load_state(board_, data, size) > 0;
}

int VyrdanEmulator::getStateLength() {
    if (!board_) return getStateSize();
    vyrdan_current = board_;
    return vyrdan_state_size();
}

int VyrdanEmulator::saveRollbackRecord(unsigned char* out, int capacity) {
    return board_ ? vyrdan_save_rollback_record(out, capacity) : 0;
}

void VyrdanEmulator::loadRollbackRecord(const unsigned char* in, int length) {
    if (board_) vyrdan_load_rollback_record(in, length);
}

bool VyrdanEmulator::saveState(unsigned char* buffer, int* size, int, void*) {
    if (!board_ || !size) return false;
    vyrdan_current = board_;
    int n = vyrdan_save_state(board_, buffer, *size);
    *size = n;
    return n > 0;
}
