/*
 * Drives the main thread in passes: pump events, run the idle work, fire the due timers it owns,
 * then sleep until the nearest fire date, one slice at most. Invalid timers are deleted only after
 * a whole firing pass, and no timer fires while a modal session runs.
 */
#include "engine/platform/linux/GxRunLoop.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace g2d {

namespace {

class SystemClock : public GxRunLoopClock {
public:
    double now() override {
        using namespace std::chrono;
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    }
    void sleepFor(double seconds) override {
        if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    }
};

SystemClock s_systemClock;

}  // namespace

GxRunLoop::GxRunLoop() : clock_(&s_systemClock) {}

GxRunLoop* GxRunLoop::mainRunLoop() {
    // Made on the first call and never deleted, so it outlives every timer.
    static GxRunLoop* loop = new GxRunLoop();
    return loop;
}

void GxRunLoop::setClock(GxRunLoopClock* clock) { clock_ = clock ? clock : &s_systemClock; }

void GxRunLoop::addTimer(GxRunLoopTimer* timer) {
    // A period of zero or less makes the timer due at the very next pass.
    timer->fireDate_ = clock_->now() + std::max(0.0, timer->period_);
    timers_.push_back(timer);
}

int GxRunLoop::validTimerCount() const {
    return int(std::count_if(timers_.begin(), timers_.end(), [](GxRunLoopTimer* t) { return t->valid_; }));
}

void GxRunLoop::sweep() {
    if (firing_) return;  // a timer's own call may have invalidated it: it goes after the call
    // Keeps the valid timers at the front in their order; the invalid tail is deleted and then
    // erased.
    auto dead = std::stable_partition(timers_.begin(), timers_.end(), [](GxRunLoopTimer* t) { return t->valid_; });
    for (auto it = dead; it != timers_.end(); ++it) delete *it;
    timers_.erase(dead, timers_.end());
}

void GxRunLoop::fireDueTimers() {
    if (modalDepth_ > 0) return;
    // Timers added by a firing timer wait for the next pass.
    const size_t count = timers_.size();
    for (size_t i = 0; i < count; ++i) {
        GxRunLoopTimer* t = timers_[i];
        const double now = clock_->now();
        if (!t->valid_ || now < t->fireDate_) continue;
        // Missed fire dates are skipped: one call however late the wake-up.
        if (t->period_ <= 0) {
            t->fireDate_ = now;
        } else {
            while (t->fireDate_ <= now) t->fireDate_ += t->period_;
        }
        // A pass run from inside this call sees firing_ above zero, so it deletes nothing; the
        // deleting is left to this outer pass, which still reads t.
        ++firing_;
        t->fire_();
        --firing_;
    }
    sweep();
}

void GxRunLoop::runOnce() {
    if (pump_) pump_();
    if (idle_) idle_();
    fireDueTimers();
    if (stopped_) return;
    double next = -1;
    for (GxRunLoopTimer* t : timers_)
        if (t->valid_ && (next < 0 || t->fireDate_ < next)) next = t->fireDate_;
    const double now = clock_->now();
    // With the nearest date 3 ms away it sleeps 3 ms; with no valid timer it sleeps one full
    // slice.
    const double wait = next < 0 ? kEventSlice : std::min(kEventSlice, next - now);
    if (wait > 0) clock_->sleepFor(wait);
}

void GxRunLoop::run() {
    stopped_ = false;
    while (!stopped_) runOnce();
}

void GxRunLoop::runModalSession(const std::function<bool()>& step) {
    ++modalDepth_;
    while (step()) {
    }
    --modalDepth_;
}

}  // namespace g2d
