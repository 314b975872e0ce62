// The first game's watcher: reads the game's work RAM after every frame and reports achievements,
// high scores, the end of the game and the completion of the final level; and the pointer
// steering of the player's ship.
#include <cstdio>
#include <type_traits>

#include "Emulator/boards/vyrdan/VyrdanBoard.h"
#include "Emulator/common/StateStream.h"
#include "Emulator/config/AppConfig.h"
#include "Emulator/runtime/Emulator.h"
#include "Emulator/runtime/NetplaySession.h"
#include "engine/base/GxLog.h"

// The one watcher state: read and written by the frame watcher and the pointer handlers, and saved
// and restored by the rollback record.
vyrdan_watcher_state vyrdan_watcher = {};

namespace {

// A frame that a rollback runs again was reported when it first ran: its watcher keeps its
// memory up to date but reports no score, game over, achievement or high score again.
bool reporting() { return !NetplaySession::getInstance()->isResimulating(); }

// Little-endian: bytes 0x34 then 0x12 read as 0x1234.
inline uint16_t ram16(const uint8_t* ram, int offset) { return (uint16_t)(ram[offset] | ram[offset + 1] << 8); }
inline void set_ram16(uint8_t* ram, int offset, uint16_t v) {
    ram[offset] = (uint8_t)v;
    ram[offset + 1] = (uint8_t)(v >> 8);
}

// The flag is set even while resimulating, so a replayed frame ends in the same state as the first
// run. Only a reporting frame sends each player's score (1 to player_count) and schedules the game
// over with -1.
void game_over_sequence() {
    vyrdan_watcher.game_over_raised = true;
    if (!reporting()) return;
    g2d::debugLog("GAME OVER\n");
    for (int i = 1; i <= vyrdan_watcher.player_count; i++) Emulator::onHighScore(vyrdan_player_score(i), i);
    Emulator::getInstance()->scheduleGameOver(-1);
}

}  // namespace

// Any player below 2, including 0, reads the four bytes at 0xBF1; any other reads 0xC17. The bytes
// are joined low first and taken as a signed int.
int vyrdan_player_score(int player) {
    const uint8_t* ram = vyrdan_current->work_ram;
    int o = player < 2 ? 0xBF1 : 0xC17;
    int score = (int)((uint32_t)ram[o] | (uint32_t)ram[o + 1] << 8 | (uint32_t)ram[o + 2] << 16 | (uint32_t)ram[o + 3] << 24);
    g2d::debugLog("Score : %d\n", score);
    return score;
}

// Runs once per frame, in this order: the carrier count, the game-over checks, the stage change,
// the bomb and life drops, the first frame at stage 9, and the one-time lives setting. Each "last"
// value is updated every frame, resimulated or not.
void vyrdan_watch_frame() {
    vyrdan_watcher_state& w = vyrdan_watcher;
    uint8_t* ram = vyrdan_current->work_ram;

    bool in_carrier = false;
    // While carrier_start is set, each frame adds one to carrier_frames and keeps steering on. The
    // frame that finds 515 clears both flags instead.
    if (w.carrier_start) {
        if (w.carrier_frames == 515) {
            w.carrier_start = false;
            w.carrier_steering = false;
        } else {
            w.carrier_frames++;
            w.carrier_steering = true;
            in_carrier = true;
        }
    }

    // Skipped once game over has been raised, so it is raised at most once until the state is
    // reset or restored.
    if (!w.game_over_raised) {
        if (ram[0xCDB] == 0xF9) {
            if (ram[0x412] == 0x14 && ram[0x404] == 0) game_over_sequence();
            if (!in_carrier) Emulator::SetTouchMoveBlocked(true);
            // Written after the check above, so that check sees the game's own value at 0x404.
            if (w.infinite_credits) ram[0x404] = 99;
        } else {
            Emulator::SetTouchMoveBlocked(false);
        }
        if ((ram[0xCDB] == 0xFF || (vyrdan_latch.sound_cmd20_no_lives && w.player_count >= 2)) && !w.game_over_raised)
            game_over_sequence();
    }

    const bool report = reporting();
    if (ram[0x402] != w.last_stage) {
        // Leaving stage 9 completes the game. "Without dying" needs the same credits as on first
        // reaching stage 9 and lives equal to the setting. The flag is set even when not
        // reporting, to keep resimulation in step.
        if (w.last_stage == 9) {
            Emulator::SetGameCompleted(true);
            if (report) {
                g2d::debugLog("FINAL LEVEL. END GAME\n");
                if (ram[0x404] == w.credits_at_last_level && ram[0xBD5] == w.lives_setting) {
                    g2d::debugLog("FINAL LEVEL WHITOUT DYING\n");
                    if (!w.infinite_credits) Emulator::onAchievement(15);
                }
                Emulator::getInstance()->scheduleGameOver(vyrdan_player_score(1));
            }
            w.game_over_raised = true;
        }
        // In play mode 0 the new stage number itself is the achievement id: reaching stage 3
        // reports achievement 3.
        if (report && AppConfig::getInstance()->getPlayMode() == 0) Emulator::onAchievement(ram[0x402]);
        w.last_stage = ram[0x402];
    }

    // Only a drop from last frame counts as a bomb used; a rise reports nothing.
    if (ram[0xBE3] < w.last_bombs && report) {
        g2d::debugLog("BOMB USED\n");
        if (!w.infinite_credits) Emulator::onAchievement(13);
    }
    w.last_bombs = ram[0xBE3];

    if (ram[0xBD5] < w.last_lives && report) {
        g2d::debugLog("DEATH\n");
        if (!w.infinite_credits) Emulator::onAchievement(14);
    }
    w.last_lives = ram[0xBD5];

    // Taken once, on the first frame at stage 9, for the check when the stage is left.
    if (ram[0x402] == 9 && !w.last_level_seen) {
        if (report) g2d::debugLog("LAST LEVEL\n");
        w.credits_at_last_level = ram[0x404];
        w.last_level_seen = true;
    }

    // Runs on the first watched frame after lives_applied is cleared. With two or more players,
    // the second player's byte gets the setting too.
    if (!w.lives_applied) {
        ram[0xBD5] = (uint8_t)w.lives_setting;
        if (w.player_count >= 2) ram[0xBFB] = (uint8_t)w.lives_setting;
        w.lives_applied = true;
    }
}

void vyrdan_pointer_down(int x, int y) {
    const uint8_t* ram = vyrdan_current->work_ram;
    // Scaled by 255: x = 255 gives 1.0.
    vyrdan_watcher.touch_start_x = (float)x / 255.0f;
    vyrdan_watcher.touch_start_y = (float)y / 255.0f;
    // Ship position relative to the base at 0xD9C/0xD9E, taken as a signed 16-bit difference.
    vyrdan_watcher.ship_start_x = (int16_t)(ram16(ram, 0x120C) - ram16(ram, 0xD9C));
    vyrdan_watcher.ship_start_y = (int16_t)(ram16(ram, 0x120E) - ram16(ram, 0xD9E));
}

void vyrdan_drag_ship(bool fast, float x, float y) {
    if (Emulator::IsTouchMoveBlocked()) return;
    uint8_t* ram = vyrdan_current->work_ram;
    const vyrdan_watcher_state& w = vyrdan_watcher;
    // The carrier or a slow drag steers by pressing inputs toward the target, with a ±5 dead zone.
    // Example: x = 0.5 gives tx = 114; with the ship at sx = 100, tx > 105, so input 3 is pressed.
    // ty works out to 272 − 232·y.
    if (w.carrier_steering || !fast) {
        int sx = (int16_t)(ram16(ram, 0x120C) - ram16(ram, 0xD9C));
        int sy = (int16_t)(ram16(ram, 0x120E) - ram16(ram, 0xD9E));
        int tx = (int)(228.0f * x);
        int ty = (int)(232.0f - (232.0f * y - 40.0f));
        if (tx < sx - 5) vyrdan_press_input(2);
        else if (tx > sx + 5) vyrdan_press_input(3);
        if (ty > sy + 5) vyrdan_press_input(0);
        else if (ty < sy - 5) vyrdan_press_input(1);
        return;
    }
    // A fast drag moves the ship directly: start position plus the pointer's travel, on the same
    // scale. Example: a start x of 0.5, now 0.6, gives 136 − 114 = 22, so a ship that started at
    // 100 goes to 122. The result is clamped to 14–225 by 16–303.
    int nx = (int)(228.0f * x) - (int)(228.0f * w.touch_start_x) + w.ship_start_x;
    int ny = (int)(272.0f - 232.0f * y) - (int)(272.0f - 232.0f * w.touch_start_y) + w.ship_start_y;
    nx = (int16_t)nx;
    ny = (int16_t)ny;
    if (nx < 14) nx = 14;
    if (nx > 225) nx = 225;
    if (ny < 16) ny = 16;
    if (ny > 303) ny = 303;
    set_ram16(ram, 0x120C, (uint16_t)(ram16(ram, 0xD9C) + nx));
    set_ram16(ram, 0x120E, (uint16_t)(ram16(ram, 0xD9E) + ny));
    // Near either side edge, the same inputs are pressed as well as the ship being moved.
    if (nx <= 69) vyrdan_press_input(2);
    if (nx >= 189) vyrdan_press_input(3);
}

// The rollback record: the watcher's memory of earlier frames and the latches between the CPUs,
// which the stream does not carry, as 32-bit fields. The draw flag and the pointer's starting
// point belong to the presentation and the pointer, not to the frame, and are not in it.
namespace {
// One list drives both save and load, so its order is the record's layout. A field added here must
// also be counted in kRollbackFields.
template <typename F>
void rollback_fields(F&& field) {
    vyrdan_watcher_state& w = vyrdan_watcher;
    vyrdan_latch_state& l = vyrdan_latch;
    field(w.game_over_raised);
    field(w.last_level_seen);
    field(w.credits_at_last_level);
    field(w.last_stage);
    field(w.last_bombs);
    field(w.last_lives);
    field(w.carrier_start);
    field(w.carrier_frames);
    field(w.carrier_steering);
    field(w.infinite_credits);
    field(w.lives_setting);
    field(w.lives_applied);
    field(w.player_count);
    field(l.main_to_sound[0]);
    field(l.main_to_sound[1]);
    field(l.sound_to_main[0]);
    field(l.sound_to_main[1]);
    field(l.command_pending);
    field(l.reply_ready);
    field(l.ym_irq_vector);
    field(l.command_irq_vector);
    field(l.sound_cmd20_no_lives);
}
// 13 watcher fields plus 9 latch fields.
constexpr int kRollbackFields = 22;
}  // namespace

int vyrdan_save_rollback_record(uint8_t* out, int capacity) {
    // Needs 88 bytes. Each field is written as a signed 32-bit value, little-endian, and the
    // result is the bytes written (88).
    if (capacity < 4 * kRollbackFields) return -1;
    StateWriter w(out, size_t(capacity));
    rollback_fields([&](auto& v) { w.u32(uint32_t(int32_t(v))); });
    return int(w.offset());
}

void vyrdan_load_rollback_record(const uint8_t* in, int length) {
    // A record of any other length is ignored and leaves the state as it was. Each field is read
    // as int32 and cast to its own type, so any nonzero value makes a bool true.
    if (length != 4 * kRollbackFields) return;
    StateReader r(in, size_t(length));
    rollback_fields([&](auto& v) { v = static_cast<std::remove_reference_t<decltype(v)>>(r.i32()); });
}
