/*
 * Drives an RBN sync-test session against FakeGame from inside a temporary working folder.
 * create() opens a two-player session with a given check distance. frame() idles the session, adds
 * both players' 8-byte inputs and calls runOne(), which synchronizes the merged 16-byte input,
 * steps the game and advances the frame. runOne() is also the game's onAdvance hook, so the frames
 * the session replays take the same path. The tests read the printed checksum lines, the sync
 * logs, the refused calls and distances, and the assertion a nondeterministic game raises.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "Emulator/RBN/lib/RBNLib/rbn.h"
#include "tests/Emulator/RBN/fake_game.h"
#include "tests/support/TestSupport.h"

namespace {

using rbntest::FakeGame;

// Runs in a fresh folder: the sync test writes its logs into the current directory.
class SyncTestSession : public ::testing::Test {
protected:
    // The old directory is saved before the chdir so TearDown can return to it, and
    // FakeGame::current routes the session's callbacks to this fixture's game.
    void SetUp() override {
        ASSERT_NE(nullptr, getcwd(oldCwd_, sizeof(oldCwd_)));
        ASSERT_EQ(0, chdir(dir_.path().c_str()));
        FakeGame::current() = &game;
        game.onAdvance = [this] { runOne(); };
    }
    void TearDown() override {
        // current points at this game again before rbnCloseSession, so any callbacks during the
        // close reach it. The chdir back comes last, so later tests do not run in the temporary
        // folder.
        FakeGame::current() = &game;
        if (session) rbnCloseSession(session);
        ASSERT_EQ(0, chdir(oldCwd_));
    }

    void create(int distance) {
        RBNSessionCallbacks cb = FakeGame::callbacks();
        // The session has two players of 8 bytes each, which together fill the 16-byte merged
        // input that runOne reads.
        ASSERT_EQ(RBN_OK, rbnCreateSyncTestSession(&session, &cb, "vyrdan", 2, 8, distance));
        RBNPlayerInfo p1{16, RBN_PLAYERTYPE_LOCAL, 1, 0}, p2{16, RBN_PLAYERTYPE_LOCAL, 2, 0};
        ASSERT_EQ(RBN_OK, rbnAddPlayer(session, &p1, &h1));
        ASSERT_EQ(RBN_OK, rbnAddPlayer(session, &p2, &h2));
    }

    // flags starts at -1, so the expectation proves rbnSynchronizeInput wrote 0 rather than
    // leaving the value untouched.
    void runOne() {
        uint8_t buf[16];
        int flags = -1;
        rbnSynchronizeInput(session, buf, sizeof(buf), &flags);
        EXPECT_EQ(0, flags);
        game.step(buf, sizeof(buf));
        rbnAdvanceFrame(session);
    }

    void frame(uint8_t a, uint8_t b) {
        // rbnIdle comes first because rbnAddLocalInput answers NOT_SYNCHRONIZED until the session
        // has reported RBN_EVENTCODE_RUNNING. Only the first byte of each player's input is set.
        rbnIdle(session, 0);
        uint8_t r1[8] = {a}, r2[8] = {b};
        ASSERT_EQ(RBN_OK, rbnAddLocalInput(session, h1, r1, 8));
        ASSERT_EQ(RBN_OK, rbnAddLocalInput(session, h2, r2, 8));
        runOne();
    }

    static std::string line(uint32_t checksum, int frame) {
        char buf[80];
        // The cast prints the unsigned checksum as a signed int, so large values show a minus
        // sign, as in the death test's pattern.
        std::snprintf(buf, sizeof(buf), "Checksum %08d for frame %d matches.\n", static_cast<int>(checksum), frame);
        return buf;
    }

    vytest::TempDir dir_;
    char oldCwd_[4096];
    FakeGame game;
    RBNSession* session = nullptr;
    RBNPlayerHandle h1 = -1, h2 = -1;
};

TEST_F(SyncTestSession, ReplaysEveryThreeFramesAndReportsMatches) {
    create(3);
    EXPECT_EQ(0, h1);
    EXPECT_EQ(1, h2);
    uint32_t initial = game.state.checksum();
    vytest::StdoutCapture out;
    for (int f = 0; f < 6; f++) frame(static_cast<uint8_t>(f * 7), static_cast<uint8_t>(f + 1));
    std::string printed = out.take();

    // Frames 1-3 replay from frame 0, frames 4-6 from frame 3; each reports the checksum
    // of the latest state saved (frames 0 and 3, then 3 and 6).
    std::string expected = line(initial, 1) + line(initial, 2) + line(game.history[2], 3) +
                           line(game.history[2], 4) + line(game.history[2], 5) + line(game.history[5], 6);
    EXPECT_EQ(expected, printed);
    EXPECT_EQ(6, game.advances);   // each frame replayed once

    // The original log holds only its closing line, while the replay log has content.
    auto log = vytest::readFile(dir_.file("synclogs_log-0000-original.log"));
    EXPECT_EQ("Closing log file.\n", std::string(log.begin(), log.end()));
    EXPECT_FALSE(vytest::readFile(dir_.file("synclogs_log-0001-replay.log")).empty());
}

TEST_F(SyncTestSession, InputsBeforeRunningAreRefusedAndSameFrameInputsAreMerged) {
    create(3);
    uint8_t r[8] = {0x01};
    EXPECT_EQ(RBN_ERRORCODE_NOT_SYNCHRONIZED, rbnAddLocalInput(session, h1, r, 8));
    std::vector<int> codes;
    game.onEvent = [&](RBNEventRecord* e) { codes.push_back(e->code); };
    // The first idle raises RUNNING, and the second raises nothing more.
    rbnIdle(session, 0);
    rbnIdle(session, 0);
    EXPECT_EQ(std::vector<int>{RBN_EVENTCODE_RUNNING}, codes);   // once

    // Two inputs for one player on the same frame are ORed: 0x01|0x02 gives 0x03, and 0x10|0x10
    // stays 0x10. They land in h2's slot, which starts at byte 8, while h1 added nothing, so byte
    // 0 stays 0.
    uint8_t a[8] = {0x01, 0x10}, b[8] = {0x02, 0x10};
    ASSERT_EQ(RBN_OK, rbnAddLocalInput(session, h2, a, 8));
    ASSERT_EQ(RBN_OK, rbnAddLocalInput(session, h2, b, 8));
    uint8_t out[16];
    rbnSynchronizeInput(session, out, sizeof(out), nullptr);
    EXPECT_EQ(0, out[0]);
    EXPECT_EQ(0x03, out[8]);
    EXPECT_EQ(0x10, out[9]);

    EXPECT_EQ(RBN_ERRORCODE_UNSUPPORTED, rbnSetFrameDelay(session, h1, 2));
    EXPECT_EQ(RBN_ERRORCODE_UNSUPPORTED, rbnSetDisconnectTimeout(session, 100));
    EXPECT_EQ(RBN_ERRORCODE_UNSUPPORTED, rbnSetDisconnectNotifyStart(session, 100));
    EXPECT_EQ(RBN_OK, rbnReservedCall(session, nullptr));
    EXPECT_EQ(RBN_OK, rbnDisconnectPlayer(session, h1));
    RBNPlayerInfo p3{16, RBN_PLAYERTYPE_LOCAL, 3, 0};
    RBNPlayerHandle h3;
    // A third player is past the two the session was created with.
    EXPECT_EQ(RBN_ERRORCODE_PLAYER_OUT_OF_RANGE, rbnAddPlayer(session, &p3, &h3));
    // A player's bytes that would land past the merged input are refused.
    uint8_t big[16] = {};
    // h2's slot starts at byte 8, so 16 bytes would end at byte 24, past the 16-byte merged input.
    EXPECT_EQ(RBN_ERRORCODE_INVALID_PLAYER_HANDLE, rbnAddLocalInput(session, h2, big, 16));
}

TEST_F(SyncTestSession, CheckDistancesTheSavedStatesCannotServeAreRefused) {
    RBNSessionCallbacks cb = FakeGame::callbacks();
    for (int d : {0, 1, 4, 5, 30, 31}) {
        // s starts non-null so the check proves that a refused create writes nullptr back.
        RBNSession* s = reinterpret_cast<RBNSession*>(1);
        EXPECT_EQ(RBN_ERRORCODE_UNSUPPORTED, rbnCreateSyncTestSession(&s, &cb, "x", 2, 8, d)) << d;
        EXPECT_EQ(nullptr, s);
    }
}

TEST_F(SyncTestSession, LongerDistancesReplayFromTheLastVerifiedFrame) {
    create(27);
    vytest::StdoutCapture out;
    for (int f = 0; f < 54; f++) frame(static_cast<uint8_t>(f), static_cast<uint8_t>(f ^ 0x5a));
    std::string printed = out.take();
    size_t count = 0;
    for (size_t p = printed.find("matches."); p != std::string::npos; p = printed.find("matches.", p + 1)) count++;
    // Each of the 54 frames prints a match line, and frame 54's line reports the state saved after
    // the last step, history[53].
    EXPECT_EQ(54u, count);
    EXPECT_NE(std::string::npos, printed.find(line(game.history[53], 54)));
}

using SyncTestSessionDeathTest = SyncTestSession;

TEST_F(SyncTestSessionDeathTest, NondeterministicGameIsCaught) {
    create(3);
    // With nondeterministic set, replaying frames 1-3 yields a checksum for frame 3 that differs
    // from the saved one, and the session asserts.
    game.nondeterministic = true;
    EXPECT_RBN_ASSERT(
        {
            for (int f = 0; f < 6; f++) frame(1, 2);
        },
        "Checksum for frame 3 does not match saved \\(-?[0-9]+ != -?[0-9]+\\)");
}

}  // namespace
