// The director's main loop read from one event log: when a requested scene switch takes effect,
// which callbacks the old and the new scene get (transitions included), what an end or a stopped
// animation leaves undone, and the frame time as the fake clock sets it (backwards, stalls, pause
// and resume).
#include <gtest/gtest.h>

#include "engine/actions/GxActionManager.h"
#include "engine/base/GxArray.h"
#include "engine/input/GxTouch.h"
#include "engine/input/GxTouchDelegate.h"
#include "engine/input/GxTouchDispatcher.h"
#include "engine/scene/GxScheduler.h"
#include "tests/engine/scene/DirectorTestSupport.h"

namespace {

using namespace directortest;
using g2d::GxDirector;
using vytest::Recording;

// A per-frame update on the director's scheduler, logged as "<name>.update" with its delta.
Recording<g2d::GxObject>* scheduleUpdate(vytest::EventLog* log, const char* name)
{
    auto* target = new Recording<g2d::GxObject>(log, name);
    GxDirector::sharedDirector()->getScheduler()->scheduleUpdateForTarget(target, 0, false);
    target->release();  // the scheduler keeps it until the director's purge or destruction
    return target;
}

TEST_F(DirectorTest, ASwitchFromAScheduledCallbackRunsInThatFrameBeforeTheVisit)
{
    RecordingScene* a = scene("A");
    RecordingScene* b = scene("B");
    director->runWithScene(a);
    a->release();
    g2d::GxNode* note = new vytest::RecordingTreeNode(&log, "note");
    director->setNotificationNode(note);
    note->release();
    auto* cb = scheduleUpdate(&log, "cb");
    tick();
    EXPECT_EQ(frameTexts(1), Texts({"cb.update", "A.onEnter", "A.onEnterTransitionDidFinish", "A.draw", "note.draw",
                                    "glview.swapBuffers"}));
    cb->onUpdate = [&](Recording<g2d::GxObject>*, float) {
        director->replaceScene(b);
        EXPECT_EQ(director->getRunningScene(), a);  // until the frame carries it out
    };
    tick();
    cb->onUpdate = nullptr;
    b->release();
    // The old scene goes after its exit callbacks, before the new one enters.
    EXPECT_EQ(frameTexts(2), Texts({"cb.update", "A.onExitTransitionDidStart", "A.onExit", "A.cleanup", "A.destroyed",
                                    "B.onEnter", "B.onEnterTransitionDidFinish", "B.draw", "note.draw",
                                    "glview.swapBuffers"}));
    EXPECT_EQ(director->getRunningScene(), b);
    EXPECT_EQ(director->getTotalFrames(), 2u);
}

// Claims every touch and replaces the running scene from its handler, between ticks.
class SwitchingTouchDelegate : public g2d::GxObject, public g2d::GxTouchDelegate {
public:
    bool gxTouchBegan(g2d::GxTouch* touch, g2d::GxEvent*) override
    {
        location = touch->getLocation();
        GxDirector::sharedDirector()->replaceScene(next);
        return true;
    }
    g2d::GxScene* next = nullptr;
    g2d::GxPoint location;
};

TEST_F(DirectorTest, ASwitchFromAnInputHandlerRunsAtTheNextDrawnFrame)
{
    director->setProjection(g2d::kGxDirectorProjection2D);
    ASSERT_TRUE(director->getTouchDispatcher()->isDispatchEvents());
    RecordingScene* a = scene("A");
    director->runWithScene(a);
    a->release();
    tick();

    auto* handler = new SwitchingTouchDelegate();
    handler->next = scene("B");
    director->getTouchDispatcher()->addTargetedDelegate(handler, 0, true);
    int ids[] = {7};
    float xs[] = {100.0f}, ys[] = {20.0f};
    log.frame = 10;  // between ticks
    director->getOpenGLView()->handleTouchesBegin(1, ids, xs, ys);
    // The touch reached the handler through the view, in GL coordinates (y up).
    EXPECT_NEAR(handler->location.x, 100.0f, 1e-3);
    EXPECT_NEAR(handler->location.y, 300.0f, 1e-3);
    EXPECT_EQ(director->getRunningScene(), a);
    EXPECT_TRUE(frameTexts(10).empty());

    log.frame = 10;
    tick();
    EXPECT_EQ(frameTexts(11), Texts({"A.onExitTransitionDidStart", "A.onExit", "A.cleanup", "A.destroyed", "B.onEnter",
                                     "B.onEnterTransitionDidFinish", "B.draw", "glview.swapBuffers"}));
    director->getOpenGLView()->handleTouchesEnd(1, ids, xs, ys);
    director->getTouchDispatcher()->removeDelegate(handler);
    handler->next->release();
    handler->release();
}

TEST_F(DirectorTest, TwoReplacesBeforeAFrameReleaseTheFirstUnseen)
{
    RecordingScene* a = scene("A");
    director->runWithScene(a);
    a->release();
    tick();
    RecordingScene* b = scene("B");
    RecordingScene* c = scene("C");
    director->replaceScene(b);
    b->release();
    director->replaceScene(c);  // B leaves the stack, its only holder
    c->release();
    EXPECT_EQ(log.texts("B."), Texts({"B.destroyed"}));
    tick();
    EXPECT_EQ(frameTexts(2), Texts({"A.onExitTransitionDidStart", "A.onExit", "A.cleanup", "A.destroyed", "C.onEnter",
                                    "C.onEnterTransitionDidFinish", "C.draw", "glview.swapBuffers"}));
    EXPECT_EQ(log.count("A.onExit"), 1);
}

TEST_F(DirectorTest, ATransitionExitsTheOldSceneItselfAndTheIncomingSceneHasEntered)
{
    RecordingScene* a = scene("A");
    director->runWithScene(a);
    a->release();
    tick();
    RecordingScene* b = scene("B");
    RecordingTransition* t = new RecordingTransition(&log, "T");
    ASSERT_TRUE(t->initWithDuration(1.0f, b));
    director->replaceScene(t);
    t->release();
    tick();
    // No exit for A from the director: the transition holds it and starts its exit, and enters
    // the incoming scene itself.
    EXPECT_EQ(frameTexts(2), Texts({"T.onEnter", "A.onExitTransitionDidStart", "B.onEnter",
                                    "T.onEnterTransitionDidFinish", "T.draw", "glview.swapBuffers"}));

    // The hand-over: the transition replaces itself with the incoming scene, which the director
    // does not enter again.
    director->replaceScene(b);
    b->release();
    tick();
    EXPECT_EQ(frameTexts(3), Texts({"T.onExitTransitionDidStart", "T.onExit", "A.onExit", "B.onEnterTransitionDidFinish",
                                    "T.cleanup", "A.cleanup", "T.destroyed", "A.destroyed", "B.draw",
                                    "glview.swapBuffers"}));
    EXPECT_EQ(director->getRunningScene(), b);
}

TEST_F(DirectorTest, ReplacingOnAnEmptyStackRunsTheScene)
{
    RecordingScene* a = scene("A");
    director->stopAnimation();
    director->replaceScene(a);  // wrote at index -1 before
    a->release();
    EXPECT_FALSE(director->isInvalid());  // started, as runWithScene does
    tick();
    EXPECT_EQ(frameTexts(1), Texts({"A.onEnter", "A.onEnterTransitionDidFinish", "A.draw", "glview.swapBuffers"}));
    EXPECT_EQ(director->getRunningScene(), a);
}

TEST_F(DirectorTest, PopsReturnToTheSceneBelowAndEndOnTheLast)
{
    RecordingScene* a = scene("A");
    RecordingScene* b = scene("B");
    director->runWithScene(a);
    tick();
    director->pushScene(b);
    tick();
    EXPECT_EQ(frameTexts(2), Texts({"A.onExitTransitionDidStart", "A.onExit", "B.onEnter",
                                    "B.onEnterTransitionDidFinish", "B.draw", "glview.swapBuffers"}));
    director->popScene();
    tick();
    EXPECT_EQ(frameTexts(3), Texts({"B.onExitTransitionDidStart", "B.onExit", "B.cleanup", "A.onEnter",
                                    "A.onEnterTransitionDidFinish", "A.draw", "glview.swapBuffers"}));
    // Pushed and popped to the root between frames: the scene is cleaned up and goes at once.
    director->pushScene(b);
    b->release();
    director->popToRootScene();
    EXPECT_EQ(frameTexts(3, "B."), Texts({"B.onExitTransitionDidStart", "B.onExit", "B.cleanup", "B.cleanup",
                                          "B.destroyed"}));
    tick();
    EXPECT_EQ(frameTexts(4), Texts({"A.onExitTransitionDidStart", "A.onExit", "A.onEnter",
                                    "A.onEnterTransitionDidFinish", "A.draw", "glview.swapBuffers"}));
    a->release();
    const uint32_t id = director->getObjectId();
    director->popScene();  // the last scene: the director ends
    tick();
    EXPECT_EQ(frameTexts(5), Texts({"A.onExitTransitionDidStart", "A.onExit", "A.cleanup", "A.destroyed",
                                    "timer.end", "glview.removeFromSuperview"}));
    GxDirector* fresh = GxDirector::sharedDirector();
    EXPECT_NE(fresh->getObjectId(), id);
    // The new director's stack is empty: pops find nothing to take and do not end it.
    fresh->popScene();
    fresh->popToRootScene();
    tick();
    EXPECT_TRUE(frameTexts(6).empty());
    EXPECT_EQ(GxDirector::sharedDirector(), fresh);
    EXPECT_EQ(fresh->getRunningScene(), nullptr);
}

TEST_F(DirectorTest, PoppingAPendingSceneInTheSchedulerUpdateSwitchesToNothing)
{
    RecordingScene* a = scene("A");
    director->runWithScene(a);
    a->release();  // the stack holds it alone until it runs
    auto* cb = scheduleUpdate(&log, "cb");
    cb->onUpdate = [&](Recording<g2d::GxObject>*, float) { director->popScene(); };
    tick();  // the switch to the popped scene was a use after free
    EXPECT_EQ(frameTexts(1), Texts({"cb.update", "A.destroyed", "glview.swapBuffers"}));
    EXPECT_EQ(director->getRunningScene(), nullptr);
    tick();  // the end
    EXPECT_EQ(frameTexts(2), Texts({"cb.destroyed", "timer.end", "glview.removeFromSuperview"}));
}

TEST_F(DirectorTest, AnEndedDirectorDrawsNothingAndIsBuiltAnew)
{
    RecordingScene* a = scene("A");
    director->runWithScene(a);
    a->release();
    tick();
    auto* left = new Recording<g2d::GxObject>(&log, "autoreleased");
    left->autorelease();
    director->end();
    const uint32_t id = director->getObjectId();
    tick();
    // No frame: the running scene exits, the view adapter ends, and the pool goes with the
    // director, after everything else.
    EXPECT_EQ(frameTexts(2), Texts({"A.onExitTransitionDidStart", "A.onExit", "A.cleanup", "A.destroyed",
                                    "timer.end", "glview.removeFromSuperview", "autoreleased.destroyed"}));
    EXPECT_EQ(g2d::GxTouch::getLocationConverter(), nullptr);
    GxDirector* next = GxDirector::sharedDirector();
    EXPECT_NE(next->getObjectId(), id);
    EXPECT_EQ(next->getRunningScene(), nullptr);
    EXPECT_NE(g2d::GxTouch::getLocationConverter(), nullptr);
}

TEST_F(DirectorTest, AStoppedDirectorNeitherDrawsNorDrains)
{
    RecordingScene* a = scene("A");
    director->runWithScene(a);
    a->release();
    tick();
    director->stopAnimation();
    auto* left = new Recording<g2d::GxObject>(&log, "autoreleased");
    left->autorelease();
    auto* cb = scheduleUpdate(&log, "cb");
    (void)cb;
    tick();
    tick();
    EXPECT_TRUE(frameTexts(2).empty());
    EXPECT_TRUE(frameTexts(3).empty());
    director->startAnimation();
    tick();
    EXPECT_EQ(frameTexts(4), Texts({"cb.update", "A.draw", "glview.swapBuffers", "autoreleased.destroyed"}));
    EXPECT_EQ(director->getTotalFrames(), 2u);
}

TEST_F(DirectorTest, StartingTheAnimationHandsTheIntervalToTheFrameTimer)
{
    RecordingScene* a = scene("A");
    director->runWithScene(a);
    a->release();
    EXPECT_EQ(log.texts("timer."), Texts({"timer.setAnimationInterval"}));
    EXPECT_DOUBLE_EQ(timer.interval, 1.0 / 60);
    director->setAnimationInterval(0.5);
    EXPECT_DOUBLE_EQ(timer.interval, 0.5);
    director->stopAnimation();
    director->setAnimationInterval(0.25);  // stored only
    EXPECT_DOUBLE_EQ(timer.interval, 0.5);
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 0.25);
}

// --- Time -----------------------------------------------------------------------------------

TEST_F(DirectorTest, DeltasFollowTheClockNeverBelowZero)
{
    RecordingScene* a = scene("A");
    director->runWithScene(a);
    a->release();
    scheduleUpdate(&log, "cb");
    struct Case {
        const char* what;
        double advance;
        bool zeroNext;
        float delta;
        float tolerance;
    } cases[] = {
        {"an eighth of a second", 0.125, false, 0.125f, 0.0f},
        {"the clock goes back", -2.0, false, 0.0f, 0.0f},
        {"no time passes", 0.0, false, 0.0f, 0.0f},
        {"next delta forced to zero", 0.5, true, 0.0f, 0.0f},
        {"after the forced zero", 0.25, false, 0.25f, 0.0f},
        {"a 3 s stall", 3.0, false, 3.0f, 1e-5f},
        {"crossing a second", 0.75, false, 0.75f, 1e-5f},
    };
    for (const Case& c : cases) {
        if (c.zeroNext)
            director->setNextDeltaTimeZero(true);
        tick(c.advance);
        const std::vector<vytest::EngineEvent> updates = log.find("cb.update");
        ASSERT_FALSE(updates.empty());
        EXPECT_EQ(updates.back().frame, log.frame) << c.what;
        if (c.tolerance == 0.0f) {
            EXPECT_EQ(updates.back().value, c.delta) << c.what;
            EXPECT_EQ(director->getDeltaTime(), c.delta) << c.what;
        } else {
            EXPECT_NEAR(updates.back().value, c.delta, c.tolerance) << c.what;
        }
    }
}

TEST_F(DirectorTest, PauseStopsActionsAndTimersAndResumeCountsOnlyTheTimeSince)
{
    RecordingScene* a = scene("A");
    director->runWithScene(a);
    a->release();
    auto* node = new vytest::RecordingTreeNode(&log, "node");
    a->addChild(node);
    node->release();
    tick();  // A and its child enter
    node->runAction(vytest::RecordingAction::create(&log, "move", 10.0f));
    director->getScheduler()->scheduleSelector(schedule_selector(vytest::RecordingTreeNode::tick), node, 0.0f, false);
    tick(0.1);
    tick(0.1);
    const int moves = log.count("move.update");
    const int ticks = log.count("node.tick");
    ASSERT_GT(moves, 0);
    ASSERT_GT(ticks, 0);

    director->pause();
    EXPECT_TRUE(director->isPaused());
    EXPECT_DOUBLE_EQ(timer.interval, 0.25);
    tick(0.25);
    tick(0.25);
    director->setAnimationInterval(0.5);  // changed while paused
    tick(5.0);
    EXPECT_EQ(log.count("move.update"), moves);
    EXPECT_EQ(log.count("node.tick"), ticks);
    EXPECT_EQ(log.count("A.draw"), 6);  // the picture stays

    FakeClock::advance(7.0);  // paused time, not counted
    director->resume();
    EXPECT_DOUBLE_EQ(timer.interval, 1.0 / 60);  // saved at pause
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 60);
    EXPECT_EQ(director->getDeltaTime(), 0.0f);
    tick(0.125);
    EXPECT_EQ(log.find("node.tick").back().value, 0.125f);
    // 0.1 s before the pause (the first step counts none) and 0.125 s after it, of 10 s.
    EXPECT_NEAR(log.find("move.update").back().value, 0.0225f, 1e-6f);
    EXPECT_EQ(log.count("move.update"), moves + 1);
    node->stopAllActions();
    node->unscheduleAllSelectors();
    g2d::GxPoolManager::sharedPoolManager()->pop();
}

}  // namespace
