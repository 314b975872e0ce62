#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/Emulator/RBN/loopback.h"
#include "tests/support/TestSupport.h"

namespace {

using rbntest::LoopNet;
using rbntest::Machine;

constexpr uint32_t kIdA = 11;
constexpr uint32_t kIdB = 22;

// Runs both machines until each has run `frames` frames; the clock moves 16 ms a pass.
void play(LoopNet& net, Machine& a, Machine& b, int frames, int maxPasses, int bEvery = 1) {
    rbntest::Quiet quiet;
    for (int pass = 0; pass < maxPasses && (a.inputsAdded < frames || b.inputsAdded < frames); pass++) {
        net.now += 16;
        a.tick();
        if (pass % bEvery == 0) b.tick();
    }
}

// Passes of both machines (or of `a` alone) while the clock moves 16 ms each.
void passes(LoopNet& net, int n, Machine& a, Machine* b = nullptr) {
    rbntest::Quiet quiet;
    for (int i = 0; i < n; i++) {
        net.now += 16;
        a.tick();
        if (b) b->tick();
    }
}

void expectSameGame(Machine& a, Machine& b) {
    int confirmed = std::min(a.p2p()->lastConfirmedFrame(), b.p2p()->lastConfirmedFrame());
    ASSERT_GT(confirmed, 0);
    for (int f = 0; f < confirmed; f++) {
        ASSERT_EQ(a.game.history[f], b.game.history[f]) << "frame " << f;
    }
}

TEST(PeerSession, FreeFunctionsAnswerOneForNoSession) {
    RBNPlayerInfo info{16, 0, 1, 0};
    RBNPlayerHandle h;
    RBNNetworkStatsRecord stats;
    int32_t codes[] = {
        rbnAddPlayer(nullptr, &info, &h),
        rbnSetFrameDelay(nullptr, 1, 2),
        rbnIdle(nullptr, 0),
        rbnAddLocalInput(nullptr, 1, "x", 1),
        rbnSynchronizeInput(nullptr, &h, 8, nullptr),
        rbnDisconnectPlayer(nullptr, 1),
        rbnAdvanceFrame(nullptr),
        rbnReservedCall(nullptr, nullptr),
        rbnGetNetworkStats(nullptr, 1, &stats),
        rbnCloseSession(nullptr),
        rbnSetDisconnectTimeout(nullptr, 1),
        rbnSetDisconnectNotifyStart(nullptr, 1),
    };
    for (int32_t c : codes) EXPECT_EQ(RBN_ERRORCODE_NO_SESSION, c);
    rbnLogf(nullptr, "nothing %d", 1);   // no session: nothing happens
}

TEST(PeerSession, PlayerNumbersHandlesAndStateChecks) {
    LoopNet net;
    rbntest::FakeGame game;
    rbntest::FakeGame::current() = &game;
    RBNSessionCallbacks cb = rbntest::FakeGame::callbacks();
    rbntest::LoopTransport t(net, kIdA);
    RBNSession* s = nullptr;
    ASSERT_EQ(RBN_OK, rbnCreatePeerSession(&s, &cb, "test", 2, 8, 0, &t));

    RBNPlayerHandle h = 77;
    for (int bad : {0, 3}) {
        RBNPlayerInfo info{16, RBN_PLAYERTYPE_LOCAL, bad, 0};
        EXPECT_EQ(RBN_ERRORCODE_PLAYER_OUT_OF_RANGE, rbnAddPlayer(s, &info, &h));
        EXPECT_EQ(77, h);
    }
    RBNPlayerInfo me{16, RBN_PLAYERTYPE_LOCAL, 1, 0};
    RBNPlayerInfo peer{16, RBN_PLAYERTYPE_REMOTE, 2, kIdB};
    RBNPlayerHandle local, remote;
    ASSERT_EQ(RBN_OK, rbnAddPlayer(s, &me, &local));
    ASSERT_EQ(RBN_OK, rbnAddPlayer(s, &peer, &remote));
    EXPECT_EQ(1, local);
    EXPECT_EQ(2, remote);

    uint8_t rec[8] = {};
    EXPECT_EQ(RBN_ERRORCODE_NOT_SYNCHRONIZED, rbnAddLocalInput(s, local, rec, 8));
    EXPECT_EQ(RBN_ERRORCODE_NOT_SYNCHRONIZED, rbnSynchronizeInput(s, rec, 8, nullptr));
    EXPECT_EQ(RBN_ERRORCODE_INVALID_PLAYER_HANDLE, rbnSetFrameDelay(s, 3, 1));
    EXPECT_EQ(RBN_ERRORCODE_INVALID_PLAYER_HANDLE, rbnDisconnectPlayer(s, 0));
    RBNNetworkStatsRecord stats;
    EXPECT_EQ(RBN_ERRORCODE_INVALID_PLAYER_HANDLE, rbnGetNetworkStats(s, 5, &stats));
    EXPECT_EQ(RBN_OK, rbnReservedCall(s, nullptr));
    EXPECT_EQ(RBN_OK, rbnCloseSession(s));
}

TEST(PeerSession, HandshakeEventsThenTenThousandFramesUnderLossDelayAndReordering) {
    LoopNet net;
    net.lossPercent = 10;
    net.minDelay = 10;
    net.maxDelay = 90;
    net.reorder = true;
    Machine a(net, kIdA, kIdB, 1);
    Machine b(net, kIdB, kIdA, 2);

    play(net, a, b, 10000, 60000);

    EXPECT_GE(a.inputsAdded, 10000);
    EXPECT_GE(b.inputsAdded, 10000);

    // Handshake: connected, synchronising 1..4 of 5, synchronised, then running. (A lost
    // sync request is retried after 2 s, which the side already running may report as an
    // interruption; those events come after.)
    for (Machine* m : {&a, &b}) {
        std::vector<int> codes;
        for (auto& e : m->events) {
            if (e.code >= RBN_EVENTCODE_TIMESYNC) continue;
            codes.push_back(e.code);
            if (e.code == RBN_EVENTCODE_SYNCHRONIZING_WITH_PEER) {
                EXPECT_EQ(5, e.u.synchronizing.total);
                EXPECT_EQ(static_cast<int>(codes.size()) - 1, e.u.synchronizing.count);
                EXPECT_EQ(m->remote, e.u.synchronizing.player);
            }
        }
        std::vector<int> expected = {1000, 1001, 1001, 1001, 1001, 1002, 1003};
        EXPECT_EQ(expected, codes);
    }

    // Predictions failed and were rolled back, and both games agree on every confirmed frame.
    EXPECT_GT(a.game.loads, 100);
    EXPECT_GT(b.game.loads, 100);
    EXPECT_GT(a.codesInRollback + b.codesInRollback, 0);
    expectSameGame(a, b);

    RBNNetworkStatsRecord stats;
    a.activate();
    ASSERT_EQ(RBN_OK, rbnGetNetworkStats(a.session, a.remote, &stats));
    EXPECT_GT(stats.ping, 0);
    EXPECT_GT(stats.kbps_sent, 0);
    EXPECT_EQ(0, stats.recv_queue_len);
}

TEST(PeerSession, InterruptionResumeAndDisconnectFollowTheClock) {
    LoopNet net;
    Machine a(net, kIdA, kIdB, 1);
    Machine b(net, kIdB, kIdA, 2);
    play(net, a, b, 120, 2000);
    ASSERT_TRUE(a.has(RBN_EVENTCODE_RUNNING));

    // Silence: after the notify start (750 ms) both report an interruption with the rest of
    // the timeout (5000 - 750).
    net.cut = true;
    passes(net, 40, a, &b);   // 640 ms
    EXPECT_FALSE(a.has(RBN_EVENTCODE_CONNECTION_INTERRUPTED));
    passes(net, 20, a, &b);
    auto interrupted = std::find_if(a.events.begin(), a.events.end(),
                                    [](auto& e) { return e.code == RBN_EVENTCODE_CONNECTION_INTERRUPTED; });
    ASSERT_NE(a.events.end(), interrupted);
    EXPECT_EQ(4250, interrupted->u.connection_interrupted.disconnect_timeout);
    EXPECT_EQ(a.remote, interrupted->u.connection_interrupted.player);

    // Messages flow again: resumed, and the game goes on.
    net.cut = false;
    int before = a.inputsAdded;
    play(net, a, b, before + 100, 2000);
    EXPECT_TRUE(a.has(RBN_EVENTCODE_CONNECTION_RESUMED));
    EXPECT_TRUE(b.has(RBN_EVENTCODE_CONNECTION_RESUMED));
    EXPECT_FALSE(a.has(RBN_EVENTCODE_DISCONNECTED_FROM_PEER));
    expectSameGame(a, b);

    // Silence past the timeout: disconnected, and each machine plays on alone.
    net.cut = true;
    passes(net, 400, a, &b);   // 6.4 s
    EXPECT_TRUE(a.has(RBN_EVENTCODE_DISCONNECTED_FROM_PEER));
    EXPECT_TRUE(b.has(RBN_EVENTCODE_DISCONNECTED_FROM_PEER));
    a.activate();
    EXPECT_EQ(RBN_ERRORCODE_PLAYER_DISCONNECTED, rbnDisconnectPlayer(a.session, a.remote));

    a.honorTimesync = false;   // the stopped endpoint's last advice would pause the count
    a.waitFrames = 0;
    int alone = a.inputsAdded;
    passes(net, 200, a);
    EXPECT_EQ(alone + 200, a.inputsAdded);   // no prediction limit without a connected peer
    EXPECT_EQ(2, a.lastFlags);               // player 2's input is cleared and flagged
    // The confirmed frame follows the only connected player.
    EXPECT_GE(a.p2p()->lastConfirmedFrame(), a.p2p()->frameCount() - 1);
}

TEST(PeerSession, DisconnectingAPlayerTwiceAnswersNine) {
    LoopNet net;
    Machine a(net, kIdA, kIdB, 1);
    Machine b(net, kIdB, kIdA, 2);
    play(net, a, b, 40, 2000);
    a.activate();
    EXPECT_EQ(RBN_OK, rbnDisconnectPlayer(a.session, a.remote));
    EXPECT_EQ(RBN_ERRORCODE_PLAYER_DISCONNECTED, rbnDisconnectPlayer(a.session, a.remote));
    EXPECT_TRUE(a.has(RBN_EVENTCODE_DISCONNECTED_FROM_PEER));

    // The peer learns it from the disconnect request in the next input messages.
    play(net, a, b, 80, 400);
    EXPECT_TRUE(b.has(RBN_EVENTCODE_DISCONNECTED_FROM_PEER));
}

TEST(PeerSession, DisconnectArrivingWithAWrongPredictionRollsBackFromTheEarlierFrame) {
    LoopNet net;
    Machine a(net, kIdA, kIdB, 1);
    Machine b(net, kIdB, kIdA, 2);
    a.honorTimesync = b.honorTimesync = false;
    play(net, a, b, 60, 2000);

    // a hears nothing for a while and runs ahead on predictions; b plays a few frames with
    // new inputs, then leaves.
    net.held.push_back(kIdA);
    b.changeEveryFrame = true;
    passes(net, 4, b);
    passes(net, 20, a);
    ASSERT_GT(a.p2p()->frameCount(), b.p2p()->frameCount() + 6);
    b.activate();
    ASSERT_EQ(RBN_OK, rbnDisconnectPlayer(b.session, b.remote));
    passes(net, 3, b);

    // Now a gets b's inputs (which its predictions got wrong) and the disconnect in one poll.
    net.held.clear();
    int loadsBefore = a.game.loads;
    passes(net, 1, a);
    EXPECT_TRUE(a.has(RBN_EVENTCODE_DISCONNECTED_FROM_PEER));
    EXPECT_GT(a.game.loads, loadsBefore);
    int alone = a.inputsAdded;
    passes(net, 50, a);
    EXPECT_EQ(alone + 50, a.inputsAdded);
}

TEST(PeerSession, ConfirmedFrameIsTheSmallestOverConnectedPlayers) {
    LoopNet net;
    net.minDelay = 100;   // remote inputs arrive six frames late
    net.maxDelay = 100;
    Machine a(net, kIdA, kIdB, 1);
    Machine b(net, kIdB, kIdA, 2);
    play(net, a, b, 300, 3000);
    // With both connected the confirmed frame trails the local frame by the remote lag.
    int lag = a.p2p()->frameCount() - a.p2p()->lastConfirmedFrame();
    EXPECT_GT(lag, 3);
    EXPECT_LT(lag, 24);
    a.activate();
    ASSERT_EQ(RBN_OK, rbnDisconnectPlayer(a.session, a.remote));
    passes(net, 10, a);
    // Player 2 no longer counts: the local player's own frame (with its delay of 2) rules.
    EXPECT_GE(a.p2p()->lastConfirmedFrame(), a.p2p()->frameCount());
}

TEST(PeerSession, TimeSyncIsRecommendedAtMostEverySixtyFrames) {
    LoopNet net;
    net.minDelay = 20;
    net.maxDelay = 20;
    Machine a(net, kIdA, kIdB, 1);
    Machine b(net, kIdB, kIdA, 2);
    a.honorTimesync = false;   // keeps running ahead, so the recommendation keeps coming
    play(net, a, b, 1500, 6000, 2);   // b runs at half speed

    ASSERT_GE(a.timesyncs.size(), 3u);
    for (size_t i = 0; i < a.timesyncs.size(); i++) {
        EXPECT_GE(a.timesyncs[i].second, 3);
        EXPECT_LE(a.timesyncs[i].second, 15);
        if (i) {
            EXPECT_GT(a.timesyncs[i].first - a.timesyncs[i - 1].first, 60);
        }
    }
    expectSameGame(a, b);
}

}  // namespace
