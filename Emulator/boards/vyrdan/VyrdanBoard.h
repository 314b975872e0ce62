// The first game's board: two V30s (main game CPU and the sub CPU that owns the tile and palette
// memory), a Z80 sound CPU with a YM3812 and an OKIM6295. Shared by the board's source files;
// the CPU and chip callbacks take no context, so they reach the board through one process-wide
// pointer (only one such board exists at a time).
#pragma once

#include <cstdint>
#include <string>

#include "Emulator/config/RomSets.h"
#include "Emulator/nec/nec.h"
#include "Emulator/sound/okim6295.h"
#include "Emulator/sound/ym3812.h"
#include "Emulator/z80/z80.h"

class Mixer;
template <typename T>
class AudioSystem;

struct vyrdan_board {
    uint8_t work_ram[0x7000];
    uint8_t sub_ram[0x2000];
    uint8_t shared_ram[0x1000];
    uint16_t text_ram[1024];
    uint16_t bg_ram[1024];
    uint16_t fg_ram[1024];
    uint16_t scroll_regs[4];
    uint8_t sprite_ram[0x1000];
    uint8_t sprite_buffer[0x1000];
    uint16_t palette_ram[2048];
    uint8_t sound_ram[0x2000];
    uint16_t bg_bitmap[512 * 512];
    uint16_t fg_bitmap[512 * 512];
    uint16_t text_bitmap[256 * 256];
    uint8_t bg_dirty[1024];
    uint8_t fg_dirty[1024];
    uint8_t text_dirty[1024];
    uint16_t palette_rgb565[2048];
    int32_t flip_screen;
    uint8_t coin_latch;
    uint8_t input_ports[4];
    int32_t coin_reads;
    const uint8_t* sound_bank;
    nec_state* maincpu;
    nec_state* subcpu;
    z80_state* audiocpu;
    _ym3812_state* ym3812;
    _okim6295_state* okim6295;
    Mixer* mixer;
    // Where render writes (the runner's write buffer) and its row length in pixels.
    uint16_t* target;
    int target_row;
    int ym_state_size;  // bytes of the YM3812 block in the state stream
};

// ROM images, one set per process, each buffer exactly its file's size.
enum {
    VYRDAN_ROM_MAIN,
    VYRDAN_ROM_SUB,
    VYRDAN_ROM_AUDIO,
    VYRDAN_ROM_OKI,
    VYRDAN_ROM_GFX1,
    VYRDAN_ROM_GFX2,
    VYRDAN_ROM_GFX3,
    VYRDAN_ROM_GFX4,
    VYRDAN_ROM_COUNT
};
extern uint8_t* vyrdan_rom[VYRDAN_ROM_COUNT];
// The files' names and sizes in board order: the path helpers' list, kept in one place.
static_assert(VYRDAN_ROM_COUNT == kVyrdanRomFileCount, "one buffer for each file of the set");
inline constexpr const auto& vyrdan_rom_size = kVyrdanRomSizes;
inline constexpr const auto& vyrdan_rom_file = kVyrdanRomFiles;

struct vyrdan_latch_state {
    uint8_t main_to_sound[2];
    uint8_t sound_to_main[2];
    uint8_t command_pending;
    uint8_t reply_ready;
    int32_t ym_irq_vector;
    int32_t command_irq_vector;
    bool sound_cmd20_no_lives;
};
// Nothing latched and neither interrupt source raised, as at power-on.
inline constexpr vyrdan_latch_state kVyrdanLatchPowerOn = {{0, 0}, {0, 0}, 0, 0, 0xFF, 0xFF, false};
extern vyrdan_latch_state vyrdan_latch;

struct vyrdan_watcher_state {
    bool game_over_raised;
    bool last_level_seen;
    int credits_at_last_level;
    int last_stage;
    int last_bombs;
    int last_lives;
    bool carrier_start;
    int carrier_frames;
    bool carrier_steering;
    bool infinite_credits;
    int lives_setting;
    bool lives_applied;
    int player_count;
    bool skip_draw;
    float touch_start_x;
    float touch_start_y;
    int16_t ship_start_x;
    int16_t ship_start_y;
};
extern vyrdan_watcher_state vyrdan_watcher;

extern vyrdan_board* vyrdan_current;

// Memory maps (VyrdanMemory.cpp).
uint8_t vyrdan_main_read(uint32_t address);
void vyrdan_main_write(uint32_t address, uint8_t value);
uint8_t vyrdan_main_read_byte(uint32_t address);
void vyrdan_main_write_byte(uint32_t address, uint8_t value);
uint16_t vyrdan_main_read_word(uint32_t address);
void vyrdan_main_write_word(uint32_t address, uint16_t value);
// Code regions for the V30s' fetch (nec_fetch_region_fn): the region's first byte and its bounds.
const uint8_t* vyrdan_main_fetch_base(uint32_t address, uint32_t* first, uint32_t* last);
uint8_t vyrdan_sub_read(uint32_t address);
void vyrdan_sub_write(uint32_t address, uint8_t value);
uint8_t vyrdan_sub_read_byte(uint32_t address);
void vyrdan_sub_write_byte(uint32_t address, uint8_t value);
uint16_t vyrdan_sub_read_word(uint32_t address);
void vyrdan_sub_write_word(uint32_t address, uint16_t value);
const uint8_t* vyrdan_sub_fetch_base(uint32_t address, uint32_t* first, uint32_t* last);
uint8_t vyrdan_z80_read(uint32_t address);
// Points the Z80's direct code fetches at the sound ROM, RAM and current bank (after a bank switch too).
void vyrdan_map_z80_fetch(vyrdan_board* board);
void vyrdan_z80_write(uint32_t address, uint8_t value);
uint8_t vyrdan_okim6295_rom_read(uint32_t address);
void vyrdan_sound_latch_write(int index, uint8_t value);
void vyrdan_update_sound_irq(int event);
void vyrdan_ym3812_irq(int state);
uint16_t vyrdan_palette_to_rgb565(uint16_t word);

// Board life (VyrdanEmulator.cpp). vyrdan_init_from takes the eight ROM paths in board order
// and returns false, with a line naming the file (also put in *why), when one is missing or short.
bool vyrdan_init(std::string* why = nullptr);
bool vyrdan_init_from(const std::string paths[VYRDAN_ROM_COUNT], std::string* why = nullptr);
void vyrdan_reset();
void vyrdan_end();
// The sound output the board generates into (the process-wide SDL_mixer output unless replaced;
// a replacement is used by the next init).
AudioSystem<short>* vyrdan_audio_output();
void vyrdan_set_audio_output(AudioSystem<short>* output);

// Video (VyrdanVideo.cpp).
void vyrdan_draw_screen();
void vyrdan_draw_sprites(int mask);

// Frame, inputs and watcher (VyrdanFrame.cpp, VyrdanWatcher.cpp).
void vyrdan_run_frame();
void vyrdan_press_input(int code);
void vyrdan_release_input(int code);
void vyrdan_set_player_input(int player, uint32_t buttons);
void vyrdan_watch_frame();
int vyrdan_player_score(int player);
// What a rollback restores beside the stream (the watcher's memory, the CPUs' latches).
int vyrdan_save_rollback_record(uint8_t* out, int capacity);
void vyrdan_load_rollback_record(const uint8_t* in, int length);
void vyrdan_drag_ship(bool fast, float x, float y);
void vyrdan_pointer_down(int x, int y);

// State stream (VyrdanState.cpp). Save returns the byte count, or 0 when capacity is too small;
// load returns the bytes consumed, or 0 (machine untouched) when the stream is short or refused.
int vyrdan_state_size();
int vyrdan_save_state(vyrdan_board* board, uint8_t* buffer, int capacity);
int vyrdan_load_state(vyrdan_board* board, const uint8_t* data, int size);
