// The property actions run through the action manager with fixed deltas: start values read from
// the node, the values written for each progress, the relative placement of moves, jumps and
// curves, the byte arithmetic of fades and tints, and their copies and reverses.
#include <cmath>
#include <functional>

#include "tests/engine/actions/ActionTestFixture.h"

#include "engine/actions/GxBezierBy.h"
#include "engine/actions/GxBezierTo.h"
#include "engine/actions/GxBlink.h"
#include "engine/actions/GxFadeIn.h"
#include "engine/actions/GxFadeOut.h"
#include "engine/actions/GxFadeTo.h"
#include "engine/actions/GxJumpBy.h"
#include "engine/actions/GxJumpTo.h"
#include "engine/actions/GxMoveBy.h"
#include "engine/actions/GxMoveTo.h"
#include "engine/actions/GxRotateBy.h"
#include "engine/actions/GxRotateTo.h"
#include "engine/actions/GxScaleBy.h"
#include "engine/actions/GxScaleTo.h"
#include "engine/actions/GxSkewBy.h"
#include "engine/actions/GxSkewTo.h"
#include "engine/actions/GxTintBy.h"
#include "engine/actions/GxTintTo.h"
#include "engine/scene/GxNodeRGBA.h"

namespace {

using namespace actiontest;
using ColourNode = vytest::Recording<g2d::GxNodeRGBA>;
using Make = std::function<g2d::GxAction*()>;

// This fixture adds colour-capable nodes. It owns them and checks in TearDown that each is back at
// one reference.
class PropertyActionTest : public ActionTest {
protected:
    void TearDown() override
    {
        ActionTest::TearDown();
        // These checks run after the base teardown, so no action may still retain a colour node.
        for (ColourNode* n : colourNodes) {
            EXPECT_EQ(n->retainCount(), 1u);
            n->release();
        }
    }
    ColourNode* colourNode()
    {
        ColourNode* n = new ColourNode(&log, "c");
        // The node is entered by hand and is never given a parent in these tests.
        n->onEnter();
        colourNodes.push_back(n);
        return n;
    }
    // Runs the action on the node with the delta until it is done; returns the frames taken.
    int runOut(g2d::GxNode* n, g2d::GxAction* a, float dt)
    {
        n->runAction(a);
        // The first frame steps the action at zero progress, so a 1.0 action stepped by 1.0 takes
        // 2 frames and by 0.25 takes 5. The loop stops after 200 frames.
        for (int i = 1; i <= 200; ++i) {
            frame(dt);
            if (n->numberOfRunningActions() == 0)
                return i;
        }
        // An action that never ends is stopped so it cannot spill into later checks, and -1 then
        // fails the caller's expectation.
        n->stopAllActions();
        return -1;
    }

    std::vector<ColourNode*> colourNodes;
};

TEST_F(PropertyActionTest, RotateToTurnsTheShortWayFromTheReducedStartAngle)
{
    struct Case {
        float initial, destination;
        float startsFrom;  // at update(0)
        float turn;        // end - start
    };
    // The start angle is reduced modulo 360 and keeps its sign. A turn above 180 loses 360 and one
    // below -180 gains 360, as the first two cases show.
    const Case cases[] = {
        {350, 10, 350, 20},   // -340 becomes +20
        {10, 350, 10, -20},   // +340 becomes -20
        {0, 180, 0, 180},     // exactly 180 is not corrected
        {730, 100, 10, 90},   // 730 reduced to 10
        {-30, 30, -30, 60},   // the reduction keeps the sign
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.initial);
        RecordingNode* n = node("n");
        n->setRotationX(c.initial);
        n->setRotationY(c.initial);
        n->runAction(g2d::GxRotateTo::create(1.0f, c.destination));
        // The first frame is progress 0, so the node takes the reduced start angle.
        frame(0.5f);
        EXPECT_FLOAT_EQ(n->getRotationX(), c.startsFrom);
        EXPECT_FLOAT_EQ(n->getRotationY(), c.startsFrom);
        // The second frame reaches t 0.5, so the node has turned half of the turn.
        frame(0.5f);
        EXPECT_FLOAT_EQ(n->getRotationX(), c.startsFrom + c.turn / 2);
        // The third frame reaches t 1 and ends the action.
        frame(0.5f);
        EXPECT_EQ(n->numberOfRunningActions(), 0u);
        EXPECT_FLOAT_EQ(n->getRotationX(), c.startsFrom + c.turn);
        EXPECT_FLOAT_EQ(n->getRotationY(), c.startsFrom + c.turn);
    }
    // The two-angle form turns each axis on its own.
    RecordingNode* n = node("xy");
    EXPECT_EQ(runOut(n, g2d::GxRotateTo::create(1.0f, 90, -90), 1.0f), 2);
    EXPECT_FLOAT_EQ(n->getRotationX(), 90);
    EXPECT_FLOAT_EQ(n->getRotationY(), -90);
}

TEST_F(PropertyActionTest, SkewToReducesXBy180AndYBy360)
{
    RecordingNode* n = node("n");
    n->setSkewX(190);
    n->setSkewY(370);
    n->runAction(g2d::GxSkewTo::create(1.0f, 40, 40));
    frame(0.5f);
    // The start is reduced first: 190 modulo 180 gives 10 for x, and 370 modulo 360 gives 10 for
    // y.
    EXPECT_FLOAT_EQ(n->getSkewX(), 10);
    EXPECT_FLOAT_EQ(n->getSkewY(), 10);
    frame(0.5f);
    frame(0.5f);
    EXPECT_FLOAT_EQ(n->getSkewX(), 40);
    EXPECT_FLOAT_EQ(n->getSkewY(), 40);

    // A skew-by adds its amounts to the reduced start; its reverse takes them back.
    g2d::GxSkewBy* by = g2d::GxSkewBy::create(1.0f, 15, -5);
    // From (40, 40), adding (15, -5) gives (55, 35).
    EXPECT_EQ(runOut(n, by, 1.0f), 2);
    EXPECT_FLOAT_EQ(n->getSkewX(), 55);
    EXPECT_FLOAT_EQ(n->getSkewY(), 35);
    EXPECT_EQ(runOut(n, by->reverse(), 1.0f), 2);
    EXPECT_FLOAT_EQ(n->getSkewX(), 40);
    EXPECT_FLOAT_EQ(n->getSkewY(), 40);
}

TEST_F(PropertyActionTest, MovesFollowOutsideChangesOfThePosition)
{
    // Two move-bys on one node add up.
    RecordingNode* n = node("n");
    n->setPosition(10, 20);
    n->runAction(g2d::GxMoveBy::create(1.0f, g2d::GxPoint(100, 0)));
    n->runAction(g2d::GxMoveBy::create(1.0f, g2d::GxPoint(0, 50)));
    // Five frames: one at zero progress, then four of 0.25 to reach t 1.
    for (int i = 0; i < 5; ++i)
        frame(0.25f);
    EXPECT_EQ(n->numberOfRunningActions(), 0u);
    // Both moves add their own share to the current position: 10 + 100 and 20 + 50.
    EXPECT_FLOAT_EQ(n->getPositionX(), 110);
    EXPECT_FLOAT_EQ(n->getPositionY(), 70);

    // A move-to whose node is moved 20 to the right by other code half-way keeps the 20.
    RecordingNode* m = node("m");
    m->runAction(g2d::GxMoveTo::create(1.0f, g2d::GxPoint(100, 40)));
    frame(0.25f);
    frame(0.25f);
    frame(0.25f);
    // Starting from the origin, three frames reach t 0.5, which is x 50 on the way to 100.
    EXPECT_FLOAT_EQ(m->getPositionX(), 50);
    m->setPosition(m->getPositionX() + 20, m->getPositionY());
    frame(0.25f);
    frame(0.25f);
    EXPECT_EQ(m->numberOfRunningActions(), 0u);
    // The move adds each frame's change to where the node already is, so the outside shift carries
    // through: 100 + 20 = 120.
    EXPECT_FLOAT_EQ(m->getPositionX(), 120);
    EXPECT_FLOAT_EQ(m->getPositionY(), 40);
}

TEST_F(PropertyActionTest, JumpsPeakBetweenLandings)
{
    RecordingNode* n = node("n");
    n->setPosition(5, 7);
    n->runAction(g2d::GxJumpBy::create(1.0f, g2d::GxPoint(0, 0), 10, 2));
    // Two jumps of height 10 give peaks at t 0.25 and 0.75 and landings at t 0, 0.5 and 1, while x
    // stays at 5 because the offset is zero.
    const float heights[] = {0, 10, 0, 10, 0};  // t 0, 0.25, 0.5, 0.75, 1
    for (float h : heights) {
        frame(0.25f);
        EXPECT_FLOAT_EQ(n->getPositionY(), 7 + h);
        EXPECT_FLOAT_EQ(n->getPositionX(), 5);
    }
    EXPECT_EQ(n->numberOfRunningActions(), 0u);

    // A jump-to lands on its end position wherever it starts.
    EXPECT_EQ(runOut(n, g2d::GxJumpTo::create(1.0f, g2d::GxPoint(50, -10), 30, 3), 0.25f), 5);
    EXPECT_FLOAT_EQ(n->getPositionX(), 50);
    EXPECT_FLOAT_EQ(n->getPositionY(), -10);
}

TEST_F(PropertyActionTest, CurvesFollowTheCubicBezier)
{
    g2d::_gxBezierConfig config;
    config.endPosition = g2d::GxPoint(100, 0);
    config.controlPoint_1 = g2d::GxPoint(0, 100);
    config.controlPoint_2 = g2d::GxPoint(100, 100);
    // At t 0.5 the weights are 0.125, 0.375, 0.375 and 0.125, so 0.375·100 + 0.375·100 = 75.
    EXPECT_FLOAT_EQ(g2d::cubicBezierValue(0, 100, 100, 0, 0.5f), 75);

    RecordingNode* n = node("n");
    n->setPosition(10, 10);
    n->runAction(g2d::GxBezierBy::create(1.0f, config));
    frame(0.5f);
    frame(0.5f);
    // At t 0.5 the x controls 0, 0, 100, 100 give 37.5 + 12.5 = 50, plus the start 10 = 60. The y
    // curve gives 75, plus 10 = 85.
    EXPECT_FLOAT_EQ(n->getPositionX(), 60);
    EXPECT_FLOAT_EQ(n->getPositionY(), 85);
    frame(0.5f);
    EXPECT_FLOAT_EQ(n->getPositionX(), 110);
    EXPECT_FLOAT_EQ(n->getPositionY(), 10);

    // The curve-to takes the same points as absolute positions.
    RecordingNode* m = node("m");
    m->setPosition(-20, 30);
    // The curve-to ends at the absolute end point (100, 0) whatever its start.
    EXPECT_EQ(runOut(m, g2d::GxBezierTo::create(1.0f, config), 1.0f), 2);
    EXPECT_FLOAT_EQ(m->getPositionX(), 100);
    EXPECT_FLOAT_EQ(m->getPositionY(), 0);
}

TEST_F(PropertyActionTest, ScalesAndTheirReverses)
{
    RecordingNode* n = node("n");
    n->setScale(1.5f);
    g2d::GxScaleBy* by = g2d::GxScaleBy::create(1.0f, 2.0f);
    // Three frames, for progress 0, 0.5 and 1: 1.5 × 2 = 3.
    EXPECT_EQ(runOut(n, by, 0.5f), 3);
    EXPECT_FLOAT_EQ(n->getScaleX(), 3.0f);
    EXPECT_FLOAT_EQ(n->getScaleY(), 3.0f);
    // The reverse scales by the inverse factor, bringing 3 back to 1.5.
    EXPECT_EQ(runOut(n, by->reverse(), 0.5f), 3);
    EXPECT_FLOAT_EQ(n->getScaleX(), 1.5f);

    n->runAction(g2d::GxScaleTo::create(1.0f, 2.0f, 0.5f));
    frame(0.5f);
    frame(0.5f);
    // Half-way from 1.5: x goes toward 2 and gives 1.75, and y goes toward 0.5 and gives 1.0.
    EXPECT_FLOAT_EQ(n->getScaleX(), 1.75f);
    EXPECT_FLOAT_EQ(n->getScaleY(), 1.0f);
    frame(0.5f);
    EXPECT_FLOAT_EQ(n->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(n->getScaleY(), 0.5f);
}

TEST_F(PropertyActionTest, BlinkHidesInTheFirstHalfOfEachSliceAndRestoresAtTheStop)
{
    RecordingNode* n = node("n");
    n->runAction(g2d::GxBlink::create(1.0f, 5));
    const float dt = 0.05f;
    float elapsed = 0.0f;
    int frames = 0;
    for (;;) {
        frame(dt);
        ++frames;
        if (n->numberOfRunningActions() == 0)
            break;
        // Elapsed time stays 0 on the first frame, matching the action's zero-progress first step.
        if (frames > 1)
            elapsed += dt;
        const float t = std::fmin(1.0f, elapsed / 1.0f);
        SCOPED_TRACE(t);
        // Five blinks over 1.0 give slices of 0.2. The node is hidden in the first half of a slice
        // and visible when the remainder is above 0.1.
        EXPECT_EQ(n->isVisible(), fmodf(t, 0.2f) > 0.1f);
    }
    // One zero-progress frame plus twenty frames of 0.05 make 21.
    EXPECT_EQ(frames, 21);
    EXPECT_TRUE(n->isVisible());

    // A hidden node blinks too and is hidden again after the stop.
    n->setVisible(false);
    n->runAction(g2d::GxBlink::create(1.0f, 2));
    frame(0.3f);
    frame(0.3f);  // t 0.3: 0.3 > 0.25
    EXPECT_TRUE(n->isVisible());
    frame(0.3f);
    frame(0.3f);
    frame(0.3f);  // done
    EXPECT_EQ(n->numberOfRunningActions(), 0u);
    // After the stop the node is back in the state it had before the blink, hidden here.
    EXPECT_FALSE(n->isVisible());
    // Its reverse is the same blink.
    g2d::GxBlink* back = dynamic_cast<g2d::GxBlink*>(g2d::GxBlink::create(2.0f, 2)->reverse());
    ASSERT_NE(back, nullptr);
    // The reverse keeps the blink's duration of 2.0.
    EXPECT_FLOAT_EQ(back->getDuration(), 2.0f);
}

TEST_F(PropertyActionTest, FadesAndTintsWriteTruncatedWrappedBytes)
{
    struct Case {
        const char* name;
        Make make;
        uint8_t startOpacity;
        g2d::gxColor3B startColour;
        uint8_t opacityAtHalf;
        g2d::gxColor3B colourAtHalf;
        uint8_t opacityAtEnd;
        g2d::gxColor3B colourAtEnd;
    };
    const g2d::gxColor3B grey = {100, 100, 100};
    // Bytes are truncated: 255 × 0.5 = 127.5 gives 127, 10 + 190 × 0.5 = 105, and the tint-to red
    // 0 + 127.5 gives 127. The tint-by half-way red is 200 + 50 = 250, and its green 20 - 25 = -5
    // wraps to 251.
    const Case cases[] = {
        {"fade-in", [] { return g2d::GxFadeIn::create(1.0f); }, 0, grey, 127, grey, 255, grey},
        {"fade-out", [] { return g2d::GxFadeOut::create(1.0f); }, 255, grey, 127, grey, 0, grey},
        {"fade-to 255 to 0", [] { return g2d::GxFadeTo::create(1.0f, 0); }, 255, grey, 127, grey, 0, grey},
        {"fade-to 10 to 200", [] { return g2d::GxFadeTo::create(1.0f, 200); }, 10, grey, 105, grey, 200, grey},
        {"tint-to", [] { return g2d::GxTintTo::create(1.0f, 255, 0, 101); }, 255, {0, 255, 100}, 255, {127, 127, 100},
         255, {255, 0, 101}},
        // +100 on 200 wraps to 44 (300 modulo 256); -50 on 20 wraps to 226.
        {"tint-by", [] { return g2d::GxTintBy::create(1.0f, 100, -50, 0); }, 255, {200, 20, 7}, 255, {250, 251, 7},
         255, {44, 226, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ColourNode* n = colourNode();
        n->setOpacity(c.startOpacity);
        n->setColor(c.startColour);
        n->runAction(c.make());
        // One zero-progress frame, then the frame that reaches t 0.5.
        frame(0.5f);
        frame(0.5f);
        EXPECT_EQ(n->getOpacity(), c.opacityAtHalf);
        EXPECT_EQ(n->getColor().r, c.colourAtHalf.r);
        EXPECT_EQ(n->getColor().g, c.colourAtHalf.g);
        EXPECT_EQ(n->getColor().b, c.colourAtHalf.b);
        frame(0.5f);
        EXPECT_EQ(n->numberOfRunningActions(), 0u);
        EXPECT_EQ(n->getOpacity(), c.opacityAtEnd);
        EXPECT_EQ(n->getColor().r, c.colourAtEnd.r);
        EXPECT_EQ(n->getColor().g, c.colourAtEnd.g);
        EXPECT_EQ(n->getColor().b, c.colourAtEnd.b);

        // A node without colour is left alone, and the action still ends on time.
        RecordingNode* plain = node("plain");
        // With a 1.0 action stepped by 0.5, the plain node is still done after three frames.
        EXPECT_EQ(runOut(plain, c.make(), 0.5f), 3);
    }
}

TEST_F(PropertyActionTest, ReversesUndoTheByActions)
{
    struct Case {
        const char* name;
        Make make;
    };
    g2d::_gxBezierConfig config;
    config.endPosition = g2d::GxPoint(40, 10);
    config.controlPoint_1 = g2d::GxPoint(-10, 60);
    config.controlPoint_2 = g2d::GxPoint(70, 20);
    const Case cases[] = {
        {"rotate-by", [] { return g2d::GxRotateBy::create(1.0f, 30, -45); }},
        {"move-by", [] { return g2d::GxMoveBy::create(1.0f, g2d::GxPoint(12, -7)); }},
        {"jump-by", [] { return g2d::GxJumpBy::create(1.0f, g2d::GxPoint(12, -7), 20, 3); }},
        {"curve-by", [config] { return g2d::GxBezierBy::create(1.0f, config); }},
        {"scale-by", [] { return g2d::GxScaleBy::create(1.0f, 4.0f, 0.5f); }},
        {"skew-by", [] { return g2d::GxSkewBy::create(1.0f, 20, 30); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingNode* n = node("n");
        // Every property gets a distinct start, so each case also checks that the properties it
        // does not animate come back unchanged.
        n->setPosition(3, 4);
        n->setRotation(5);
        n->setScale(1.5f);
        n->setSkewX(6);
        n->setSkewY(7);
        g2d::GxFiniteTimeAction* a = static_cast<g2d::GxFiniteTimeAction*>(c.make());
        EXPECT_EQ(runOut(n, a, 0.25f), 5);
        g2d::GxFiniteTimeAction* back = a->reverse();
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(runOut(n, back, 0.25f), 5);
        // Float steps add up during the forward run and the reverse, so the checks allow a small
        // tolerance.
        EXPECT_NEAR(n->getPositionX(), 3, 1e-4);
        EXPECT_NEAR(n->getPositionY(), 4, 1e-4);
        EXPECT_NEAR(n->getRotationX(), 5, 1e-4);
        EXPECT_NEAR(n->getRotationY(), 5, 1e-4);
        EXPECT_NEAR(n->getScaleX(), 1.5f, 1e-5);
        EXPECT_NEAR(n->getScaleY(), 1.5f, 1e-5);
        EXPECT_NEAR(n->getSkewX(), 6, 1e-4);
        EXPECT_NEAR(n->getSkewY(), 7, 1e-4);
    }
    // Fades reverse into each other; the to-actions have no reverse.
    EXPECT_NE(dynamic_cast<g2d::GxFadeOut*>(g2d::GxFadeIn::create(1.0f)->reverse()), nullptr);
    EXPECT_NE(dynamic_cast<g2d::GxFadeIn*>(g2d::GxFadeOut::create(1.0f)->reverse()), nullptr);
    // Each to-action returns a null reverse.
    EXPECT_EQ(g2d::GxRotateTo::create(1.0f, 5)->reverse(), nullptr);
    EXPECT_EQ(g2d::GxSkewTo::create(1.0f, 5, 5)->reverse(), nullptr);
    EXPECT_EQ(g2d::GxScaleTo::create(1.0f, 5)->reverse(), nullptr);
    EXPECT_EQ(g2d::GxFadeTo::create(1.0f, 5)->reverse(), nullptr);
    EXPECT_EQ(g2d::GxTintTo::create(1.0f, 5, 5, 5)->reverse(), nullptr);

    // Before its first start a move-to reverses by (0, 0) and a jump-to by its end position.
    RecordingNode* n = node("m");
    n->setPosition(1, 2);
    // The reverse moves by (0, 0), so the node stays at x 1.
    EXPECT_EQ(runOut(n, g2d::GxMoveTo::create(1.0f, g2d::GxPoint(50, 50))->reverse(), 1.0f), 2);
    EXPECT_FLOAT_EQ(n->getPositionX(), 1);
    EXPECT_EQ(runOut(n, g2d::GxJumpTo::create(1.0f, g2d::GxPoint(50, 60), 5, 1)->reverse(), 1.0f), 2);
    // The reverse jumps by minus the end position: 1 - 50 = -49 and 2 - 60 = -58.
    EXPECT_FLOAT_EQ(n->getPositionX(), -49);
    EXPECT_FLOAT_EQ(n->getPositionY(), -58);
    // After a start the move-to reverses by the delta it computed.
    g2d::GxMoveTo* to = g2d::GxMoveTo::create(1.0f, g2d::GxPoint(0, 0));
    // From (-49, -58) the move-to toward the origin computes a delta of (49, 58). Its reverse
    // moves by (-49, -58) from the origin and lands back at (-49, -58).
    EXPECT_EQ(runOut(n, to, 1.0f), 2);
    EXPECT_EQ(runOut(n, to->reverse(), 1.0f), 2);
    EXPECT_FLOAT_EQ(n->getPositionX(), -49);
    EXPECT_FLOAT_EQ(n->getPositionY(), -58);
}

TEST_F(PropertyActionTest, CopiesOfStartedActionsRunLikeFreshOnes)
{
    g2d::_gxBezierConfig config;
    config.endPosition = g2d::GxPoint(40, 10);
    config.controlPoint_1 = g2d::GxPoint(-10, 60);
    config.controlPoint_2 = g2d::GxPoint(70, 20);
    const Make makers[] = {
        [] { return g2d::GxRotateTo::create(1.0f, 100, -20); },
        [] { return g2d::GxRotateBy::create(1.0f, 30, -45); },
        [] { return g2d::GxMoveTo::create(1.0f, g2d::GxPoint(-8, 9)); },
        [] { return g2d::GxMoveBy::create(1.0f, g2d::GxPoint(12, -7)); },
        [] { return g2d::GxJumpTo::create(1.0f, g2d::GxPoint(-8, 9), 20, 3); },
        [] { return g2d::GxJumpBy::create(1.0f, g2d::GxPoint(12, -7), 20, 3); },
        [config] { return g2d::GxBezierBy::create(1.0f, config); },
        [config] { return g2d::GxBezierTo::create(1.0f, config); },
        [] { return g2d::GxScaleTo::create(1.0f, 4.0f, 0.5f); },
        [] { return g2d::GxScaleBy::create(1.0f, 4.0f, 0.5f); },
        [] { return g2d::GxSkewTo::create(1.0f, 20, 30); },
        [] { return g2d::GxSkewBy::create(1.0f, 20, 30); },
        [] { return g2d::GxBlink::create(1.0f, 3); },
    };
    int i = 0;
    for (const Make& make : makers) {
        SCOPED_TRACE(i++);
        RecordingNode* a = node("a");
        RecordingNode* b = node("b");
        for (RecordingNode* n : {a, b}) {
            n->setPosition(3, 4);
            n->setRotation(5);
            n->setScale(1.5f);
            n->setSkewX(6);
            n->setSkewY(7);
        }
        g2d::GxAction* original = make();
        // The tag is set before copying, to check that the copy carries it.
        original->setTag(12);
        a->runAction(original);
        frame(0.5f);
        frame(0.5f);
        // The original is at t 0.5 when it is copied.
        g2d::GxAction* copy = static_cast<g2d::GxAction*>(original->copy());
        EXPECT_EQ(typeid(*copy), typeid(*original));
        EXPECT_EQ(copy->getTag(), 12);
        // The copy is not bound to any node until it is run.
        EXPECT_EQ(copy->getTarget(), nullptr);
        // This frame ends the original, and the copy then runs on b from the same starting values
        // through its own three frames.
        frame(0.5f);
        b->runAction(copy);
        copy->release();
        frame(0.5f);
        frame(0.5f);
        frame(0.5f);
        EXPECT_EQ(a->numberOfRunningActions(), 0u);
        EXPECT_EQ(b->numberOfRunningActions(), 0u);
        EXPECT_FLOAT_EQ(b->getPositionX(), a->getPositionX());
        EXPECT_FLOAT_EQ(b->getPositionY(), a->getPositionY());
        EXPECT_FLOAT_EQ(b->getRotationX(), a->getRotationX());
        EXPECT_FLOAT_EQ(b->getRotationY(), a->getRotationY());
        EXPECT_FLOAT_EQ(b->getScaleX(), a->getScaleX());
        EXPECT_FLOAT_EQ(b->getScaleY(), a->getScaleY());
        EXPECT_FLOAT_EQ(b->getSkewX(), a->getSkewX());
        EXPECT_FLOAT_EQ(b->getSkewY(), a->getSkewY());
        EXPECT_EQ(b->isVisible(), a->isVisible());
    }

    // The colour actions copy their target values and deltas.
    const Make colourMakers[] = {
        [] { return g2d::GxFadeTo::create(1.0f, 30); },
        [] { return g2d::GxTintTo::create(1.0f, 1, 2, 3); },
        [] { return g2d::GxTintBy::create(1.0f, -1, 2, 300); },
        [] { return g2d::GxFadeIn::create(1.0f); },
    };
    for (const Make& make : colourMakers) {
        // Both colour nodes start with the same default colour and opacity.
        ColourNode* a = colourNode();
        ColourNode* b = colourNode();
        g2d::GxAction* original = make();
        g2d::GxAction* copy = static_cast<g2d::GxAction*>(original->copy());
        a->runAction(original);
        b->runAction(copy);
        copy->release();
        // Two frames of 1.0 run each colour action from zero progress to its end.
        frame(1.0f);
        frame(1.0f);
        EXPECT_EQ(b->getOpacity(), a->getOpacity());
        EXPECT_EQ(b->getColor().r, a->getColor().r);
        EXPECT_EQ(b->getColor().g, a->getColor().g);
        EXPECT_EQ(b->getColor().b, a->getColor().b);
    }
}

}  // namespace
