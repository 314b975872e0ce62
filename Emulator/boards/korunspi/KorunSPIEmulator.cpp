// Sequel board: boot, reset and shutdown, and the operations the runner calls.
#include "Emulator/boards/korunspi/KorunSPIEmulator.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Emulator/boards/korunspi/KorunSPIBoard.h"
#include "Emulator/boards/korunspi/KorunSPIClocks.h"
#include "Emulator/config/AppConfig.h"
#include "Emulator/config/FilePaths.h"
#include "Emulator/config/GameSetupRange.h"
#include "Emulator/devices/RomFile.h"
#include "Emulator/runtime/AudioSystemSDLMixer.h"
#include "Emulator/runtime/Emulator.h"
#include "Emulator/runtime/EmulatorHandler.h"
#include "Emulator/runtime/NetplaySession.h"
#include "engine/base/GxUserDefault.h"
#include "game/services/SaveFiles.h"
#include "engine/base/GxLog.h"
#include "log/Log.h"

// ---- The runner as the board sees it --------------------------------------------------------

namespace {
// Lambdas that need the runner's instance methods reach it through this singleton getter.
Emulator* runner() { return Emulator::getInstance(); }
// These two read a user setting and return def when the key has no stored value; they are bound
// directly as the host's setting_int and setting_bool.
int userInt(const char* key, int def) { return g2d::GxUserDefault::sharedUserDefault()->getIntegerForKey(key, def); }
bool userBool(const char* key, bool def) { return g2d::GxUserDefault::sharedUserDefault()->getBoolForKey(key, def); }
}  // namespace

// The table of runner hooks the board calls; its entries are filled by korunspi_bind_runner_host,
// and tests may overwrite single entries afterwards.
korunspi_host_api korunspi_host;

// Points every host entry at the runner; calling it again restores the runner bindings after a
// test has swapped in fakes.
void korunspi_bind_runner_host() {
    korunspi_host.is_intro_mode = [] { return Emulator::IsIntroMode(); };
    korunspi_host.get_difficulty = [] { return Emulator::GetDifficulty(); };
    korunspi_host.get_stage = [] { return Emulator::GetStage(); };
    korunspi_host.get_stage_index = [] { return Emulator::GetStageIndex(); };
    korunspi_host.get_play_mode = [] { return AppConfig::getInstance()->getPlayMode(); };
    korunspi_host.on_achievement = [](int code) { Emulator::onAchievement(code); };
    korunspi_host.on_high_score = [](int score, int player) { Emulator::onHighScore(score, player); };
    korunspi_host.schedule_game_over = [](int frames) { runner()->scheduleGameOver(frames); };
    korunspi_host.schedule_end_intro = [](int frames) { runner()->scheduleEndIntro(frames); };
    korunspi_host.set_game_completed = [](bool c) { Emulator::SetGameCompleted(c); };
    korunspi_host.set_touch_move_blocked = [](bool b) { Emulator::SetTouchMoveBlocked(b); };
    korunspi_host.is_touch_move_blocked = [] { return Emulator::IsTouchMoveBlocked(); };
    korunspi_host.user_pause = [] { runner()->userPause(); };
    // The two atomics are shared with the front end: mission_end raises the pending flag, and
    // exchange(false) reads and clears the stage request in one step, so a request is taken once.
    korunspi_host.mission_end = [] { missionEndPending.store(true); };
    korunspi_host.take_stage_request = [] { return nextStageRequested.exchange(false); };
    korunspi_host.is_autofire = [] { return runner()->isAutofire(); };
    korunspi_host.get_autofire_phase = [] { return runner()->getAutofirePhase(); };
    korunspi_host.set_autofire_phase = [](int p) { runner()->setAutofirePhase(p); };
    korunspi_host.is_fast_touch = [] { return Emulator::IsFastTouch(); };
    // The watcher stays silent while the netplay session replays frames.
    korunspi_host.is_resimulating = [] { return NetplaySession::getInstance()->isResimulating(); };
    // Into this board's record: the runner hands the record back to this board's loadState.
    korunspi_host.load_state_file = [](const char* name) { return runner()->loadStateFile(name, korunspi_current); };
    korunspi_host.setting_int = userInt;
    korunspi_host.setting_bool = userBool;
    // The save-file value is narrowed to int.
    korunspi_host.read_high_score = [](int d, const char* name) { return int(readSaveFileInt(d, name)); };
}

namespace {
// A file-scope object whose constructor binds the host during static initialisation, so the board
// works without an explicit bind call.
struct BindAtStart {
    BindAtStart() { korunspi_bind_runner_host(); }
} bindAtStart;

// A refused boot names the file and its set (the line printed and, for the player, *why); a
// missing file has no path, so the folder it was looked for in is given instead. The player gets
// the alert at every try; the line is printed once a run for the same file and reason.
void refuseBoot(std::string* why, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The message is cut to fit the 1024-byte buffer. The warning is keyed by the message text itself,
// so the same file and reason print once per run, while why, when given, is overwritten on every
// refusal.
void refuseBoot(std::string* why, const char* format, ...) {
    char reason[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(reason, sizeof reason, format, args);
    va_end(args);
    vy::log::warningOnce(std::string("korunspi: ") + reason, "korunspi: %s\n", reason);
    if (why) *why = reason;
}

// The file is named as set name plus suffix, with the set's folder given because no path exists.
void reportMissing(const SequelRomSet& set, const char* suffix, std::string* why) {
    refuseBoot(why, "missing ROM file %s%s of set %s (in %s)", set.name.c_str(), suffix, set.name.c_str(),
               set.folder.c_str());
}

// Reads the first `size` bytes of a file; a file that cannot give them is refused with a message
// saying why (missing, out of reach, a folder, too short).
bool readRom(const SequelRomSet& set, const std::string& path, std::vector<uint8_t>& buffer, uint32_t size,
             const char* suffix, std::string* why) {
    // The buffer is sized and zeroed before reading; on failure it is emptied so no partial ROM
    // stays behind.
    buffer.assign(size, 0);
    const std::string problem = readRomFile(path.c_str(), buffer.data(), size);
    if (problem.empty()) return true;
    buffer.clear();
    // readRomFile returns a description of the problem; the missing case is reported by folder,
    // every other problem with the path.
    if (problem == kRomFileMissing)
        reportMissing(set, suffix, why);
    else
        refuseBoot(why, "ROM file %s %s", path.c_str(), problem.c_str());
    return false;
}

// Gives the set name used in save-state paths, or an empty string for a game with no set.
const char* setName(int game) {
    const SequelRomSetInfo* set = sequelRomSetOf(game);
    return set ? set->name : "";
}

// ymf271_init takes sound_rom's data pointer and size, so sound_rom must already have its final
// size; both callers assign it before calling. Tilemaps are built last.
void createDevices(korunspi_board* b) {
    i386_init(&b->i386);
    z80_init(&b->z80);
    eeprom_attach(b->eeprom, &eeprom_board_config);
    flash_create(b->flash0);
    flash_create(b->flash1);
    ymf271_callbacks cb{korunspi_flash_read, korunspi_flash_write, korunspi_ymf271_irq};
    ymf271_init(&b->ymf271, cb, b->sound_rom.data(), b->sound_rom.size(), kKorunYmf271Clock);
    korunspi_build_tilemaps(b);
}
}  // namespace

// Program ROM is resized only when its size differs and graphics only when empty, so ROMs already
// loaded are kept. Callbacks are installed before and after the i386 reset, in the same order
// korunspi_reset uses.
void korunspi_prepare_bare(korunspi_board* b, int game) {
    korunspi_current = b;
    b->game = game;
    b->sound_rom.assign(KORUN_SOUND_ROM_SIZE, 0);
    b->sample_buffer.assign(KORUN_SAMPLE_BUFFER_SIZE, 0);
    if (korunspi_rom.program.size() != KORUN_PROGRAM_SIZE) korunspi_rom.program.assign(KORUN_PROGRAM_SIZE, 0);
    if (korunspi_rom.text_gfx.empty()) korunspi_rom.text_gfx.assign(KORUN_TEXT_GFX_SIZE, 0);
    if (korunspi_rom.spr_gfx.empty()) korunspi_rom.spr_gfx.assign(0x10000, 0);
    if (korunspi_rom.bg_gfx.empty()) korunspi_rom.bg_gfx.assign(0x10000, 0);
    // The first game gets 0x600000 bytes of background, the others 0x900000.
    b->background_size = game == KORUN_GAME_VYFI ? 0x600000 : 0x900000;
    createDevices(b);
    i386_fetch_provider = korunspi_fetch_region;
    korunspi_install_callbacks(b);
    i386_reset(&b->i386);
    korunspi_install_callbacks(b);
    z80_reset(&b->z80);
    ymf271_reset(&b->ymf271);
    b->player_inputs = 0xFFFFFFFF;
    b->system_inputs = 0xFFFFFFBF;
}

// Files are read in a fixed order; the first failure stops the boot, leaves its reason in why and
// empties the process-wide ROM buffers. Devices created before a flash failure remain on the
// board, so the caller must still call korunspi_end.
bool korunspi_init(korunspi_board* b, const char* name, std::string* why) {
    g2d::debugLog("korunspi_init");
    korunspi_flag.z80_running = 0;
    korunspi_flag.i386_idle = 0;
    korunspi_current = b;
    int game = korunspi_game_from_name(name);
    if (!game) {
        refuseBoot(why, "unknown ROM set \"%s\"", name ? name : "");
        return false;
    }
    b->game = game;
    b->sample_buffer.assign(KORUN_SAMPLE_BUFFER_SIZE, 0);
    // The files of the set being booted, whatever game id was current before.
    SequelRomSet set;
    getSequelRomSetOf(game, &set);
    // Three quarters of the background file, computed in 64 bits so the multiply cannot overflow:
    // 0x800000 bytes gives 0x600000.
    b->background_size = uint32_t(uint64_t(set.gfxdata2Size) * 3 / 4);
    b->sound_rom.assign(KORUN_SOUND_ROM_SIZE, 0);
    korunspi_roms& r = korunspi_rom;
    const char* const* suffix = kSequelRomSuffixes;
    // The || chain short-circuits, so files after a failed one are not read.
    if (set.programSize != KORUN_PROGRAM_SIZE ||
        !readRom(set, set.program, r.program, set.programSize, suffix[kSequelProgramFile], why) ||
        !readRom(set, set.gfxdata1, r.text_gfx, set.gfxdata1Size, suffix[kSequelGfxdata1File], why) ||
        !readRom(set, set.gfxdata2, r.bg_gfx, set.gfxdata2Size, suffix[kSequelGfxdata2File], why) ||
        !readRom(set, set.gfxdata3, r.spr_gfx, set.gfxdata3Size, suffix[kSequelGfxdata3File], why) ||
        !readRom(set, set.soundrom, b->sound_rom, KORUN_SOUND_ROM_SIZE, suffix[kSequelSoundromFile], why)) {
        r = korunspi_roms();
        return false;
    }
    createDevices(b);
    // A set without a flash path counts as a missing file; otherwise the device's own problem text
    // becomes why.
    auto loadFlash = [&](flash_device& f, const std::string& path, const char* suffix) {
        if (path.empty()) {
            reportMissing(set, suffix, why);
            return false;
        }
        // The device prints what was wrong with the file; the player is told the same.
        std::string problem;
        if (flash_load(f, path.c_str(), &problem)) return true;
        if (why) *why = problem;
        return false;
    };
    if (!loadFlash(b->flash0, set.flash0, suffix[kSequelFlash0File]) ||
        !loadFlash(b->flash1, set.flash1, suffix[kSequelFlash1File])) {
        r = korunspi_roms();
        return false;
    }
    // Audio is created only after every file has loaded, so a refused boot allocates none; the
    // callback has the chip render count sample frames into out.
    auto* audio = new AudioSystemSDLMixer<short>();
    ymf271_state* chip = &b->ymf271;
    audio->init(kKorunSampleRate, 2, kKorunSamplesPerFrame,
                [chip](int count, short* out) { ymf271_update(chip, count, out); });
    // The chip renders 816 sample frames every frame (44,064 a second at 54 frames a second);
    // the output stretches them to the device's 44,100 instead of asking the chip for more.
    audio->lockToFrameRate(float(kKorunFrameRate));
    b->audio = audio;
    // Marks the audio as the board's own, so korunspi_end deletes it.
    b->audio_owned = 1;
    korunspi_flag.game_over_sent = 0;
    korunspi_flag.last_level_seen = 0;
    // The level an earlier boot's game reached is no level of this one: an intro, whose reset
    // keeps the level memory, would report the difference as a level change.
    korunspi_flag.prev_level = 0;
    korunspi_flag.prev_stage = 0;
    korunspi_flag.prev_stage_index = 0;
    korunspi_flag.touch_control = 1;
    return true;
}

// Returns at once for any game outside 8..10, such as a board whose boot failed with game 0.
void korunspi_reset(korunspi_board* b) {
    g2d::debugLog("korunspi_reset");
    if (b->game < KORUN_GAME_VYFI || b->game > KORUN_GAME_VYJET) return;
    korunspi_flags& f = korunspi_flag;
    const korunspi_game_info& g = korunspi_info(b->game);
    // The player count setting is clamped before it picks the 1p or 2p start state.
    f.players = clampPlayerCount(korunspi_host.setting_int("nb_simultaneous_players", 1));
    korunspi_current = b;
    i386_fetch_provider = korunspi_fetch_region;
    korunspi_install_callbacks(b);
    i386_reset(&b->i386);
    korunspi_install_callbacks(b);
    f.z80_running = 0;
    f.i386_idle = 0;
    b->z80_window = 0;  // bank 0 is shown, though the bank number keeps its value
    // Remapped after the window reset so Z80 fetches follow bank 0.
    korunspi_map_z80_fetch(b);
    z80_reset(&b->z80);
    ymf271_reset(&b->ymf271);
    eeprom_reset(b->eeprom);
    b->port_400a = 0xFD;
    b->coin = 0xFF;
    b->player_inputs = 0xFFFFFFFF;
    b->system_inputs = 0xFFFFFFBF;
    // The three writes go to flash0 at address 0; the third value is the program ROM byte at
    // 0x1FFFFC, or 0 when the program is shorter.
    flash_write(b->flash0, 0, 0xFF);
    flash_write(b->flash0, 0, 0x10);
    flash_write(b->flash0, 0, korunspi_rom.program.size() > 0x1FFFFC ? korunspi_rom.program[0x1FFFFC] : 0);
    // Copies 1 MB from each flash into sound_rom, flash0 into the first half and flash1 into the
    // second, writing 0xFF to both chips before each read.
    for (uint32_t i = 0; i < 0x100000; ++i) {
        flash_write(b->flash0, 0, 0xFF);
        flash_write(b->flash1, 0, 0xFF);
        b->sound_rom[i] = uint8_t(flash_read(b->flash0, i));
        b->sound_rom[0x100000 + i] = uint8_t(flash_read(b->flash1, i));
    }
    f.intro_frames = 0;
    const bool intro = korunspi_host.is_intro_mode();
    // Only play outside the intro loads a start state and sets up level, stage and credits.
    if (!intro) {
        int difficulty = korunspi_host.get_difficulty();
        f.prev_level = f.prev_stage = f.prev_stage_index = 0;
        // For a set named S, two players, slave mode and difficulty 0 this gives
        // roms/S/S_2p_slave_saveState_medium; the first game never gets _slave, and any nonzero
        // difficulty gives _very_hard.
        std::string name = std::string("roms/") + setName(b->game) + "/" + setName(b->game);
        if (f.players == 2) name += "_2p";
        if (b->game != KORUN_GAME_VYFI && korunspi_host.setting_bool("slaveMode", false)) name += "_slave";
        name += "_saveState";
        name += difficulty ? "_very_hard" : "_medium";
        f.start_state = name;
        korunspi_host.load_state_file(name.c_str());
        // The stage is read after the state load, so the chosen stage overrides the one stored in
        // the state.
        int stage = korunspi_host.get_stage(), index = korunspi_host.get_stage_index();
        korunspi_set_ram8(b, g.level, uint8_t(stage));
        korunspi_set_ram8(b, g.level + 1, uint8_t(index));
        korunspi_set_ram16(b, g.in_level, 1);
        f.selected_character = b->game == KORUN_GAME_VYFI ? 2 : 0;
        if (b->game == KORUN_GAME_VYFI2) f.in_level = 1;
        f.prev_stage = stage;
        f.prev_stage_index = index;
        // Play mode 2 gives 99 credits; otherwise difficulty 0, 1 and 2 give 2, 1 and 9 credits,
        // and any other difficulty keeps the state's credits.
        if (korunspi_host.get_play_mode() == 2) {
            korunspi_set_ram8(b, g.credits, 99);
            g2d::debugLog("INF CREDITS");
            f.unlimited_credits = 1;
        } else {
            if (difficulty == 0) korunspi_set_ram8(b, g.credits, 2);
            else if (difficulty == 1) korunspi_set_ram8(b, g.credits, 1);
            else if (difficulty == 2) korunspi_set_ram8(b, g.credits, 9);
            f.unlimited_credits = 0;
        }
    }
    f.z80_running = 1;
    f.music_state = 0;
    f.use_hd_music = korunspi_host.setting_bool("UseHDMusic", true) ? 1 : 0;
    if (f.use_hd_music && !intro && b->audio) {
        // Unused cells of the shorter rows are null and skipped below; the row is chosen by game
        // minus 8.
        static const char* const kPreload[3][6] = {{"12", "13", "14"},
                                                   {"15", "14", "13i", "13", "12"},
                                                   {"07", "08i", "08", "17"}};
        for (const char* t : kPreload[b->game - KORUN_GAME_VYFI])
            if (t) b->audio->preloadFile(korunspi_music_path(t, b->game).c_str());
    }
    // A stored 3 keeps 3 lives; every other value gives 5.
    f.lives_setting = korunspi_host.setting_int("nbLives", 5) == 3 ? 3 : 5;
    f.lives_forced = 0;
    static const char* const kScoreFiles[3] = {"vyfi_highscores", "vyfi2_highscores", "vyjet_highscores"};
    // The saved best is written into game RAM only when it is nonzero and higher than what RAM
    // holds.
    uint32_t best = uint32_t(korunspi_host.read_high_score(korunspi_host.get_difficulty(), kScoreFiles[b->game - KORUN_GAME_VYFI]));
    if (best != 0 && best > korunspi_ram32(b, g.high_score)) korunspi_set_ram32(b, g.high_score, best);
}

// Audio is paused and closed before deletion, and deleted only when the board owns it. The ROM
// buffers are process-wide and emptied here; the current pointer is cleared only when it is this
// board.
void korunspi_end(korunspi_board* b) {
    g2d::debugLog("korunspi_end");
    if (b->audio) {
        b->audio->pause();
        b->audio->close();
        if (b->audio_owned) delete b->audio;
        b->audio = nullptr;
    }
    i386_end(&b->i386);
    z80_end();
    ymf271_end(&b->ymf271);
    flash_destroy(b->flash0);
    flash_destroy(b->flash1);
    korunspi_rom = korunspi_roms();
    if (korunspi_current == b) korunspi_current = nullptr;
}

// ---- Runner operations -----------------------------------------------------------------------

KorunSPIEmulator::~KorunSPIEmulator() { shutdown(); }

// These audio controls do nothing without a board or its audio.
void KorunSPIEmulator::pauseAudio() {
    if (board_ && board_->audio) board_->audio->pause();
}
void KorunSPIEmulator::resetAudio() {
    if (board_ && board_->audio) board_->audio->reset();
}
void KorunSPIEmulator::playAudio() {
    if (board_ && board_->audio) board_->audio->play();
}

// Any earlier board is shut down first. A failure leaves board_ null and its reason in
// bootFailure_; korunspi_end then releases whatever the partial boot created.
void KorunSPIEmulator::init(const char* gameName, int) {
    shutdown();
    bootFailure_.clear();
    int game = korunspi_game_from_name(gameName);
    if (!game) {
        // An unknown set refuses the boot; the board then stays not ready.
        refuseBoot(&bootFailure_, "unknown ROM set \"%s\"", gameName ? gameName : "");
        return;
    }
    AppConfig::getInstance()->setGameId(game);
    // The frame buffer is set to 320 x 240 before the board exists.
    Emulator::getInstance()->getFrameBuffer()->init(320, 240);
    board_ = new korunspi_board();
    if (!korunspi_init(board_, gameName, &bootFailure_)) {
        korunspi_end(board_);
        delete board_;
        board_ = nullptr;
        return;
    }
    korunspi_reset(board_);
    // Read before single-machine play begins, which clears the session's difficulty.
    const int difficulty = Emulator::IsIntroMode() ? -1 : Emulator::GetDifficulty();
    NetplaySession::getInstance()->startSingleplayer();
    Emulator::SetDifficulty(difficulty);
}

// Safe to call repeatedly: without a board it returns at once.
void KorunSPIEmulator::shutdown() {
    if (!board_) return;
    korunspi_end(board_);
    delete board_;
    board_ = nullptr;
}

void KorunSPIEmulator::setPlayerInput(int player, uint32_t buttons) {
    if (board_) korunspi_set_player_input(board_, player, buttons);
}
void KorunSPIEmulator::pointerDown(int, int x, int y) {
    if (board_) korunspi_pointer_down(board_, x, y);
}
void KorunSPIEmulator::pointerMove(int id, uint16_t x, uint16_t y) {
    if (board_) korunspi_pointer_move(board_, id, x, y);
}
// Only command type 1, character selection, is handled; other types are ignored.
void KorunSPIEmulator::sendCommand(int type, int value) {
    if (board_ && type == 1) korunspi_select_character(board_, value);
}

// The current pointer is set first because the chip and CPU callbacks reach the board through it.
// Audio is generated before the frame runs, and the render flag is kept for the next render call.
void KorunSPIEmulator::runFrame(int render, int, int fillAudio) {
    if (!board_) return;
    korunspi_current = board_;
    if (board_->audio) board_->audio->generate(fillAudio == 1);
    korunspi_run_frame(board_);
    board_->skip_render = render == 0;
}

void KorunSPIEmulator::render(uint16_t* pixels, int rowLength) {
    if (!pixels || rowLength < 320) return;  // rows shorter than the picture cannot hold it
    if (!board_) {
        // A refused boot shows black rather than whatever the frame buffer held.
        std::memset(pixels, 0, sizeof(uint16_t) * size_t(rowLength) * 240);
        return;
    }
    // A frame run with render 0 passes skip to the renderer.
    korunspi_render(board_, pixels, rowLength, board_->skip_render);
}

// A non-null record is a board, as the host's load_state_file passes the current one; it becomes
// current so callbacks during the load reach it. Success means the stream was consumed.
bool KorunSPIEmulator::loadState(const unsigned char* data, int size, int, void* record) {
    korunspi_board* b = record ? static_cast<korunspi_board*>(record) : board_;
    if (!b) return false;
    korunspi_current = b;
    return korunspi_load_state(b, data, size) != 0;
}

// Every stream has the same fixed length.
int KorunSPIEmulator::getStateLength() { return int(korunspi_state_size()); }

// Without a board this reports 0 bytes; with one, the board reports -1 when capacity is too small.
int KorunSPIEmulator::saveRollbackRecord(unsigned char* out, int capacity) {
    return board_ ? korunspi_save_rollback_record(out, capacity) : 0;
}

void KorunSPIEmulator::loadRollbackRecord(const unsigned char* in, int length) {
    if (board_) korunspi_load_rollback_record(in, length);
}

// A null size or a non-positive *size assumes the buffer holds a whole stream; for example, *size
// 100 is below the stream length, so it returns false with *size unchanged. On success *size
// receives the length written.
bool KorunSPIEmulator::saveState(unsigned char* buffer, int* size, int, void* record) {
    korunspi_board* b = record ? static_cast<korunspi_board*>(record) : board_;
    if (!b || !buffer) return false;
    // The stream is written whole; a buffer too small for it is refused.
    const size_t capacity = size && *size > 0 ? size_t(*size) : korunspi_state_size();
    if (capacity < korunspi_state_size()) return false;
    int n = korunspi_save_state(b, buffer, capacity);
    if (size) *size = n;
    return true;
}
