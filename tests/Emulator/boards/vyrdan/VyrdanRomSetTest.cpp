// The stand-in ROM set booted end to end through the board-run tool: picture, sound, game events
// and resuming from a saved state.
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/TestMedia.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ToneDetector.h"

namespace vytest {
namespace {

// A palette word (red bits 0-3, green 4-7, blue 8-11) as the board shows it, expanded to 24 bits.
uint32_t colour(uint16_t word) {
    int r5 = (word & 0xF) << 1, g6 = ((word >> 4) & 0xF) << 2, b5 = ((word >> 8) & 0xF) << 1;
    int r = r5 << 3 | r5 >> 2, g = g6 << 2 | g6 >> 4, b = b5 << 3 | b5 >> 2;
    return (uint32_t)r << 16 | g << 8 | b;
}

// Magnitude of one frequency over samples [from, from + count) (Goertzel).
double magnitude(const std::vector<short>& s, size_t from, size_t count, double hz) {
    return vytest::toneMagnitude(s, hz, 44100.0, from, count);
}

constexpr size_t kFrame = 735;

class RomSetTest : public ::testing::Test {
protected:
    // Runs board-run on the built ROM set; returns its stdout.
    std::string run(const std::string& args, int* status = nullptr) {
        std::string out = dir.file("stdout.txt");
        std::string cmd = std::string("'") + BOARD_RUN + "' '" + VYRDAN_ROMSET_ROOT + "' " + args + " > '" + out + "' 2>&1";
        int rc = std::system(cmd.c_str());
        if (status) *status = rc;
        else EXPECT_EQ(rc, 0) << cmd;
        std::vector<uint8_t> text = readFile(out);
        return std::string(text.begin(), text.end());
    }
    std::string script(const std::string& text) {
        std::string path = dir.file("script.txt");
        writeFile(path, text.data(), text.size());
        return path;
    }
    TempDir dir;
};

TEST_F(RomSetTest, PictureAfter120Frames) {
    // Up + Right for 20 frames (the ship moves 2 pixels a frame), A on frame 60.
    std::string s = script("30 0x9\n50 0\n60 0x100\n62 0\n");
    run("--frames 120 --script '" + s + "' --png 120:'" + dir.file("f.png") + "'");
    Picture pic = readPng(dir.file("f.png"));
    ASSERT_EQ(pic.width, 224);
    ASSERT_EQ(pic.height, 256);
    struct Pixel {
        int row, col;
        uint16_t word;
        const char* what;
    };
    const Pixel pixels[] = {
        {100, 0, 0x0500, "background square, darker"},   {100, 16, 0x0A21, "background square, lighter"},
        {116, 0, 0x0A21, "background square below"},     {16, 17, 0x0FFF, "V of the title, top left"},
        {16, 18, 0x0500, "inside the V"},                 {22, 19, 0x0FFF, "V, bottom"},
        {230, 0, 0x00F0, "foreground band"},              {239, 223, 0x00F0, "foreground band"},
        {161, 151, 0x00FF, "ship tip (x 160 - 16 + 7)"},  {168, 151, 0x00FF, "ship body"},
        {173, 151, 0x000F, "ship engine"},                {161, 146, 0x0A21, "beside the tip"},
    };
    for (const Pixel& p : pixels)
        EXPECT_EQ(pic.at(p.row, p.col), colour(p.word)) << p.what << " at " << p.row << "," << p.col;
}

// The first game is shown as the board draws it: --presented writes the same upright picture, on
// which each arrow moves the ship that way (two pixels a frame) and the ship points up.
TEST_F(RomSetTest, PresentedPictureIsTheFrameAndArrowsMoveTheShipThatWay) {
    // Each arrow held for five frames, then released for five (the sprite follows a frame late).
    struct Move {
        const char* arrow;
        int from;
        unsigned bit;
        int right, down;
    } moves[] = {
        {"Right", 11, 0x8, 10, 0}, {"Up", 21, 0x1, 0, -10}, {"Left", 31, 0x4, -10, 0}, {"Down", 41, 0x2, 0, 10},
    };
    std::string text, pngs = " --png 10:'" + dir.file("10.png") + "'";
    for (const Move& m : moves) {
        text += std::to_string(m.from) + " " + std::to_string(m.bit) + "\n" + std::to_string(m.from + 5) + " 0\n";
        pngs += " --png " + std::to_string(m.from + 9) + ":'" + dir.file(std::to_string(m.from + 9) + ".png") + "'";
    }
    run("--frames 50 --presented --script '" + script(text) + "'" + pngs);
    run("--frames 10 --png 10:'" + dir.file("frame.png") + "'");
    Picture first = readPng(dir.file("10.png"));
    ASSERT_EQ(first.width, 224);
    ASSERT_EQ(first.height, 256);
    EXPECT_TRUE(first.rgb == readPng(dir.file("frame.png")).rgb);
    auto ship = [](const Picture& pic) {
        std::vector<std::pair<int, int>> at;  // (row, column) of the yellow body
        for (int r = 0; r < pic.height; r++)
            for (int c = 0; c < pic.width; c++)
                if (pic.at(r, c) == colour(0x00FF)) at.emplace_back(r, c);
        return at;
    };
    std::vector<std::pair<int, int>> before = ship(first);
    ASSERT_GT(before.size(), 40u);
    // Pointing up: the topmost row of the ship is its narrowest.
    size_t top = 0, bottom = 0;
    for (const auto& p : before) {
        top += p.first == before.front().first;
        bottom += p.first == before.back().first;
    }
    EXPECT_LT(top, bottom);
    for (const Move& m : moves) {
        SCOPED_TRACE(m.arrow);
        std::vector<std::pair<int, int>> after = ship(readPng(dir.file(std::to_string(m.from + 9) + ".png")));
        for (auto& p : before) p.first += m.down, p.second += m.right;
        EXPECT_EQ(after, before);
        before = after;
    }
}

TEST_F(RomSetTest, ToneAndSampleInTheSound) {
    std::string s = script("60 0x100\n62 0\n");
    run("--frames 100 --script '" + s + "' --wav '" + dir.file("s.wav") + "'");
    std::vector<short> wav = readWav(dir.file("s.wav"));
    ASSERT_EQ(wav.size(), 100 * kFrame);
    // The steady tone: the strongest frequency between 100 Hz and 3 kHz is 440 Hz.
    double bestHz =
        vytest::strongestFrequency(100, 3000, 5, [&](double hz) { return magnitude(wav, 10 * kFrame, 40 * kFrame, hz); });
    EXPECT_NEAR(bestHz, 440, 5);
    // The 1 kHz sample sounds after the press on frame 60 (a quarter second), not before.
    double before = magnitude(wav, 45 * kFrame, 14 * kFrame, 1000);
    double after = magnitude(wav, 61 * kFrame, 12 * kFrame, 1000);
    double later = magnitude(wav, 80 * kFrame, 14 * kFrame, 1000);
    EXPECT_GT(after, 20 * before);
    EXPECT_GT(after, 20 * later);
    EXPECT_GT(after, 0.1 * magnitude(wav, 61 * kFrame, 12 * kFrame, 440));
}

TEST_F(RomSetTest, WatcherSeesTheDemoToItsEnd) {
    // Five lives lost on B, ten frames apart: the last ends the game.
    std::string text;
    for (int f = 130; f <= 170; f += 10) text += std::to_string(f) + " 0x200\n" + std::to_string(f + 2) + " 0\n";
    std::string out = run("--frames 200 --script '" + script(text) + "'");
    auto count = [&](const std::string& what) {
        size_t n = 0;
        for (size_t at = out.find(what); at != std::string::npos; at = out.find(what, at + 1)) n++;
        return n;
    };
    EXPECT_EQ(count("event achievement 14\n"), 5u) << out;
    // The score grows 10 a frame from frame 2: 1,690 after frame 170.
    EXPECT_EQ(count("event highscore 1690 1\n"), 1u) << out;
    EXPECT_EQ(count("event gameover\n"), 1u);
    EXPECT_LT(out.find("event highscore"), out.find("event gameover"));
}

TEST_F(RomSetTest, ResumedStateMatchesAnUninterruptedRun) {
    std::string s = script("20 0x100\n22 0\n40 0x6\n90 0\n250 0x100\n252 0\n320 0x109\n360 0x100\n362 0\n");
    run("--frames 600 --script '" + s + "' --png 600:'" + dir.file("a.png") + "' --wav '" + dir.file("a.wav") + "'");
    run("--frames 300 --script '" + s + "' --save-state 300:'" + dir.file("s.state") + "'");
    run("--frames 600 --script '" + s + "' --load-state '" + dir.file("s.state") + "' --png 600:'" +
        dir.file("c.png") + "' --wav '" + dir.file("c.wav") + "'");
    Picture a = readPng(dir.file("a.png")), c = readPng(dir.file("c.png"));
    ASSERT_EQ(a.width, 224);
    EXPECT_TRUE(a.rgb == c.rgb);
    std::vector<short> wa = readWav(dir.file("a.wav")), wc = readWav(dir.file("c.wav"));
    ASSERT_EQ(wa.size(), 600 * kFrame);
    ASSERT_EQ(wc.size(), 300 * kFrame);
    EXPECT_TRUE(std::equal(wc.begin(), wc.end(), wa.begin() + 300 * kFrame));
}

TEST_F(RomSetTest, RefusesAnIncompleteSet) {
    int status = 0;
    std::string out = run("--frames 1 --load-state /nonexistent", &status);
    EXPECT_NE(status, 0);
    std::string cmd = std::string("'") + BOARD_RUN + "' '" + dir.path() + "' --frames 1 > '" + dir.file("o.txt") + "' 2>&1";
    EXPECT_NE(std::system(cmd.c_str()), 0);
    std::vector<uint8_t> text = readFile(dir.file("o.txt"));
    EXPECT_NE(std::string(text.begin(), text.end()).find("ROM file vyrdan_maincpu.bin is missing, boot refused"), std::string::npos);
}

}  // namespace
}  // namespace vytest
