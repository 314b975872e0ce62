// The action contract (tag, description, copy, start and stop), the interval time base, and the
// speed and follow actions, run through the action manager with explicit deltas.
#include <cfloat>

#include "tests/engine/actions/ActionTestFixture.h"

#include "engine/actions/GxFollow.h"
#include "engine/actions/GxSpeed.h"

namespace g2d {
// The window size the follow action reads; the view adapter writes it in the program.
struct GxDirectorTestAccess {
    static void setWinSize(GxDirector* d, float w, float h) { d->m_obWinSizeInPoints = GxSize(w, h); }
};
}  // namespace g2d

namespace {

using namespace actiontest;
using Texts = std::vector<std::string>;

TEST_F(ActionTest, ANewActionHasNoTagAndDescribesItsTag)
{
    g2d::GxAction* a = g2d::GxAction::create();
    EXPECT_EQ(a->getTag(), -1);
    EXPECT_EQ(a->getTarget(), nullptr);
    EXPECT_EQ(a->getOriginalTarget(), nullptr);
    EXPECT_TRUE(a->isDone());
    a->setTag(7);
    EXPECT_STREQ(a->description(), "<GxAction | Tag = 7>");
}

TEST_F(ActionTest, ACopyKeepsTheTagAndStartsAfresh)
{
    RecordingNode* n = node("n");
    RecordingAction* a = action("a", 1.0f);
    a->setTag(5);
    n->runAction(a);
    frame(0.25f);
    frame(0.25f);
    EXPECT_FLOAT_EQ(a->getElapsed(), 0.25f);

    RecordingAction* copy = static_cast<RecordingAction*>(a->copy());
    EXPECT_EQ(copy->retainCount(), 1u);
    EXPECT_EQ(copy->getTag(), 5);
    EXPECT_EQ(copy->getTarget(), nullptr);
    EXPECT_EQ(copy->getOriginalTarget(), nullptr);
    EXPECT_FLOAT_EQ(copy->getElapsed(), 0.0f);
    EXPECT_FLOAT_EQ(copy->getDuration(), 1.0f);
    n->runAction(copy);
    copy->release();
    frame(0.25f);
    EXPECT_FLOAT_EQ(log.find("a'.update")[0].value, 0.0f);  // its first step counts no time

    // A plain action's copy carries the tag only.
    g2d::GxAction* plain = g2d::GxAction::create();
    plain->setTag(9);
    g2d::GxAction* plainCopy = static_cast<g2d::GxAction*>(plain->copy());
    EXPECT_EQ(plainCopy->getTag(), 9);
    plainCopy->release();
}

TEST_F(ActionTest, AfterStopOnlyTheOriginalTargetRemains)
{
    RecordingNode* n = node("n");
    g2d::GxAction* a = g2d::GxAction::create();
    a->startWithTarget(n);
    EXPECT_EQ(a->getTarget(), n);
    a->stop();
    EXPECT_EQ(a->getTarget(), nullptr);
    EXPECT_EQ(a->getOriginalTarget(), n);
}

TEST_F(ActionTest, AZeroDurationIsStoredAsEpsilon)
{
    g2d::GxActionInterval* a = g2d::GxActionInterval::create(0.0f);
    EXPECT_EQ(a->getDuration(), FLT_EPSILON);
    EXPECT_EQ(a->reverse(), nullptr);
}

TEST_F(ActionTest, SpeedScalesTheDeltaOfItsInnerAction)
{
    struct Case {
        float speed;
        int frames;
        int doneOnFrame;  // 0: never
    };
    // A 1 s action at speed 2 with 0.125 s deltas: the first frame counts no time, then four
    // frames of 0.125 s (0.5 s) take it to the end.
    for (const Case& c : {Case{2.0f, 10, 5}, Case{0.5f, 20, 17}, Case{0.0f, 50, 0}}) {
        SCOPED_TRACE(c.speed);
        log.clear();
        log.frame = 0;
        RecordingNode* n = node("n");
        g2d::GxSpeed* speed = g2d::GxSpeed::create(action("inner", 1.0f), c.speed);
        n->runAction(speed);
        EXPECT_EQ(speed->getInnerAction()->getTarget(), n);
        drain();
        for (int i = 0; i < c.frames; ++i)
            frame(0.125f);
        std::vector<vytest::EngineEvent> stops = log.find("inner.stop");
        if (c.doneOnFrame == 0) {
            EXPECT_TRUE(stops.empty());
            EXPECT_EQ(n->numberOfRunningActions(), 1u);
            EXPECT_FLOAT_EQ(log.find("inner.update").back().value, 0.0f);
            n->stopAllActions();
        } else {
            ASSERT_EQ(stops.size(), 1u);
            EXPECT_EQ(stops[0].frame, c.doneOnFrame);
            EXPECT_FLOAT_EQ(log.find("inner.update").back().value, 1.0f);
            EXPECT_EQ(n->numberOfRunningActions(), 0u);
        }
        EXPECT_EQ(log.count("inner.destroyed"), 1);
    }
}

TEST_F(ActionTest, SpeedCopiesAndReversesItsInnerAction)
{
    g2d::GxSpeed* speed = g2d::GxSpeed::create(action("inner", 1.0f), 3.0f);
    speed->setTag(4);
    g2d::GxSpeed* copy = static_cast<g2d::GxSpeed*>(speed->copy());
    EXPECT_EQ(copy->getTag(), 4);
    EXPECT_FLOAT_EQ(copy->getSpeed(), 3.0f);
    ASSERT_NE(copy->getInnerAction(), speed->getInnerAction());
    EXPECT_EQ(static_cast<RecordingAction*>(copy->getInnerAction())->name(), "inner'");
    copy->release();
    // The plain interval action has no reverse, so neither has a speed action around it.
    EXPECT_EQ(speed->reverse(), nullptr);
    drain();
    EXPECT_EQ(log.count("inner'.destroyed"), 1);
}

class FollowTest : public ActionTest {
protected:
    void SetUp() override
    {
        ActionTest::SetUp();
        g2d::GxDirectorTestAccess::setWinSize(g2d::GxDirector::sharedDirector(), 480, 320);
    }
    void TearDown() override
    {
        g2d::GxDirectorTestAccess::setWinSize(g2d::GxDirector::sharedDirector(), 0, 0);
        ActionTest::TearDown();
    }
};

TEST_F(FollowTest, PositionsTheTargetByItsBoundary)
{
    struct Case {
        const char* name;
        g2d::GxRect boundary;
        g2d::GxPoint followed;
        g2d::GxPoint expected;
    };
    const Case cases[] = {
        // No boundary: the followed node ends up at the screen centre.
        {"zero rectangle", g2d::GxRectZero, {100, 400}, {140, -240}},
        // Exactly the screen: fully covered, the target never moves from where it was.
        {"the screen", {0, 0, 480, 320}, {100, 400}, {7, 9}},
        // Narrower than the screen: x fixed at the mean of (180, 0); y within [-680, 0].
        {"narrow", {0, 0, 300, 1000}, {100, 400}, {90, -240}},
        {"narrow, clamped", {0, 0, 300, 1000}, {100, 50}, {90, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingNode* followed = node("followed");
        RecordingNode* camera = node("camera");
        camera->setPosition(7, 9);
        followed->setPosition(c.followed);
        g2d::GxFollow* follow = g2d::GxFollow::create(followed, c.boundary);
        EXPECT_EQ(follow->isBoundarySet(), !c.boundary.equals(g2d::GxRectZero));
        camera->runAction(follow);
        frame(0.1f);
        EXPECT_FLOAT_EQ(camera->getPositionX(), c.expected.x);
        EXPECT_FLOAT_EQ(camera->getPositionY(), c.expected.y);
        camera->stopAllActions();
    }
}

TEST_F(FollowTest, DoneWhenTheFollowedNodeStopsRunningAndCopiesFollowTheSameNode)
{
    RecordingNode* followed = node("followed");
    RecordingNode* camera = node("camera");
    RecordingNode* second = node("second");
    followed->setPosition(40, 60);
    g2d::GxFollow* follow = g2d::GxFollow::create(followed, g2d::GxRect(0, 0, 300, 1000));
    g2d::GxFollow* copy = static_cast<g2d::GxFollow*>(follow->copy());
    EXPECT_EQ(followed->retainCount(), 3u);
    EXPECT_TRUE(copy->isBoundarySet());
    camera->runAction(follow);
    second->runAction(copy);
    copy->release();
    drain();
    frame(0.1f);
    EXPECT_FLOAT_EQ(second->getPositionX(), camera->getPositionX());
    EXPECT_FLOAT_EQ(second->getPositionY(), camera->getPositionY());
    EXPECT_FLOAT_EQ(camera->getPositionX(), 90.0f);
    EXPECT_FLOAT_EQ(camera->getPositionY(), 0.0f);  // 160 - 60 = 100, clamped into [-680, 0]

    followed->onExit();
    frame(0.1f);  // stepped once more, then done: stopped and released
    EXPECT_EQ(camera->numberOfRunningActions(), 0u);
    EXPECT_EQ(second->numberOfRunningActions(), 0u);
    EXPECT_EQ(followed->retainCount(), 1u);
}

}  // namespace
