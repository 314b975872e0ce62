/*
 * Drives the engine from a run-loop timer. The caller installs itself as the platform frame timer
 * when constructed, and each tick runs the director under the GL view's lock, presents, then
 * drains the event dispatcher's queue. The inTick_ and ended_ flags defer self-deletion until a
 * tick or pass that ended the caller has returned.
 */
#include "engine/platform/linux/GxDirectorCaller.h"

#include "engine/platform/linux/EAGLView.h"
#include "engine/platform/linux/GxEventDispatcher.h"
#include "engine/platform/linux/GxRunLoop.h"
#include "engine/platform/linux/GxShellDirector.h"

namespace g2d {

namespace {
GxDirectorCaller* s_caller = nullptr;
// File scope, so the count keeps running across a caller's end and a new caller.
uint64_t s_ticks = 0;
}

GxDirectorCaller::GxDirectorCaller() { GxPlatformFrameTimer::setShared(this); }

// Each static is cleared only while it still designates this caller, so a newer caller stays
// installed.
GxDirectorCaller::~GxDirectorCaller() {
    invalidateTimer();
    if (s_caller == this) s_caller = nullptr;
    if (GxPlatformFrameTimer::shared() == this) GxPlatformFrameTimer::setShared(nullptr);
}

GxDirectorCaller* GxDirectorCaller::sharedDirectorCaller() {
    if (!s_caller) s_caller = new GxDirectorCaller();
    return s_caller;
}

GxDirectorCaller* GxDirectorCaller::existingDirectorCaller() { return s_caller; }

// The quotient is computed in float and then widened: interval 1 gives about 0.016667 s, interval
// 2 about 0.033333 s.
double GxDirectorCaller::period() const { return double(float(interval_) / 60.0f); }

void GxDirectorCaller::invalidateTimer() {
    if (renderTimer_) renderTimer_->invalidate();
    renderTimer_ = nullptr;
}

void GxDirectorCaller::startMainLoop() {
    // After end, no timer is made again; setAnimationInterval still stores the interval.
    if (ended_) return;
    invalidateTimer();
    renderTimer_ = new GxRunLoopTimer(period(), [this] { timerFired(); });
    GxRunLoop::mainRunLoop()->addTimer(renderTimer_);
}

void GxDirectorCaller::setAnimationInterval(double seconds) {
    // 1/30 s gives 2; anything below 1/60 s, such as 0.01 s (0.6), gives 0 and a period of 0.
    interval_ = int32_t(seconds * 60.0);
    startMainLoop();
}

void GxDirectorCaller::end() {
    invalidateTimer();
    ended_ = true;
    if (s_caller == this) s_caller = nullptr;
    if (GxPlatformFrameTimer::shared() == this) GxPlatformFrameTimer::setShared(nullptr);
    // Ended from inside a tick (the director's purge): the tick finishes first.
    if (!inTick_) delete this;
}

uint64_t GxDirectorCaller::tickCount() { return s_ticks; }

void GxDirectorCaller::timerFired() {
    inTick_ = true;
    ++s_ticks;
    EAGLView* view = EAGLView::sharedEGLView();
    // The context lock is recursive, so director code may take it again; without a shared view the
    // pass runs unlocked and nothing is presented.
    if (view) view->lockOpenGLContext();
    GxShellDirector::mainLoop();
    if (view) {
        view->flushBuffer();
        view->unlockOpenGLContext();
    }
    // Outside the GL lock.
    GxEventDispatcher::sharedDispatcher()->dispatchQueuedEvents();
    inTick_ = false;
    // Members are last touched before the delete, so a purge during the pass ends the caller
    // safely after it.
    if (ended_) delete this;
}

// Unlike timerFired, this neither locks, presents, counts a tick nor drains queued events.
void GxDirectorCaller::doCaller() {
    inTick_ = true;
    GxShellDirector::mainLoop();
    inTick_ = false;
    if (ended_) delete this;  // the pass purged the director, which ended this caller
}

}  // namespace g2d
