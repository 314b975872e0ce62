// The frame timer that makes the engine run: a repeating timer of the main run loop that, once per
// tick, locks the GL context, runs one pass of the director's main loop, presents the frame,
// unlocks the context and then performs the window events queued since the last tick. The
// application object starts it and changes its rate; the view adapter's end stops it. Main thread
// only.
#pragma once

#include <cstdint>

#include "engine/platform/GxPlatformFrameTimer.h"

namespace g2d {

class GxRunLoopTimer;

class GxDirectorCaller : public GxPlatformFrameTimer {
public:
    // Created on first use and installed as the engine's frame timer.
    static GxDirectorCaller* sharedDirectorCaller();
    // The caller while one exists, else null (creates nothing).
    static GxDirectorCaller* existingDirectorCaller();

    // Replaces the timer with one of period interval/60 s.
    void startMainLoop() override;
    // interval = seconds x 60, truncated toward zero; then as startMainLoop.
    void setAnimationInterval(double seconds) override;
    // Invalidates the timer and destroys the caller (after the tick, when called from one).
    void end() override;

    // One tick: lock, the director's main loop, present, unlock, the queued window events.
    void timerFired();
    // One director main-loop pass and nothing else.
    void doCaller();
    // Ticks run so far in the process, by any caller.
    static uint64_t tickCount();

    int32_t interval() const { return interval_; }
    void setInterval(int32_t interval) { interval_ = interval; }
    // The period of the current timer: the single-precision quotient interval / 60.
    double period() const;
    GxRunLoopTimer* renderTimer() const { return renderTimer_; }

private:
    GxDirectorCaller();
    ~GxDirectorCaller() override;
    void invalidateTimer();

    GxRunLoopTimer* renderTimer_ = nullptr;  // owned by the run loop
    int32_t interval_ = 1;
    bool inTick_ = false;
    bool ended_ = false;
};

}  // namespace g2d
