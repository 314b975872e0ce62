// Frame run, game watcher, inputs and the music-command table, with a recording runner.
#include "KorunSPIFixture.h"

#include <sys/stat.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "Emulator/boards/korunspi/KorunSPIClocks.h"
#include "Emulator/runtime/AudioSystem.h"
#include "tests/support/SilentAudio.h"
#include "tests/support/TestSupport.h"

using namespace korunspi_test;

namespace {

// Fixture whose frames helper calls korunspi_watch n times, so a test steps only the watcher, one
// frame at a time, and sets RAM bytes between the calls.
class KorunSPIWatcher : public KorunSPITest {
protected:
    void frames(korunspi_board* b, int n) {
        for (int i = 0; i < n; ++i) korunspi_watch(b);
    }
};

TEST_F(KorunSPIWatcher, IntroEndsOnceAtTheGamesLength) {
    // Games 8, 9 and 10 each run the same boundary check. The events, intro mode and korunspi_flag
    // are reset for each game because the runner and the global flags outlive each board.
    for (int game : {8, 9, 10}) {
        SCOPED_TRACE(game);
        runner.events.clear();
        runner.intro = true;
        BoardPtr b = makeBoard(game);
        korunspi_flag = korunspi_flags();
        const int length = int(korunspi_info(game).intro_frames);
        // After length - 1 watched frames nothing is recorded, and the single next frame must
        // produce the event, which pins the end to exactly intro_frames.
        frames(b.get(), length - 1);
        EXPECT_TRUE(runner.events.empty());
        frames(b.get(), 1);
        ASSERT_EQ(runner.events.size(), 1u);
        EXPECT_EQ(runner.events[0], "endintro 50");
        // A further 100 frames add no event while korunspi_flag.intro_frames keeps rising to
        // length + 100, so the end is reported once even though the count goes on.
        frames(b.get(), 100);
        EXPECT_EQ(runner.events.size(), 1u);
        EXPECT_EQ(korunspi_flag.intro_frames, length + 100);
    }
}

TEST_F(KorunSPIWatcher, DeathsBombsAndLevelChanges) {
    struct Case {
        int game;
        bool unlimited;
        std::vector<std::string> events;
    } cases[] = {
        {8, false, {"achievement 3", "achievement 13", "achievement 14"}},
        {10, false, {"achievement 3", "achievement 13", "achievement 14", "achievement 21"}},
        {9, true, {"achievement 3"}},
    };
    // Games 8 and 10 report the same first three achievements, and game 10 reports one more. Game
    // 9, run with unlimited credits, reports only achievement 3.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.game);
        runner.events.clear();
        BoardPtr b = makeBoard(c.game);
        korunspi_flag = korunspi_flags();
        korunspi_flag.unlimited_credits = c.unlimited;
        const korunspi_game_info& g = korunspi_info(c.game);
        korunspi_set_ram8(b.get(), g.bombs, 3);
        korunspi_set_ram8(b.get(), g.lives1, 2);
        korunspi_set_ram8(b.get(), g.ship_type, 3);
        // The first frame sees bombs 3, lives 2 and ship type 3. Each later frame changes one
        // byte: level to 3, then bombs to 2, then lives to 1.
        frames(b.get(), 1);
        korunspi_set_ram8(b.get(), g.level, 3);
        frames(b.get(), 1);
        korunspi_set_ram8(b.get(), g.bombs, 2);
        frames(b.get(), 1);
        korunspi_set_ram8(b.get(), g.lives1, 1);
        frames(b.get(), 1);
        // During a level set-up (in-level word 1) deaths and bombs are not counted.
        korunspi_set_ram16(b.get(), g.in_level, 1);
        // Copying prev_stage_index into the byte after level keeps the stage index unchanged, so
        // the last frame differs only by the in-level word and the further loss of a bomb and a
        // life, and neither of those may add an event.
        korunspi_set_ram8(b.get(), g.level + 1, korunspi_flag.prev_stage_index);
        korunspi_set_ram8(b.get(), g.bombs, 1);
        korunspi_set_ram8(b.get(), g.lives1, 0);
        frames(b.get(), 1);
        EXPECT_EQ(runner.events, c.events);
    }
}

TEST_F(KorunSPIWatcher, ContinueScreenRefillsUnlimitedCredits) {
    BoardPtr b = makeBoard(KORUN_GAME_VYFI2);
    const korunspi_game_info& g = korunspi_info(KORUN_GAME_VYFI2);
    korunspi_flag.unlimited_credits = 1;
    korunspi_set_ram8(b.get(), g.game_state, 6);
    // Credits are zeroed before each of three frames to show that the refill to 99 happens on
    // every watched frame in game state 6, not only on entering that state.
    for (int i = 0; i < 3; ++i) {
        korunspi_set_ram8(b.get(), g.credits, 0);
        frames(b.get(), 1);
        EXPECT_EQ(korunspi_ram8(b.get(), g.credits), 99);
        EXPECT_EQ(korunspi_flag.continue_screen, 1);
    }
    // With the setting off, the same state leaves credits at 0, and moving to game state 5 clears
    // continue_screen.
    korunspi_flag.unlimited_credits = 0;
    korunspi_set_ram8(b.get(), g.credits, 0);
    frames(b.get(), 1);
    EXPECT_EQ(korunspi_ram8(b.get(), g.credits), 0);
    korunspi_set_ram8(b.get(), g.game_state, 5);
    frames(b.get(), 1);
    EXPECT_EQ(korunspi_flag.continue_screen, 0);
}

TEST_F(KorunSPIWatcher, LivesSettingForPlayersAndLateJoiners) {
    BoardPtr b = makeBoard(KORUN_GAME_VYFI);
    const korunspi_game_info& g = korunspi_info(KORUN_GAME_VYFI);
    korunspi_flag.lives_setting = 3;
    korunspi_flag.players = 2;
    // lives1 at 5 differs from lives_setting 3, so one frame rewrites both players to 3. Player
    // 2's count lives stride bytes after player 1's.
    korunspi_set_ram8(b.get(), g.lives1, 5);
    frames(b.get(), 1);
    EXPECT_EQ(korunspi_ram8(b.get(), g.lives1), 3);
    EXPECT_EQ(korunspi_ram8(b.get(), g.lives1 + g.stride), 3);
    korunspi_set_ram8(b.get(), g.lives1 + g.stride, 0);  // player 2 out
    // Player 2 stays at 0 for two frames. When the count comes back at 5 it is forced to 3 again,
    // but a later change to 2, with the player now alive, is kept.
    frames(b.get(), 2);
    korunspi_set_ram8(b.get(), g.lives1 + g.stride, 5);  // joins again with the game's count
    frames(b.get(), 1);
    EXPECT_EQ(korunspi_ram8(b.get(), g.lives1 + g.stride), 3);
    korunspi_set_ram8(b.get(), g.lives1 + g.stride, 2);  // alive now: left alone
    frames(b.get(), 1);
    EXPECT_EQ(korunspi_ram8(b.get(), g.lives1 + g.stride), 2);
    // Blocked touch movement (touch control during a level set-up) suspends the rule.
    korunspi_flag.lives_forced = 0;
    korunspi_set_ram8(b.get(), g.lives1, 9);
    korunspi_set_ram16(b.get(), g.in_level, 1);
    korunspi_flag.touch_control = 1;
    frames(b.get(), 1);
    EXPECT_EQ(korunspi_ram8(b.get(), g.lives1), 9);
}

TEST_F(KorunSPIWatcher, GameOverSendsBothScoresThenGameOverOnce) {
    BoardPtr b = makeBoard(KORUN_GAME_VYJET);
    const korunspi_game_info& g = korunspi_info(KORUN_GAME_VYJET);
    korunspi_flag.players = 2;
    // Player n's score is read at score + n * score_stride, so 1200 belongs to player 1 and 3400
    // to player 2, matching the trailing numbers of the highscore events.
    korunspi_set_ram32(b.get(), g.score + g.score_stride, 1200);
    korunspi_set_ram32(b.get(), g.score + 2 * g.score_stride, 3400);
    korunspi_set_ram8(b.get(), g.game_over, 1);
    // Three frames with game_over still set give one set of events, so repeated frames in that
    // state add nothing.
    frames(b.get(), 3);
    std::vector<std::string> expected = {"highscore 1200 1", "highscore 3400 2", "gameover -1"};
    EXPECT_EQ(runner.events, expected);
}

TEST_F(KorunSPIWatcher, FinalLevelEndsTheGame) {
    struct Case {
        int game;
        int lives;
        std::vector<std::string> events;
    } cases[] = {
        {8, 5, {"completed 1", "achievement 16", "highscore 0 1", "gameover -1"}},
        {9, 4, {"completed 1", "highscore 0 1", "gameover -1"}},
        {10, 5, {"completed 1", "highscore 0 1", "gameover -1"}},
    };
    // Only game 8 adds achievement 16. Game 10 has the same 5 lives and does not, so the extra
    // event follows from the game and not from the lives count alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.game);
        BoardPtr b = makeBoard(c.game);
        korunspi_flag = korunspi_flags();
        runner.playMode = 1;
        const korunspi_game_info& g = korunspi_info(c.game);
        korunspi_set_ram8(b.get(), g.level, 7);
        korunspi_set_ram8(b.get(), g.credits, 2);
        korunspi_set_ram8(b.get(), g.lives1, uint8_t(c.lives));
        korunspi_set_ram16(b.get(), g.in_level, 1);
        frames(b.get(), 1);  // last level seen, previous stage 7
        // Events from the set-up frame are dropped so that only the level-end frame is compared.
        runner.events.clear();
        korunspi_set_ram8(b.get(), g.level + 1, 1);  // stage index moves on: level over
        frames(b.get(), 1);
        EXPECT_EQ(runner.events, c.events);
    }
}

TEST_F(KorunSPIWatcher, VyjetMissionPausesBetweenStagesAndRewriteUsesOwnLevelBytes) {
    for (int game : {10, 8}) {
        SCOPED_TRACE(game);
        BoardPtr b = makeBoard(game);
        korunspi_flag = korunspi_flags();
        runner.events.clear();
        runner.playMode = 1;
        // runner.stage 5 is the stage to be written. After the rewrite the level byte holds 5 and
        // the byte after it holds 4.
        runner.stage = 5;
        const korunspi_game_info& g = korunspi_info(game);
        korunspi_set_ram8(b.get(), g.level, 3);
        korunspi_set_ram16(b.get(), g.in_level, 1);
        frames(b.get(), 1);
        runner.events.clear();
        korunspi_set_ram8(b.get(), g.level + 1, 1);
        // korunspi_stage_rewrite asks for that write on the next watched frame and is back at 0
        // afterwards for both games. Only game 10 also sets the mission pause and records
        // missionend, then userpause.
        korunspi_stage_rewrite = 1;
        frames(b.get(), 1);
        EXPECT_EQ(korunspi_mission_pause, game == 10 ? 1 : 0);
        // The front end hears that the mission ended before the pause reaches it.
        const std::vector<std::string> pause = {"missionend", "userpause"};
        EXPECT_EQ(runner.events, game == 10 ? pause : std::vector<std::string>());
        EXPECT_EQ(korunspi_stage_rewrite, 0);
        EXPECT_EQ(korunspi_ram8(b.get(), g.level), 5);
        EXPECT_EQ(korunspi_ram8(b.get(), g.level + 1), 4);
        if (game == 8) EXPECT_EQ(korunspi_ram8(b.get(), 0x28970), 0);  // vyjet's bytes untouched
        // The pause flag is global, so it is cleared before game 8's iteration checks it for 0.
        korunspi_mission_pause = 0;
    }
}

TEST_F(KorunSPIWatcher, InputsAutofireAndCharacterChoice) {
    BoardPtr b = makeBoard(KORUN_GAME_VYFI2);
    // Board inputs are active low. Player 1's 0x1 and 0x100 clear 0x1 and 0x10 in player_inputs,
    // its 0x1000 clears bit 0 of system_inputs, and its 0x2000 clears coin bit 0, giving 0xFE.
    korunspi_set_player_input(b.get(), 1, 0x1 | 0x100 | 0x1000 | 0x2000);
    EXPECT_EQ(b->player_inputs, 0xFFFFFFFFu & ~0x11u);
    EXPECT_EQ(b->system_inputs & 3, 2u);
    EXPECT_EQ(b->coin, 0xFE);
    // Player 2's 0x8 and 0x200 clear 0x800 and 0x2000, and its 0x2000 clears coin bit 1, giving
    // 0xFC. Player 1's bits stay cleared.
    korunspi_set_player_input(b.get(), 2, 0x8 | 0x200 | 0x2000);
    EXPECT_EQ(b->player_inputs, 0xFFFFFFFFu & ~0x11u & ~0x2800u);
    EXPECT_EQ(b->coin, 0xFC);
    // Zero input from both players sets every bit back to 1.
    korunspi_set_player_input(b.get(), 1, 0);
    korunspi_set_player_input(b.get(), 2, 0);
    EXPECT_EQ(b->player_inputs, 0xFFFFFFFFu);
    EXPECT_EQ(b->coin, 0xFF);

    // Autofire presses A on even phases for a living player; player 2 advances the phase.
    runner.autofire = true;
    korunspi_flag.alive[0] = 1;
    korunspi_set_player_input(b.get(), 1, 0);
    // At phase 0, player 1, who is alive, has A (0x10) cleared.
    EXPECT_EQ(b->player_inputs & 0x10, 0u);
    korunspi_set_player_input(b.get(), 2, 0);
    EXPECT_EQ(b->player_inputs & 0x1000, 0x1000u);  // player 2 not alive
    EXPECT_EQ(runner.autofirePhase, 1);
    // The phase is now 1, so player 1's A is released.
    korunspi_set_player_input(b.get(), 1, 0);
    EXPECT_EQ(b->player_inputs & 0x10, 0x10u);

    // The same character twice confirms with A and writes nothing the second time.
    runner.autofire = false;
    korunspi_set_player_input(b.get(), 1, 0);
    const uint32_t addr = korunspi_info(KORUN_GAME_VYFI2).character;
    // The first pick of 4 writes 3 and leaves A released. The second pick of the same character
    // leaves the 0x77 written in between in RAM and presses A instead.
    korunspi_select_character(b.get(), 4);
    EXPECT_EQ(korunspi_ram8(b.get(), addr), 3);
    EXPECT_EQ(b->player_inputs & 0x10, 0x10u);
    korunspi_set_ram8(b.get(), addr, 0x77);
    korunspi_select_character(b.get(), 4);
    EXPECT_EQ(korunspi_ram8(b.get(), addr), 0x77);
    EXPECT_EQ(b->player_inputs & 0x10, 0u);

    struct Pick {
        int game, n, character;
    } picks[] = {{10, 1, 0}, {10, 15, 14}, {10, 3, 12}, {8, 1, 2}, {8, 6, 3}, {8, 9, 8}, {9, 1, 0}};
    for (const Pick& p : picks) {
        BoardPtr g = makeBoard(p.game);
        // selected_character is reset to -1 so that each check reads only this call's result. The
        // mapping differs by game: 3 gives 12 in game 10, and 9 gives 8 in game 8.
        korunspi_flag.selected_character = -1;
        korunspi_select_character(g.get(), p.n);
        EXPECT_EQ(korunspi_flag.selected_character, p.character) << p.game << " " << p.n;
    }
}

TEST_F(KorunSPIWatcher, FrameRunsSlicesTimersAndRaisesTheInterrupt) {
    BoardPtr b = makeBoard(KORUN_GAME_VYFI);
    // i386: jmp $ at the reset vector.
    korunspi_rom.program[0x1FFFF0] = 0xEB;
    korunspi_rom.program[0x1FFFF1] = 0xFE;
    i386_reset(&b->i386);
    korunspi_install_callbacks(b.get());
    // Z80: LD HL,0 / loop: INC HL / LD (0x1000),HL / JR loop (6 + 16 + 12 cycles per pass).
    const uint8_t z80[] = {0x21, 0x00, 0x00, 0x23, 0x22, 0x00, 0x10, 0x18, 0xFA};
    std::memcpy(b->z80_ram, z80, sizeof z80);
    z80_reset(&b->z80);
    korunspi_flag.z80_running = 1;
    // Static because the timer callback is a lambda with no captures, which can reach only
    // variables with static storage.
    static int timerCalls;
    timerCalls = 0;
    // elapsed is reset in the callback, so a 0.01 s period fires at 0.01 s and would need 0.02 s
    // for a second call, more than the frame's 0.0185 s. One call is therefore expected.
    b->ymf271.timA.period = 0.01;
    b->ymf271.timA.elapsed = 0;
    b->ymf271.timA.callBack = [](ymf271_state* chip) {
        timerCalls++;
        chip->timA.elapsed = 0;
    };
    uint64_t before = b->i386.total_cycles;
    korunspi_run_frame(b.get());
    // The loop's counter is stored little-endian at Z80 address 0x1000 and gives the number of
    // passes made.
    int passes = b->z80_ram[0x1000] | b->z80_ram[0x1001] << 8;
    // Each pass costs 34 cycles, so the frame's total Z80 cycles divided by 34 predicts the number
    // of passes, within 3.
    EXPECT_NEAR(passes, kKorunSlicesPerFrame * kKorunZ80CyclesPerSlice / 34, 3);
    EXPECT_EQ(timerCalls, 1);  // 256 / 13824 s is about 0.0185 s
    EXPECT_EQ(b->i386.irq_line, 1);
    // The i386 spins on jmp $ for the whole frame, so its cycles should equal the slice count
    // times the per-slice budget, allowing 20 cycles per slice.
    EXPECT_NEAR(double(b->i386.total_cycles - before), double(kKorunSlicesPerFrame) * kKorunI386CyclesPerSlice,
                kKorunSlicesPerFrame * 20.0);

    // A stopped Z80 does not run; an idle i386 skips the rest of the frame.
    korunspi_flag.z80_running = 0;
    korunspi_flag.i386_idle = 1;
    korunspi_run_frame(b.get());
    // The unchanged counter shows that the stopped Z80 ran no pass.
    EXPECT_EQ(b->z80_ram[0x1000] | b->z80_ram[0x1001] << 8, passes);
}

TEST_F(KorunSPIWatcher, PointerDragPressesDirectionsAndSetsSpeeds) {
    BoardPtr b = makeBoard(KORUN_GAME_VYFI);
    korunspi_set_ram16(b.get(), 0x154E, 140);  // ship x 140 - camera 40 = 100
    korunspi_set_ram16(b.get(), 0x100E, 40);
    korunspi_set_ram16(b.get(), 0x1552, 50);
    korunspi_pointer_down(b.get(), 512, 512);
    // u: 138 - 128 = +10 in x; v: 165 - 150 = +15 in y (the pointer moved up).
    runner.fastTouch = true;
    korunspi_pointer_move(b.get(), 1, 552, 462);
    // Right and Up clear bits 0x8 and 0x1, and the other two direction bits stay set.
    EXPECT_EQ(b->player_inputs & 0xF, 0xFu & ~0x8u & ~0x1u);  // Right and Up
    // Speeds are truncated: 10 x 1.15 = 11.5 gives 11, and 15 x 1.38 = 20.7 gives 20.
    EXPECT_EQ(korunspi_ram16(b.get(), 0x1556), 11);             // 10 x 1.15
    EXPECT_EQ(korunspi_ram16(b.get(), 0x155A), 20);             // 15 x 1.38
    // Clears player 1's inputs so that the next move starts with every direction bit set.
    korunspi_set_player_input(b.get(), 1, 0);

    // The ship has arrived: within 3 of the target nothing is pressed; small steps set speed 2.
    korunspi_set_ram16(b.get(), 0x154E, 150);
    korunspi_set_ram16(b.get(), 0x1552, 65);
    korunspi_pointer_move(b.get(), 1, 553, 462);
    EXPECT_EQ(b->player_inputs & 0xF, 0xFu);
    EXPECT_EQ(korunspi_ram16(b.get(), 0x1556), 2);
    EXPECT_EQ(korunspi_ram16(b.get(), 0x155A), 2);

    // Pointer 2 and blocked touch movement do nothing.
    korunspi_pointer_move(b.get(), 2, 0, 1023);
    // With touchBlocked set, a pointer 1 move also does nothing, and all four direction bits stay
    // set after both moves.
    runner.touchBlocked = true;
    korunspi_pointer_move(b.get(), 1, 0, 1023);
    EXPECT_EQ(b->player_inputs & 0xF, 0xFu);
}

TEST_F(KorunSPIWatcher, IdleLoopReadSkipsTheRestOfTheFrame) {
    BoardPtr b = makeBoard(KORUN_GAME_VYFI);
    // At ROM 0x3F06: mov eax, [0x98D0] (DS base 0x20000: the idle address 0x298D0), ending at
    // the idle program counter 0x203F0A; then jmp back.
    const uint8_t code[] = {0x66, 0xA1, 0xD0, 0x98, 0xEB, 0xFA};
    std::memcpy(&korunspi_rom.program[0x3F06], code, sizeof code);
    b->i386.seg[I386_CS].base = 0x200000;
    b->i386.seg[I386_DS].base = 0x20000;
    b->i386.eip = 0x3F06;
    uint64_t before = b->i386.total_cycles;
    korunspi_run_frame(b.get());
    EXPECT_EQ(korunspi_flag.i386_idle, 1);
    // Stopping in under two slices shows that the frame ended soon after the idle read was seen.
    EXPECT_LT(b->i386.total_cycles - before, uint64_t(2 * kKorunI386CyclesPerSlice));

    // The same loop reading another address runs the whole frame.
    b->i386.eip = 0x3F06;
    // Byte 0x3F08 is the low byte of the operand, so the read goes to 0x98D4 (0x298D4 with the DS
    // base) and no longer matches the idle address.
    korunspi_rom.program[0x3F08] = 0xD4;
    before = b->i386.total_cycles;
    korunspi_run_frame(b.get());
    EXPECT_EQ(korunspi_flag.i386_idle, 0);
    // More than all but one slice of cycles shows that the whole frame ran.
    EXPECT_GT(b->i386.total_cycles - before, uint64_t((kKorunSlicesPerFrame - 1) * kKorunI386CyclesPerSlice));
}

// ---- Music commands -----------------------------------------------------------------------

class RecordingAudio : public vytest::SilentAudio {
public:
    // One string per playFilesInChannel call: the channel, then each file name followed by loop or
    // once.
    std::vector<std::string> calls;
    bool result = true;
    // Reads (path, loop) pairs until a null or empty path. Only the part after the last '/' is
    // kept; a path with no '/' is kept whole, because rfind's npos plus 1 wraps to 0.
    bool playFilesInChannel(int channel, ...) override {
        std::string call = std::to_string(channel);
        va_list ap;
        va_start(ap, channel);
        for (;;) {
            const char* path = va_arg(ap, const char*);
            if (!path || !*path) break;
            int loop = va_arg(ap, int);
            std::string p(path);
            call += " " + p.substr(p.rfind('/') + 1) + (loop ? " loop" : " once");
        }
        va_end(ap);
        calls.push_back(call);
        // Setting result to false makes every track start report failure.
        return result;
    }
};

class KorunSPIMusic : public KorunSPITest {
protected:
    // Sends c and returns what the Z80 received.
    int send(korunspi_board* b, uint8_t c) {
        korunspi_sound_fifo_write(b, c);
        return korunspi_z80_read(0x4008);
    }
};

TEST_F(KorunSPIMusic, CommandsPlayTracksOrPassToTheZ80) {
    struct Step {
        int game;
        bool intro;
        uint8_t command;
        int sent;
        const char* call;  // "" for none
    } steps[] = {
        {9, false, 8, 0, "0 vyfi2_08i.ogg once vyfi2_08.ogg loop"},
        {9, false, 8, 0, ""},
        {9, false, 0x40, 0x40, ""},
        {9, false, 19, 0, ""},
        {9, false, 15, 0, "0 vyfi2_15.ogg once"},
        {9, false, 13, 0, ""},  // 13 after 15 is handled
        {9, false, 13, 0, ""},
        {10, true, 2, 2, ""},
        {10, true, 20, 0, "0 vyjet_20.ogg once"},
        {10, false, 7, 0, "0 vyjet_07.ogg once"},
        {10, false, 8, 0, ""},  // 8 after 7 is handled
        {10, false, 1, 0, "0 vyjet_01.ogg once"},
        {8, false, 12, 0, "0 vyfi_12.ogg once"},
        {8, false, 14, 0, ""},
        {8, false, 2, 0, "0 vyfi_02.ogg once"},
        {8, true, 7, 7, ""},
    };
    RecordingAudio audio;
    int game = 0;
    BoardPtr b;
    // The board is rebuilt only when the game changes, so steps of one game share music_state and
    // each step depends on those before it. For example, a second 8 for game 9 starts nothing and
    // sends 0.
    for (const Step& s : steps) {
        if (s.game != game) {
            b = makeBoard(s.game);
            b->audio = &audio;
            // music_state and use_hd_music live in the global korunspi_flag, not in the board, so
            // they are set again for each new game.
            korunspi_flag.music_state = 0;
            korunspi_flag.use_hd_music = 1;
            game = s.game;
        }
        SCOPED_TRACE(std::to_string(s.game) + " command " + std::to_string(s.command));
        runner.intro = s.intro;
        audio.calls.clear();
        // sent is what the Z80 reads back: 0 where the command stops here, or the command itself
        // where it passes on.
        EXPECT_EQ(send(b.get(), s.command), s.sent);
        // An empty call string means that no playFilesInChannel call is expected.
        EXPECT_EQ(audio.calls, *s.call ? std::vector<std::string>{s.call} : std::vector<std::string>{});
    }
    // Detaches the recorder before it and the board go out of scope.
    b->audio = nullptr;
}

TEST_F(KorunSPIMusic, FailedTrackPassesTheCommandAndLevel4RemapsEffects) {
    RecordingAudio audio;
    audio.result = false;
    BoardPtr b = makeBoard(KORUN_GAME_VYFI2);
    b->audio = &audio;
    korunspi_flag.use_hd_music = 1;
    // The start for command 5 is attempted once and fails, so the command reaches the Z80
    // unchanged and music_state stays 0.
    EXPECT_EQ(send(b.get(), 5), 5);
    EXPECT_EQ(korunspi_flag.music_state, 0u);
    EXPECT_EQ(audio.calls.size(), 1u);
    korunspi_flag.game2_level4 = 1;
    // With game2_level4 set, 0x76 and 0x74 both reach the Z80 as 0x80, while 0x75 is untouched.
    EXPECT_EQ(send(b.get(), 0x76), 0x80);
    EXPECT_EQ(send(b.get(), 0x74), 0x80);
    EXPECT_EQ(send(b.get(), 0x75), 0x75);
    // With the setting off every byte passes unchanged, apart from the remap.
    korunspi_flag.use_hd_music = 0;
    audio.calls.clear();
    EXPECT_EQ(send(b.get(), 8), 8);
    EXPECT_EQ(send(b.get(), 0x76), 0x80);
    EXPECT_TRUE(audio.calls.empty());
    b->audio = nullptr;
}

// A frame that a rollback runs again sends its music command again: the track it started the
// first time plays on (no second start), and the command goes as it went then.
TEST_F(KorunSPIMusic, AFrameRunAgainStartsNoTrackAndSendsAsBefore) {
    vytest::TempDir res;
    // The two tracks for command 8 are written as three-byte files under SFX in a temporary
    // resource directory, and VY_RESOURCE_DIR is pointed at that directory.
    ASSERT_EQ(::mkdir(res.file("SFX").c_str(), 0755), 0);
    for (const char* f : {"SFX/vyfi2_08i.ogg", "SFX/vyfi2_08.ogg"}) vytest::writeFile(res.file(f), "ogg", 3);
    const char* before = std::getenv("VY_RESOURCE_DIR");
    const std::string kept = before ? before : "";
    setenv("VY_RESOURCE_DIR", res.path().c_str(), 1);
    // The host's hook is kept so that it can be put back at the end.
    bool (*const live)() = korunspi_host.is_resimulating;
    RecordingAudio audio;
    BoardPtr b = makeBoard(KORUN_GAME_VYFI2);
    b->audio = &audio;
    korunspi_flag.use_hd_music = 1;
    EXPECT_EQ(send(b.get(), 8), 0);  // first run: the track starts
    EXPECT_EQ(audio.calls.size(), 1u);
    korunspi_flag.music_state = 0;   // the rollback restores the state before the command
    // From here on, the host reports that frames are being run again.
    korunspi_host.is_resimulating = [] { return true; };
    EXPECT_EQ(send(b.get(), 8), 0);
    // music_state is still updated to 8, even though no second call is made.
    EXPECT_EQ(korunspi_flag.music_state, 8u);
    EXPECT_EQ(send(b.get(), 9), 9);  // no track of that command: the emulated music plays
    EXPECT_EQ(audio.calls.size(), 1u) << "no track started again";
    korunspi_host.is_resimulating = live;
    b->audio = nullptr;
    // The environment variable gets back its old value, or is removed if it had none.
    if (before) setenv("VY_RESOURCE_DIR", kept.c_str(), 1);
    else unsetenv("VY_RESOURCE_DIR");
}

TEST_F(KorunSPIMusic, TrackPathsNameTheGame) {
    // tail keeps the last 20 characters of a path for the failure message.
    auto tail = [](const std::string& p) { return p.substr(p.size() < 20 ? 0 : p.size() - 20); };
    // Games 8, 9 and 10 name their files vyfi_, vyfi2_ and vyjet_, while game 7 gets a path with
    // no ogg in it.
    EXPECT_NE(korunspi_music_path("07i", 8).find("SFX/vyfi_07i.ogg"), std::string::npos);
    EXPECT_NE(korunspi_music_path("13", 9).find("SFX/vyfi2_13.ogg"), std::string::npos);
    EXPECT_NE(korunspi_music_path("20", 10).find("SFX/vyjet_20.ogg"), std::string::npos);
    EXPECT_EQ(korunspi_music_path("20", 7).find("ogg"), std::string::npos) << tail(korunspi_music_path("20", 7));
}

}  // namespace
