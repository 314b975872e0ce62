// The first board's frame run (slices, YM3812 timers, end-of-frame interrupts), inputs with
// autofire, pointer steering and the game watcher.
#include <cmath>
#include <functional>
#include <map>
#include <string>

#include "Emulator/boards/vyrdan/VyrdanClocks.h"
#include "tests/Emulator/boards/vyrdan/VyrdanFixture.h"

namespace vytest {
namespace {

using FrameRunTest = VyrdanBoardTest;

uint16_t word(const uint8_t* m, int o) { return (uint16_t)(m[o] | m[o + 1] << 8); }

TEST_F(FrameRunTest, SlicesAndEndOfFrameInterrupts) {
    boot();
    frame();
    // A frame of Z80 slices runs passes of a 32-T-state loop (after a 24-T-state start).
    int z80Passes = word(b()->sound_ram, 0);
    EXPECT_GE(z80Passes, 1862);
    EXPECT_LE(z80Passes, 1864);
    // Both V30s run the same program for the same cycles, and neither has taken an interrupt yet.
    EXPECT_GT(word(ram(), 0x502), 1000);
    EXPECT_EQ(word(ram(), 0x502), word(b()->sub_ram, 0x502));
    EXPECT_EQ(ram()[0x500], 0);
    EXPECT_EQ(b()->maincpu->irq_vector, 0x32u);
    EXPECT_EQ(b()->subcpu->irq_vector, 0x32u);
    // The interrupt raised at the end of each frame is taken in the next one, on both CPUs.
    for (int i = 0; i < 4; i++) frame();
    EXPECT_EQ(ram()[0x500], 4);
    EXPECT_EQ(b()->sub_ram[0x500], 4);
    int z80After = word(b()->sound_ram, 0);
    EXPECT_NEAR(z80After - z80Passes, 4 * kVyrdanSlicesPerFrame * kVyrdanZ80CyclesPerSlice / 32, 2);
}

TEST_F(FrameRunTest, YmTimersAdvanceBySliceAndRaiseTheZ80Interrupt) {
    boot();
    _ym3812_state* ym = b()->ym3812;
    // Timer B: 256 - 0xF0 = 16 units of 288 x 4 cycles of the 3.58 MHz clock, about 1.03 ms.
    vyrdan_z80_write(0x4008, 0x03);
    vyrdan_z80_write(0x4009, 0xF0);
    vyrdan_z80_write(0x4008, 0x04);
    vyrdan_z80_write(0x4009, 0x02);
    ASSERT_TRUE(ym->timer[1].enabled);
    const double period = ym->timer[1].period;
    ASSERT_GT(period, 1.0 / 15360);
    frame();
    // Per slice: elapsed += 1/15360; one overflow subtracts the period.
    double elapsed = 0;
    for (int s = 0; s < 256; s++) {
        elapsed += 1.0 / 15360;
        if (elapsed >= period) elapsed -= period;
    }
    EXPECT_NEAR(ym->timer[1].elapsed, elapsed, 1e-9);
    EXPECT_EQ(b()->audiocpu->irq_line, 1);
    EXPECT_EQ(b()->audiocpu->irq_vector, 0xD7);
    EXPECT_EQ(vyrdan_latch.ym_irq_vector, 0xD7);
}

TEST_F(FrameRunTest, InputTableAndAutofire) {
    boot();
    struct Case {
        int player;
        uint32_t buttons;
        uint8_t port0, port1;
    };
    const Case cases[] = {
        {1, 0x1 | 0x8, 0xFF & ~0x01 & ~0x08, 0xFF},
        {1, 0x100 | 0x200 | 0x1000, 0xFF & ~0x10 & ~0x20 & ~0x80, 0xFF},
        {2, 0x2 | 0x4, 0xFF, 0xFF & ~0x02 & ~0x04},
        {2, 0x100 | 0x1000 | 0x2000, 0xFF, 0xFF & ~0x10 & ~0x80},
    };
    for (const Case& c : cases) {
        board->setPlayerInput(1, c.player == 1 ? c.buttons : 0);
        board->setPlayerInput(2, c.player == 2 ? c.buttons : 0);
        EXPECT_EQ(b()->input_ports[0], c.port0) << std::hex << c.buttons;
        EXPECT_EQ(b()->input_ports[1], c.port1) << std::hex << c.buttons;
    }

    // Autofire: A pressed on the one frame in eleven whose counter is 0, while a player is alive.
    Emulator::SetAutofire(true);
    Emulator::getInstance()->setAutofirePhase(0);
    ram()[0xBD5] = 2;
    std::vector<int> pressed;
    for (int f = 0; f < 22; f++) {
        board->setPlayerInput(1, 0);
        if (!(b()->input_ports[0] & 0x10)) pressed.push_back(f);
        board->setPlayerInput(2, 0);
    }
    EXPECT_EQ(pressed, (std::vector<int>{0, 11}));
    // Nobody alive: no autofire.
    ram()[0xBD5] = 0;
    ram()[0xBFB] = 0;
    Emulator::getInstance()->setAutofirePhase(0);
    board->setPlayerInput(1, 0);
    EXPECT_TRUE(b()->input_ports[0] & 0x10);
    Emulator::SetAutofire(false);
}

TEST_F(FrameRunTest, PointerSteering) {
    boot();
    Emulator::SetTouchMoveBlocked(false);
    auto put = [&](int o, int v) {
        ram()[o] = (uint8_t)v;
        ram()[o + 1] = (uint8_t)(v >> 8);
    };
    put(0xD9C, 100);
    put(0xD9E, 50);
    put(0x120C, 100 + 120);  // ship at (120, 150) from the playfield origin
    put(0x120E, 50 + 150);

    // Carrier start: a fast drag still steers like a joystick during the first 515 frames.
    Emulator::SetFastTouch(true);
    frame();
    ASSERT_TRUE(vyrdan_watcher.carrier_steering);
    board->setPlayerInput(1, 0);
    board->pointerMove(1, 0, 0);  // tx = 0 < 115: Left; ty = 272 > 155: Up
    EXPECT_EQ(b()->input_ports[0] & 0x0F, 0x0F & ~0x04 & ~0x01);
    EXPECT_EQ(word(ram(), 0x120C), 220);

    for (int f = 1; f < 515; f++) frame();
    EXPECT_TRUE(vyrdan_watcher.carrier_start);
    frame();
    EXPECT_FALSE(vyrdan_watcher.carrier_start);
    EXPECT_FALSE(vyrdan_watcher.carrier_steering);

    // Direct mode: the ship follows the drag, clamped to 14..225, Left pressed at 69 or less.
    board->pointerDown(1, 128, 128);
    struct Drag {
        int x;
        int expectX;
        bool left, right;
    };
    const Drag drags[] = {{128, 120, false, false}, {0, 14, true, false}, {255, 225, false, true}, {70, 68, true, false}};
    for (const Drag& d : drags) {
        board->setPlayerInput(1, 0);
        board->pointerMove(1, (uint16_t)d.x, 128);
        EXPECT_EQ(word(ram(), 0x120C), 100 + d.expectX) << d.x;
        EXPECT_EQ(word(ram(), 0x120E), 50 + 150) << d.x;
        EXPECT_EQ(!(b()->input_ports[0] & 0x04), d.left) << d.x;
        EXPECT_EQ(!(b()->input_ports[0] & 0x08), d.right) << d.x;
    }
    // Blocked: nothing moves.
    Emulator::SetTouchMoveBlocked(true);
    board->pointerMove(1, 128, 128);
    EXPECT_EQ(word(ram(), 0x120C), 100 + 68);
    Emulator::SetTouchMoveBlocked(false);
    Emulator::SetFastTouch(false);
}

TEST_F(FrameRunTest, LivesAppliedOnceAndDeathAndBombEvents) {
    struct Mode {
        int playMode;
        bool events;
    };
    for (const Mode& m : {Mode{0, true}, Mode{1, true}, Mode{2, false}}) {
        AppConfig::getInstance()->setPlayMode(m.playMode);
        boot();
        EXPECT_EQ(ram()[0x404], m.playMode == 2 ? 99 : 4);
        ram()[0xBE3] = 3;
        frame();
        EXPECT_EQ(ram()[0xBD5], 5);
        EXPECT_EQ(ram()[0xBFB], 0);  // one player
        events.clear();
        ram()[0xBE3] = 2;
        frame();
        frame();
        ram()[0xBD5] = 4;
        frame();
        EXPECT_EQ(ram()[0xBD5], 4) << "lives are given once";
        std::vector<int> expected;
        if (m.events) expected = {13, 14};
        EXPECT_EQ(events.achievements(), expected) << "play mode " << m.playMode;
    }
}

// A boot starts the watcher afresh: what the last game left in its memory (lives, bombs, stage,
// the last level's credits, a game over) must not turn into events of the next one.
TEST_F(FrameRunTest, TwoBootsReportTheSameEventsForTheSameInputs) {
    struct Run {
        std::vector<std::string> events;
        std::vector<uint8_t> ram;
    };
    auto play = [&] {
        boot();
        // Idle frames, then a bomb, a stage change and the last level entered with its credits.
        const std::map<int, std::function<void(uint8_t*)>> script = {
            {5, [](uint8_t* r) { r[0xBE3] = 3; }},
            {10, [](uint8_t* r) { r[0xBE3] = 2; }},
            {15, [](uint8_t* r) { r[0x402] = 2; }},
            {20, [](uint8_t* r) { r[0x402] = 9; }},
        };
        for (int f = 0; f < 40; f++) {
            auto act = script.find(f);
            if (act != script.end()) act->second(ram());
            frame(f % 7 == 0 ? 0x100u : 0u);
        }
        return Run{events.take(), std::vector<uint8_t>(ram(), ram() + sizeof b()->work_ram)};
    };
    const Run first = play();
    const Run second = play();
    EXPECT_EQ(first.events, (std::vector<std::string>{"achievement 1", "achievement 13", "achievement 2",
                                                       "achievement 9"}));
    EXPECT_EQ(second.events, first.events);
    EXPECT_TRUE(second.ram == first.ram);
}

TEST_F(FrameRunTest, StageEventsAndFinalLevel) {
    boot();
    frame();  // stage 1 seen: achievement 1 in arcade mode
    EXPECT_EQ(events.achievements(), (std::vector<int>{1}));
    ram()[0x402] = 2;
    frame();
    EXPECT_EQ(events.achievements(), (std::vector<int>{1, 2}));
    ram()[0x404] = 3;
    ram()[0x402] = 9;
    frame();
    EXPECT_TRUE(vyrdan_watcher.last_level_seen);
    EXPECT_EQ(vyrdan_watcher.credits_at_last_level, 3);
    Emulator::SetGameCompleted(false);
    events.clear();
    ram()[0x402] = 10;  // leaving stage 9 with as many credits and every life
    ram()[0xBF1] = 0x39;
    ram()[0xBF2] = 0x30;
    frame();
    EXPECT_TRUE(Emulator::IsGameCompleted());
    EXPECT_EQ(events.achievements(), (std::vector<int>{15, 10}));
    EXPECT_EQ(events.count("gameOver"), 1);
    EXPECT_TRUE(vyrdan_watcher.game_over_raised);
    Emulator::SetGameCompleted(false);

    // Mission mode: a stage change raises nothing; a death on the last level denies 15.
    AppConfig::getInstance()->setPlayMode(1);
    boot();
    frame();
    ram()[0x402] = 9;
    frame();
    ram()[0xBD5] = 4;
    frame();
    events.clear();
    ram()[0x402] = 10;
    frame();
    EXPECT_EQ(events.achievements(), std::vector<int>{});
    EXPECT_TRUE(Emulator::IsGameCompleted());
    Emulator::SetGameCompleted(false);
}

TEST_F(FrameRunTest, GameOverConditions) {
    struct Case {
        const char* what;
        int players;
        int playMode;
        std::function<void(VyrdanBoardTest*, uint8_t*)> act;
        size_t highScores;  // 0: no game over
    };
    const Case cases[] = {
        {"screen 0xFF", 1, 0, [](VyrdanBoardTest*, uint8_t* r) { r[0xCDB] = 0xFF; }, 1},
        {"0xF9 with phase 0x14 and no credits", 1, 0,
         [](VyrdanBoardTest*, uint8_t* r) {
             r[0xCDB] = 0xF9;
             r[0x412] = 0x14;
             r[0x404] = 0;
         },
         1},
        {"0xF9 with credits left", 1, 0,
         [](VyrdanBoardTest*, uint8_t* r) {
             r[0xCDB] = 0xF9;
             r[0x412] = 0x14;
             r[0x404] = 1;
         },
         0},
        {"two players, no lives, command 20", 2, 0,
         [](VyrdanBoardTest*, uint8_t* r) {
             r[0xBD5] = 0;
             r[0xBFB] = 0;
             vyrdan_main_write_byte(0x0D000, 20);
         },
         2},
        {"one player, no lives, command 20", 1, 0,
         [](VyrdanBoardTest*, uint8_t* r) {
             r[0xBD5] = 0;
             vyrdan_main_write_byte(0x0D000, 20);
         },
         0},
        // A stored player count outside 1 and 2 (a hand edit) is read as the nearest of them.
        {"three players stored", 3, 0, [](VyrdanBoardTest*, uint8_t* r) { r[0xCDB] = 0xFF; }, 2},
        {"two billion players stored", 2000000000, 0, [](VyrdanBoardTest*, uint8_t* r) { r[0xCDB] = 0xFF; }, 2},
        {"no players stored", 0, 0, [](VyrdanBoardTest*, uint8_t* r) { r[0xCDB] = 0xFF; }, 1},
    };
    for (const Case& c : cases) {
        setPlayers(c.players);
        AppConfig::getInstance()->setPlayMode(c.playMode);
        boot();
        frame();
        events.clear();
        ram()[0xBF1] = 100;
        ram()[0xC17] = 200;
        c.act(this, ram());
        frame();
        frame();
        ASSERT_EQ(events.highScores().size(), c.highScores) << c.what;
        EXPECT_EQ(events.count("gameOver"), c.highScores ? 1 : 0) << c.what;
        if (c.highScores >= 1) {
            EXPECT_EQ(events.highScores()[0], std::make_pair(100, 1)) << c.what;
        }
        if (c.highScores >= 2) {
            EXPECT_EQ(events.highScores()[1], std::make_pair(200, 2)) << c.what;
        }
    }
    setPlayers(1);

    // Training mode refills the credits on the continue screen and blocks touch moves there.
    AppConfig::getInstance()->setPlayMode(2);
    boot();
    frame();
    ram()[0xCDB] = 0xF9;
    ram()[0x404] = 0;
    frame();
    EXPECT_EQ(ram()[0x404], 99);
    EXPECT_EQ(events.count("gameOver"), 0);
    for (int f = 0; f < 520; f++) frame();
    EXPECT_TRUE(Emulator::IsTouchMoveBlocked());
    ram()[0xCDB] = 0;
    frame();
    EXPECT_FALSE(Emulator::IsTouchMoveBlocked());
}

}  // namespace
}  // namespace vytest
