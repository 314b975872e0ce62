/*
 * Tests the rollback core on its own, without a network: a harness owns a Sync, the connect-status
 * array it reads, and a fake game whose callbacks it answers. Each test feeds player 0's inputs
 * through addLocal (the Sync numbers the frame) and player 1's through addRemote (numbered 0, 1,
 * 2… by the harness), then runs frames with runFrame. A remote input that differs from the
 * prediction sets firstIncorrectFrame; checkSimulation then loads a saved state and re-runs frames
 * through the game's advance callback. Most tests check the result against a reference game that
 * ran the true inputs on time.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Emulator/RBN/lib/RBNLib/sync.h"
#include "tests/Emulator/RBN/fake_game.h"
#include "tests/support/TestSupport.h"

namespace {

using rbntest::FakeGame;
using rbntest::Lcg;

constexpr int kInputSize = 4;

// Drives a Sync with two players the way a backend does: player 0 is local, player 1's
// inputs are handed in by the test, possibly late.
struct SyncHarness {
    // Shared with the Sync through its constructor, so a test can mark player 1 disconnected by
    // writing here directly.
    ConnectStatus status[RBN_MAX_PLAYERS];
    Sync sync{status};
    FakeGame game;
    int remoteAdded = 0;   // remote inputs handed in so far (frames 0..remoteAdded-1)
    int localLast = -1;

    explicit SyncHarness(int limit = 24) {
        FakeGame::current() = &game;
        Sync::Config config;
        config.callbacks = FakeGame::callbacks();
        config.num_prediction_frames = limit;
        config.num_players = 2;
        config.input_size = kInputSize;
        sync.init(config);
        // During a rollback the Sync asks the game to advance, and the game answers by running one
        // frame through the same path as a live frame.
        game.onAdvance = [this] { runFrame(); };
    }
    ~SyncHarness() { FakeGame::current() = &game; }

    static void fill(GameInput& in, uint32_t v) {
        uint8_t bytes[kInputSize];
        std::memcpy(bytes, &v, kInputSize);
        // Frame -1 leaves the numbering to the Sync: addLocal reads the frame it assigned back
        // from the input afterwards.
        in.init(-1, bytes, kInputSize);
    }

    bool addLocal(uint32_t v) {
        GameInput in;
        fill(in, v);
        if (!sync.addLocalInput(0, in)) return false;
        localLast = in.frame;
        return true;
    }

    void addRemote(uint32_t v) {
        GameInput in;
        fill(in, v);
        in.frame = remoteAdded++;
        sync.addRemoteInput(1, in);
    }

    void runFrame() {
        uint8_t inputs[2 * kInputSize];
        sync.synchronizeInputs(inputs, sizeof(inputs));
        game.step(inputs, sizeof(inputs));
        sync.incrementFrame();
    }
};

TEST(Sync, SavesAtTheFirstInputAndEveryThirdFrameInTenSlots) {
    SyncHarness h;
    for (int f = 0; f < 40; f++) {
        ASSERT_TRUE(h.addLocal(f));
        h.addRemote(f);
        // Confirming up to 20 frames back keeps the prediction limit of 24 from refusing input
        // during the 40 frames.
        h.sync.setLastConfirmedFrame(std::max(0, f - 20));
        h.runFrame();
    }
    std::vector<int> expected;
    for (int f = 0; f <= 39; f += 3) expected.push_back(f);
    EXPECT_EQ(expected, h.game.savedFrames);
    // Frames 0, 3, …, 39 make 14 saves, but only 10 buffers stay live at once.
    EXPECT_EQ(10, h.game.liveBuffers);   // older slots were handed back on reuse

    // Load by frame number: the state of frame 27 is the one after running frames 0..26.
    rbntest::GameState at40 = h.game.state;
    // Frame 27 is a saved frame (27 = 9 × 3), so the load succeeds; re-running 27..39 must
    // reproduce the state at 40 byte for byte.
    h.sync.loadFrame(27);
    EXPECT_EQ(27u, h.game.state.frame);
    EXPECT_EQ(27, h.sync.getFrameCount());
    for (int f = 27; f < 40; f++) h.runFrame();
    EXPECT_EQ(0, std::memcmp(&at40, &h.game.state, sizeof(at40)));
}

TEST(Sync, PredictionLimitRefusesLocalInput) {
    SyncHarness h;
    for (int f = 0; f < 24; f++) {
        ASSERT_TRUE(h.addLocal(1)) << f;
        h.runFrame();
    }
    // Frames 0..23 make 24 unconfirmed frames, the whole limit, so frame 24 is refused until a
    // confirmation moves the window.
    EXPECT_FALSE(h.addLocal(1));   // frame 24 with nothing confirmed
    h.sync.setLastConfirmedFrame(1);
    EXPECT_TRUE(h.addLocal(1));
}

TEST(Sync, RollbackRestoresTheLatestSavedFrameAtOrBeforeTheError) {
    struct Case {
        int wrongFrame;
        const char* expectedOutput;
        int expectedAdvances;
    } cases[] = {
        {7, "rollback: 6 frames\n", 6},   // restores frame 6
        {9, "rollback: 3 frames\n", 3},   // 9 is itself a saved frame
        {3, "rollback: 9 frames\n", 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wrongFrame);
        SyncHarness h;
        for (int f = 0; f < 12; f++) {
            ASSERT_TRUE(h.addLocal(5));
            h.runFrame();   // player 1 predicted as 0
        }
        // Player 1 was predicted as 0, so every remote 0 matches and only the last input is wrong.
        // With saves at 0, 3, 6 and 9, an error at 7 restores 6 and re-runs 12 − 6 = 6 frames.
        for (int f = 0; f <= c.wrongFrame; f++) h.addRemote(f == c.wrongFrame ? 0x80 : 0);
        EXPECT_EQ(c.wrongFrame, h.sync.firstIncorrectFrame());
        vytest::StdoutCapture out;
        h.sync.checkSimulation(0);
        EXPECT_EQ(c.expectedOutput, out.take());
        EXPECT_EQ(c.expectedAdvances, h.game.advances);
        EXPECT_EQ(12, h.sync.getFrameCount());
        EXPECT_FALSE(h.sync.inRollback());
        EXPECT_EQ(-1, h.sync.firstIncorrectFrame());
    }
}

TEST(Sync, DisconnectedPlayerGetsZeroInputAfterItsLastFrame) {
    SyncHarness h;
    for (int f = 0; f <= 42; f++) {
        ASSERT_TRUE(h.addLocal(0x01010101u));
        if (f <= 40) h.addRemote(0xAABBCCDDu);
        if (f == 40) {
            // Frame 40 is player 1's last real input; from frame 41 on its slot comes back zeroed
            // and the flags have value 2.
            h.status[1].disconnected = true;
            h.status[1].last_frame = 40;
        }
        h.sync.setLastConfirmedFrame(std::min(f, 40));
        uint8_t inputs[2 * kInputSize];
        int flags = h.sync.synchronizeInputs(inputs, sizeof(inputs));
        uint32_t p1, p2;
        std::memcpy(&p1, inputs, 4);
        std::memcpy(&p2, inputs + kInputSize, 4);
        EXPECT_EQ(0x01010101u, p1);
        EXPECT_EQ(f > 40 ? 2 : 0, flags) << f;
        EXPECT_EQ(f > 40 ? 0u : 0xAABBCCDDu, p2) << f;
        h.sync.incrementFrame();
    }
}

TEST(Sync, RanOutOfStateBuffersFailsTheSaveAndGoesOn) {
    SyncHarness h;
    h.game.poolLimit = 10;
    // Run 7 frames; then the caller's pool is used up elsewhere, so frame 9's save fails.
    for (int f = 0; f < 7; f++) {
        ASSERT_TRUE(h.addLocal(f));
        h.runFrame();
    }
    int held = h.game.liveBuffers;
    // Makes the pool look full without saving anything: of frames 7..10 only frame 9 would be
    // saved, and that save fails.
    h.game.liveBuffers = 10;
    vytest::StdoutCapture out;
    for (int f = 7; f < 11; f++) {
        ASSERT_TRUE(h.addLocal(f));
        h.runFrame();
    }
    EXPECT_EQ("ran out of savestate buffers\n", out.take());
    h.game.liveBuffers = held;

    // A wrong prediction at frame 10 would restore frame 9, which has no state: the
    // rollback goes back to frame 6 and the result is still right.
    for (int f = 0; f <= 10; f++) h.addRemote(f == 10 ? 7 : 0);
    vytest::StdoutCapture out2;
    // With no state for frame 9, the rollback falls back to frame 6 and re-runs 11 − 6 = 5 frames.
    h.sync.checkSimulation(0);
    EXPECT_EQ("rollback: 5 frames\n", out2.take());

    FakeGame reference;
    for (int f = 0; f < 11; f++) {
        uint8_t inputs[2 * kInputSize] = {};
        uint32_t local = f, remote = f == 10 ? 7 : 0;
        std::memcpy(inputs, &local, 4);
        std::memcpy(inputs + kInputSize, &remote, 4);
        reference.step(inputs, sizeof(inputs));
    }
    EXPECT_EQ(0, std::memcmp(&reference.state, &h.game.state, sizeof(reference.state)));
}

TEST(Sync, LateRemoteInputsEndInTheStateOfAnOnTimeRun) {
    const int frames = 600;
    Lcg rng(7);
    std::vector<uint32_t> local(frames), remote(frames);
    for (int f = 0; f < frames; f++) {
        // Inputs change now and then, as held buttons do, so some predictions fail.
        local[f] = f && rng.below(4) ? local[f - 1] : rng.next();
        remote[f] = f && rng.below(3) ? remote[f - 1] : rng.next();
    }

    FakeGame reference;
    for (int f = 0; f < frames; f++) {
        uint8_t inputs[2 * kInputSize];
        std::memcpy(inputs, &local[f], 4);
        std::memcpy(inputs + kInputSize, &remote[f], 4);
        reference.step(inputs, sizeof(inputs));
    }

    SyncHarness h;
    vytest::StdoutCapture quiet;
    Lcg late(11);
    int rollbacks = 0;
    for (int f = 0; f < frames; f++) {
        // Each frame the remote side lags by 0 to 12 frames; when the lag exceeds f, the frontier
        // is negative and nothing is added.
        ASSERT_TRUE(h.addLocal(local[f])) << f;
        // The remote inputs arrive between 0 and 12 frames late, in order.
        int frontier = f - static_cast<int>(late.below(13));
        while (h.remoteAdded <= frontier) h.addRemote(remote[h.remoteAdded]);
        if (h.sync.firstIncorrectFrame() >= 0) rollbacks++;
        h.sync.checkSimulation(0);
        // The confirmed frame trails by at most about 12 frames, so the limit of 24 never refuses
        // local input.
        h.sync.setLastConfirmedFrame(std::min(h.localLast, h.remoteAdded - 1));
        h.runFrame();
    }
    while (h.remoteAdded < frames) h.addRemote(remote[h.remoteAdded]);
    // Frames whose remote inputs arrived only after the loop are corrected here, before comparing
    // with the reference.
    h.sync.checkSimulation(0);
    quiet.take();

    EXPECT_GT(rollbacks, 20);
    EXPECT_EQ(frames, h.sync.getFrameCount());
    EXPECT_EQ(0, std::memcmp(&reference.state, &h.game.state, sizeof(reference.state)));
    for (int f = 0; f < frames; f++) ASSERT_EQ(reference.history[f], h.game.history[f]) << f;
}

TEST(SyncDeathTest, LoadingAFrameThatWasNeverSavedIsAFailedCheck) {
    SyncHarness h;
    ASSERT_TRUE(h.addLocal(0));
    h.runFrame();
    // Only frame 0 was saved, at the first input, so loading frame 2 fails the library's check;
    // the dot is escaped for the regular expression.
    EXPECT_RBN_ASSERT(h.sync.loadFrame(2), "Assertion: FALSE @ sync\\.cpp:[0-9]+");
}

}  // namespace
