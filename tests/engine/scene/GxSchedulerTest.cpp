// The scheduler driven with explicit deltas: when timers fire and with what elapsed time, the
// order of per-frame updates, removals from inside callbacks, pausing, and the references it keeps.
#include <climits>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/GxPoolManager.h"
#include "engine/base/GxSet.h"
#include "engine/director/GxDirector.h"
#include "engine/scene/GxScheduler.h"
#include "tests/support/EngineRecorders.h"

namespace {

using g2d::GxScheduler;
using Target = vytest::Recording<g2d::GxObject>;

// A fresh scheduler set on the shared director for each test (timers unschedule themselves
// through the director's scheduler). Targets are owned by the test; TearDown checks that the
// scheduler kept none of them.
class SchedulerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sched = new GxScheduler();
        g2d::GxDirector::sharedDirector()->setScheduler(sched);
        sched->release();
    }
    void TearDown() override
    {
        sched->unscheduleAll();
        g2d::GxPoolManager::sharedPoolManager()->pop();  // sets handed out by the pause operations
        for (Target* t : targets) {
            EXPECT_EQ(t->retainCount(), 1u) << t->name() << " still held";
            t->release();
        }
    }
    Target* make(const char* name)
    {
        Target* t = new Target(&log, name);
        targets.push_back(t);
        return t;
    }
    // Runs updates numbered from log.frame + 1 on.
    void run(int updates, float dt)
    {
        for (int i = 0; i < updates; ++i) {
            ++log.frame;
            sched->update(dt);
        }
    }
    std::vector<int> framesOf(const std::string& text) const
    {
        std::vector<int> out;
        for (const vytest::EngineEvent& e : log.find(text))
            out.push_back(e.frame);
        return out;
    }

    vytest::EventLog log;
    GxScheduler* sched = nullptr;
    std::vector<Target*> targets;
};

struct TimerCase {
    const char* name;
    float interval;
    unsigned int repeat;
    float delay;
    std::vector<float> deltas;  // one per update, numbered from 1
    std::vector<int> firesOn;
    std::vector<float> elapsed;
    bool goneAfterwards;
};

TEST_F(SchedulerTest, TimersFireOnTheUpdatesOfTheTable)
{
    const std::vector<TimerCase> cases = {
        // A one-shot before update 1: update 1 only starts it, update 2 fires with its own delta.
        {"one-shot", 0.0f, 0, 0.0f, {0.1f, 0.25f, 0.3f, 0.3f}, {2}, {0.25f}, true},
        {"1 s forever at 0.4 s", 1.0f, g2d::kGxRepeatForever, 0.0f, std::vector<float>(12, 0.4f), {4, 7, 10},
         {1.2f, 1.2f, 1.2f}, false},
        {"1 s, repeat 2, delay 0.5 s at 0.25 s", 1.0f, 2, 0.5f, std::vector<float>(16, 0.25f), {3, 7, 11},
         {0.5f, 1.0f, 1.0f}, true},
        // However large the delta, at most one call per update; the excess is dropped.
        {"0.5 s forever at 5 s", 0.5f, g2d::kGxRepeatForever, 0.0f, {5.0f, 5.0f, 5.0f}, {2, 3}, {5.0f, 5.0f}, false},
        // Interval 0 without delay fires on every update after the first.
        {"0 s forever", 0.0f, g2d::kGxRepeatForever, 0.0f, {0.1f, 0.2f, 0.3f}, {2, 3}, {0.2f, 0.3f}, false},
    };
    for (const TimerCase& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        log.frame = 0;
        Target* t = make(c.name);
        sched->scheduleSelector(schedule_selector(Target::tick), t, c.interval, c.repeat, c.delay, false);
        for (float d : c.deltas) {
            ++log.frame;
            sched->update(d);
        }
        std::vector<vytest::EngineEvent> fired = log.find(std::string(c.name) + ".tick");
        ASSERT_EQ(fired.size(), c.firesOn.size());
        for (size_t i = 0; i < fired.size(); ++i) {
            EXPECT_EQ(fired[i].frame, c.firesOn[i]);
            EXPECT_NEAR(fired[i].value, c.elapsed[i], 1e-5);
        }
        // The timer (and with it the target's entry and reference) is gone after its last call.
        EXPECT_EQ(t->retainCount(), c.goneAfterwards ? 1u : 2u);
        sched->unscheduleAllForTarget(t);
    }
}

// The one-shot deferral from inside a frame: requested during the per-frame updates, for the
// target whose timers are running, or for a new target, it fires in the next frame; requested
// for a target whose timers the pass has already left, two frames later.
TEST_F(SchedulerTest, OneShotRequestedDuringAFrameFiresInTheNextOrTheOneAfter)
{
    Target* early = make("early");  // timer entry created first
    Target* runner = make("runner");
    Target* fresh = make("fresh");
    Target* updater = make("updater");
    sched->scheduleSelector(schedule_selector(Target::tock), early, 100.0f, false);
    sched->scheduleSelector(schedule_selector(Target::tock), runner, 0.0f, false);
    sched->scheduleUpdateForTarget(updater, 0, false);
    run(1, 0.1f);  // starts the two timers

    updater->onUpdate = [&](Target* self, float) {
        if (log.frame == 3)
            sched->scheduleSelector(schedule_selector(Target::tick), self, 0.0f, 0, 0.0f, false);
    };
    runner->onTock = [&](Target* self, float) {
        if (log.frame != 3)
            return;
        sched->scheduleSelector(schedule_selector(Target::tick), self, 0.0f, 0, 0.0f, false);
        sched->scheduleSelector(schedule_selector(Target::tick), early, 0.0f, 0, 0.0f, false);
        sched->scheduleSelector(schedule_selector(Target::tick), fresh, 0.0f, 0, 0.0f, false);
    };
    run(5, 0.1f);
    EXPECT_EQ(framesOf("updater.tick"), std::vector<int>({4}));
    EXPECT_EQ(framesOf("runner.tick"), std::vector<int>({4}));
    EXPECT_EQ(framesOf("fresh.tick"), std::vector<int>({4}));
    EXPECT_EQ(framesOf("early.tick"), std::vector<int>({5}));
    EXPECT_EQ(fresh->retainCount(), 1u);  // its only timer went, and its entry with it
}

TEST_F(SchedulerTest, OneShotRequestedAfterAnUpdateFiresTwoUpdatesLater)
{
    Target* t = make("t");
    run(1, 0.1f);  // the update of frame 1
    sched->scheduleSelector(schedule_selector(Target::tick), t, 0.0f, 0, 0.0f, false);
    run(3, 0.2f);
    std::vector<vytest::EngineEvent> fired = log.find("t.tick");
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0].frame, 3);
    EXPECT_FLOAT_EQ(fired[0].value, 0.2f);
    EXPECT_EQ(t->retainCount(), 1u);
}

TEST_F(SchedulerTest, SchedulingTheSameSelectorAgainOnlyChangesTheInterval)
{
    Target* t = make("t");
    sched->scheduleSelector(schedule_selector(Target::tick), t, 1.0f, false);
    run(3, 0.25f);  // started, then elapsed 0.5
    sched->scheduleSelector(schedule_selector(Target::tick), t, 2.0f, g2d::kGxRepeatForever, 0.0f, false);
    run(6, 0.25f);
    // One timer, keeping its 0.5 s: it reaches 2 s on update 9 and fires once.
    std::vector<vytest::EngineEvent> fired = log.find("t.tick");
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0].frame, 9);
    EXPECT_FLOAT_EQ(fired[0].value, 2.0f);
}

TEST_F(SchedulerTest, SelectorsTakenThroughADerivedClassAreTheSame)
{
    struct Other {
        virtual ~Other() = default;
        int pad = 0;
    };
    // The target part sits after another base, so the selector carries an object adjustment.
    struct Derived : Other, Target {
        using Target::Target;
    };
    Derived* d = new Derived(&log, "d");
    void (Derived::*viaDerived)(float) = &Derived::tick;
    sched->scheduleSelector(static_cast<g2d::ScheduleSelector>(viaDerived), d, 0.0f, false);
    EXPECT_EQ(d->retainCount(), 2u);
    sched->unscheduleSelector(schedule_selector(Target::tick), d);
    EXPECT_EQ(d->retainCount(), 1u);
    d->release();
    EXPECT_EQ(log.count("d.destroyed"), 1);
}

TEST_F(SchedulerTest, TimeScaleMultipliesEveryDelta)
{
    Target* t = make("t");
    sched->scheduleUpdateForTarget(t, 0, false);
    sched->scheduleSelector(schedule_selector(Target::tick), t, 0.0f, false);
    sched->setTimeScale(2.0f);
    run(2, 0.25f);
    std::vector<vytest::EngineEvent> updates = log.find("t.update");
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_FLOAT_EQ(updates[0].value, 0.5f);
    EXPECT_FLOAT_EQ(updates[1].value, 0.5f);
    std::vector<vytest::EngineEvent> ticks = log.find("t.tick");
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_FLOAT_EQ(ticks[0].value, 0.5f);
}

TEST_F(SchedulerTest, UpdatesRunByPriorityThenRegistration)
{
    Target* m = make("M");
    Target* a = make("A");
    Target* b = make("B");
    Target* c = make("C");
    Target* t1 = make("T1");
    Target* t2 = make("T2");
    Target* t3 = make("T3");
    Target* d = make("D");
    sched->scheduleUpdateForTarget(t1, 0, false);
    sched->scheduleUpdateForTarget(d, 1, false);
    sched->scheduleUpdateForTarget(a, -5, false);
    sched->scheduleUpdateForTarget(c, -1, false);
    sched->scheduleUpdateForTarget(t2, 0, false);
    sched->scheduleUpdateForTarget(b, -5, false);
    sched->scheduleUpdateForTarget(t3, 0, false);
    sched->scheduleUpdateForTarget(m, INT_MIN, false);
    sched->scheduleUpdateForTarget(t1, 7, false);  // a second registration moves nothing
    run(1, 0.1f);
    EXPECT_EQ(log.texts(), std::vector<std::string>({"M.update", "A.update", "B.update", "C.update", "T1.update",
                                                     "T2.update", "T3.update", "D.update"}));
}

TEST_F(SchedulerTest, ReschedulingInsideAnUpdateKeepsTheSlotOutsideReinserts)
{
    Target* a = make("A");
    Target* b = make("B");
    Target* c = make("C");
    sched->scheduleUpdateForTarget(a, -1, false);
    sched->scheduleUpdateForTarget(b, 0, false);
    sched->scheduleUpdateForTarget(c, 1, false);
    // Inside: A moves itself to priority 5, which only revives its marked entry.
    a->onUpdate = [&](Target* self, float) {
        sched->unscheduleUpdateForTarget(self);
        sched->scheduleUpdateForTarget(self, 5, false);
    };
    run(2, 0.1f);
    a->onUpdate = nullptr;
    EXPECT_EQ(log.texts(), std::vector<std::string>({"A.update", "B.update", "C.update", "A.update", "B.update",
                                                     "C.update"}));
    log.clear();
    sched->unscheduleUpdateForTarget(a);
    sched->scheduleUpdateForTarget(a, 5, false);
    run(1, 0.1f);
    EXPECT_EQ(log.texts(), std::vector<std::string>({"B.update", "C.update", "A.update"}));
}

TEST_F(SchedulerTest, AnUpdateUnscheduledDuringThePassIsSkippedAndReleasedAtItsEnd)
{
    Target* a = make("A");
    Target* b = make("B");
    sched->scheduleUpdateForTarget(a, 0, false);
    sched->scheduleUpdateForTarget(b, 0, false);
    a->onUpdate = [&](Target*, float) {
        sched->unscheduleUpdateForTarget(b);
        EXPECT_EQ(b->retainCount(), 2u);  // only marked
    };
    run(1, 0.1f);
    EXPECT_EQ(log.texts(), std::vector<std::string>({"A.update"}));
    EXPECT_EQ(b->retainCount(), 1u);
}

TEST_F(SchedulerTest, ATimerThatUnschedulesItselfFinishesAndTheNextTimerStillRuns)
{
    Target* t = make("t");
    sched->scheduleSelector(schedule_selector(Target::tick), t, 0.0f, false);
    sched->scheduleSelector(schedule_selector(Target::tock), t, 0.0f, false);
    t->onTick = [&](Target* self, float) {
        sched->unscheduleSelector(schedule_selector(Target::tick), self);
        self->log()->add("t.tick.after");  // the callback goes on after its timer left the array
    };
    run(3, 0.1f);
    EXPECT_EQ(log.texts(), std::vector<std::string>({"t.tick", "t.tick.after", "t.tock", "t.tock"}));
}

TEST_F(SchedulerTest, UnschedulingAnEarlierTimerDoesNotSkipTheNext)
{
    Target* t = make("t");
    sched->scheduleSelector(schedule_selector(Target::tick), t, 0.0f, false);
    sched->scheduleSelector(schedule_selector(Target::tock), t, 0.0f, false);
    sched->scheduleSelector(schedule_selector(Target::tack), t, 0.0f, false);
    t->onTock = [&](Target* self, float) { sched->unscheduleSelector(schedule_selector(Target::tick), self); };
    run(3, 0.1f);
    EXPECT_EQ(log.texts(), std::vector<std::string>({"t.tick", "t.tock", "t.tack", "t.tock", "t.tack"}));
}

TEST_F(SchedulerTest, UnschedulingEverythingOfTheRunningTargetKeepsItUntilThePassLeavesIt)
{
    Target* t = make("t");
    Target* u = make("u");
    sched->scheduleSelector(schedule_selector(Target::tick), t, 0.0f, false);
    sched->scheduleSelector(schedule_selector(Target::tock), t, 0.0f, false);
    sched->scheduleSelector(schedule_selector(Target::tick), u, 0.0f, false);
    t->onTick = [&](Target* self, float) {
        sched->unscheduleAllForTarget(self);
        EXPECT_EQ(self->retainCount(), 2u);
    };
    run(2, 0.1f);
    EXPECT_EQ(log.texts(), std::vector<std::string>({"t.tick", "u.tick"}));
    EXPECT_EQ(t->retainCount(), 1u);
}

TEST_F(SchedulerTest, PausedTargetsKeepTheirElapsedTime)
{
    Target* t = make("t");
    sched->scheduleUpdateForTarget(t, 0, false);
    sched->scheduleSelector(schedule_selector(Target::tick), t, 1.0f, false);
    run(2, 0.4f);  // started, elapsed 0.4
    sched->pauseTarget(t);
    EXPECT_TRUE(sched->isTargetPaused(t));
    run(5, 0.4f);
    sched->resumeTarget(t);
    run(3, 0.4f);  // 0.8, 1.2 fires on update 9
    EXPECT_EQ(framesOf("t.update"), std::vector<int>({1, 2, 8, 9, 10}));
    std::vector<vytest::EngineEvent> ticks = log.find("t.tick");
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_EQ(ticks[0].frame, 9);
    EXPECT_NEAR(ticks[0].value, 1.2f, 1e-5);
}

TEST_F(SchedulerTest, IsTargetPausedAnswersTheTimerEntryFirst)
{
    Target* t = make("t");
    Target* u = make("u");
    sched->scheduleUpdateForTarget(t, 0, false);
    sched->scheduleSelector(schedule_selector(Target::tick), t, 0.0f, true);
    EXPECT_TRUE(sched->isTargetPaused(t));
    // The flag counts only for a new timer entry.
    sched->scheduleSelector(schedule_selector(Target::tock), t, 0.0f, false);
    EXPECT_TRUE(sched->isTargetPaused(t));
    sched->scheduleUpdateForTarget(u, 0, true);
    EXPECT_TRUE(sched->isTargetPaused(u));
    EXPECT_FALSE(sched->isTargetPaused(make("none")));
}

TEST_F(SchedulerTest, PauseAllTargetsReturnsWhatResumeTargetsUndoes)
{
    Target* timers = make("timers");
    Target* low = make("low");
    Target* high = make("high");
    Target* both = make("both");
    sched->scheduleSelector(schedule_selector(Target::tick), timers, 0.0f, false);
    sched->scheduleUpdateForTarget(low, -3, false);
    sched->scheduleUpdateForTarget(high, 2, false);
    sched->scheduleUpdateForTarget(both, 0, false);
    sched->scheduleSelector(schedule_selector(Target::tick), both, 0.0f, false);
    g2d::GxSet* paused = sched->pauseAllTargetsWithMinPriority(0);
    EXPECT_EQ(paused->count(), 3);  // the timer targets, and the updates at priority 0 and above
    EXPECT_TRUE(paused->containsObject(timers));
    EXPECT_TRUE(paused->containsObject(high));
    EXPECT_TRUE(paused->containsObject(both));
    EXPECT_FALSE(sched->isTargetPaused(low));
    sched->resumeTargets(paused);
    EXPECT_FALSE(sched->isTargetPaused(timers));
    EXPECT_FALSE(sched->isTargetPaused(high));
    EXPECT_FALSE(sched->isTargetPaused(both));
}

TEST_F(SchedulerTest, RegisteredTargetsAreKeptAliveAndReleasedOnce)
{
    Target* t = new Target(&log, "t");
    sched->scheduleUpdateForTarget(t, 0, false);
    sched->scheduleSelector(schedule_selector(Target::tick), t, 0.0f, false);
    sched->scheduleSelector(schedule_selector(Target::tock), t, 0.0f, 0, 0.0f, false);
    EXPECT_EQ(t->retainCount(), 3u);  // one for the update, one for the timer entry
    t->release();
    run(3, 0.1f);  // the one-shot tock goes, the entry stays for tick
    EXPECT_EQ(log.count("t.destroyed"), 0);
    sched->unscheduleAllWithMinPriority(INT_MIN);
    EXPECT_EQ(log.count("t.destroyed"), 1);
    EXPECT_EQ(log.count("t.tock"), 1);
}

TEST_F(SchedulerTest, UnscheduleAllWithMinPriorityKeepsLowerUpdates)
{
    Target* low = make("low");
    Target* zero = make("zero");
    Target* high = make("high");
    sched->scheduleUpdateForTarget(low, -2, false);
    sched->scheduleUpdateForTarget(zero, 0, false);
    sched->scheduleUpdateForTarget(high, 3, false);
    sched->unscheduleAllWithMinPriority(1);
    run(1, 0.1f);
    EXPECT_EQ(log.texts(), std::vector<std::string>({"low.update", "zero.update"}));
    sched->unscheduleAllWithMinPriority(-1);
    log.clear();
    run(1, 0.1f);
    EXPECT_EQ(log.texts(), std::vector<std::string>({"low.update"}));
}

TEST_F(SchedulerTest, ScriptHandlerEntriesLeaveAtTheNextUpdate)
{
    unsigned int first = sched->scheduleScriptHandler(5, 0.0f, false);
    unsigned int second = sched->scheduleScriptHandler(6, 0.0f, true);
    EXPECT_EQ(second, first + 1);
    sched->unscheduleScriptHandler(first);
    run(2, 0.1f);  // without a script engine nothing is called; the marked entry is removed safely
    sched->unscheduleScriptHandler(second);
    run(1, 0.1f);
}

}  // namespace
