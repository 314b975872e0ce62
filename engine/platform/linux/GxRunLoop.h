// The main thread's run loop: our own loop that pumps window events, fires the repeating timers
// when they are due and sleeps in short slices between them, pumping events meanwhile. A late
// wake-up fires a timer once, never a burst. While a modal session runs its own loop no timer
// fires. Main thread only; the clock and the event pump can be replaced for tests.
#pragma once

#include <functional>
#include <vector>

namespace g2d {

class GxRunLoopClock {
public:
    virtual ~GxRunLoopClock() {}
    // Seconds on a monotonic clock.
    virtual double now() = 0;
    virtual void sleepFor(double seconds) = 0;
};

class GxRunLoopTimer {
public:
    // Fires every period seconds (0: at every pass of the loop), first one period from now.
    GxRunLoopTimer(double period, std::function<void()> fire) : period_(period), fire_(std::move(fire)) {}
    double period() const { return period_; }
    bool isValid() const { return valid_; }
    // Never fires again; the loop lets go of it.
    void invalidate() { valid_ = false; }

private:
    friend class GxRunLoop;
    double period_;
    double fireDate_ = 0;
    bool valid_ = true;
    std::function<void()> fire_;
};

class GxRunLoop {
public:
    // Longest sleep between two event pumps.
    static constexpr double kEventSlice = 0.004;

    static GxRunLoop* mainRunLoop();

    // The loop takes the timer (it owns it from now on and deletes it once invalidated).
    void addTimer(GxRunLoopTimer* timer);
    int validTimerCount() const;

    void setClock(GxRunLoopClock* clock);  // null: the system clock
    GxRunLoopClock* clock() { return clock_; }
    // Reads and handles every pending window event.
    void setEventPump(std::function<void()> pump) { pump_ = std::move(pump); }
    // Runs between passes: the hand-off queue of calls to the main thread.
    void setIdleWork(std::function<void()> work) { idle_ = std::move(work); }

    // One pass: pump events, run the idle work, fire the timers that are due, then sleep until
    // the next is due (at most one slice, pumping again after it).
    void runOnce();
    // Passes until stop().
    void run();
    void stop() { stopped_ = true; }
    bool isStopped() const { return stopped_; }

    // A modal session: step runs (it pumps and draws what it needs) until it answers false; no
    // timer fires meanwhile.
    void runModalSession(const std::function<bool()>& step);
    bool isInModalSession() const { return modalDepth_ > 0; }

private:
    GxRunLoop();
    void fireDueTimers();
    void sweep();

    GxRunLoopClock* clock_;
    std::function<void()> pump_;
    std::function<void()> idle_;
    std::vector<GxRunLoopTimer*> timers_;
    bool stopped_ = false;
    int firing_ = 0;
    int modalDepth_ = 0;
};

}  // namespace g2d
