// The shell's frame timer, run loop and platform event dispatcher, without a window: a fake clock
// drives the loop, a recording GL view and director main loop show the order of a tick.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/linux/EAGLView.h"
#include "engine/platform/linux/GxDirectorCaller.h"
#include "engine/platform/linux/GxEventDispatcher.h"
#include "engine/platform/linux/GxRunLoop.h"
#include "engine/platform/linux/GxShellDirector.h"

namespace {

using g2d::GxDirectorCaller;
using g2d::GxEventDispatcher;
using g2d::GxEventSelector;
using g2d::GxPlatformEvent;
using g2d::GxRunLoop;

// One log shared by the recording view, the delegates and the director's mainLoop hook, so a
// single vector shows the order of their calls across objects; captureless lambdas can write to
// it, and SetUp clears it before each test.
std::vector<std::string> g_log;

// Time moves only when the loop sleeps or a test adds to t, so a run loop driven by it is
// deterministic; sleepFor treats a negative span as zero, so the clock never goes backwards.
class FakeClock : public g2d::GxRunLoopClock {
public:
    double now() override { return t; }
    void sleepFor(double s) override { t += s > 0 ? s : 0; }
    double t = 1000.0;
};

// Records the GL view's part of a tick.
class RecordingView : public g2d::EAGLView {
public:
    void lockOpenGLContext() override { g_log.push_back("lock"); }
    void unlockOpenGLContext() override { g_log.push_back("unlock"); }
    void flushBuffer() override { g_log.push_back("flush"); }
};

// A delegate that records the events it gets and may swallow them.
class Recorder : public g2d::GxEventDelegate {
public:
    // handles lists the selectors that respondsToSelector answers true for; swallow is the value
    // every handler returns, and the dispatcher tests read true as stopping the event at this
    // delegate.
    Recorder(std::string name, std::vector<GxEventSelector> handles, bool swallow = false)
        : name_(std::move(name)), handles_(std::move(handles)), swallow_(swallow) {}
    bool respondsToSelector(GxEventSelector s) const override {
        for (GxEventSelector h : handles_)
            if (h == s) return true;
        return false;
    }
    bool gxMouseMoved(const GxPlatformEvent& e) override { return note("moved", e); }
    bool gxScrollWheel(const GxPlatformEvent& e) override { return note("wheel", e); }
    bool gxMouseDown(const GxPlatformEvent& e) override { return note("down", e); }

private:
    bool note(const char* what, const GxPlatformEvent& e) {
        // Only the x coordinate is logged, as "name:kind:x", which is enough to tell events apart
        // and see their order.
        g_log.push_back(name_ + ":" + what + ":" + std::to_string(e.motion.x));
        return swallow_;
    }
    std::string name_;
    std::vector<GxEventSelector> handles_;
    bool swallow_;
};

GxPlatformEvent motionAt(int x) {
    // Value-initialised, so every field but type and x is zero; x is stored as Uint16, and the
    // values used here (up to 128) pass through unchanged.
    GxPlatformEvent e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = Uint16(x);
    return e;
}

class ShellLoopTest : public ::testing::Test {
protected:
    // Every test runs with the fake clock, a pump that only counts, and the director's main loop
    // replaced by a hook that logs "mainLoop", so ticks() counts frames without real rendering.
    void SetUp() override {
        g_log.clear();
        loop()->setClock(&clock);
        loop()->setEventPump([this] { ++pumps; });
        g2d::GxShellDirector::Calls calls = g2d::GxShellDirector::defaults();
        calls.mainLoop = [] { g_log.push_back("mainLoop"); };
        g2d::GxShellDirector::setCalls(calls);
        view.initWithFrame(g2d::GxRect(0, 0, 800, 600));
    }
    void TearDown() override {
        // The caller is ended before the runOnce below, so that pass can let go of the ended
        // timer.
        if (GxDirectorCaller* caller = GxDirectorCaller::existingDirectorCaller()) caller->end();
        loop()->runOnce();  // lets go of the ended timer
        GxEventDispatcher* d = GxEventDispatcher::sharedDispatcher();
        // Delegates are removed before the drain, so leftover queued events reach no one; dispatch
        // is switched back on in case a test turned it off, and the drain empties the queue for
        // the next test.
        d->removeAllMouseDelegates();
        d->setDispatchEvents(true);
        d->dispatchQueuedEvents();
        // Clock, pump and director calls go back to their defaults, since the run loop and
        // director calls are shared across tests.
        loop()->setClock(nullptr);
        loop()->setEventPump(nullptr);
        g2d::GxShellDirector::setCalls(g2d::GxShellDirector::defaults());
    }
    static GxRunLoop* loop() { return GxRunLoop::mainRunLoop(); }
    // Counts the "mainLoop" entries in the log, one per director tick.
    int ticks() const {
        int n = 0;
        for (const std::string& s : g_log) n += s == "mainLoop";
        return n;
    }
    // Runs loop passes for a span of fake time.
    void runFor(double seconds) {
        // The loop ends only once passes advance the fake clock, which happens through the loop's
        // sleepFor calls.
        const double end = clock.t + seconds;
        while (clock.t < end) loop()->runOnce();
    }

    FakeClock clock;
    RecordingView view;
    int pumps = 0;
};

TEST_F(ShellLoopTest, AnimationIntervalIsWholeSixtieths) {
    // Each case sets a new interval on the same caller, and the expected values are whole
    // sixtieths: 0.25 s is 15 sixtieths with period 15/60 = 0.25, 1/30 s is 2, and 1/120 s is half
    // a sixtieth, which gives interval 0 and period 0.
    const struct {
        double seconds;
        int interval;
        double period;
    } cases[] = {
        {1.0 / 60, 1, double(1.0f / 60.0f)},
        {0.25, 15, 0.25},
        {1.0 / 30, 2, double(2.0f / 60.0f)},
        {1.0 / 120, 0, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        GxDirectorCaller* caller = GxDirectorCaller::sharedDirectorCaller();
        caller->setAnimationInterval(c.seconds);
        EXPECT_EQ(caller->interval(), c.interval);
        // The period is compared exactly with a value worked out in float and widened to double,
        // so the caller's period is expected to carry float rounding, not 1.0/60 in double.
        EXPECT_EQ(caller->period(), c.period);
        ASSERT_NE(caller->renderTimer(), nullptr);
        EXPECT_EQ(caller->renderTimer()->period(), c.period);
    }
    // Pins that float rounding: 1/60 in float reads back as 0.016666668.
    EXPECT_FLOAT_EQ(float(double(1.0f / 60.0f)), 0.016666668f);
    // Four interval changes leave one valid timer, so each change replaces the render timer rather
    // than adding one.
    EXPECT_EQ(loop()->validTimerCount(), 1);
}

TEST_F(ShellLoopTest, TicksAtThePeriodAndPumpsEventsBetween) {
    GxDirectorCaller::sharedDirectorCaller()->setAnimationInterval(1.0 / 60);
    runFor(1.0);
    // One second at 1/60 is 60 ticks; the tolerance of one allows for a tick more or less at the
    // ends of the span.
    EXPECT_NEAR(ticks(), 60, 1);
    // Several short sleeps per frame, each followed by a pump.
    EXPECT_GE(pumps, 3 * ticks());
}

TEST_F(ShellLoopTest, AZeroPeriodFiresEveryPassStillPumping) {
    // Half a sixtieth gives interval 0 and period 0 (see the first test), so the timer is due on
    // every pass.
    GxDirectorCaller::sharedDirectorCaller()->setAnimationInterval(1.0 / 120);
    for (int i = 0; i < 10; ++i) loop()->runOnce();
    EXPECT_EQ(ticks(), 10);
    // Ten passes give ten ticks and ten pumps: each pass pumps exactly once alongside its tick.
    EXPECT_EQ(pumps, 10);
}

TEST_F(ShellLoopTest, StartingTwiceLeavesOneTimer) {
    GxDirectorCaller* caller = GxDirectorCaller::sharedDirectorCaller();
    caller->setAnimationInterval(1.0 / 60);
    caller->startMainLoop();
    caller->startMainLoop();
    // A second start keeps a single timer.
    EXPECT_EQ(loop()->validTimerCount(), 1);
    runFor(0.5);
    // Half a second at 1/60 is 30 ticks, so the second start did not double the rate either.
    EXPECT_NEAR(ticks(), 30, 1);
}

TEST_F(ShellLoopTest, ALateWakeUpRunsOneTick) {
    GxDirectorCaller::sharedDirectorCaller()->setAnimationInterval(1.0 / 60);
    clock.t += 1.0;  // a second lost to a stall
    loop()->runOnce();
    // One pass after the stall runs a single tick, not one per missed period.
    EXPECT_EQ(ticks(), 1);
    // The missed sixty are not made up: the next tenth of a second has its six ticks.
    runFor(0.1);
    // A tenth of a second at 1/60 is six ticks; the bound of seven leaves room for one tick at the
    // edge of the span.
    EXPECT_LE(ticks(), 1 + 7);
}

TEST_F(ShellLoopTest, ATickLocksRunsPresentsUnlocksThenDrainsQueuedEvents) {
    Recorder* recorder = new Recorder("r", {g2d::kGxMouseMoved});
    GxEventDispatcher::sharedDispatcher()->addMouseDelegate(recorder, 0);
    // The test's own reference is dropped here; from now on the delegate is reached only through
    // the dispatcher, until TearDown removes it.
    recorder->release();
    GxDirectorCaller::sharedDirectorCaller()->setAnimationInterval(1.0 / 60);
    // Queued between ticks, as the GL view does with a pointer move.
    view.queuePointerEvent(motionAt(7), g2d::kGxMouseMoved);
    while (ticks() == 0) loop()->runOnce();
    // The queued move is delivered only after the tick's lock, main loop, flush and unlock, so
    // delegates see input after the frame is presented and outside the GL lock.
    EXPECT_EQ(g_log, (std::vector<std::string>{"lock", "mainLoop", "flush", "unlock", "r:moved:7"}));
}

TEST_F(ShellLoopTest, NoTickWhileAModalSessionRuns) {
    GxDirectorCaller::sharedDirectorCaller()->setAnimationInterval(1.0 / 60);
    int steps = 0;
    // Each step advances fake time by 0.05 s and runs a nested pass; twenty steps cover one
    // second, sixty periods, yet no tick is expected.
    loop()->runModalSession([&] {
        clock.t += 0.05;
        loop()->runOnce();  // events are still pumped
        return ++steps < 20;
    });
    EXPECT_EQ(ticks(), 0);
    // Each nested pass pumps, so twenty steps give at least twenty pumps.
    EXPECT_GE(pumps, 20);
    loop()->runOnce();
    EXPECT_EQ(ticks(), 1);  // and ticks resume, once
}

TEST_F(ShellLoopTest, EndStopsTheTimerAndDestroysTheCaller) {
    GxDirectorCaller::sharedDirectorCaller()->setAnimationInterval(1.0 / 60);
    // Ended from inside its own tick, as the director's purge does.
    g2d::GxShellDirector::Calls calls = g2d::GxShellDirector::defaults();
    calls.mainLoop = [] {
        g_log.push_back("mainLoop");
        GxDirectorCaller::existingDirectorCaller()->end();
    };
    g2d::GxShellDirector::setCalls(calls);
    // A fifth of a second would hold about twelve ticks at 1/60, so a count of one shows the end
    // took effect straight after the first tick.
    runFor(0.2);
    EXPECT_EQ(ticks(), 1);
    EXPECT_EQ(GxDirectorCaller::existingDirectorCaller(), nullptr);
    // The shared frame timer is cleared along with the caller.
    EXPECT_EQ(g2d::GxPlatformFrameTimer::shared(), nullptr);
    EXPECT_EQ(loop()->validTimerCount(), 0);
    // A fresh caller starts again with interval 1.
    EXPECT_EQ(GxDirectorCaller::sharedDirectorCaller()->interval(), 1);
}

using EventQueueTest = ShellLoopTest;

TEST_F(EventQueueTest, DelegatesRunInAscendingPriorityThenRegistration) {
    GxEventDispatcher* d = GxEventDispatcher::sharedDispatcher();
    // "5a" and "5b" share priority 5 and are added in that order, with "-1" between them.
    for (auto [name, priority] : {std::pair<const char*, int>{"5a", 5}, {"-1", -1}, {"5b", 5}}) {
        Recorder* r = new Recorder(name, {g2d::kGxMouseMoved});
        d->addMouseDelegate(r, priority);
        r->release();
    }
    d->mouseMoved(motionAt(1));
    // "-1" comes first by priority, and the two at priority 5 keep their registration order.
    EXPECT_EQ(g_log, (std::vector<std::string>{"-1:moved:1", "5a:moved:1", "5b:moved:1"}));
}

TEST_F(EventQueueTest, ASwallowedEventStopsThereForThatEventOnly) {
    GxEventDispatcher* d = GxEventDispatcher::sharedDispatcher();
    Recorder* first = new Recorder("first", {g2d::kGxMouseMoved, g2d::kGxMouseDown}, true);
    Recorder* second = new Recorder("second", {g2d::kGxMouseMoved, g2d::kGxMouseDown});
    d->addMouseDelegate(first, 0);
    d->addMouseDelegate(second, 1);
    first->release();
    second->release();
    // "first" has the lower priority number, so it is asked first; because it swallows, "second"
    // never sees moves 1 or 2.
    d->mouseMoved(motionAt(1));
    d->mouseMoved(motionAt(2));
    EXPECT_EQ(g_log, (std::vector<std::string>{"first:moved:1", "first:moved:2"}));
    // Removing the swallower lets the next events through.
    d->removeMouseDelegate(first);
    d->mouseMoved(motionAt(3));
    EXPECT_EQ(g_log.back(), "second:moved:3");
}

TEST_F(EventQueueTest, ADelegateLackingAHandlerIsSkipped) {
    GxEventDispatcher* d = GxEventDispatcher::sharedDispatcher();
    // noWheel comes first by priority and swallows, but it does not answer for the scroll-wheel
    // selector, so the dispatcher skips it and its swallow flag never applies.
    Recorder* noWheel = new Recorder("noWheel", {g2d::kGxMouseMoved}, true);
    Recorder* wheel = new Recorder("wheel", {g2d::kGxScrollWheel});
    d->addMouseDelegate(noWheel, -10);
    d->addMouseDelegate(wheel, 10);
    noWheel->release();
    wheel->release();
    d->scrollWheel(motionAt(4));
    EXPECT_EQ(g_log, (std::vector<std::string>{"wheel:wheel:4"}));
}

TEST_F(EventQueueTest, AFullQueueDropsAndCountsTheNewEvent) {
    GxEventDispatcher* d = GxEventDispatcher::sharedDispatcher();
    Recorder* r = new Recorder("r", {g2d::kGxMouseMoved});
    d->addMouseDelegate(r, 0);
    r->release();
    const uint64_t droppedBefore = d->droppedEventCount();
    // One more event than kQueueEventMax is pushed; the test expects the queue to keep the first
    // 128 and drop only the newest, x = 128, counting it.
    for (int i = 0; i < GxEventDispatcher::kQueueEventMax + 1; ++i) d->queueEvent(motionAt(i), g2d::kGxMouseMoved);
    EXPECT_EQ(d->queuedEventCount(), 128);
    EXPECT_EQ(d->droppedEventCount(), droppedBefore + 1);
    // Queueing alone delivers nothing.
    EXPECT_TRUE(g_log.empty());
    d->dispatchQueuedEvents();
    ASSERT_EQ(g_log.size(), 128u);
    // Draining delivers in queue order, x = 0 through 127.
    for (int i = 0; i < 128; ++i) EXPECT_EQ(g_log[i], "r:moved:" + std::to_string(i));
    EXPECT_EQ(d->queuedEventCount(), 0);
}

TEST_F(EventQueueTest, WithDispatchOffTheDrainStillEmptiesTheQueue) {
    GxEventDispatcher* d = GxEventDispatcher::sharedDispatcher();
    Recorder* r = new Recorder("r", {g2d::kGxMouseMoved});
    d->addMouseDelegate(r, 0);
    r->release();
    d->queueEvent(motionAt(1), g2d::kGxMouseMoved);
    // Dispatch is turned off after queueing: the drain discards the event instead of delivering
    // it, and the later drain with dispatch on finds nothing.
    d->setDispatchEvents(false);
    d->dispatchQueuedEvents();
    EXPECT_EQ(d->queuedEventCount(), 0);
    d->setDispatchEvents(true);
    d->dispatchQueuedEvents();
    EXPECT_TRUE(g_log.empty());
}

// Runs outside the fixture, with a plain EAGLView rather than the recording one, so locking asks
// for a real context; with none the process stops with this message.
TEST(GLViewDeathTest, LockingWithoutAContextStops) {
    g2d::EAGLView view;
    view.initWithFrame(g2d::GxRect(0, 0, 100, 100));
    EXPECT_DEATH(view.lockOpenGLContext(), "FATAL: could not get openGL context");
}

}  // namespace
