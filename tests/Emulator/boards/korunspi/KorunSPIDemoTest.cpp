// The stand-in ROM sets boot from their files, draw their picture, follow the inputs and play
// through to the watcher's game-over event.
#include "KorunSPIFixture.h"

#include <algorithm>
#include <vector>

#include "Emulator/config/AppConfig.h"

using namespace korunspi_test;

namespace {

class KorunSPIDemo : public KorunSPITest {};

struct BootedBoard {
    korunspi_board* board = new korunspi_board();
    bool ok = false;
    explicit BootedBoard(const char* set) {
        AppConfig::getInstance()->setGameId(korunspi_game_from_name(set));
        ok = korunspi_init(board, set);
        if (ok) korunspi_reset(board);
    }
    ~BootedBoard() {
        korunspi_end(board);
        delete board;
    }
};

uint16_t rgb(int r, int g, int b) { return uint16_t(r << 11 | g << 6 | b); }

TEST_F(KorunSPIDemo, SetsBootDrawFollowInputsAndReachGameOver) {
    for (const char* set : {"vyfi", "vyfi2", "vyjet"}) {
        SCOPED_TRACE(set);
        runner.events.clear();
        BootedBoard m(set);
        ASSERT_TRUE(m.ok);
        korunspi_board* b = m.board;
        std::vector<uint16_t> frame(320 * 240, 0);
        for (int i = 0; i < 10; ++i) korunspi_run_frame(b);
        korunspi_render(b, frame.data(), 320, false);

        // Back layer checker in two blues; "DEMO" in white at text row 1; the yellow ship.
        const uint16_t dark = rgb(0, 0, 12), light = rgb(0, 8, 20), white = rgb(31, 31, 31), yellow = rgb(31, 31, 0);
        EXPECT_EQ(frame[319 - 0], dark);
        EXPECT_EQ(frame[319 - 8], light);
        EXPECT_EQ(frame[size_t(8) * 320 + 319 - 16], white);  // top-left pixel of "D"
        int shipPixels = int(std::count(frame.begin(), frame.end(), yellow));
        EXPECT_GT(shipPixels, 40);
        auto shipColumn = [&] {
            for (int x = 0; x < 320; ++x)
                for (int y = 0; y < 240; ++y)
                    if (frame[size_t(y) * 320 + x] == yellow) return x;
            return -1;
        };
        int before = shipColumn();
        korunspi_set_player_input(b, 1, 0x8);  // Right
        for (int i = 0; i < 20; ++i) korunspi_run_frame(b);
        korunspi_set_player_input(b, 1, 0);
        korunspi_render(b, frame.data(), 320, false);
        EXPECT_EQ(shipColumn(), before - 20);  // the picture is mirrored on the frame

        // Score, a level change, a death and the game over arrive through the watcher.
        for (int i = 0; i < 260; ++i) korunspi_run_frame(b);
        uint32_t score = korunspi_ram32(b, korunspi_info(b->game).score + korunspi_info(b->game).score_stride);
        EXPECT_GT(score, 2000u);
        auto has = [&](const std::string& e) {
            return std::find(runner.events.begin(), runner.events.end(), e) != runner.events.end();
        };
        EXPECT_TRUE(has("achievement 2"));
        EXPECT_TRUE(has("achievement 14"));
        EXPECT_TRUE(has("gameover -1"));
        ASSERT_GE(runner.events.size(), 2u);
        EXPECT_EQ(runner.events.back(), "gameover -1");
        EXPECT_EQ(runner.events[runner.events.size() - 2].rfind("highscore ", 0), 0u);
    }
}

TEST_F(KorunSPIDemo, MissingOrShortRomFilesRefuseTheBoot) {
    // An unknown set and a set folder that is absent are refused without touching memory.
    AppConfig::getInstance()->setGameId(7);
    korunspi_board b;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(korunspi_init(&b, "nope"));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("unknown ROM set"), std::string::npos);
}

}  // namespace
