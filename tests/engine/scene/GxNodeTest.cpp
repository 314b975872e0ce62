// What actions and timers use of the node: running state, and the scheduler and action-manager
// operations it forwards with itself as target.
#include "tests/engine/scene/SceneTestFixture.h"

namespace {

using vytest::RecordingAction;
using vytest::RecordingNode;
using Texts = std::vector<std::string>;

class NodeTest : public scenetest::SceneTest {};

TEST_F(NodeTest, TakesTheDirectorsServices)
{
    RecordingNode* n = new RecordingNode(&log, "n");
    EXPECT_EQ(n->getScheduler(), sched);
    EXPECT_EQ(n->getActionManager(), mgr);
    // The fixture holds one reference and the node a second; releasing the node drops its
    // reference, so the count returns to 1.
    EXPECT_EQ(sched->retainCount(), 2u);
    EXPECT_FALSE(n->isRunning());
    // A node starts with tag -1 until setTag is called.
    EXPECT_EQ(n->getTag(), -1);
    n->setTag(7);
    EXPECT_STREQ(n->description(), "<GxNode | Tag = 7>");
    n->release();
    EXPECT_EQ(sched->retainCount(), 1u);
}

TEST_F(NodeTest, WhatANodeRegistersWhileNotRunningWaitsForOnEnter)
{
    RecordingNode* n = new RecordingNode(&log, "n");
    n->scheduleUpdate();
    n->schedule(schedule_selector(RecordingNode::tick));
    n->runAction(RecordingAction::create(&log, "a", 10.0f));
    // Everything registered before onEnter stays under a paused target.
    EXPECT_TRUE(sched->isTargetPaused(n));
    frame(0.1f);
    frame(0.1f);
    // The action's start is logged even though it is paused, but neither it nor the update or the
    // timer gets any update until the node enters.
    EXPECT_EQ(log.texts(), Texts({"a.start"}));
    n->onEnter();
    EXPECT_TRUE(n->isRunning());
    frame(0.1f);  // the timer starts
    frame(0.1f);
    EXPECT_EQ(log.texts(), Texts({"a.start", "a.update", "n.update", "a.update", "n.update", "n.tick"}));
    n->onExit();
    log.clear();
    frame(0.1f);
    EXPECT_TRUE(log.texts().empty());
    n->cleanup();  // actions and timers go, so the node can go
    EXPECT_EQ(n->numberOfRunningActions(), 0u);
    // Once the pool is popped, only the reference from new is left, which shows the scheduler and
    // the action manager no longer hold the node.
    g2d::GxPoolManager::sharedPoolManager()->pop();
    EXPECT_EQ(n->retainCount(), 1u);
    n->release();
}

TEST_F(NodeTest, ScheduleOnceAndUnscheduleForwardToTheScheduler)
{
    RecordingNode* n = new RecordingNode(&log, "n");
    n->onEnter();
    n->scheduleOnce(schedule_selector(RecordingNode::tick), 0.25f);
    n->schedule(schedule_selector(RecordingNode::tock), 0.0f);
    // A null selector leaves the tock timer registered; it still fires below.
    n->unschedule(nullptr);
    for (int i = 0; i < 4; ++i)
        frame(0.125f);
    n->unschedule(schedule_selector(RecordingNode::tock));
    frame(0.125f);
    EXPECT_EQ(log.texts("n.ti"), Texts({"n.tick"}));
    // The one-shot timer of 0.25 s fires once, over frames of 0.125 s, in the frame the fixture
    // numbers 3.
    EXPECT_EQ(log.find("n.tick")[0].frame, 3);
    // The zero-interval timer fires each frame after its first; with four frames that gives 3, and
    // the fifth frame comes after the unschedule.
    EXPECT_EQ(log.count("n.tock"), 3);
    // With the one-shot timer spent and tock unscheduled, nothing registered still holds the node.
    EXPECT_EQ(n->retainCount(), 1u);
    n->release();
}

TEST_F(NodeTest, ChangingTheSchedulerOrManagerDropsWhatWasRegistered)
{
    RecordingNode* n = new RecordingNode(&log, "n");
    n->onEnter();
    n->scheduleUpdate();
    n->runAction(RecordingAction::create(&log, "a", 10.0f));
    n->setScheduler(sched);  // the same one: nothing happens
    n->setActionManager(mgr);
    // One reference comes from new, one from the update registration and one from the running
    // action.
    EXPECT_EQ(n->retainCount(), 3u);
    g2d::GxScheduler* other = new g2d::GxScheduler();
    n->setScheduler(other);
    g2d::GxActionManager* otherMgr = new g2d::GxActionManager();
    n->setActionManager(otherMgr);
    // Each swap drops what was registered with the old service, which also releases the two extra
    // references on the node.
    EXPECT_EQ(n->retainCount(), 1u);
    // The node retains the scheduler it is given, and gives it back when it is released.
    EXPECT_EQ(other->retainCount(), 2u);
    n->release();
    EXPECT_EQ(other->retainCount(), 1u);
    other->release();
    otherMgr->release();
}

}  // namespace
