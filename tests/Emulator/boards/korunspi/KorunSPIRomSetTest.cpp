// The three stand-in sequel sets booted end to end through the board-run tool: the picture as
// the program presents it (each set's own name upright on its own colours, the ship pointing up
// and moving the way of each arrow),
// the FM tone then the PCM sample on both channels, the watcher's events up to the game over, and
// resuming from a saved state.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "tests/support/TestMedia.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ToneDetector.h"

namespace {

// A 5-6-5 pixel of the board's frame as the PNG holds it.
uint32_t rgb565(int r, int g6, int b) {
    return (uint32_t)(r << 3 | r >> 2) << 16 | (uint32_t)(g6 << 2 | g6 >> 4) << 8 | (uint32_t)(b << 3 | b >> 2);
}
const uint32_t kWhite = rgb565(31, 62, 31), kYellow = rgb565(31, 62, 0);

// Magnitude of one frequency in one channel of interleaved stereo, over frames [first, first + count).
double magnitude(const std::vector<short>& s, int channel, size_t first, size_t count, double hz) {
    return vytest::toneMagnitude(s, hz, 44100.0, first, count, 2, channel);
}

double strongest(const std::vector<short>& s, int channel, size_t first, size_t count) {
    return vytest::strongestFrequency(100, 3000, 4, [&](double hz) { return magnitude(s, channel, first, count, hz); });
}

constexpr size_t kFrame = 816;  // stereo sample frames per video frame

class KorunSPIRomSet : public ::testing::TestWithParam<const char*> {
protected:
    // Runs board-run on the resource root naming the set, or on the set's own folder (where the
    // tool tells the board from the files).
    std::string run(const std::string& args, bool setFolder = false) {
        std::string out = dir.file("stdout.txt");
        std::string root = KORUNSPI_ROMSET_ROOT;
        std::string where = setFolder ? "'" + root + "/roms/" + GetParam() + "'" : "'" + root + "' --set " + GetParam();
        std::string cmd = std::string("'") + BOARD_RUN + "' " + where + " " + args + " > '" + out + "' 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        std::vector<uint8_t> text = vytest::readFile(out);
        return std::string(text.begin(), text.end());
    }
    std::string script(const std::string& text) {
        std::string path = dir.file("script.txt");
        vytest::writeFile(path, text.data(), text.size());
        return path;
    }
    vytest::TempDir dir;
};

// Yellow pixels of a picture as (row, column) pairs.
std::vector<std::pair<int, int>> yellowPixels(const vytest::Picture& pic) {
    std::vector<std::pair<int, int>> at;
    for (int r = 0; r < pic.height; r++)
        for (int c = 0; c < pic.width; c++)
            if (pic.at(r, c) == kYellow) at.emplace_back(r, c);
    return at;
}

// What tells the sets apart on the screen: each shows its own name, as it must read from row 8,
// column 16 of the presented picture, on a back checker in two shades of its own.
struct SetLook {
    const char* set;
    uint32_t dark, light;
    const char* name[8];
};
const SetLook kLooks[] = {
    {"vyfi", rgb565(0, 0, 12), rgb565(0, 16, 20),
     {
         "X.....X.X.....X.XXXXXXX..XXXXX..........",
         "X.....X..X...X..X..........X............",
         "X.....X...X.X...X..........X............",
         ".X...X.....X....XXXXXX.....X............",
         ".X...X.....X....X..........X............",
         "..X.X......X....X..........X............",
         "...X.......X....X........XXXXX..........",
         "........................................",
     }},
    {"vyfi2", rgb565(12, 0, 0), rgb565(20, 16, 0),
     {
         "X.....X.X.....X.XXXXXXX..XXXXX...XXXXX..",
         "X.....X..X...X..X..........X....X.....X.",
         "X.....X...X.X...X..........X..........X.",
         ".X...X.....X....XXXXXX.....X.......XXX..",
         ".X...X.....X....X..........X.....XX.....",
         "..X.X......X....X..........X....X.......",
         "...X.......X....X........XXXXX..XXXXXXX.",
         "........................................",
     }},
    {"vyjet", rgb565(0, 24, 0), rgb565(0, 40, 8),
     {
         "X.....X.X.....X.....XXX.XXXXXXX.XXXXXXX.",
         "X.....X..X...X.......X..X..........X....",
         "X.....X...X.X........X..X..........X....",
         ".X...X.....X.........X..XXXXXX.....X....",
         ".X...X.....X....X....X..X..........X....",
         "..X.X......X....X....X..X..........X....",
         "...X.......X.....XXXX...XXXXXXX....X....",
         "........................................",
     }},
};

const SetLook& lookOf(const std::string& set) {
    for (const SetLook& look : kLooks)
        if (set == look.set) return look;
    return kLooks[0];
}

// The picture as the program shows it (board-run --presented): 240 x 320, upright.
TEST_P(KorunSPIRomSet, PresentedPictureReadsUprightWithTheShipPointingUp) {
    run("--frames 10 --presented --png 10:'" + dir.file("p.png") + "'");
    vytest::Picture pic = vytest::readPng(dir.file("p.png"));
    ASSERT_EQ(pic.width, 240);
    ASSERT_EQ(pic.height, 320);
    // The back checker of 8-pixel squares in the set's two shades, its first square at the bottom
    // left; the set's name in white.
    const SetLook& look = lookOf(GetParam());
    EXPECT_EQ(pic.at(319, 0), look.dark);
    EXPECT_EQ(pic.at(319, 8), look.light);
    EXPECT_EQ(pic.at(311, 0), look.light);
    EXPECT_EQ(pic.at(0, 0), look.light);
    for (int r = 0; r < 8; r++)
        for (int c = 0; c < 40; c++)
            EXPECT_EQ(pic.at(8 + r, 16 + c) == kWhite, look.name[r][c] == 'X')
                << "name at row " << r << ", column " << c;

    // The ship, in screen columns 112-127 and rows 152-167: one row per screen line, each at
    // least as wide as the one above, centred on the same column, narrow at the top.
    std::map<int, std::pair<int, int>> rows;  // screen row -> (leftmost, rightmost) column
    for (const auto& p : yellowPixels(pic)) {
        EXPECT_TRUE(p.first >= 152 && p.first < 168 && p.second >= 112 && p.second < 128)
            << "ship pixel at " << p.first << "," << p.second;
        auto it = rows.emplace(p.first, std::make_pair(p.second, p.second)).first;
        it->second.first = std::min(it->second.first, p.second);
        it->second.second = std::max(it->second.second, p.second);
    }
    ASSERT_GE(rows.size(), 10u);
    int width = 0;
    for (const auto& row : rows) {
        int w = row.second.second - row.second.first + 1;
        EXPECT_GE(w, width) << "ship row " << row.first << " narrower than the row above";
        EXPECT_EQ(row.second.first + row.second.second, 2 * 119 + 1) << "ship row " << row.first << " off centre";
        width = w;
    }
    EXPECT_LE(rows.begin()->second.second - rows.begin()->second.first + 1, 2) << "the tip is at the top";
    EXPECT_GE(width, 12) << "the base is at the bottom";
}

TEST_P(KorunSPIRomSet, EachArrowMovesTheShipThatWayOnTheScreen) {
    // Each arrow held for ten frames; the ship moves one pixel a frame.
    struct Move {
        const char* arrow;
        int from;  // first frame the arrow is held
        unsigned bit;
        int right, down;  // expected move on the screen
    } moves[] = {
        {"Right", 11, 0x8, 10, 0}, {"Down", 21, 0x2, 0, 10}, {"Left", 31, 0x4, -10, 0}, {"Up", 41, 0x1, 0, -10},
    };
    std::string text, pngs = " --png 10:'" + dir.file("10.png") + "'";
    for (const Move& m : moves) {
        text += std::to_string(m.from) + " " + std::to_string(m.bit) + "\n";
        pngs += " --png " + std::to_string(m.from + 9) + ":'" + dir.file(std::to_string(m.from + 9) + ".png") + "'";
    }
    run("--frames 50 --presented --script '" + script(text) + "'" + pngs);
    std::vector<std::pair<int, int>> before = yellowPixels(vytest::readPng(dir.file("10.png")));
    ASSERT_GT(before.size(), 40u);
    for (const Move& m : moves) {
        SCOPED_TRACE(m.arrow);
        const std::string png = dir.file(std::to_string(m.from + 9) + ".png");
        std::vector<std::pair<int, int>> after = yellowPixels(vytest::readPng(png));
        for (auto& p : before) p.first += m.down, p.second += m.right;
        EXPECT_EQ(after, before);
        before = after;
    }
}

// Without --presented the tool writes the board's own frame: 320 x 240, frame row r being screen
// column r and frame column c screen row c.
TEST_P(KorunSPIRomSet, BoardFrameHoldsThePresentedPictureTurned) {
    run("--frames 10 --png 10:'" + dir.file("f.png") + "'");
    run("--frames 10 --presented --png 10:'" + dir.file("p.png") + "'");
    vytest::Picture f = vytest::readPng(dir.file("f.png")), p = vytest::readPng(dir.file("p.png"));
    ASSERT_EQ(f.width, 320);
    ASSERT_EQ(f.height, 240);
    ASSERT_EQ(p.width, 240);
    ASSERT_EQ(p.height, 320);
    int differ = 0;
    for (int r = 0; r < 240; r++)
        for (int c = 0; c < 320; c++) differ += f.at(r, c) != p.at(c, r);
    EXPECT_EQ(differ, 0);
    EXPECT_EQ(f.at(16, 8), kWhite) << "top-left pixel of the name's V";
}

TEST_P(KorunSPIRomSet, FmToneThenThePcmSampleOnBothChannels) {
    run("--frames 140 --wav '" + dir.file("s.wav") + "'");
    int channels = 0;
    std::vector<short> wav = vytest::readWav(dir.file("s.wav"), &channels);
    ASSERT_EQ(channels, 2);
    ASSERT_EQ(wav.size(), 140 * kFrame * 2);
    // The demo switches the sound program from its 440 Hz tone to its sample on frame 100; the
    // sample is a square wave of 64 samples, played one per output sample (44100 / 64 Hz).
    const double pcmHz = 44100.0 / 64;
    for (int ch = 0; ch < 2; ch++) {
        SCOPED_TRACE(ch);
        EXPECT_NEAR(strongest(wav, ch, 20 * kFrame, 70 * kFrame), 440, 4);
        EXPECT_NEAR(strongest(wav, ch, 110 * kFrame, 30 * kFrame), pcmHz, 4);
        double toneBefore = magnitude(wav, ch, 20 * kFrame, 70 * kFrame, 440);
        double toneAfter = magnitude(wav, ch, 110 * kFrame, 30 * kFrame, 440);
        double pcmBefore = magnitude(wav, ch, 20 * kFrame, 70 * kFrame, pcmHz);
        double pcmAfter = magnitude(wav, ch, 110 * kFrame, 30 * kFrame, pcmHz);
        EXPECT_GT(toneBefore, 100.0);  // a loud tone, not a trace
        EXPECT_GT(pcmAfter, 100.0);
        EXPECT_GT(toneBefore, 20 * toneAfter);
        EXPECT_GT(pcmAfter, 20 * pcmBefore);
    }
}

TEST_P(KorunSPIRomSet, WatcherEventsUpToTheGameOver) {
    std::string out = run("--frames 300", true);
    auto find = [&](const std::string& what) { return out.find(what); };
    // A level change (frame 60), a life lost (frame 120), then the game over (frame 240) with
    // the score of 10 a frame reported as the high score just before it.
    EXPECT_NE(find("event achievement 2\n"), std::string::npos) << out;
    EXPECT_NE(find("event achievement 14\n"), std::string::npos) << out;
    ASSERT_NE(find("event gameover\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("event gameover\n", find("event gameover\n") + 1), std::string::npos) << "one game over";
    EXPECT_NE(find("event highscore 2400 1\n"), std::string::npos) << out;
    EXPECT_LT(find("event highscore"), find("event gameover"));
}

TEST_P(KorunSPIRomSet, ResumedStateMatchesAnUninterruptedRun) {
    std::string s = script("20 0x6\n90 0\n150 0x9\n200 0\n");
    run("--frames 400 --script '" + s + "' --png 400:'" + dir.file("a.png") + "' --wav '" + dir.file("a.wav") + "'");
    run("--frames 200 --script '" + s + "' --save-state 200:'" + dir.file("s.state") + "'");
    run("--frames 400 --script '" + s + "' --load-state '" + dir.file("s.state") + "' --png 400:'" +
        dir.file("c.png") + "' --wav '" + dir.file("c.wav") + "'");
    vytest::Picture a = vytest::readPng(dir.file("a.png")), c = vytest::readPng(dir.file("c.png"));
    ASSERT_EQ(a.width, 320);
    EXPECT_TRUE(a.rgb == c.rgb);
    int ca = 0, cc = 0;
    std::vector<short> wa = vytest::readWav(dir.file("a.wav"), &ca), wc = vytest::readWav(dir.file("c.wav"), &cc);
    ASSERT_EQ(wa.size(), 400 * kFrame * 2);
    ASSERT_EQ(wc.size(), 200 * kFrame * 2);
    EXPECT_TRUE(std::equal(wc.begin(), wc.end(), wa.begin() + 200 * kFrame * 2));
}

INSTANTIATE_TEST_SUITE_P(Sets, KorunSPIRomSet, ::testing::Values("vyfi", "vyfi2", "vyjet"));

}  // namespace
