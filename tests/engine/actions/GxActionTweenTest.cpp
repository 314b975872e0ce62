// The property tween: the value and key it reports to its target on each update, its reverse and
// its copy, with fixed deltas.
#include "tests/engine/actions/ActionTestFixture.h"

#include "engine/actions/GxActionTween.h"

namespace {

using namespace actiontest;

// A node that logs each reported value as "<key>" with the value.
class TweenTarget : public vytest::Recording<g2d::GxNode>, public g2d::GxActionTweenDelegate {
public:
    using Recording::Recording;
    // Each update of a tween on this node is logged as an event named by the key, carrying the
    // value.
    void updateTweenValue(float value, const char* key) override { log()->add(key, value); }
};

// Adds a node that takes tween values, made once for each test.
class ActionTweenTest : public ActionTest {
protected:
    // After the fixture's set-up: a node takes the director's action manager when it is built.
    void SetUp() override
    {
        ActionTest::SetUp();
        // Built after ActionTest::SetUp so that the node picks up that set-up's action manager;
        // new gives it one reference.
        target = new TweenTarget(&log, "target");
        // Entered so that its actions are stepped.
        target->onEnter();
    }
    void TearDown() override
    {
        // The fixture's tear-down runs first; after it the manager must have let the target go,
        // leaving only this reference.
        ActionTest::TearDown();
        EXPECT_EQ(target->retainCount(), 1u);
        target->release();
    }
    std::vector<float> values(const std::string& key) const
    {
        // Values of every event with that key, in log order.
        std::vector<float> out;
        for (const vytest::EngineEvent& e : log.find(key))
            out.push_back(e.value);
        return out;
    }
    // Runs to the end with 0.25 s deltas (a 1 s tween reports t 0, 0.25, ... 1).
    void runOut(g2d::GxAction* a)
    {
        target->runAction(a);
        for (int i = 0; i < 5; ++i)
            frame(0.25f);
        // Five frames are enough to end a 1 s tween.
        EXPECT_EQ(target->numberOfRunningActions(), 0u);
    }

    TweenTarget* target = nullptr;
};

TEST_F(ActionTweenTest, ReportsTheValueForTheProgressWithItsKey)
{
    // A 1 s tween from 0 to 100 at t = 0, 0.25, 0.5, 0.75, 1 reports 0, 25, 50, 75, 100.
    runOut(g2d::GxActionTween::create(1.0f, "sliderXPosition", 0.0f, 100.0f));
    EXPECT_EQ(values("sliderXPosition"), (std::vector<float>{0, 25, 50, 75, 100}));
    EXPECT_EQ(values("sliderXPosition").back(), 100.0f);  // exactly the end value
}

TEST_F(ActionTweenTest, DownwardsAndReversed)
{
    // From 100 down to 0: 100, 75, 50, 25, 0.
    runOut(g2d::GxActionTween::create(1.0f, "down", 100.0f, 0.0f));
    std::vector<float> down = values("down");
    ASSERT_EQ(down.size(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(down[i], 100.0f - 100.0f * (0.25f * i));

    // The reverse of a tween from 0 to 100 runs from 100 back to 0 over the same 2 s.
    g2d::GxActionTween* up = g2d::GxActionTween::create(2.0f, "zoomScale", 0.0f, 100.0f);
    g2d::GxActionTween* back = dynamic_cast<g2d::GxActionTween*>(up->reverse());
    ASSERT_NE(back, nullptr);
    EXPECT_FLOAT_EQ(back->getDuration(), 2.0f);
    target->runAction(back);
    // Nine frames of 0.25 s: elapsed 0 to 2 s, so t = 0, 0.125, ... 1.
    for (int i = 0; i < 9; ++i)
        frame(0.25f);
    EXPECT_EQ(target->numberOfRunningActions(), 0u);
    std::vector<float> reversed = values("zoomScale");
    ASSERT_EQ(reversed.size(), 9u);
    EXPECT_FLOAT_EQ(reversed.front(), 100.0f);
    // The fifth value comes at t = 0.5, halfway from 100 to 0.
    EXPECT_FLOAT_EQ(reversed[4], 50.0f);
    EXPECT_EQ(reversed.back(), 0.0f);
}

TEST_F(ActionTweenTest, KeysAreToldApartAndAnEqualRangeRepeatsItsValue)
{
    // Three 1 s tweens run on one target at once; runOut's five frames step all of them.
    target->runAction(g2d::GxActionTween::create(1.0f, "a", 0.0f, 10.0f));
    target->runAction(g2d::GxActionTween::create(1.0f, "b", 5.0f, -5.0f));
    runOut(g2d::GxActionTween::create(1.0f, "same", 7.5f, 7.5f));
    EXPECT_EQ(values("a"), (std::vector<float>{0, 2.5f, 5, 7.5f, 10}));
    // A falling range: 5 − 10t.
    EXPECT_EQ(values("b"), (std::vector<float>{5, 2.5f, 0, -2.5f, -5}));
    // From and to are equal, so every step reports 7.5.
    EXPECT_EQ(values("same"), std::vector<float>(5, 7.5f));
}

TEST_F(ActionTweenTest, ACopyReportsTheSameKeyAndValues)
{
    g2d::GxActionTween* tween = g2d::GxActionTween::create(1.0f, "k", 20.0f, 60.0f);
    tween->setTag(6);
    target->runAction(tween);
    frame(0.25f);
    frame(0.25f);
    // Copied after two frames of the original, whose elapsed time is then 0.25 s.
    g2d::GxActionTween* copy = static_cast<g2d::GxActionTween*>(tween->copy());
    EXPECT_EQ(copy->getTag(), 6);
    EXPECT_EQ(copy->getTarget(), nullptr);
    // Removes the original so that the log holds only the copy's values.
    target->stopAllActions();
    log.clear();
    runOut(copy);
    copy->release();
    // The copy starts again from 20: 20 + 40t for t = 0, 0.25, ... 1.
    EXPECT_EQ(values("k"), (std::vector<float>{20, 30, 40, 50, 60}));
}

TEST_F(ActionTweenTest, ATargetWithoutTheDelegateGetsNothingAndTheTweenEndsOnTime)
{
    // A node of the fixture that does not take tween values.
    RecordingNode* plain = node("plain");
    plain->runAction(g2d::GxActionTween::create(1.0f, "x", 0.0f, 1.0f));
    for (int i = 0; i < 5; ++i)
        frame(0.25f);
    EXPECT_EQ(plain->numberOfRunningActions(), 0u);
    // No event named by the key is logged, yet the tween still ends after five frames.
    EXPECT_EQ(log.count("x"), 0);
}

}  // namespace
