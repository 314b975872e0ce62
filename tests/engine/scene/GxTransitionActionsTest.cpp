// The transitions that move the scenes with node actions, each run to its end on a 480 x 320
// window in frames of 1/16 s: where the scenes start, what moves when, which draws on top, and
// what is left on the scenes after the hand-over.
#include <cmath>

#include <gtest/gtest.h>

#include "engine/scene/GxTransitionFlipAngular.h"
#include "engine/scene/GxTransitionFlipX.h"
#include "engine/scene/GxTransitionFlipY.h"
#include "engine/scene/GxTransitionJumpZoom.h"
#include "engine/scene/GxTransitionMoveInB.h"
#include "engine/scene/GxTransitionMoveInL.h"
#include "engine/scene/GxTransitionMoveInR.h"
#include "engine/scene/GxTransitionMoveInT.h"
#include "engine/scene/GxTransitionRotoZoom.h"
#include "engine/scene/GxTransitionShrinkGrow.h"
#include "engine/scene/GxTransitionSlideInB.h"
#include "engine/scene/GxTransitionSlideInL.h"
#include "engine/scene/GxTransitionSlideInR.h"
#include "engine/scene/GxTransitionSlideInT.h"
#include "engine/scene/GxTransitionZoomFlipAngular.h"
#include "engine/scene/GxTransitionZoomFlipX.h"
#include "engine/scene/GxTransitionZoomFlipY.h"
#include "tests/engine/scene/TransitionTestSupport.h"

namespace {

using namespace g2d;
using transitiontest::Texts;
using transitiontest::TransitionTest;

// The window used by every case; the start offsets below are these sizes or fractions of them.
const float kW = 480.0f;
const float kH = 320.0f;
// The part of an ease-out (rate 2) move left one frame of 1/16 before its end.
const float kLeft = 1.0f - std::sqrt(15.0f / 16.0f);

// Adds the after-hand-over check that every transition here shares.
class TransitionActionsTest : public TransitionTest {
protected:
    // The in-scene is reset after every transition.
    void expectInSceneReset()
    {
        // After the hand-over the director runs `b`. Its position, scale, rotation, visibility and
        // camera eye x/y must all be back to defaults, while anchor points are left as the
        // transition set them.
        EXPECT_EQ(director->getRunningScene(), b);
        EXPECT_EQ(b->getPosition().x, 0.0f);
        EXPECT_EQ(b->getPosition().y, 0.0f);
        EXPECT_EQ(b->getScale(), 1.0f);
        EXPECT_EQ(b->getRotation(), 0.0f);
        EXPECT_TRUE(b->isVisible());
        EXPECT_EQ(eye(b, 0), 0.0f);
        EXPECT_EQ(eye(b, 1), 0.0f);
    }
};

TEST_F(TransitionActionsTest, MoveInLeavesTheOutSceneStillAndLandsTheInSceneAtTheOrigin)
{
    // Each transition class has its own static `create`; non-capturing lambdas turn them into one
    // function-pointer type so the cases can share a table.
    struct Case {
        const char* name;
        GxTransitionScene* (*make)(float, GxScene*);
        GxPoint start;
    };
    const Case cases[] = {
        {"L", [](float d, GxScene* s) -> GxTransitionScene* { return GxTransitionMoveInL::create(d, s); }, {-kW, 0}},
        {"R", [](float d, GxScene* s) -> GxTransitionScene* { return GxTransitionMoveInR::create(d, s); }, {kW, 0}},
        {"T", [](float d, GxScene* s) -> GxTransitionScene* { return GxTransitionMoveInT::create(d, s); }, {0, kH}},
        {"B", [](float d, GxScene* s) -> GxTransitionScene* { return GxTransitionMoveInB::create(d, s); }, {0, -kH}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rebuilds the fixture for each case so every transition starts with fresh scenes and
        // director; gtest's own `TearDown` still closes the last case.
        TearDown();
        SetUp();
        GxTransitionScene* t = c.make(1.0f, b);
        ASSERT_NE(t, nullptr);
        EXPECT_TRUE(t->isInSceneOnTop());
        GxPoint last = c.start;
        bool first = true;
        // `run` drives `t` frame by frame and calls the lambda for each `Frame`; the test requires
        // its result to be positive.
        const int handOver = run(t, [&](const Frame& f) {
            // The finish frame (action time 1) shows the scenes already reset.
            if (!f.running || f.actionTime >= 1.0f)
                return;
            // The first running frame shows the in-scene at its offset, e.g. (-480, 0) for L.
            if (first) {
                EXPECT_EQ(b->getPosition().x, c.start.x);
                EXPECT_EQ(b->getPosition().y, c.start.y);
                first = false;
            }
            // The out-scene stays at the origin for the whole move.
            EXPECT_EQ(a->getPosition().x, 0.0f);
            EXPECT_EQ(a->getPosition().y, 0.0f);
            last = b->getPosition();
        });
        ASSERT_GT(handOver, 0);
        // One frame before the end the ease out (rate 2: the square root of the time) leaves
        // 1 - sqrt(15/16) of the way.
        EXPECT_NEAR(last.x, c.start.x * kLeft, 1e-3f);
        // For T: 320 × (1 − sqrt(15/16)) ≈ 320 × 0.03175 ≈ 10.16 points still to go.
        EXPECT_NEAR(last.y, c.start.y * kLeft, 1e-3f);
        expectInSceneReset();
    }
}

TEST_F(TransitionActionsTest, SlideInMovesBothScenesSideBySideOverlappingByHalfAPoint)
{
    struct Case {
        const char* name;
        GxTransitionScene* (*make)(float, GxScene*);
        GxPoint start;
        bool inOnTop;
    };
    // The in-scene starts a window minus half a point away, so the scenes overlap by 0.5 points. L
    // and T draw the in-scene underneath; R and B draw it on top.
    const Case cases[] = {
        {"L", [](float d, GxScene* s) -> GxTransitionScene* { return GxTransitionSlideInL::create(d, s); },
         {-(kW - 0.5f), 0}, false},
        {"R", [](float d, GxScene* s) -> GxTransitionScene* { return GxTransitionSlideInR::create(d, s); },
         {kW - 0.5f, 0}, true},
        {"T", [](float d, GxScene* s) -> GxTransitionScene* { return GxTransitionSlideInT::create(d, s); },
         {0, kH - 0.5f}, false},
        {"B", [](float d, GxScene* s) -> GxTransitionScene* { return GxTransitionSlideInB::create(d, s); },
         {0, -(kH - 0.5f)}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        GxTransitionScene* t = c.make(1.0f, b);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->isInSceneOnTop(), c.inOnTop);
        GxPoint lastOut(0, 0);
        const int handOver = run(t, [&](const Frame& f) {
            // The finish frame (action time 1) shows the scenes already reset.
            if (!f.running || f.actionTime >= 1.0f)
                return;
            // The same offset all the way: the in-scene's start relative to the out-scene.
            EXPECT_NEAR(b->getPosition().x - a->getPosition().x, c.start.x, 1e-3f);
            EXPECT_NEAR(b->getPosition().y - a->getPosition().y, c.start.y, 1e-3f);
            lastOut = a->getPosition();
            // Keeps only the two scene draws of this frame; the later one in the log is the one
            // drawn on top.
            const Texts draws = frameTexts(f.frame, "");
            Texts order;
            for (const std::string& s : draws)
                if (s == "A.draw" || s == "B.draw")
                    order.push_back(s);
            EXPECT_EQ(order, c.inOnTop ? Texts({"A.draw", "B.draw"}) : Texts({"B.draw", "A.draw"}));
        });
        ASSERT_GT(handOver, 0);
        // One frame before the end, eased out.
        EXPECT_NEAR(lastOut.x, -c.start.x * (1 - kLeft), 1e-2f);
        EXPECT_NEAR(lastOut.y, -c.start.y * (1 - kLeft), 1e-2f);
        expectInSceneReset();
    }
}

TEST_F(TransitionActionsTest, ShrinkGrowLeavesItsAnchorPointsOnTheScenes)
{
    // Keeps the out-scene alive past the hand-over so its anchor can still be read; released at
    // the end.
    a->retain();
    ASSERT_GT(run(GxTransitionShrinkGrow::create(1.0f, b)), 0);
    // The floats nearest 2/3 and 1/3; they stay on both scenes because the reset check does not
    // cover anchors.
    EXPECT_EQ(b->getAnchorPoint().x, 0.6666667f);
    EXPECT_EQ(b->getAnchorPoint().y, 0.5f);
    EXPECT_EQ(a->getAnchorPoint().x, 0.33333334f);
    EXPECT_EQ(a->getAnchorPoint().y, 0.5f);
    expectInSceneReset();
    a->release();
}

TEST_F(TransitionActionsTest, RotoZoomKeepsTheInSceneTinyForTheFirstHalf)
{
    // Starts at −1 so a run that never reaches time 0.5 fails the check.
    float outScaleAtHalf = -1;
    const int handOver = run(GxTransitionRotoZoom::create(1.0f, b), [&](const Frame& f) {
        if (!f.running)
            return;
        if (f.actionTime < 0.5f) {
            EXPECT_EQ(b->getScale(), 0.001f) << f.actionTime;
        }
        // The exact comparison works because 1/16-second frames on a 1-second transition reach 0.5
        // exactly; 0.25 and 0.75 below are hit the same way.
        if (f.actionTime == 0.5f)
            outScaleAtHalf = a->getScale();
        if (f.actionTime > 0.5f && f.actionTime < 1.0f) {
            EXPECT_GT(b->getScale(), 0.001f) << f.actionTime;
        }
    });
    ASSERT_GT(handOver, 0);
    EXPECT_NEAR(outScaleAtHalf, 0.001f, 1e-6f);
    expectInSceneReset();
}

TEST_F(TransitionActionsTest, JumpZoomJumpsTheInSceneInFromTheRightAndLandsItAtTheOrigin)
{
    float highest = 0;
    GxPoint landed(-1, -1);
    GxPoint outEnd(0, 0);
    bool first = true;
    const int handOver = run(GxTransitionJumpZoom::create(1.0f, b), [&](const Frame& f) {
        if (!f.running)
            return;
        if (first) {
            // The in-scene starts at the right edge, x = 480, at half scale.
            EXPECT_EQ(b->getPosition().x, kW);
            EXPECT_EQ(b->getScale(), 0.5f);
            first = false;
        }
        // The jumps happen in the third quarter, so the height is sampled only there.
        if (f.actionTime > 0.5f && f.actionTime < 0.75f)
            highest = std::fmax(highest, b->getPosition().y);
        // Read in the last quarter before time 1, since the finish frame already shows the reset
        // scenes.
        if (f.actionTime > 0.75f && f.actionTime < 1.0f) {
            landed = b->getPosition();
            outEnd = a->getPosition();
        }
    });
    ASSERT_GT(handOver, 0);
    EXPECT_NEAR(landed.x, 0.0f, 1e-3f);
    EXPECT_NEAR(landed.y, 0.0f, 1e-3f);
    // Two jumps of a quarter window width each over the quarter.
    EXPECT_NEAR(highest, kW / 4, 1.0f);
    // The out-scene ends one full window width to the left.
    EXPECT_NEAR(outEnd.x, -kW, 1e-3f);
    expectInSceneReset();
}

TEST_F(TransitionActionsTest, FlipsTurnByTheirOrientation)
{
    // sign: which way the out-scene's eye swings in the first half along the turn's axis (x,
    // or y for the Y flips); the in-scene's comes in from the other side in the second half.
    struct Case {
        const char* name;
        GxTransitionScene* (*make)(float, GxScene*, int);
        // 99 makes the factory call the two-argument `create`, so its default orientation is
        // checked as well.
        int orientation;  // 99: the two-argument create
        int axis;
        float sign;
        bool zoom;
    };
// Builds each case with a name such as "GxTransitionFlipX 0" and a lambda choosing the two- or
// three-argument `create`.
#define FLIP(cls, o, axis, sign, zoom)                                                                        \
    Case{#cls " " #o, [](float d, GxScene* s, int k) -> GxTransitionScene* {                               \
             return k == 99 ? cls::create(d, s) : cls::create(d, s, k);                                    \
         },                                                                                                \
         o, axis, sign, zoom}
    // Outside 0 and 1, the table expects 2 and 5 to turn the X flips like 0, and −3 and 5 to turn
    // the Y flips like 1. The two-argument create turns like 1 for the X and angular flips and
    // like 0 for the Y flips.
    const Case cases[] = {
        FLIP(GxTransitionFlipX, 0, 0, -1.0f, false),          FLIP(GxTransitionFlipX, 1, 0, 1.0f, false),
        FLIP(GxTransitionFlipX, 2, 0, -1.0f, false),          FLIP(GxTransitionFlipX, 99, 0, 1.0f, false),
        FLIP(GxTransitionFlipY, 0, 1, 1.0f, false),           FLIP(GxTransitionFlipY, 1, 1, -1.0f, false),
        FLIP(GxTransitionFlipY, -3, 1, -1.0f, false),         FLIP(GxTransitionFlipY, 99, 1, 1.0f, false),
        FLIP(GxTransitionFlipAngular, 0, 0, -1.0f, false),    FLIP(GxTransitionFlipAngular, 1, 0, 1.0f, false),
        FLIP(GxTransitionFlipAngular, 99, 0, 1.0f, false),    FLIP(GxTransitionZoomFlipX, 0, 0, -1.0f, true),
        FLIP(GxTransitionZoomFlipX, 1, 0, 1.0f, true),        FLIP(GxTransitionZoomFlipX, 5, 0, -1.0f, true),
        FLIP(GxTransitionZoomFlipY, 0, 1, 1.0f, true),        FLIP(GxTransitionZoomFlipY, 5, 1, -1.0f, true),
        FLIP(GxTransitionZoomFlipY, 99, 1, 1.0f, true),       FLIP(GxTransitionZoomFlipAngular, 1, 0, 1.0f, true),
        FLIP(GxTransitionZoomFlipAngular, 2, 0, -1.0f, true), FLIP(GxTransitionZoomFlipAngular, 99, 0, 1.0f, true),
    };
#undef FLIP
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        a->retain();
        GxTransitionScene* t = c.make(1.0f, b, c.orientation);
        ASSERT_NE(t, nullptr);
        float outEye = 0, inEye = 0, outScaleAtHalf = 0;
        // Accumulated with OR over frames, so a single frame showing the wrong scene in its half
        // fails the case.
        bool inShownEarly = false, outShownLate = false;
        const int handOver = run(t, [&](const Frame& f) {
            if (!f.running)
                return;
            if (f.actionTime > 0 && f.actionTime < 0.5f) {
                inShownEarly |= b->isVisible();
                if (f.actionTime == 0.25f)
                    outEye = eye(a, c.axis);
            }
            if (f.actionTime == 0.5f)
                outScaleAtHalf = a->getScale();
            if (f.actionTime > 0.5f && f.actionTime < 1.0f) {
                outShownLate |= a->isVisible();
                if (f.actionTime == 0.75f)
                    inEye = eye(b, c.axis);
            }
        });
        ASSERT_GT(handOver, 0);
        EXPECT_FALSE(inShownEarly);
        EXPECT_FALSE(outShownLate);
        // A positive product means the out-scene's eye swung toward the sign; the in-scene's eye
        // must come from the opposite side.
        EXPECT_GT(outEye * c.sign, 0.0f) << outEye;
        EXPECT_LT(inEye * c.sign, 0.0f) << inEye;
        // The zoom flips halve the out-scene at the midpoint; the plain flips keep scale 1.
        EXPECT_NEAR(outScaleAtHalf, c.zoom ? 0.5f : 1.0f, 1e-6f);
        expectInSceneReset();
        a->release();
    }
}

}  // namespace
