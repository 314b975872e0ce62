// The stand-in ROM sets boot from their files, draw their picture, follow the inputs and play
// through to the watcher's game-over event.
#include "KorunSPIFixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Emulator/boards/korunspi/KorunSPIEmulator.h"
#include "Emulator/config/AppConfig.h"
#include "Emulator/runtime/AudioSystem.h"
#include "Emulator/runtime/Emulator.h"
#include "Emulator/runtime/EmulatorHandler.h"
#include "tests/platform/NoFileAccessOverride.h"
#include "tests/support/TestSupport.h"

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

constexpr uint16_t rgb(int r, int g, int b) { return uint16_t(r << 11 | g << 6 | b); }

// Each set's back checker in two shades of its own.
constexpr struct {
    const char* set;
    uint16_t dark, light;
} kSetLooks[] = {{"vyfi", rgb(0, 0, 12), rgb(0, 8, 20)},
                 {"vyfi2", rgb(12, 0, 0), rgb(20, 8, 0)},
                 {"vyjet", rgb(0, 12, 0), rgb(0, 20, 8)}};

TEST_F(KorunSPIDemo, SetsBootDrawFollowInputsAndReachGameOver) {
    for (const auto& look : kSetLooks) {
        const char* set = look.set;
        SCOPED_TRACE(set);
        runner.events.clear();
        BootedBoard m(set);
        ASSERT_TRUE(m.ok);
        korunspi_board* b = m.board;
        std::vector<uint16_t> frame(320 * 240, 0);
        for (int i = 0; i < 10; ++i) korunspi_run_frame(b);
        korunspi_render(b, frame.data(), 320, false);

        // The back layer checker; the set's name in white; the yellow ship. The program shows
        // frame row r as screen column r and frame column c as screen row c.
        const uint16_t white = rgb(31, 31, 31), yellow = rgb(31, 31, 0);
        EXPECT_EQ(frame[319 - 0], look.dark);
        EXPECT_EQ(frame[319 - 8], look.light);
        EXPECT_EQ(frame[size_t(16) * 320 + 8], white);  // top-left pixel of the name: screen column 16, row 8
        int shipPixels = int(std::count(frame.begin(), frame.end(), yellow));
        EXPECT_GT(shipPixels, 40);
        // The ship's leftmost screen column (first frame row) and topmost screen row (first frame column).
        auto shipAt = [&](bool screenColumn) {
            for (int i = 0; i < (screenColumn ? 240 : 320); ++i)
                for (int j = 0; j < (screenColumn ? 320 : 240); ++j)
                    if (frame[screenColumn ? size_t(i) * 320 + j : size_t(j) * 320 + i] == yellow) return i;
            return -1;
        };
        const int column = shipAt(true), row = shipAt(false);
        korunspi_set_player_input(b, 1, 0x8);  // Right
        for (int i = 0; i < 20; ++i) korunspi_run_frame(b);
        korunspi_set_player_input(b, 1, 0x1);  // Up
        for (int i = 0; i < 5; ++i) korunspi_run_frame(b);
        korunspi_set_player_input(b, 1, 0);
        korunspi_render(b, frame.data(), 320, false);
        EXPECT_EQ(shipAt(true), column + 20);  // right on the screen
        EXPECT_EQ(shipAt(false), row - 5);     // up on the screen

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

// The intro scene plays the set in intro mode until the watcher ends it by frame count; a game over
// on the way would stop the runner and leave the intro showing its last frame for good. Each
// intro follows a game of another set that reached its second level: what that game's watcher saw
// is no level change of the intro's.
TEST_F(KorunSPIDemo, TheAttractIntroRaisesNoGameEventAndEndsAtItsLength) {
    for (const auto& look : kSetLooks) {
        const char* set = look.set;
        SCOPED_TRACE(set);
        {
            BootedBoard game(std::string(set) == "vyfi" ? "vyjet" : "vyfi");
            ASSERT_TRUE(game.ok);
            for (int i = 0; i < 70; ++i) korunspi_run_frame(game.board);
        }
        runner.events.clear();
        runner.intro = true;
        BootedBoard m(set);
        ASSERT_TRUE(m.ok);
        const int length = int(korunspi_info(m.board->game).intro_frames);
        for (int i = 0; i < length + 10; ++i) korunspi_run_frame(m.board);
        EXPECT_EQ(runner.events, std::vector<std::string>{"endintro 50"});
        runner.intro = false;
    }
}

// Frames and sound of n further frames (the sound as the runner would take it per frame).
void runAndRecord(korunspi_board* b, int n, std::vector<uint16_t>& frame, std::vector<int16_t>& sound) {
    std::vector<int16_t> chunk(816 * 2);
    for (int i = 0; i < n; ++i) {
        ymf271_update(&b->ymf271, 816, chunk.data());
        sound.insert(sound.end(), chunk.begin(), chunk.end());
        korunspi_run_frame(b);
    }
    korunspi_render(b, frame.data(), 320, false);
}

TEST_F(KorunSPIDemo, StateAtFrame300ReplaysToTheSameFrame600) {
    BootedBoard m("vyjet");
    ASSERT_TRUE(m.ok);
    korunspi_board* b = m.board;
    std::vector<uint16_t> frame(320 * 240), again(320 * 240);
    std::vector<int16_t> sound, soundAgain;
    korunspi_set_player_input(b, 1, 0x2 | 0x4);
    runAndRecord(b, 300, frame, sound);
    std::vector<uint8_t> state(korunspi_state_size());
    ASSERT_EQ(size_t(korunspi_save_state(b, state.data(), state.size())), state.size());
    sound.clear();
    korunspi_set_player_input(b, 1, 0x1);
    runAndRecord(b, 300, frame, sound);

    ASSERT_EQ(korunspi_load_state(b, state.data(), int(state.size())), int(state.size()));
    std::vector<uint8_t> resaved(state.size());
    korunspi_save_state(b, resaved.data(), resaved.size());
    EXPECT_TRUE(resaved == state);
    korunspi_set_player_input(b, 1, 0x1);
    runAndRecord(b, 300, again, soundAgain);
    EXPECT_TRUE(again == frame);
    EXPECT_TRUE(soundAgain == sound);
}

// Sign changes per second of one channel over a range of stereo frames.
double crossingsPerSecond(const std::vector<int16_t>& s, int channel, size_t first, size_t count) {
    int n = 0;
    for (size_t i = first + 1; i < first + count; ++i)
        if ((s[2 * i + channel] >= 0) != (s[2 * (i - 1) + channel] >= 0)) ++n;
    return n * 44100.0 / double(count);
}

int peak(const std::vector<int16_t>& s, size_t first, size_t count) {
    int p = 0;
    for (size_t i = 2 * first; i < 2 * (first + count); ++i) p = std::max(p, std::abs(int(s[i])));
    return p;
}

TEST_F(KorunSPIDemo, SoundIsAnFmToneOnBothChannelsThenThePcmSample) {
    BootedBoard m("vyfi2");
    ASSERT_TRUE(m.ok);
    std::vector<uint16_t> frame(320 * 240);
    std::vector<int16_t> sound;
    runAndRecord(m.board, 140, frame, sound);
    // Frames 20-90: the 440 Hz tone (two sign changes per period) on left and right.
    const size_t toneFirst = 20 * 816, toneCount = 70 * 816;
    EXPECT_NEAR(crossingsPerSecond(sound, 0, toneFirst, toneCount), 880.0, 8.0);
    EXPECT_NEAR(crossingsPerSecond(sound, 1, toneFirst, toneCount), 880.0, 8.0);
    EXPECT_GT(peak(sound, toneFirst, toneCount), 4000);
    // Frames 110-140: the square wave of 64 samples from sample memory, one sample per output
    // sample: 44100 / 32 sign changes per second.
    const size_t pcmFirst = 110 * 816, pcmCount = 30 * 816;
    EXPECT_NEAR(crossingsPerSecond(sound, 0, pcmFirst, pcmCount), 44100.0 / 32, 10.0);
    EXPECT_NEAR(crossingsPerSecond(sound, 1, pcmFirst, pcmCount), 44100.0 / 32, 10.0);
    EXPECT_GT(peak(sound, pcmFirst, pcmCount), 4000);
}

// A vyfi set folder of our own under tmp, every file at its size (sparse); the folder's path.
std::string makeSparseVyfiFolder(const vytest::TempDir& tmp) {
    ::mkdir(tmp.file("roms").c_str(), 0755);
    ::mkdir(tmp.file("roms/vyfi").c_str(), 0755);
    return tmp.file("roms/vyfi");
}

void writeSparseVyfiSet(const std::string& folder) {
    const std::pair<const char*, off_t> files[] = {
        {"_i386.bin", 0x200000},      {"_gfxdata1.bin", 0x40000}, {"_gfxdata2.bin", 0x800000},
        {"_gfxdata3.bin", 0x1000000}, {"_soundrom.bin", 0x280000}, {"_flash0.bin", 0x100000},
        {"_flash1.bin", 0x100000},
    };
    for (const auto& f : files) {
        std::string path = folder + "/vyfi" + f.first;
        FILE* out = std::fopen(path.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fclose(out);
        ASSERT_EQ(::truncate(path.c_str(), f.second), 0);
    }
}

TEST_F(KorunSPIDemo, MissingOrShortRomFilesRefuseTheBootNamingFileAndSet) {
    // A set folder of our own with every file at its size (sparse), then one file missing or short.
    vytest::TempDir tmp;
    const char* env = std::getenv("VY_RESOURCE_DIR");
    std::string saved = env ? env : "";
    setenv("VY_RESOURCE_DIR", tmp.path().c_str(), 1);
    const std::string folder = makeSparseVyfiFolder(tmp);
    auto writeSet = [&] { writeSparseVyfiSet(folder); };
    // What happens to the file: it is removed, cut to 100 bytes, replaced by a folder or made
    // unreadable; each is named for what it is.
    enum Fault { Removed, Shortened, Folder, Unreadable };
    const std::string denied = std::string("cannot be read (") + std::strerror(EACCES) + ")";
    struct Case {
        const char* file;
        Fault fault;
        int gameId;  // current before the boot: the set booted is the one named all the same
        std::string message;
    } cases[] = {
        {"_i386.bin", Removed, 8, "missing ROM file vyfi_i386.bin of set vyfi (in "},
        {"_gfxdata1.bin", Removed, 8, "missing ROM file vyfi_gfxdata1.bin of set vyfi (in "},
        {"_gfxdata2.bin", Removed, 8, "missing ROM file vyfi_gfxdata2.bin of set vyfi (in "},
        {"_gfxdata3.bin", Removed, 8, "missing ROM file vyfi_gfxdata3.bin of set vyfi (in "},
        {"_soundrom.bin", Removed, 8, "missing ROM file vyfi_soundrom.bin of set vyfi (in "},
        {"_flash0.bin", Removed, 8, "missing ROM file vyfi_flash0.bin of set vyfi (in "},
        {"_flash1.bin", Removed, 7, "missing ROM file vyfi_flash1.bin of set vyfi (in "},
        {"_gfxdata1.bin", Shortened, 9, "vyfi_gfxdata1.bin is 100 bytes, expected 262144"},
        {"_flash1.bin", Shortened, 9, "vyfi_flash1.bin is 100 bytes, expected 1048576"},
        {"_gfxdata2.bin", Folder, 8, "vyfi_gfxdata2.bin is a folder"},
        {"_flash0.bin", Folder, 8, "vyfi_flash0.bin is a folder"},
        {"_soundrom.bin", Unreadable, 8, "vyfi_soundrom.bin " + denied},
        {"_flash1.bin", Unreadable, 8, "vyfi_flash1.bin " + denied},
        {nullptr, Removed, 9, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file ? c.file : "whole set");
        writeSet();
        std::string path = c.file ? folder + "/vyfi" + c.file : std::string();
        if (c.file) {
            if (c.fault == Shortened) {
                ASSERT_EQ(::truncate(path.c_str(), 100), 0);
            } else {
                ASSERT_EQ(std::remove(path.c_str()), 0);
            }
            if (c.fault == Folder) {
                ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
            }
            if (c.fault == Unreadable) {
                ASSERT_TRUE(vytest::writeFile(path, "x", 1));
                ASSERT_EQ(::chmod(path.c_str(), 0), 0);
            }
        }
        AppConfig::getInstance()->setGameId(c.gameId);
        korunspi_board* b = new korunspi_board();
        testing::internal::CaptureStderr();
        std::string why;
        bool booted;
        {
            vytest::NoFileAccessOverride asUser;  // root would read the unreadable file
            booted = korunspi_init(b, "vyfi", &why);
        }
        std::string out = testing::internal::GetCapturedStderr();
        if (c.fault == Folder) ::rmdir(path.c_str());
        if (c.fault == Unreadable) std::remove(path.c_str());
        if (c.file) {
            EXPECT_FALSE(booted);
            EXPECT_NE(out.find(c.message), std::string::npos) << out;
            // The same reason is handed back for the player.
            EXPECT_NE(why.find(c.message), std::string::npos) << why;
            if (c.fault == Removed) {
                EXPECT_NE(out.find("(in " + folder + ")"), std::string::npos) << out;
            }
            EXPECT_EQ(out.find("()"), std::string::npos) << out;
            EXPECT_EQ(out.find("cannot open \n"), std::string::npos) << out;
            EXPECT_TRUE(korunspi_rom.program.empty());
        } else {
            EXPECT_TRUE(booted) << out;
            EXPECT_EQ(why, "");
            EXPECT_EQ(b->background_size, 0x600000u) << "three quarters of vyfi's background tiles";
        }
        korunspi_end(b);
        delete b;
    }
    AppConfig::getInstance()->setGameId(8);
    setenv("VY_RESOURCE_DIR", saved.c_str(), 1);
}

}  // namespace

namespace {

// The board as the runner drives it, with the runner's own services behind it.
TEST(KorunSPIEmulatorBoard, BootsRunsRendersAndSavesThroughTheBoardOperations) {
    korunspi_bind_runner_host();
    {
        KorunSPIEmulator refused;
        refused.init("vyfi4", 44100);
        EXPECT_FALSE(refused.isReady());
        refused.runFrame(1, 0, 1);  // a refused board runs nothing
        uint16_t px = 7;
        refused.render(&px, 1);  // a row too short for the picture is left alone
        EXPECT_EQ(px, 7);
        // The frame it publishes is black, not what the frame buffer held before.
        std::vector<uint16_t> stale(size_t(330) * 240, 0x1234);
        refused.render(stale.data(), 330);
        EXPECT_EQ(std::count(stale.begin(), stale.end(), 0), std::ptrdiff_t(stale.size()));
    }
    KorunSPIEmulator e;
    e.init("vyjet", 44100);
    ASSERT_TRUE(e.isReady());
    EXPECT_EQ(AppConfig::getInstance()->getGameId(), 10);
    EXPECT_EQ(e.getWidth(), 320);
    EXPECT_EQ(e.getHeight(), 240);
    EXPECT_FLOAT_EQ(e.getFrameRate(), 54.0f);
    // The output is locked to the frame rate: the chip renders one frame's worth every frame.
    ASSERT_NE(e.board()->audio, nullptr);
    EXPECT_FLOAT_EQ(e.board()->audio->lockedFrameRate(), 54.0f);
    for (int i = 0; i < 5; ++i) e.runFrame(i == 4, 0, 1);
    std::vector<uint16_t> frame(320 * 240, 0);
    e.render(frame.data(), 320);
    EXPECT_EQ(frame[319], uint16_t(12 << 6));  // the back layer's dark green

    std::vector<unsigned char> state(size_t(e.getStateSize()));
    int size = int(state.size());
    ASSERT_TRUE(e.saveState(state.data(), &size, 1, nullptr));
    EXPECT_EQ(size_t(size), korunspi_state_size());
    int tiny = 100;
    EXPECT_FALSE(e.saveState(state.data(), &tiny, 1, nullptr));
    EXPECT_TRUE(e.loadState(state.data(), size, 1, nullptr));
    EXPECT_FALSE(e.loadState(state.data(), size - 1, 1, nullptr));
    e.shutdown();
    EXPECT_FALSE(e.isReady());
}

}  // namespace

namespace {

// The boot leaves the runner in single-machine play with the difficulty it had (none for the
// intro): the high-score table and the next reset's start state are chosen by it.
TEST(KorunSPIEmulatorBoard, TheBootKeepsTheDifficultyOutsideIntroMode) {
    korunspi_bind_runner_host();
    const struct {
        bool intro;
        int difficulty, after;
    } cases[] = {{false, 1, 1}, {false, 0, 0}, {true, 1, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.intro);
        Emulator::SetIntroMode(c.intro);
        Emulator::SetDifficulty(c.difficulty);
        KorunSPIEmulator e;
        e.init("vyfi", 44100);
        ASSERT_TRUE(e.isReady());
        EXPECT_EQ(Emulator::GetDifficulty(), c.after);
    }
    Emulator::SetIntroMode(false);
}

// After a finished mission the stage select picks the next stage without a boot: the request
// it leaves with the runner moves the running game to the runner's stage on the next frame in a
// level, once.
TEST(KorunSPIEmulatorBoard, TheStageRequestOfTheStageSelectMovesTheRunningGame) {
    korunspi_bind_runner_host();
    KorunSPIEmulator e;
    e.init("vyjet", 44100);
    ASSERT_TRUE(e.isReady());
    const korunspi_game_info& g = korunspi_info(KORUN_GAME_VYJET);
    for (int i = 0; i < 5; ++i) e.runFrame(0, 0, 1);
    Emulator::StageSelect(5);
    korunspi_set_ram16(e.board(), g.in_level, 1);
    nextStageRequested = true;
    e.runFrame(0, 0, 1);
    EXPECT_FALSE(nextStageRequested);
    EXPECT_EQ(korunspi_ram8(e.board(), g.level), 5);
    EXPECT_EQ(korunspi_ram8(e.board(), g.level + 1), 4);
    // Taken once: the game's own level changes stand afterwards.
    korunspi_set_ram16(e.board(), g.level, 0x0302);
    e.runFrame(0, 0, 1);
    EXPECT_EQ(korunspi_ram8(e.board(), g.level), 2);
    Emulator::StageSelect(1);
}

// The reset loads the start state named for the set through the runner.
TEST(KorunSPIEmulatorBoard, ResetLoadsTheStartStateThroughTheRunner) {
    korunspi_bind_runner_host();
    const char* env = std::getenv("VY_RESOURCE_DIR");
    ASSERT_NE(env, nullptr);
    std::string real = env;
    vytest::TempDir tmp;
    ::mkdir(tmp.file("roms").c_str(), 0755);
    ::mkdir(tmp.file("roms/vyjet").c_str(), 0755);
    for (const char* f : {"_i386", "_gfxdata1", "_gfxdata2", "_gfxdata3", "_soundrom", "_flash0", "_flash1", "_ds2404"}) {
        std::string name = std::string("roms/vyjet/vyjet") + f + ".bin";
        ASSERT_EQ(::symlink((real + "/" + name).c_str(), tmp.file(name).c_str()), 0);
    }
    setenv("VY_RESOURCE_DIR", tmp.path().c_str(), 1);
    Emulator::SetDifficulty(0);
    const korunspi_game_info& g = korunspi_info(KORUN_GAME_VYJET);
    uint32_t score = 0;
    {
        KorunSPIEmulator e;
        e.init("vyjet", 44100);
        ASSERT_TRUE(e.isReady());
        for (int i = 0; i < 50; ++i) e.runFrame(0, 0, 1);
        score = korunspi_ram32(e.board(), g.score + g.score_stride);
        std::vector<unsigned char> state(size_t(e.getStateSize()));
        int size = int(state.size());
        ASSERT_TRUE(e.saveState(state.data(), &size, 1, nullptr));
        ASSERT_TRUE(vytest::writeFile(tmp.file("roms/vyjet/vyjet_saveState_medium"), state.data(), size_t(size)));
    }
    ASSERT_GT(score, 0u);
    Emulator::SetDifficulty(0);  // the boot leaves the runner's difficulty as it found it, or -1
    KorunSPIEmulator e;
    Emulator::Boot(&e, "vyjet");  // the runner then holds the board the state loads into
    ASSERT_TRUE(e.isReady());
    EXPECT_EQ(korunspi_flag.start_state, "roms/vyjet/vyjet_saveState_medium");
    EXPECT_EQ(korunspi_ram32(e.board(), g.score + g.score_stride), score);
    EXPECT_EQ(korunspi_ram16(e.board(), g.in_level), 1);  // written after the load
    Emulator::Boot(nullptr, "");  // shuts the board down and lets go of it
    setenv("VY_RESOURCE_DIR", real.c_str(), 1);
}

// The player who tries the same game again gets the alert again, with its reason; the terminal
// gets the line once a run for the same file and reason. Another reason for that file is a new
// line.
TEST_F(KorunSPIDemo, ARefusedBootIsSaidOnceARunForTheSameFileAndReason) {
    vytest::TempDir tmp;
    const char* env = std::getenv("VY_RESOURCE_DIR");
    std::string saved = env ? env : "";
    setenv("VY_RESOURCE_DIR", tmp.path().c_str(), 1);
    const std::string folder = makeSparseVyfiFolder(tmp);
    const std::string path = folder + "/vyfi_gfxdata2.bin";
    const std::string missing = "korunspi: missing ROM file vyfi_gfxdata2.bin of set vyfi (in " + folder + ")\n";
    const std::string asFolder = "korunspi: ROM file " + path + " is a folder\n";
    struct Try {
        bool folder;  // the file is a folder, else missing
        size_t missingLines, folderLines;
    } tries[] = {{false, 1, 0}, {false, 0, 0}, {false, 0, 0}, {true, 0, 1}, {true, 0, 0}, {false, 0, 0}};
    writeSparseVyfiSet(folder);
    ASSERT_EQ(std::remove(path.c_str()), 0);
    int n = 0;
    for (const Try& t : tries) {
        SCOPED_TRACE(n++);
        if (t.folder) ::mkdir(path.c_str(), 0755);
        else ::rmdir(path.c_str());
        AppConfig::getInstance()->setGameId(8);
        korunspi_board* b = new korunspi_board();
        testing::internal::CaptureStderr();
        std::string why;
        const bool booted = korunspi_init(b, "vyfi", &why);
        const std::string out = testing::internal::GetCapturedStderr();
        korunspi_end(b);
        delete b;
        EXPECT_FALSE(booted);
        EXPECT_EQ(vytest::occurrences(out, missing), t.missingLines) << out;
        EXPECT_EQ(vytest::occurrences(out, asFolder), t.folderLines) << out;
        EXPECT_NE(why.find(t.folder ? "is a folder" : "missing ROM file vyfi_gfxdata2.bin"), std::string::npos) << why;
    }
    ::rmdir(path.c_str());
    setenv("VY_RESOURCE_DIR", saved.c_str(), 1);
}

}  // namespace
