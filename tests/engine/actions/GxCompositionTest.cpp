// Sequence, spawn, repeat, repeat-forever, delay, reverse-time and targeted actions run through the
// action manager with fixed deltas; the inner actions log every start, update and stop into one
// event log, so each test reads the order of a whole frame.
#include <cfloat>
#include <cstdio>
#include <functional>

#include "tests/engine/actions/ActionTestFixture.h"
#include "tests/engine/actions/InstantRecorders.h"

#include "engine/actions/ExtraAction.h"
#include "engine/actions/GxCallFunc.h"
#include "engine/actions/GxDelayTime.h"
#include "engine/actions/GxRepeat.h"
#include "engine/actions/GxRepeatForever.h"
#include "engine/actions/GxReverseTime.h"
#include "engine/actions/GxSequence.h"
#include "engine/actions/GxSpawn.h"
#include "engine/actions/GxTargetedAction.h"
#include "engine/base/GxArray.h"

namespace {

using namespace actiontest;
using Texts = std::vector<std::string>;

// Adds two ways of reading the shared log, a maker for instant actions and a stepping loop. Each
// test creates its actions, hands them to a node, drains the pending autoreleases and then steps
// frames of a fixed delta.
class CompositionTest : public ActionTest {
protected:
    // The events of one frame as "text" or "text=value" for the updates; destruction (whose
    // order nothing promises) left out.
    Texts inFrame(int f, const std::string& prefix = "") const
    {
        Texts out;
        for (const vytest::EngineEvent& e : log.events) {
            // An empty prefix matches every event, because compare over zero characters returns 0.
            // Destruction events are dropped here whatever the prefix.
            if (e.frame != f || e.text.compare(0, prefix.size(), prefix) != 0 ||
                e.text.find(".destroyed") != std::string::npos)
                continue;
            // Only updates carry a meaningful value. "%g" prints 1.0 as "1" and the nearest float
            // to 1/3 as "0.333333", which is why the expected texts use those short forms.
            if (e.text.find(".update") != std::string::npos) {
                char buf[32];
                std::snprintf(buf, sizeof buf, "=%g", e.value);
                out.push_back(e.text + buf);
            } else {
                out.push_back(e.text);
            }
        }
        return out;
    }
    // The instant logs into the same log as the interval actions, so its start, update and stop
    // interleave with theirs in one frame's list.
    RecordingInstant* instant(const char* name) { return RecordingInstant::create(&log, name); }
    // Steps until the node has no action left; returns the number of frames, or -1.
    int runOut(RecordingNode* n, float dt, int limit = 100)
    {
        // Frames are counted from 1. The result is the first frame after which the node runs
        // nothing, so a 1 s action at 0.5 s a frame gives 3: the first step counts no time, then
        // 0.5 and 1.0.
        for (int i = 1; i <= limit; ++i) {
            frame(dt);
            if (n->numberOfRunningActions() == 0)
                return i;
        }
        return -1;
    }
};

TEST_F(CompositionTest, ASingleActionSequenceRunsItThenAnExtraAction)
{
    RecordingNode* n = node("n");
    RecordingAction* a = action("a", 1.0f);
    // The variadic list ends at nullptr. With a single action the sequence pads it with an extra
    // action rather than needing a second one.
    g2d::GxSequence* seq = g2d::GxSequence::create(a, nullptr);
    ASSERT_NE(seq, nullptr);
    EXPECT_FLOAT_EQ(seq->getDuration(), 1.0f);
    n->runAction(seq);
    drain();
    // Frame 1 counts no time (update 0), frame 2 reaches 0.5 and frame 3 reaches 1 and stops the
    // action.
    EXPECT_EQ(runOut(n, 0.5f), 3);
    EXPECT_EQ(inFrame(1), (Texts{"a.start", "a.update=0"}));
    EXPECT_EQ(inFrame(2), (Texts{"a.update=0.5"}));
    EXPECT_EQ(inFrame(3), (Texts{"a.update=1", "a.stop"}));
    // The inner action is released exactly once after the finished sequence is drained.
    EXPECT_EQ(log.count("a.destroyed"), 1);

    // Null first action, empty array: no sequence.
    EXPECT_EQ(g2d::GxSequence::create(static_cast<g2d::GxFiniteTimeAction*>(nullptr), nullptr), nullptr);
    // Both an empty array and a null first action give null rather than an empty composite.
    EXPECT_EQ(g2d::GxSequence::create(g2d::GxArray::create()), nullptr);
    EXPECT_EQ(g2d::GxSpawn::create(g2d::GxArray::create()), nullptr);
}

TEST_F(CompositionTest, ListsAndArraysFoldFromTheLeft)
{
    RecordingNode* n = node("n");
    // The list folds from the left into nested pairs. Durations add: 1 + 2 + 1 = 4.
    g2d::GxSequence* seq = g2d::GxSequence::create(action("a", 1.0f), action("b", 2.0f), action("c", 1.0f), nullptr);
    EXPECT_FLOAT_EQ(seq->getDuration(), 4.0f);
    n->runAction(seq);
    drain();
    // Five frames at 1 s: the first counts no time, then four seconds.
    EXPECT_EQ(runOut(n, 1.0f), 5);
    Texts all;
    for (int f = 1; f <= 5; ++f)
        for (const std::string& t : inFrame(f))
            all.push_back(t);
    // In every frame an action's stop comes before the next one's start. b, lasting 2 s, sees 0,
    // 0.5 and 1.
    EXPECT_EQ(all, (Texts{"a.start", "a.update=0", "a.update=1", "a.stop", "b.start", "b.update=0", "b.update=0.5",
                          "b.update=1", "b.stop", "c.start", "c.update=0", "c.update=1", "c.stop"}));

    log.clear();
    // The same array feeds a spawn and a sequence. The spawn takes the longest duration (3), the
    // sequence the sum (1 + 3 + 2 = 6).
    g2d::GxArray* list = g2d::GxArray::createWithObjects(action("x", 1.0f), action("y", 3.0f), action("z", 2.0f), nullptr);
    g2d::GxSpawn* spawn = g2d::GxSpawn::create(list);
    EXPECT_FLOAT_EQ(spawn->getDuration(), 3.0f);
    EXPECT_FLOAT_EQ(g2d::GxSequence::create(list)->getDuration(), 6.0f);
    n->runAction(spawn);
    drain();
    // Four frames: one that counts no time, then 3 s for the longest action. Each spawned action
    // stops exactly once.
    EXPECT_EQ(runOut(n, 1.0f), 4);
    EXPECT_EQ(log.count("x.stop"), 1);
    EXPECT_EQ(log.count("y.stop"), 1);
    EXPECT_EQ(log.count("z.stop"), 1);
}

TEST_F(CompositionTest, ACallbackAfterAMoveRunsOnceAfterItsLastUpdate)
{
    RecordingNode* n = node("n");
    n->runAction(g2d::GxSequence::create(action("move", 1.0f), instant("cb"), nullptr));
    drain();
    // At 0.25 s a frame, frame 5 is the one where the 1 s move reaches the end.
    EXPECT_EQ(runOut(n, 0.25f), 5);
    EXPECT_EQ(inFrame(4), (Texts{"move.update=0.75"}));
    // The instant runs whole (start, update 1, stop) in the same frame that the move finishes,
    // after the move's stop.
    EXPECT_EQ(inFrame(5), (Texts{"move.update=1", "move.stop", "cb.start", "cb.update=1", "cb.stop"}));
    EXPECT_EQ(log.count("cb.update"), 1);
}

TEST_F(CompositionTest, ACallbackFirstRunsBeforeTheMoveStartsInTheFirstFrame)
{
    RecordingNode* n = node("n");
    n->runAction(g2d::GxSequence::create(instant("cb"), action("move", 1.0f), nullptr));
    drain();
    frame(0.25f);
    // A leading instant finishes in frame 1, and the move starts right after it in that same frame
    // at progress 0.
    EXPECT_EQ(inFrame(1), (Texts{"cb.start", "cb.update=1", "cb.stop", "move.start", "move.update=0"}));
    frame(0.25f);
    EXPECT_EQ(inFrame(2), (Texts{"move.update=0.25"}));
    // Counting from frame 3, the move still needs 0.5, 0.75 and 1.0, so three more frames.
    EXPECT_EQ(runOut(n, 0.25f), 3);
    EXPECT_EQ(log.count("cb.update"), 1);
}

TEST_F(CompositionTest, ALargeDeltaFinishesTheFirstActionBeforeTheSecondRuns)
{
    RecordingNode* n = node("n");
    n->runAction(g2d::GxSequence::create(action("a", 1.0f), action("b", 1.0f), nullptr));
    drain();
    frame(0.4f);
    // The 2 s sequence is at 0.4 s elapsed, t 0.2, which the first half maps to 0.4 of a.
    frame(0.4f);  // t 0.2
    EXPECT_EQ(inFrame(2), (Texts{"a.update=0.4"}));
    frame(1.6f);  // t 1
    // Elapsed reaches 2.0, so in one frame a is brought to 1 and stopped, and b is started, jumped
    // to 1 and stopped.
    EXPECT_EQ(inFrame(3), (Texts{"a.update=1", "a.stop", "b.start", "b.update=1", "b.stop"}));
}

TEST_F(CompositionTest, InsideATimeReversalTheSecondActionStopsBeforeTheFirstRestarts)
{
    RecordingNode* n = node("n");
    n->runAction(g2d::GxReverseTime::create(g2d::GxSequence::create(action("a", 1.0f), action("b", 1.0f), nullptr)));
    drain();
    frame(0.5f);  // t 0 seen as 1
    // The reversal hands the sequence 1 - t. At t 0 it sees 1, so a is run through to its end and
    // b is started at its end.
    EXPECT_EQ(inFrame(1), (Texts{"a.start", "a.update=1", "a.stop", "b.start", "b.update=1"}));
    frame(0.5f);  // 0.75
    EXPECT_EQ(inFrame(2), (Texts{"b.update=0.5"}));
    frame(0.5f);  // 0.5: still the second action, at its start
    EXPECT_EQ(inFrame(3), (Texts{"b.update=0"}));
    frame(0.5f);  // 0.25: below the split
    // Crossing back below 0.5, b is pinned at 0 and stopped before a restarts. a starts at (0.25 /
    // 0.5) = 0.5 of its own time.
    EXPECT_EQ(inFrame(4), (Texts{"b.update=0", "b.stop", "a.start", "a.update=0.5"}));
    frame(0.5f);  // 0: done
    EXPECT_EQ(inFrame(5), (Texts{"a.update=0", "a.stop"}));
}

TEST_F(CompositionTest, ASpawnLastsAsLongAsItsLongestActionAndPadsTheShortOne)
{
    RecordingNode* n = node("n");
    g2d::GxSpawn* spawn = g2d::GxSpawn::create(action("short", 1.0f), action("long", 3.0f), nullptr);
    EXPECT_FLOAT_EQ(spawn->getDuration(), 3.0f);
    n->runAction(spawn);
    drain();
    // Seven frames at 0.5 s: one that counts no time, then the 3 s of the longer action.
    EXPECT_EQ(runOut(n, 0.5f), 7);
    // Elapsed 1.0 s is t = 1/3: the short action ends there and then waits in its delay.
    EXPECT_EQ(inFrame(3), (Texts{"short.update=1", "short.stop", "long.update=0.333333"}));
    // The short action is updated only in frames 1 to 3 (0, 0.5 and 1). After that it sits in its
    // padding delay.
    EXPECT_EQ(log.count("short.update"), 3);
    EXPECT_EQ(log.find("long.stop")[0].frame, 7);
    EXPECT_FLOAT_EQ(log.find("long.update").back().value, 1.0f);
}

TEST_F(CompositionTest, ARepeatRestartsItsActionPastEachBoundaryAndEndsWithUpdateOne)
{
    RecordingNode* n = node("n");
    g2d::GxRepeat* repeat = g2d::GxRepeat::create(action("move", 1.0f), 3);
    EXPECT_FLOAT_EQ(repeat->getDuration(), 3.0f);
    n->runAction(repeat);
    drain();
    // Thirteen frames: one that counts no time, then twelve quarter-seconds of the 3 s repeat.
    EXPECT_EQ(runOut(n, 0.25f), 13);
    // The start comes from running the action, before any frame is stepped.
    EXPECT_EQ(inFrame(0), (Texts{"move.start"}));
    EXPECT_EQ(inFrame(1), (Texts{"move.update=0"}));
    // Frame 4 has 0.75 s elapsed, so t is 0.25 of the whole and 0.75 of one repetition.
    EXPECT_EQ(inFrame(4), (Texts{"move.update=0.75"}));
    // At exactly t = 1/3 the repetition has not ended yet: the progress past the start of the
    // current repetition (1/3 of the whole) is handed on.
    EXPECT_EQ(inFrame(5), (Texts{"move.update=0.333333"}));
    // The first frames past 1/3 and 2/3 restart it.
    EXPECT_EQ(inFrame(6), (Texts{"move.update=1", "move.stop", "move.start", "move.update=0.0833333"}));
    // Frame 10 (2.25 s elapsed) repeats that trace past 2/3. Single-precision rounding makes the
    // last digit differ.
    EXPECT_EQ(inFrame(10), (Texts{"move.update=1", "move.stop", "move.start", "move.update=0.0833334"}));
    // Three thirds add up to just above 1 in single precision, so the loop leaves the last
    // repetition to the end: update(1) and stop, then the repeat's own stop stops it once more.
    EXPECT_EQ(inFrame(13), (Texts{"move.update=1", "move.stop", "move.stop"}));
    EXPECT_EQ(log.count("move.start"), 3);
}

TEST_F(CompositionTest, ARepeatOfAnInstantActionRunsItOnceLessThanItsCount)
{
    // count is the repeat count given, runs the expected number of inner updates and frames the
    // expected runOut result.
    struct Case {
        unsigned int count;
        int runs;
        int frames;
    };
    // Count 0 is done at once and runs nothing (the stored count no longer wraps below 0).
    for (const Case& c : {Case{0, 0, 1}, Case{1, 0, 1}, Case{2, 1, 2}, Case{3, 2, 2}}) {
        for (bool copied : {false, true}) {
            SCOPED_TRACE(std::to_string(c.count) + (copied ? " copy" : ""));
            log.clear();
            RecordingNode* n = node("n");
            g2d::GxRepeat* repeat = g2d::GxRepeat::create(instant("i"), c.count);
            if (copied) {
                // A copy wraps a copy of the instant, which logs as "i'". The test matches on that
                // name below.
                repeat = static_cast<g2d::GxRepeat*>(repeat->copy());
                // The copy comes back owned by the caller. Autoreleasing it gives it the same
                // lifetime as a created action.
                repeat->autorelease();
            }
            n->runAction(repeat);
            drain();
            EXPECT_EQ(runOut(n, 0.1f, 5), c.frames);
            const std::string name = copied ? "i'" : "i";
            EXPECT_EQ(log.count(name + ".update"), c.runs);
            // The reverse repeats the reverse (a copy) with the count given.
            g2d::GxRepeat* reversed = static_cast<g2d::GxRepeat*>(g2d::GxRepeat::create(instant("r"), c.count)->reverse());
            RecordingNode* m = node("m");
            m->runAction(reversed);
            drain();
            EXPECT_EQ(runOut(m, 0.1f, 5), c.frames);
            EXPECT_EQ(log.count("r'.update"), c.runs);
        }
    }
}

TEST_F(CompositionTest, RepeatForeverCarriesTheOvershootIntoTheNextRun)
{
    RecordingNode* n = node("n");
    RecordingAction* inner = action("a", 1.0f);
    g2d::GxRepeatForever* forever = g2d::GxRepeatForever::create(inner);
    n->runAction(forever);
    drain();
    // Four frames at 0.4 s: the first counts no time, so elapsed reaches 1.2 s in frame 4.
    for (int i = 0; i < 4; ++i)
        frame(0.4f);
    EXPECT_FALSE(forever->isDone());
    // Past 1.0 the inner action is finished with update 1, restarted at 0, and handed the 0.2 s
    // overshoot as its next step.
    EXPECT_EQ(inFrame(4), (Texts{"a.update=1", "a.start", "a.update=0", "a.update=0.2"}));
    EXPECT_FLOAT_EQ(inner->getElapsed(), 0.2f);
    // The forever action keeps no elapsed time of its own. The overshoot lives only in the inner
    // action.
    EXPECT_FLOAT_EQ(forever->getElapsed(), 0.0f);
    EXPECT_EQ(log.count("a.stop"), 0);  // restarted, never stopped
    frame(0.4f);
    // Frame 5 adds 0.4 to the carried 0.2.
    EXPECT_FLOAT_EQ(log.events.back().value, 0.6f);
    n->stopAllActions();
    EXPECT_EQ(log.count("a.stop"), 0);  // its stop leaves the inner action alone
}

TEST_F(CompositionTest, RepeatForeverInsideASequenceOrASpawnDoesNothing)
{
    RecordingNode* n = node("n");
    // Two composites on one node, each with a 1 s delay beside the repeat-forever.
    n->runAction(g2d::GxSequence::create(g2d::GxRepeatForever::create(action("s", 1.0f)), g2d::GxDelayTime::create(1.0f), nullptr));
    n->runAction(g2d::GxSpawn::create(g2d::GxRepeatForever::create(action("p", 1.0f)), g2d::GxDelayTime::create(1.0f), nullptr));
    drain();
    // Both end after 3 frames at 0.5 s, which is the delay's run. The repeated actions log only a
    // start and their destruction.
    EXPECT_EQ(runOut(n, 0.5f), 3);
    EXPECT_EQ(log.texts("s."), (Texts{"s.start", "s.destroyed"}));
    EXPECT_EQ(log.texts("p."), (Texts{"p.start", "p.destroyed"}));
}

TEST_F(CompositionTest, TheFirstStepAfterAStartCountsNoTime)
{
    struct Case {
        float duration;
        std::vector<float> deltas;
        int frames;
    };
    // Each row gives a delay duration, the deltas to feed it, and how many frames it takes. The
    // first delta is always discarded.
    const Case cases[] = {
        {0.0f, {0.016f, 0.016f}, 2},  // a delay of 0 takes two steps
        {0.0f, {5.0f, 0.001f}, 2},    // whatever the first delta
        {1.0f, {5.0f, 0.5f, 0.5f}, 3},
        {1.0f, {0.25f, 0.5f, 0.25f, 0.25f}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.duration);
        RecordingNode* n = node("n");
        n->runAction(g2d::GxDelayTime::create(c.duration));
        int frames = 0;
        for (float dt : c.deltas) {
            frame(dt);
            ++frames;
            if (n->numberOfRunningActions() == 0)
                break;
        }
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(n->numberOfRunningActions(), 0u);
    }
    // The reverse of a delay is a delay of the same length.
    EXPECT_FLOAT_EQ(static_cast<g2d::GxFiniteTimeAction*>(g2d::GxDelayTime::create(2.0f)->reverse())->getDuration(), 2.0f);
}

TEST_F(CompositionTest, CopiesAreUnstartedAndCopyTheirInnerActions)
{
    RecordingNode* n = node("n");
    g2d::GxSequence* seq = g2d::GxSequence::create(action("a", 1.0f), action("b", 1.0f), nullptr);
    seq->setTag(3);
    n->runAction(seq);
    drain();
    frame(0.5f);
    // The sequence is at 1 s of 2 when it is copied. The copy must still start from zero.
    frame(0.5f);
    g2d::GxSequence* copy = static_cast<g2d::GxSequence*>(seq->copy());
    // The copy is owned by the caller, hence the release just after the node takes it.
    EXPECT_EQ(copy->retainCount(), 1u);
    EXPECT_EQ(copy->getTag(), 3);
    EXPECT_EQ(copy->getTarget(), nullptr);
    EXPECT_FLOAT_EQ(copy->getElapsed(), 0.0f);
    EXPECT_FLOAT_EQ(copy->getDuration(), 2.0f);
    RecordingNode* m = node("m");
    m->runAction(copy);
    copy->release();
    frame(0.5f);
    // Frame 3 is the copy's first frame. Its inner actions are copies ("a'") starting at 0.
    EXPECT_EQ(inFrame(3, "a'"), (Texts{"a'.start", "a'.update=0"}));
    n->stopAllActions();
    m->stopAllActions();

    // Reverse time, targeted action, spawn and repeat-forever copy their inner actions too.
    using Make = std::function<g2d::GxAction*()>;
    const Make makers[] = {
        [&] { return g2d::GxReverseTime::create(action("r", 1.0f)); },
        [&] { return g2d::GxTargetedAction::create(m, action("t", 1.0f)); },
        [&] { return g2d::GxSpawn::create(action("s", 1.0f), nullptr); },
        [&] { return g2d::GxRepeatForever::create(action("f", 1.0f)); },
    };
    drain();
    for (const Make& make : makers) {
        log.clear();
        // make() returns an autoreleased original. Its copy has one owner here, released after m
        // runs it.
        g2d::GxObject* c = make()->copy();
        drain();
        ASSERT_EQ(log.events.size(), 1u);  // the original is gone, its action with it
        m->runAction(static_cast<g2d::GxAction*>(c));
        c->release();
        frame(0.5f);
        m->stopAllActions();
        ASSERT_GE(log.events.size(), 2u);
        // events[0] is the original's destruction. Dropping each one-letter name lets "r'.start",
        // "t'.start", "s'.start" and "f'.start" all match one text.
        EXPECT_EQ(log.events[1].text.substr(1), "'.start");
    }
}

TEST_F(CompositionTest, ReversesRunTheirPartsBackwards)
{
    // The reverse of a sequence runs the reverses in the other order; instant reverses are copies.
    RecordingNode* n = node("n");
    g2d::GxFiniteTimeAction* rev = g2d::GxSequence::create(instant("a"), instant("b"), nullptr)->reverse();
    ASSERT_NE(rev, nullptr);
    n->runAction(rev);
    drain();
    // Two frames: one for each reversed instant, in order.
    EXPECT_EQ(runOut(n, 0.1f), 2);
    Texts order;
    for (const std::string& t : log.texts())
        if (t.find(".update") != std::string::npos)
            order.push_back(t);
    // The reversed sequence runs b's reverse before a's.
    EXPECT_EQ(order, (Texts{"b'.update", "a'.update"}));

    // A part without a reverse leaves the whole without one.
    EXPECT_EQ(g2d::GxSequence::create(action("x", 1.0f), nullptr)->reverse(), nullptr);
    EXPECT_EQ(g2d::GxSpawn::create(action("y", 1.0f), nullptr)->reverse(), nullptr);
    EXPECT_EQ(g2d::GxRepeat::create(action("z", 1.0f), 2)->reverse(), nullptr);
    EXPECT_EQ(g2d::GxRepeatForever::create(action("w", 1.0f))->reverse(), nullptr);
    // An ExtraAction's reverse is itself an ExtraAction.
    EXPECT_NE(dynamic_cast<g2d::ExtraAction*>(g2d::ExtraAction::create()->reverse()), nullptr);
    // The reverse of a reverse-time is a copy of its action.
    g2d::GxFiniteTimeAction* back = g2d::GxReverseTime::create(action("v", 2.0f))->reverse();
    ASSERT_NE(dynamic_cast<RecordingAction*>(back), nullptr);
    EXPECT_EQ(static_cast<RecordingAction*>(back)->name(), "v'");
}

TEST_F(CompositionTest, ATargetedActionRunsOnItsForcedTarget)
{
    RecordingNode* n = node("n");
    RecordingNode* other = node("other");
    RecordingAction* a = action("a", 1.0f);
    g2d::GxTargetedAction* targeted = g2d::GxTargetedAction::create(other, a);
    // Creating the targeted action retains the forced target, raising its count by one.
    EXPECT_EQ(other->retainCount(), 2u);
    EXPECT_EQ(targeted->getForcedTarget(), other);
    n->runAction(targeted);
    drain();
    frame(0.5f);
    EXPECT_EQ(a->getTarget(), other);
    // The inner action runs on the forced node, while the targeted action keeps the node that ran
    // it.
    EXPECT_EQ(targeted->getTarget(), n);
    // One frame has passed, so two more finish the 1 s inner action.
    EXPECT_EQ(runOut(n, 0.5f), 2);
    EXPECT_EQ(log.count("a.stop"), 1);

    g2d::GxTargetedAction* held = g2d::GxTargetedAction::create(n, action("b", 1.0f));
    held->retain();
    held->setForcedTarget(other);
    // Setting the target it already has does not add a retain, so other stays at 2.
    held->setForcedTarget(other);
    EXPECT_EQ(other->retainCount(), 2u);
    EXPECT_EQ(held->reverse(), nullptr);
    held->release();
    drain();
    // Releasing and draining the held action gives back its retain on other.
    EXPECT_EQ(other->retainCount(), 1u);
}

}  // namespace
