// A sequel board on synthetic memory, with the runner replaced by a recording fake.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Emulator/boards/korunspi/KorunSPIBoard.h"

namespace korunspi_test {

// What the fake runner was told, in order, and what it answers.
struct FakeRunner {
    std::vector<std::string> events;
    bool intro = false;
    int difficulty = 0;
    int stage = 1;
    int stageIndex = 0;
    int playMode = 0;
    bool touchBlocked = false;
    bool autofire = false;
    int autofirePhase = 0;
    bool fastTouch = false;
    bool loadResult = false;
    int highScore = 0;
    std::map<std::string, int> ints;
    std::map<std::string, bool> bools;
};
extern FakeRunner* fake;

void installFakeRunner(FakeRunner* f);

struct BoardDeleter {
    void operator()(korunspi_board* b) const;
};
using BoardPtr = std::unique_ptr<korunspi_board, BoardDeleter>;

// A board with empty graphics and devices created, for game 8, 9 or 10.
BoardPtr makeBoard(int game);

inline void putWord32(korunspi_board* b, uint32_t a, uint32_t v) { korunspi_set_ram32(b, a, v); }

class KorunSPITest : public ::testing::Test {
protected:
    void SetUp() override {
        installFakeRunner(&runner);
        korunspi_flag = korunspi_flags();
        korunspi_stage_rewrite = 0;
        korunspi_mission_pause = 0;
    }
    void TearDown() override { fake = nullptr; }
    FakeRunner runner;
};

}  // namespace korunspi_test
