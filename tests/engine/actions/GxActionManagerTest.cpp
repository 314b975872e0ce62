// The action manager stepped with explicit deltas: order, removals from inside a step, pausing,
// tags, and the references it keeps.
#include "tests/engine/actions/ActionTestFixture.h"

#include "engine/base/GxSet.h"

namespace {

using namespace actiontest;
using Texts = std::vector<std::string>;

TEST_F(ActionTest, ActionsStepInAddOrderAndStopInTheFrameTheyEnd)
{
    RecordingNode* n = node("n");
    RecordingNode* m = node("m");
    // With 0.25 s deltas this 0.5 s action reports t = 0 on the first frame, 0.25 / 0.5 on the
    // second and 0.5 / 0.5 = 1 on the third, where it stops and is destroyed in that same frame.
    n->runAction(action("a", 0.5f));
    m->runAction(action("b"));
    n->runAction(action("c"));
    drain();
    EXPECT_EQ(log.texts(), Texts({"a.start", "b.start", "c.start"}));
    // One reference is the fixture's and one the manager's, though n holds two actions.
    EXPECT_EQ(n->retainCount(), 2u);
    log.clear();
    frame(0.25f);  // the first step counts no time
    frame(0.25f);
    frame(0.25f);
    EXPECT_EQ(log.texts("a."), Texts({"a.update", "a.update", "a.update", "a.stop", "a.destroyed"}));
    std::vector<vytest::EngineEvent> updates = log.find("a.update");
    EXPECT_FLOAT_EQ(updates[0].value, 0.0f);
    EXPECT_FLOAT_EQ(updates[1].value, 0.5f);
    EXPECT_FLOAT_EQ(updates[2].value, 1.0f);
    // Targets in the order of their entries, actions in the order they were added.
    log.events.resize(3);
    // n's entry was made before m's, so a and c (in the order they were added) come before m's b.
    EXPECT_EQ(log.texts(), Texts({"a.update", "c.update", "b.update"}));
    // Only c is left on n; b belongs to m.
    EXPECT_EQ(n->numberOfRunningActions(), 1u);
}

TEST_F(ActionTest, TheLastActionEndingReleasesTheTarget)
{
    RecordingNode* n = node("n");
    // The zero duration is kept as a tiny positive value, so the second step's 0.1 s elapsed
    // already covers it.
    n->runAction(action("a", 0.0f));  // two steps: update(0), then update(1)
    drain();
    frame(0.1f);
    frame(0.1f);
    EXPECT_EQ(log.texts("a."), Texts({"a.start", "a.update", "a.update", "a.stop", "a.destroyed"}));
    EXPECT_EQ(n->numberOfRunningActions(), 0u);
    // Only the fixture's reference is left once the manager drops its entry for n.
    EXPECT_EQ(n->retainCount(), 1u);
}

TEST_F(ActionTest, AnActionRemovingItselfIsReleasedAfterItsStepWithoutStop)
{
    RecordingNode* n = node("n");
    n->runAction(action("a"));
    RecordingAction* b = static_cast<RecordingAction*>(n->runAction(action("b")));
    n->runAction(action("c"));
    // The action stops itself from inside its own update, so the manager must not free it while
    // that call is still running.
    b->onUpdate = [n](RecordingAction* self, float) { n->stopAction(self); };
    drain();
    log.clear();
    frame(0.1f);
    // b is destroyed right after its own update, with no b.stop, and the walk still reaches c.
    EXPECT_EQ(log.texts(), Texts({"a.update", "b.update", "b.destroyed", "c.update"}));
    // a and c are still held.
    EXPECT_EQ(n->numberOfRunningActions(), 2u);
}

TEST_F(ActionTest, TheFirstActionRemovingItselfDoesNotSkipTheNext)
{
    // The walk's index wraps below 0 and comes back to the action that moved into place 0.
    RecordingNode* n = node("n");
    RecordingAction* a = static_cast<RecordingAction*>(n->runAction(action("a")));
    n->runAction(action("b"));
    // a removes itself during its first update, so it is never stepped again.
    a->onUpdate = [n](RecordingAction* self, float) { n->stopAction(self); };
    drain();
    log.clear();
    frame(0.1f);
    frame(0.1f);
    // The second frame steps only b.
    EXPECT_EQ(log.texts(), Texts({"a.update", "a.destroyed", "b.update", "b.update"}));
}

TEST_F(ActionTest, RemovingAllActionsOfItsOwnNodeEndsTheWalkForThatNode)
{
    // new gives one reference; runAction below adds the manager's, and the release after the
    // set-up leaves the manager's only.
    RecordingNode* n = new RecordingNode(&log, "n");  // held only by the manager below
    // The node must be running, or its actions would not be stepped.
    n->onEnter();
    RecordingNode* m = node("m");
    RecordingAction* a = static_cast<RecordingAction*>(n->runAction(action("a")));
    n->runAction(action("b"));
    n->runAction(action("c"));
    m->runAction(action("d"));
    n->release();
    // The callback removes every action of its own node, a included, while a is being stepped.
    a->onUpdate = [this](RecordingAction* self, float) {
        self->getTarget()->stopAllActions();
        log.add("n.after");  // the node is still alive here
    };
    drain();
    log.clear();
    frame(0.1f);
    // c and b are destroyed at once, last added first; a lives until its update returns; dropping
    // the node's entry then destroys n; the walk goes on to m's d.
    EXPECT_EQ(log.texts(), Texts({"a.update", "c.destroyed", "b.destroyed", "n.after", "a.destroyed", "n.destroyed",
                                  "d.update"}));
}

// The node stepped first removes the actions of a node further along the walk.
TEST_F(ActionTest, RemovingALaterNodesActionsRemovesItsEntryBeforeTheWalkGetsThere)
{
    RecordingNode* n1 = node("n1");
    RecordingNode* n2 = node("n2");
    RecordingNode* n3 = node("n3");
    RecordingAction* a1 = static_cast<RecordingAction*>(n1->runAction(action("a1")));
    n2->runAction(action("a2"));
    n3->runAction(action("a3"));
    a1->onUpdate = [n2](RecordingAction*, float) {
        n2->stopAllActions();
        // The manager gives up its reference to n2 inside the call, not at the end of the frame.
        EXPECT_EQ(n2->retainCount(), 1u);  // entry gone at once
    };
    drain();
    log.clear();
    frame(0.1f);
    // a2 is destroyed and never updated; the walk skips to n3.
    EXPECT_EQ(log.texts(), Texts({"a1.update", "a2.destroyed", "a3.update"}));
}

// Actions added during a step are started at once and stepped later in the same walk.
TEST_F(ActionTest, AnActionRunFromAStepStartsAndStepsInTheSameFrame)
{
    RecordingNode* n = node("n");
    RecordingNode* other = node("other");
    RecordingAction* a = static_cast<RecordingAction*>(n->runAction(action("a")));
    a->onUpdate = [this, other](RecordingAction* self, float) {
        // Only in the first frame, so the new actions are added once.
        if (log.frame != 1)
            return;
        self->getTarget()->runAction(action("x"));
        // x joins n's actions after a, so it is reached later in n's part of the walk.
        other->runAction(action("y"));  // a new entry, at the end of the walk
    };
    drain();
    log.clear();
    frame(0.1f);
    EXPECT_EQ(log.texts(), Texts({"a.update", "x.start", "y.start", "x.update", "y.update"}));
}

TEST_F(ActionTest, ActionsOfANodeThatIsNotRunningWaitForOnEnter)
{
    // The second argument builds the node as not running.
    RecordingNode* n = node("n", false);
    n->runAction(action("a"));
    drain();
    frame(0.1f);
    // runAction starts a at once, but while n is not running it is not updated.
    EXPECT_EQ(log.texts(), Texts({"a.start"}));
    n->onEnter();
    frame(0.1f);
    n->onExit();
    frame(0.1f);
    // Only the frame between onEnter and onExit updated a.
    EXPECT_EQ(log.texts(), Texts({"a.start", "a.update"}));

    // Pausing a node without actions leaves later actions alone.
    RecordingNode* m = node("m");
    // m is running but has no actions yet.
    mgr->pauseTarget(m);
    m->runAction(action("b"));
    drain();
    log.clear();
    frame(0.1f);
    EXPECT_EQ(log.texts(), Texts({"b.update"}));
}

TEST_F(ActionTest, PauseAllRunningActionsReturnsOnlyTheRunningTargets)
{
    RecordingNode* n1 = node("n1");
    RecordingNode* n2 = node("n2");
    // n3 is not running, so its actions are paused already.
    RecordingNode* n3 = node("n3", false);
    n1->runAction(action("a1"));
    n2->runAction(action("a2"));
    n3->runAction(action("a3"));
    // The set holds only targets that were running; n3 is left out.
    g2d::GxSet* paused = mgr->pauseAllRunningActions();
    EXPECT_EQ(paused->count(), 2);
    EXPECT_TRUE(paused->containsObject(n1));
    EXPECT_TRUE(paused->containsObject(n2));
    mgr->resumeTargets(paused);
    drain();
    log.clear();
    frame(0.1f);
    // Resuming the returned set leaves n3 paused, so a3 is still not updated.
    EXPECT_EQ(log.texts(), Texts({"a1.update", "a2.update"}));
}

// Two actions on one node share tag 7.
TEST_F(ActionTest, TagsFindAndRemoveTheFirstMatchOnly)
{
    RecordingNode* n = node("n");
    RecordingNode* empty = node("empty");
    RecordingAction* a = action("a");
    RecordingAction* b = action("b");
    a->setTag(7);
    b->setTag(7);
    n->runAction(a);
    n->runAction(b);
    // The first match in add order is returned.
    EXPECT_EQ(n->getActionByTag(7), a);
    EXPECT_EQ(empty->getActionByTag(7), nullptr);
    EXPECT_EQ(n->getActionByTag(8), nullptr);
    drain();
    // Only a, the first of the two with tag 7, is removed.
    n->stopActionByTag(7);
    EXPECT_EQ(n->numberOfRunningActions(), 1u);
    EXPECT_EQ(n->getActionByTag(7), b);
    // The removed action is destroyed without a stop call.
    EXPECT_EQ(log.count("a.destroyed"), 1);
    EXPECT_EQ(log.count("a.stop"), 0);
}

TEST_F(ActionTest, TargetsAreKeptWhileTheyHaveActionsAndReleasedOnce)
{
    RecordingNode* n = new RecordingNode(&log, "n");
    n->onEnter();
    n->runAction(action("a"));
    n->runAction(action("b"));
    // A second action on n does not add a second reference.
    EXPECT_EQ(n->retainCount(), 2u);  // one reference, however many actions
    n->release();
    drain();
    frame(0.1f);
    // The manager's reference keeps n alive through a frame after the test dropped its own.
    EXPECT_EQ(log.count("n.destroyed"), 0);
    mgr->removeAllActions();
    // Clearing the manager releases n once, which destroys it.
    EXPECT_EQ(log.count("n.destroyed"), 1);
    // Actions removed this way are not stopped.
    EXPECT_EQ(log.count("a.stop") + log.count("b.stop"), 0);
}

// Each call names an action, tag or target the manager has no entry for, or null.
TEST_F(ActionTest, RemovingWhatTheManagerDoesNotHoldDoesNothing)
{
    RecordingNode* n = node("n");
    RecordingAction* loose = action("loose");
    mgr->removeAction(loose);
    mgr->removeAction(nullptr);
    mgr->removeActionByTag(3, n);
    mgr->removeAllActionsFromTarget(n);
    mgr->removeAllActionsFromTarget(nullptr);
    mgr->resumeTarget(n);
    EXPECT_EQ(mgr->numberOfRunningActionsInTarget(n), 0u);
    // No entry was made for n, so no reference was taken.
    EXPECT_EQ(n->retainCount(), 1u);
}

}  // namespace
