// The first board's start states (names and the rules applied after loading them) and its state
// stream (round trip, short streams, resuming a run).
#include "game/services/SaveFiles.h"
#include "tests/Emulator/boards/vyrdan/VyrdanFixture.h"

namespace vytest {
namespace {

using StartStateTest = VyrdanBoardTest;
using StateStreamTest = VyrdanBoardTest;

TEST_F(StartStateTest, NameFollowsPlayersModeStageAndDifficulty) {
    struct Case {
        int players, playMode, stage, difficulty;
        const char* name;
    };
    const Case cases[] = {
        {1, 0, -1, 0, "roms/vyrdan/vyrdan_porte_avion_medium"},
        {2, 0, -1, 1, "roms/vyrdan/vyrdan_2p_porte_avion_very_hard"},
        {1, 1, 3, 2, "roms/vyrdan/vyrdan_saveState_very_hard"},
        {3, 2, -1, 0, "roms/vyrdan/vyrdan_2p_saveState_medium"},  // unset stage reads as 1
        {1, 1, 0, 0, "roms/vyrdan/vyrdan_porte_avion_medium"},    // stage 0: carrier start
    };
    for (const Case& c : cases) {
        setPlayers(c.players);
        AppConfig::getInstance()->setPlayMode(c.playMode);
        Emulator::StageSelect(c.stage);
        Emulator::SetDifficulty(c.difficulty);
        // A start state is missed as a warning the first time, then as a tracing line.
        StdoutCapture out;
        StderrCapture err;
        boot();
        std::string text = out.take() + err.take();
        EXPECT_NE(text.find(std::string("failed to open savestate ") + c.name + " "), std::string::npos)
            << c.name << "\n" << text;
        EXPECT_EQ(vyrdan_watcher.carrier_start, std::string(c.name).find("porte_avion") != std::string::npos);
    }
    Emulator::StageSelect(-1);
    setPlayers(1);
}

TEST_F(StartStateTest, CreditsAndLives) {
    struct Case {
        int playMode, difficulty, nbLives;
        int credits, lives;
    };
    const Case cases[] = {
        {0, 0, 5, 4, 5}, {0, 1, 3, 3, 3}, {0, 2, 4, 10, 5}, {1, 3, 7, 0xAB, 5}, {2, 1, 3, 99, 3},
    };
    for (const Case& c : cases) {
        g2d::GxUserDefault::sharedUserDefault()->setIntegerForKey("nbLives", c.nbLives);
        AppConfig::getInstance()->setPlayMode(c.playMode);
        Emulator::SetDifficulty(c.difficulty);
        boot();
        // Difficulty 3 keeps the start state's credits: write a start state with 0xAB credits.
        if (c.difficulty == 3) {
            ram()[0x404] = 0xAB;
            std::vector<uint8_t> state(vyrdan_state_size());
            ASSERT_GT(vyrdan_save_state(b(), state.data(), (int)state.size()), 0);
            writeFile(dir.path() + "/roms/vyrdan/vyrdan_saveState_very_hard", state.data(), state.size());
            boot();
        }
        EXPECT_EQ(ram()[0x404], c.credits) << c.playMode << " " << c.difficulty;
        EXPECT_EQ(ram()[0xBC4], c.lives);
        EXPECT_EQ(vyrdan_watcher.infinite_credits, c.playMode == 2);
        frame();
        EXPECT_EQ(ram()[0xBD5], c.lives);
    }
    g2d::GxUserDefault::sharedUserDefault()->setIntegerForKey("nbLives", 5);
}

TEST_F(StartStateTest, HighScoreWrittenOnlyWhenGreater) {
    // A start state holding high score 0x012345, with a different copy at 0xC81 to see writes.
    boot();
    ram()[0xC27] = 0x45;
    ram()[0xC28] = 0x23;
    ram()[0xC29] = 0x01;
    ram()[0xC81] = 0xEE;
    std::vector<uint8_t> state(vyrdan_state_size());
    ASSERT_GT(vyrdan_save_state(b(), state.data(), (int)state.size()), 0);
    writeFile(dir.path() + "/roms/vyrdan/vyrdan_porte_avion_medium", state.data(), state.size());

    struct Case {
        int32_t stored;
        bool written;
    };
    for (const Case& c : {Case{0x012345, false}, Case{0x012344, false}, Case{0x7F012346, true}}) {
        ASSERT_TRUE(writeSaveFileInt(c.stored, 0, "vyrdan_highscores"));
        boot();
        uint32_t expected = c.written ? (uint32_t)c.stored & 0xFFFFFF : 0x012345;
        EXPECT_EQ(ram()[0xC27] | ram()[0xC28] << 8 | ram()[0xC29] << 16, (int)expected) << std::hex << c.stored;
        EXPECT_EQ(ram()[0xC81], c.written ? (expected & 0xFF) : 0xEE) << std::hex << c.stored;
    }
    // The intro's difficulty -1 reads no stored score.
    writeFile(dir.path() + "/roms/vyrdan/vyrdan_porte_avion_very_hard", state.data(), state.size());
    Emulator::SetDifficulty(-1);
    boot();
    EXPECT_EQ(ram()[0xC27] | ram()[0xC28] << 8 | ram()[0xC29] << 16, 0x012345);
    EXPECT_EQ(ram()[0xC81], 0xEE);
    Emulator::SetDifficulty(0);
}

TEST_F(StateStreamTest, SaveLoadSaveIsIdentical) {
    boot();
    for (int i = 0; i < 10; i++) frame(i & 1 ? 0x8 : 0x100);
    int capacity = board->getStateSize() / 64;
    std::vector<unsigned char> first(capacity, 0), second(capacity, 0);
    int n1 = capacity, n2 = capacity;
    ASSERT_TRUE(board->saveState(first.data(), &n1, 1, nullptr));
    EXPECT_EQ(n1 % 4, 0);
    EXPECT_EQ(n1, vyrdan_state_size());
    ASSERT_TRUE(board->loadState(first.data(), n1, 1, nullptr));
    ASSERT_TRUE(board->saveState(second.data(), &n2, 1, nullptr));
    ASSERT_EQ(n1, n2);
    EXPECT_TRUE(std::equal(first.begin(), first.begin() + n1, second.begin()));

    // A buffer too small for the stream is refused.
    int small = n1 - 1;
    EXPECT_FALSE(board->saveState(second.data(), &small, 1, nullptr));
}

TEST_F(StateStreamTest, ShortOrRefusedStreamsChangeNothing) {
    boot();
    for (int i = 0; i < 5; i++) frame();
    std::vector<unsigned char> good(vyrdan_state_size());
    int n = (int)good.size();
    ASSERT_TRUE(board->saveState(good.data(), &n, 1, nullptr));
    for (int i = 0; i < 3; i++) frame();
    std::vector<unsigned char> before(n), after(n);
    int m = n;
    ASSERT_TRUE(board->saveState(before.data(), &m, 1, nullptr));

    const int cut = 93 + 93 + 88 + b()->ym_state_size + 100;
    for (int size : {0, 1, 92, 93, 150, 186, 200, cut - 1, cut + 13, n - 0x1000, n - 4}) {
        ASSERT_FALSE(board->loadState(good.data(), size, 1, nullptr)) << size;
        m = n;
        ASSERT_TRUE(board->saveState(after.data(), &m, 1, nullptr));
        ASSERT_TRUE(before == after) << "a stream of " << size << " bytes changed the machine";
    }
    // A CPU block with an impossible field is refused the same way.
    std::vector<unsigned char> bad = good;
    std::fill(bad.begin() + 93, bad.begin() + 186, 0xFF);
    EXPECT_FALSE(board->loadState(bad.data(), n, 1, nullptr));
    m = n;
    ASSERT_TRUE(board->saveState(after.data(), &m, 1, nullptr));
    EXPECT_TRUE(before == after);
    // The whole stream loads.
    EXPECT_TRUE(board->loadState(good.data(), n, 1, nullptr));
}

TEST_F(StateStreamTest, LoadedStateRunsLikeTheOriginal) {
    // Graphics so that the picture depends on the memories: background pens from the tile number.
    RomSet set = testRomSet();
    for (int i = 0; i < 0x100000; i++) set.files[VYRDAN_ROM_GFX2][i] = (uint8_t)((i >> 8) & 7);
    // An ADPCM sample 1 of 0xA00 bytes (about 40 frames) that is playing when the state is saved.
    set.put(VYRDAN_ROM_OKI, 8, {0x00, 0x04, 0x00, 0x00, 0x0E, 0x00});
    for (int i = 0x400; i < 0xE00; i++) set.files[VYRDAN_ROM_OKI][i] = (uint8_t)(0x17 + (i * 0x35 >> 3));
    set.write(dir.path());
    boot();
    for (int i = 0; i < 30; i++) {
        vyrdan_sub_write_word(0x03000 + 2 * i, (uint16_t)(i * 0x111));
        vyrdan_sub_write_word(0x02000 + 2 * i, (uint16_t)i);
        if (i == 20) {
            okim6295_write(b()->okim6295, 0, 0x81);
            okim6295_write(b()->okim6295, 0, 0x10);
        }
        frame();
    }
    ASSERT_EQ(okim6295_read_status(b()->okim6295, 0), 0xF1);
    std::vector<unsigned char> state(vyrdan_state_size());
    int n = (int)state.size();
    ASSERT_TRUE(board->saveState(state.data(), &n, 1, nullptr));
    // What the sound CPU would read back, frame by frame, and where the voice stands.
    auto run = [&](std::vector<int>& positions) {
        audio.samples.clear();
        for (int i = 0; i < 40; i++) {
            frame(i & 4 ? 0x1 : 0);
            positions.push_back(b()->okim6295->voices[0].position);
            positions.push_back(okim6295_read_status(b()->okim6295, 0));
        }
    };
    std::vector<int> voice;
    run(voice);
    std::vector<uint16_t> picture = screen;
    std::vector<short> sound = audio.samples;
    uint16_t z80Count = (uint16_t)(b()->sound_ram[0] | b()->sound_ram[1] << 8);
    ASSERT_EQ(voice.back(), 0xF0) << "the voice ends within the frames compared";

    boot();
    ASSERT_TRUE(board->loadState(state.data(), n, 1, nullptr));
    std::vector<int> resumedVoice;
    run(resumedVoice);
    EXPECT_TRUE(picture == screen);
    EXPECT_EQ(resumedVoice, voice);
    // The ADPCM resampler starts the loaded run from a silent history, and the mixer scales the
    // whole first frame by its loudness: from the second frame on the sound is the same.
    ASSERT_EQ(sound.size(), audio.samples.size());
    ASSERT_GT(sound.size(), 735u);
    EXPECT_TRUE(std::equal(sound.begin() + 735, sound.end(), audio.samples.begin() + 735));
    EXPECT_EQ(z80Count, (uint16_t)(b()->sound_ram[0] | b()->sound_ram[1] << 8));
}

}  // namespace
}  // namespace vytest
