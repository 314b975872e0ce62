/*
 * Sets up a test harness that answers the board's host callbacks from a recording fake and builds
 * boards on blank graphics. installFakeRunner points the global fake at a FakeRunner and fills the
 * korunspi_host table with lambdas. Some lambdas return fields or map lookups from that fake, and
 * the rest append text lines to its events list. Those lambdas dereference fake directly, so a
 * FakeRunner must be installed before board code calls back. makeBoard and BoardDeleter pair
 * korunspi_prepare_bare with korunspi_end so that each test's board is prepared and torn down.
 */
#include "KorunSPIFixture.h"

#include <algorithm>

namespace korunspi_test {

// The installed lambdas capture nothing, so they reach the current fake only through this pointer.
FakeRunner* fake = nullptr;

namespace {
void log(const std::string& s) {
    // Recording is skipped while no fake is installed, but the answering lambdas below have no
    // such check.
    if (fake) fake->events.push_back(s);
}
}  // namespace

void installFakeRunner(FakeRunner* f) {
    fake = f;
    korunspi_host_api& h = korunspi_host;
    h.is_intro_mode = [] { return fake->intro; };
    h.get_difficulty = [] { return fake->difficulty; };
    h.get_stage = [] { return fake->stage; };
    h.get_stage_index = [] { return fake->stageIndex; };
    h.get_play_mode = [] { return fake->playMode; };
    h.on_achievement = [](int c) { log("achievement " + std::to_string(c)); };
    h.on_high_score = [](int s, int p) { log("highscore " + std::to_string(s) + " " + std::to_string(p)); };
    h.schedule_game_over = [](int f) { log("gameover " + std::to_string(f)); };
    h.schedule_end_intro = [](int f) { log("endintro " + std::to_string(f)); };
    h.set_game_completed = [](bool c) { log(std::string("completed ") + (c ? "1" : "0")); };
    h.set_touch_move_blocked = [](bool b) { fake->touchBlocked = b; };
    h.is_touch_move_blocked = [] { return fake->touchBlocked; };
    h.user_pause = [] { log("userpause"); };
    h.mission_end = [] { log("missionend"); };
    h.is_autofire = [] { return fake->autofire; };
    h.get_autofire_phase = [] { return fake->autofirePhase; };
    h.set_autofire_phase = [](int p) { fake->autofirePhase = p; };
    h.is_fast_touch = [] { return fake->fastTouch; };
    h.load_state_file = [](const char* name) {
        log(std::string("load ") + name);
        return fake->loadResult;
    };
    // A key the test never set yields the caller's default d, so tests fill in only the settings
    // they exercise.
    h.setting_int = [](const char* k, int d) {
        auto it = fake->ints.find(k);
        return it == fake->ints.end() ? d : it->second;
    };
    h.setting_bool = [](const char* k, bool d) {
        auto it = fake->bools.find(k);
        return it == fake->bools.end() ? d : it->second;
    };
    h.read_high_score = [](int, const char*) { return fake->highScore; };
}

void BoardDeleter::operator()(korunspi_board* b) const {
    // Ends the board before freeing it, so a test's board is shut down whenever its BoardPtr
    // leaves scope.
    korunspi_end(b);
    delete b;
}

BoardPtr makeBoard(int game) {
    BoardPtr b(new korunspi_board());
    // The fills below write the global korunspi_rom, so each new board also wipes graphics drawn
    // by an earlier test.
    korunspi_prepare_bare(b.get(), game);
    // Every pen transparent unless a test draws something.
    std::fill(korunspi_rom.text_gfx.begin(), korunspi_rom.text_gfx.end(), 31);
    std::fill(korunspi_rom.bg_gfx.begin(), korunspi_rom.bg_gfx.end(), 63);
    std::fill(korunspi_rom.spr_gfx.begin(), korunspi_rom.spr_gfx.end(), 63);
    return b;
}

}  // namespace korunspi_test
