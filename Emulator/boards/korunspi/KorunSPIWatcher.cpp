// Sequel board game watcher: reads the running game's RAM after each frame to raise level,
// bomb, death and final-level achievements, high scores and the game over, to end the intro,
// and to enforce the lives and unlimited-credits settings.
#include <cstdio>
#include <type_traits>

#include "Emulator/boards/korunspi/KorunSPIBoard.h"
#include "Emulator/common/StateStream.h"
#include "engine/base/GxLog.h"

namespace {
// A frame that a rollback runs again was reported when it first ran: the watcher keeps its
// memory up to date but reports no score, game over, achievement or high score again.
bool reporting() { return !korunspi_host.is_resimulating || !korunspi_host.is_resimulating(); }
}  // namespace

// Reads the 32-bit word at g.score plus one stride per player number, so player 2 reads g.score +
// 2 × score_stride; a game whose info has no score address gives 0.
uint32_t korunspi_get_score(korunspi_board* b, int player) {
    const korunspi_game_info& g = korunspi_info(b->game);
    uint32_t score = g.score ? korunspi_ram32(b, g.score + g.score_stride * uint32_t(player)) : 0;
    g2d::debugLog("SCORE : %d\n", int(score));
    return score;
}

namespace {

// The flag is set even while a rollback resimulates, so the check in korunspi_watch stays off for
// later frames. Only a reporting frame sends each player's score, numbered 1 to players, and then
// schedules the game over.
void endGame(korunspi_board* b) {
    korunspi_flag.game_over_sent = 1;
    if (!reporting()) return;
    for (int n = 1; n <= korunspi_flag.players; ++n)
        korunspi_host.on_high_score(int(korunspi_get_score(b, n)), n);
    korunspi_host.schedule_game_over(-1);
}

// Runs when the stage index byte changes, before prev_stage is refreshed, so s is the stage that
// was just left. VYJET ends the game after stage 7, 10 or 12; the other games end it only after
// stage 7.
void levelEnd(korunspi_board* b, const korunspi_game_info& g, int playMode) {
    korunspi_flags& f = korunspi_flag;
    int s = f.prev_stage;
    const bool report = reporting();
    if (b->game == KORUN_GAME_VYJET) {
        if (s == 7 || s == 10 || s == 12) {
            if (report) g2d::debugLog("FINAL LEVEL. END GAME VYJET");
            korunspi_host.set_game_completed(true);
            endGame(b);
        } else if (playMode == 1) {
            korunspi_mission_pause = 1;
            if (report) {
                if (korunspi_host.mission_end) korunspi_host.mission_end();
                korunspi_host.user_pause();
            }
        }
        return;
    }
    if (s != 7) return;
    korunspi_host.set_game_completed(true);
    if (report) {
        g2d::debugLog("FINAL LEVEL. END GAME");
        // Credits equal to the snapshot taken when level 7 was first seen, and lives still at the
        // setting, count as a finish without a death. Achievement 16 goes to VYFI and 17 to the
        // other games.
        if (korunspi_ram8(b, g.credits) == f.credits_last_level && korunspi_ram8(b, g.lives1) == f.lives_setting) {
            g2d::debugLog("FINAL LEVEL WHITOUT DYING");
            if (!f.unlimited_credits) korunspi_host.on_achievement(b->game == KORUN_GAME_VYFI ? 16 : 17);
        }
    }
    endGame(b);
}

}  // namespace

// The order of the steps matters. The stage checks compare against last frame's prev_* values and
// refresh them afterwards. Lives forcing reads alive[], which is rewritten only at the end.
void korunspi_watch(korunspi_board* b) {
    korunspi_flags& f = korunspi_flag;
    const korunspi_game_info& g = korunspi_info(b->game);
    const int playMode = korunspi_host.get_play_mode();
    const bool limited = !f.unlimited_credits;
    const bool report = reporting();

    if (korunspi_host.is_intro_mode()) {
        f.intro_frames++;
        // The test is for equality, so the end of the intro is scheduled once, on the frame where
        // the counter reaches the game's count, and not on any later frame.
        if (uint32_t(f.intro_frames) == g.intro_frames && report) korunspi_host.schedule_end_intro(50);
    }
    // A pending request is consumed at once, but the RAM rewrite waits until the game reports that
    // it is in a level.
    if (korunspi_host.take_stage_request && korunspi_host.take_stage_request()) korunspi_stage_rewrite = 1;
    int level = korunspi_ram8(b, g.level);
    f.game2_level4 = (b->game == KORUN_GAME_VYFI2 && level == 4);
    if (level != f.prev_level) {
        if (report) {
            g2d::debugLog("CHANGE LEVEL");
            // In play mode 0 the achievement number is the new level value itself.
            if (playMode == 0) korunspi_host.on_achievement(level);
        }
        f.prev_level = level;
    }
    if (korunspi_ram16(b, g.in_level) == 1) {
        f.in_level = 1;
        // For VYFI and VYFI2, a touch word of 0x1000 clears touch_control and unblocks touch
        // movement.
        if ((b->game == KORUN_GAME_VYFI || b->game == KORUN_GAME_VYFI2) && korunspi_ram16(b, g.touch_word) == 0x1000) {
            f.touch_control = 0;
            korunspi_host.set_touch_move_blocked(false);
        }
        if (f.touch_control == 1) korunspi_host.set_touch_move_blocked(true);
        int stageIndex = korunspi_ram8(b, g.level + 1);
        // The rewrite comes after levelEnd. The rewritten index is then copied into
        // prev_stage_index, so the next frame sees no change and does not call levelEnd for the
        // rewrite itself.
        if (stageIndex != f.prev_stage_index) levelEnd(b, g, playMode);
        if (korunspi_stage_rewrite) {
            // The running game's own level bytes (the request names one game's addresses).
            int stage = korunspi_host.get_stage();
            korunspi_set_ram8(b, g.level, uint8_t(stage));
            korunspi_set_ram8(b, g.level + 1, uint8_t(stage - 1));
            korunspi_stage_rewrite = 0;
        }
        f.prev_stage = korunspi_ram8(b, g.level);
        f.prev_stage_index = korunspi_ram8(b, g.level + 1);
    } else {
        f.in_level = 0;
        f.touch_control = 0;
        korunspi_host.set_touch_move_blocked(false);
    }
    // game_over_sent keeps the RAM flag from ending the game again on every frame it stays at 1.
    if (!f.game_over_sent && korunspi_ram8(b, g.game_over) == 1) endGame(b);
    if (korunspi_ram8(b, g.game_state) == 6) {
        f.continue_screen = 1;
        // With unlimited credits, every frame on the continue screen puts 99 back into the credits
        // byte.
        if (f.unlimited_credits) korunspi_set_ram8(b, g.credits, 99);
    } else {
        f.continue_screen = 0;
    }
    int bombs = korunspi_ram8(b, g.bombs);
    // A use is counted only when the count falls by exactly one; a larger drop or a refill is not
    // counted.
    if (bombs == f.prev_bombs - 1 && !f.in_level && report) {
        g2d::debugLog("BOMB USED");
        if (limited) korunspi_host.on_achievement(13);
    }
    f.prev_bombs = bombs;
    f.bombs_empty = bombs == 0;
    int lives = korunspi_ram8(b, g.lives1);
    if (lives < f.prev_lives && !f.in_level && report) {
        g2d::debugLog("DEATH");
        if (limited) {
            korunspi_host.on_achievement(14);
            if (b->game == KORUN_GAME_VYJET) korunspi_host.on_achievement(18 + korunspi_ram8(b, g.ship_type));
        }
    }
    f.prev_lives = lives;
    if ((b->game == KORUN_GAME_VYFI || b->game == KORUN_GAME_VYFI2) && level == 7 && !f.last_level_seen) {
        if (report) g2d::debugLog("LAST LEVEL");
        // This snapshot is taken once per boot of the flags and is what levelEnd's check without a
        // death compares against.
        f.credits_last_level = korunspi_ram8(b, g.credits);
        f.last_level_seen = 1;
    }
    // A lives_setting of 5 turns forcing off. Otherwise, the first frame writes the setting into
    // each player's lives. After that, a player whose lives go from 0 to a nonzero value is set
    // back to the setting; for example, alive[0] false and a lives byte of 2 gives the setting.
    if (f.lives_setting != 5 && !korunspi_host.is_touch_move_blocked()) {
        if (!f.lives_forced) {
            korunspi_set_ram8(b, g.lives1, uint8_t(f.lives_setting));
            if (f.players == 2) korunspi_set_ram8(b, g.lives1 + g.stride, uint8_t(f.lives_setting));
            f.lives_forced = 1;
        } else {
            for (int n = 0; n < f.players && n < 2; ++n) {
                uint32_t a = g.lives1 + g.stride * uint32_t(n);
                if (korunspi_ram8(b, a) != 0 && !f.alive[n]) korunspi_set_ram8(b, a, uint8_t(f.lives_setting));
            }
        }
    }
    // alive[] is refreshed last so that the next frame can spot a player whose lives go from 0 to
    // nonzero.
    for (int n = 0; n < f.players && n < 2; ++n) f.alive[n] = korunspi_ram8(b, g.lives1 + g.stride * uint32_t(n)) != 0;
}

// The rollback record: every flag of the watcher's memory, the music state and the stage
// rewrite the watcher consumes. The start state's name, the pointer's starting point and the
// mission pause (read only by the front end) are not frame state and are not in it.
namespace {
// Save and load walk this one list, so both always see the fields in the same order. Adding a
// field means changing kRollbackFields as well.
template <typename F>
void rollback_fields(F&& field) {
    korunspi_flags& f = korunspi_flag;
    field(f.z80_running);
    field(f.i386_idle);
    field(f.game_over_sent);
    field(f.prev_level);
    field(f.prev_stage);
    field(f.prev_stage_index);
    field(f.credits_last_level);
    field(f.prev_bombs);
    field(f.prev_lives);
    field(f.continue_screen);
    field(f.alive[0]);
    field(f.alive[1]);
    field(f.lives_forced);
    field(f.in_level);
    field(f.last_level_seen);
    field(f.unlimited_credits);
    field(f.bombs_empty);
    field(f.game2_level4);
    field(f.intro_frames);
    field(f.selected_character);
    field(f.music_state);
    field(f.lives_setting);
    field(f.players);
    field(f.touch_control);
    field(korunspi_stage_rewrite);
}
// This must equal the number of field calls above; at 4 bytes each, a record is 100 bytes.
constexpr int kRollbackFields = 25;
}  // namespace

int korunspi_save_rollback_record(uint8_t* out, int capacity) {
    // A buffer smaller than 100 bytes gives -1 and nothing is written. Each field is widened to an
    // unsigned 32-bit value.
    if (capacity < 4 * kRollbackFields) return -1;
    StateWriter w(out, size_t(capacity));
    rollback_fields([&](auto& v) { w.u32(uint32_t(v)); });
    return int(w.offset());
}

void korunspi_load_rollback_record(const uint8_t* in, int length) {
    // A record of any length other than 100 bytes is ignored, and the watcher's memory is left as
    // it is.
    if (length != 4 * kRollbackFields) return;
    StateReader r(in, size_t(length));
    rollback_fields([&](auto& v) { r.u32(v); });
}
