/*
 * Feeds TimeSync frames of local and remote frame advantage through advance_frame and checks the
 * wait that recommend_frame_wait_duration returns, with and without requiring idle inputs.
 */
#include <gtest/gtest.h>

#include "Emulator/RBN/lib/RBNLib/timesync.h"

namespace {

TEST(TimeSync, RecommendsHalfTheAverageAdvantageGapFromThreeToFifteen) {
    struct Case {
        int local, remote, expected;
    } cases[] = {
        {0, 0, 0},
        {0, 8, 4},     // (320 + 1) / 2 / 40
        {0, 40, 15},   // 20, capped
        {0, 5, 0},     // 2 is not worth a wait
        {0, 6, 3},
        {8, 0, 0},     // behind: never wait
        {-5, 5, 5},
        {3, 3, 0},
    };
    for (const Case& c : cases) {
        TimeSync ts;
        GameInput in;
        in.init(0, nullptr, 1);
        // Forty frames fill the averaging window; with remote 8 the gaps sum to 320.
        for (int f = 0; f < 40; f++) {
            in.frame = f;
            ts.advance_frame(in, c.local, c.remote);
        }
        EXPECT_EQ(c.expected, ts.recommend_frame_wait_duration(false)) << c.local << "/" << c.remote;
    }
}

TEST(TimeSync, OnlyTheLastFortyFramesCount) {
    TimeSync ts;
    GameInput in;
    in.init(0, nullptr, 1);
    for (int f = 0; f < 80; f++) {
        in.frame = f;
        // The first forty frames of remote 40 are pushed out of the window by the next forty of
        // remote 0, so nothing is left to wait for.
        ts.advance_frame(in, 0, f < 40 ? 40 : 0);
    }
    EXPECT_EQ(0, ts.recommend_frame_wait_duration(false));
    for (int f = 80; f < 100; f++) {
        in.frame = f;
        ts.advance_frame(in, 0, 16);   // half the window: 320 total
    }
    EXPECT_EQ(4, ts.recommend_frame_wait_duration(false));
}

TEST(TimeSync, IdleInputRequirementRejectsChangingInputs) {
    TimeSync ts;
    for (int f = 0; f < 40; f++) {
        GameInput in;
        // The input is 1 on frames 3, 13, 23 and 33 and 0 otherwise, so the window holds changing
        // inputs and an idle-only request gets 0.
        uint8_t b = static_cast<uint8_t>(f % 10 == 3);
        in.init(f, &b, 1);
        ts.advance_frame(in, 0, 10);
    }
    EXPECT_EQ(5, ts.recommend_frame_wait_duration(false));
    EXPECT_EQ(0, ts.recommend_frame_wait_duration(true));
}

}  // namespace
