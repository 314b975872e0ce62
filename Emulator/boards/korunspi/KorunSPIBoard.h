// The sequels' board: an i386 main CPU, a Z80 sound CPU with a YMF271, two flash chips that
// hold the samples, a serial EEPROM and a DS2404. Shared by the board's source files; the CPU and
// chip callbacks take no context, so they reach the board through one process-wide pointer
// (only one such board exists at a time).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Emulator/config/RomSets.h"
#include "Emulator/devices/ds2404.h"
#include "Emulator/devices/eeprom.h"
#include "Emulator/devices/flash.h"
#include "Emulator/i386/i386.h"
#include "Emulator/sound/ymf271.h"
#include "Emulator/z80/z80.h"

template <typename T>
class AudioSystem;

enum {
    KORUN_GAME_VYFI = 8,
    KORUN_GAME_VYFI2 = 9,
    KORUN_GAME_VYJET = 10,
};
static_assert(sizeof kSequelRomSets / sizeof kSequelRomSets[0] == 3 && kSequelRomSets[0].gameId == KORUN_GAME_VYFI &&
                  kSequelRomSets[1].gameId == KORUN_GAME_VYFI2 && kSequelRomSets[2].gameId == KORUN_GAME_VYJET,
              "the path helpers' sets are this board's games, in game order");

enum : uint32_t {
    KORUN_IO_SIZE = 0x418,
    KORUN_RAM_BASE = 0x800,
    KORUN_RAM_SIZE = 0x3F800,
    KORUN_TILE_RAM_SIZE = 0x4000,
    KORUN_PALETTE_RAM_SIZE = 0x3000,
    KORUN_SPRITE_RAM_SIZE = 0x1000,
    KORUN_Z80_RAM_SIZE = 0x40000,
    KORUN_FIFO_SIZE = 512,
    KORUN_PALETTE_ENTRIES = 6144,
    KORUN_PROGRAM_SIZE = kSequelProgramSize,
    KORUN_TEXT_GFX_SIZE = kSequelGfxdata1Size,
    KORUN_SOUND_ROM_SIZE = kSequelSoundromSize,
    KORUN_SAMPLE_BUFFER_SIZE = 0x200000,
};

struct KorunTilemap {
    int tile_w = 0, tile_h = 0, columns = 0, rows = 32;
    std::vector<uint16_t> pixels;  // tile_w * columns by tile_h * rows; 0xFFFF transparent
    std::vector<uint32_t> dirty;   // one per tile
    uint32_t enabled = 0;
    int width() const { return tile_w * columns; }
};

struct korunspi_board {
    i386_state i386{};
    z80_state z80{};
    ymf271_state ymf271{};
    flash_device flash0, flash1;
    ds2404_device ds2404;
    eeprom_device eeprom;
    uint8_t io_page[KORUN_IO_SIZE]{};
    uint8_t main_ram[KORUN_RAM_SIZE]{};
    uint8_t scroll[12]{};
    uint8_t tile_ram[KORUN_TILE_RAM_SIZE]{};
    uint8_t palette_ram[KORUN_PALETTE_RAM_SIZE]{};
    uint8_t sprite_ram[KORUN_SPRITE_RAM_SIZE]{};
    uint8_t z80_ram[KORUN_Z80_RAM_SIZE]{};
    uint8_t fifo_in[KORUN_FIFO_SIZE]{};
    uint8_t fifo_out[KORUN_FIFO_SIZE]{};
    uint32_t fifo_in_read = 0, fifo_in_write = 0, fifo_in_ready = 0;
    uint32_t fifo_out_read = 0, fifo_out_write = 0, fifo_out_ready = 0;
    uint32_t z80_upload = 0;
    uint32_t z80_bank = 0;
    uint32_t z80_window = 0;        // Z80 RAM offset shown at 0x8000 (set with the bank, and at reset)
    uint8_t z80_latch = 0;
    KorunTilemap text, back, mid, fore;
    uint32_t layer_control = 0;
    uint32_t layer_enable = 0;
    uint32_t dma_length = 0;
    uint32_t dma_source = 0;
    uint32_t back_bank = 0, mid_bank = 0, fore_bank = 0;
    uint32_t mid_offset = 0x400, fore_offset = 0x200, text_offset = 0x600;
    uint32_t fore_tile_base = 0x4000;
    uint32_t player_inputs = 0xFFFFFFFF;
    uint32_t system_inputs = 0xFFFFFFBF;
    uint8_t port_400a = 0xFD;
    uint8_t coin = 0xFF;
    uint32_t background_size = 0;
    std::vector<uint8_t> sample_buffer;
    std::vector<uint8_t> sound_rom;
    uint32_t palette[KORUN_PALETTE_ENTRIES]{};
    // Sprite lists by priority, entries as (w0, w1).
    uint32_t sprite_list[4][512][2]{};
    int sprite_count[4]{};

    int game = 0;                   // 8, 9 or 10
    bool skip_render = false;       // left by the frame for the next render
    AudioSystem<short>* audio = nullptr;
    int audio_owned = 0;
};

// Process-wide buffers (program ROM and the three graphics files), sized by the set.
struct korunspi_roms {
    std::vector<uint8_t> program;   // 2 MB
    std::vector<uint8_t> text_gfx;  // 8x8 tiles, one byte per pixel
    std::vector<uint8_t> bg_gfx;    // 16x16 tiles
    std::vector<uint8_t> spr_gfx;   // 16x16 tiles
};
extern korunspi_roms korunspi_rom;

// Board flags the watcher and the music handling keep between frames (not in save states).
struct korunspi_flags {
    int z80_running = 0;
    int i386_idle = 0;
    int game_over_sent = 0;
    int prev_level = 0;
    int prev_stage = 0;
    int prev_stage_index = 0;
    int credits_last_level = 0;
    int prev_bombs = 0;
    int prev_lives = 0;
    int continue_screen = 0;
    int alive[2] = {0, 0};
    int lives_forced = 0;
    int in_level = 0;
    int last_level_seen = 0;
    int unlimited_credits = 0;
    int bombs_empty = 0;
    int game2_level4 = 0;
    int intro_frames = 0;
    int selected_character = 0;
    int use_hd_music = 1;
    uint32_t music_state = 0;
    int lives_setting = 5;
    int players = 1;
    int touch_control = 0;
    std::string start_state = "vyjet_slave_saveState_medium";
    // Pointer steering.
    float down_u = 0, down_v = 0, prev_u = 0, prev_v = 0;
    int16_t down_ship_x = 0, down_ship_y = 0;
};
extern korunspi_flags korunspi_flag;
// Shared with the front end: set by the watcher / set by the front end.
extern int korunspi_mission_pause;
extern int korunspi_stage_rewrite;

// What the board asks of the runner. Bound to the runner by default; tests swap in fakes.
struct korunspi_host_api {
    bool (*is_intro_mode)();
    int (*get_difficulty)();
    int (*get_stage)();
    int (*get_stage_index)();
    int (*get_play_mode)();
    void (*on_achievement)(int code);
    void (*on_high_score)(int score, int player);
    void (*schedule_game_over)(int frames);
    void (*schedule_end_intro)(int frames);
    void (*set_game_completed)(bool completed);
    void (*set_touch_move_blocked)(bool blocked);
    bool (*is_touch_move_blocked)();
    void (*user_pause)();
    // Tells the front end that the pause which follows ends a mission (may be null).
    void (*mission_end)();
    // True once for each next-stage request of the front end, which the board then keeps in its
    // stage-rewrite flag until a level frame writes the stage (may be null).
    bool (*take_stage_request)();
    bool (*is_autofire)();
    int (*get_autofire_phase)();
    void (*set_autofire_phase)(int phase);
    bool (*is_fast_touch)();
    bool (*load_state_file)(const char* name);
    int (*setting_int)(const char* key, int defaultValue);
    bool (*setting_bool)(const char* key, bool defaultValue);
    int (*read_high_score)(int difficulty, const char* name);
    // True while a rollback runs a frame again: the watcher then reports nothing (may be null).
    bool (*is_resimulating)();
};
extern korunspi_host_api korunspi_host;
// What a rollback restores beside the stream: the watcher's memory of earlier frames and the
// music state (written as 32-bit fields; -1 when capacity is too small).
int korunspi_save_rollback_record(uint8_t* out, int capacity);
void korunspi_load_rollback_record(const uint8_t* in, int length);
void korunspi_bind_runner_host();

extern korunspi_board* korunspi_current;

// Per-game RAM addresses of the watcher (i386 addresses).
struct korunspi_game_info {
    uint32_t level, in_level, touch_word, game_state, credits, game_over, bombs, lives1;
    uint32_t stride, score, score_stride, character, high_score, intro_frames;
    uint32_t idle_address, idle_pc, ship_type;
};
const korunspi_game_info& korunspi_info(int game);
// 8, 9, 10 for the three set names, 0 for any other.
int korunspi_game_from_name(const char* name);

// Boot / reset / shutdown.
bool korunspi_init(korunspi_board* b, const char* setName, std::string* why = nullptr);
void korunspi_reset(korunspi_board* b);
void korunspi_end(korunspi_board* b);
// Makes a board usable without ROM files (tests and tools): empty graphics of the given sizes,
// devices created, tilemaps built. Callbacks installed as by the reset, nothing loaded.
void korunspi_prepare_bare(korunspi_board* b, int game);
void korunspi_install_callbacks(korunspi_board* b);
// Points the Z80's direct code fetches at its low RAM and the current bank (again after a switch).
void korunspi_map_z80_fetch(korunspi_board* b);

// Memory maps.
uint32_t korunspi_i386_read_byte(uint32_t a);
uint32_t korunspi_i386_read_word(uint32_t a);
uint32_t korunspi_i386_read_dword(uint32_t a);
void korunspi_i386_write_byte(uint32_t a, uint32_t v);
void korunspi_i386_write_word(uint32_t a, uint32_t v);
void korunspi_i386_write_dword(uint32_t a, uint32_t v);
int korunspi_i386_irq_ack(int line);
uint8_t korunspi_z80_read(uint32_t a);
void korunspi_z80_write(uint32_t a, uint8_t v);
// The first byte of the code region that holds `address` (null when none); the bounds come with
// korunspi_fetch_region.
const uint8_t* korunspi_get_fetch_base(uint32_t address);
i386_fetch_region korunspi_fetch_region(uint32_t address);
uint8_t korunspi_flash_read(uint32_t address);
void korunspi_flash_write(uint32_t address, uint8_t value);
void korunspi_ymf271_irq(int state);
void korunspi_fifo_in_push(korunspi_board* b, uint8_t value);

// RAM helpers (i386 addresses inside main RAM; others read 0 and are ignored).
uint8_t korunspi_ram8(const korunspi_board* b, uint32_t a);
uint16_t korunspi_ram16(const korunspi_board* b, uint32_t a);
uint32_t korunspi_ram32(const korunspi_board* b, uint32_t a);
// n bytes of guest memory from a into out as korunspi_ram8 reads them (0 outside main RAM).
void korunspi_ram_copy(const korunspi_board* b, uint8_t* out, uint32_t a, uint32_t n);
void korunspi_set_ram8(korunspi_board* b, uint32_t a, uint8_t v);
void korunspi_set_ram16(korunspi_board* b, uint32_t a, uint16_t v);
void korunspi_set_ram32(korunspi_board* b, uint32_t a, uint32_t v);

// Video.
void korunspi_build_tilemaps(korunspi_board* b);
void korunspi_tilemap_dma(korunspi_board* b);
void korunspi_palette_dma(korunspi_board* b);
void korunspi_sprite_dma(korunspi_board* b);
void korunspi_set_layer_enable(korunspi_board* b, uint32_t value);
void korunspi_set_layer_banks(korunspi_board* b, uint32_t bits);
void korunspi_mark_all_dirty(korunspi_board* b);
void korunspi_render(korunspi_board* b, uint16_t* frame, int rowLength, bool skip);
// false draws with the plain loops even where the CPU has AVX2 (tests compare the two).
void korunspi_video_set_avx2(bool on);

// Frame and watcher.
void korunspi_run_frame(korunspi_board* b);
void korunspi_watch(korunspi_board* b);
uint32_t korunspi_get_score(korunspi_board* b, int player);
void korunspi_input_press(korunspi_board* b, int code);
void korunspi_input_release(korunspi_board* b, int code);
void korunspi_set_player_input(korunspi_board* b, int player, uint32_t buttons);
void korunspi_select_character(korunspi_board* b, int value);
void korunspi_pointer_down(korunspi_board* b, int x, int y);
void korunspi_pointer_move(korunspi_board* b, int id, uint16_t x, uint16_t y);

// Music.
void korunspi_sound_fifo_write(korunspi_board* b, uint8_t value);
std::string korunspi_music_path(const char* track, int game);
// Every file, below the resource folder, that the alternative music of a game can ask for.
std::vector<std::string> korunspi_music_files(int game);

// State stream.
// Length of every stream (all blocks have fixed sizes).
size_t korunspi_state_size();
// Writes the stream into buffer; returns its length, or 0 when capacity is too small for it.
int korunspi_save_state(korunspi_board* b, uint8_t* buffer, size_t capacity);
// Returns the bytes consumed, or 0 (board untouched as far as possible) on a short or bad stream.
int korunspi_load_state(korunspi_board* b, const uint8_t* data, int size);
enum : uint32_t { KORUN_BOARD_BLOCK_SIZE = 0x8E083 };
