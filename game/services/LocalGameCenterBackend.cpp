/*
 * Answers every game-service request with a failure delivered from one worker thread. Each request
 * method queues a closure that calls its completion with an error text, and run takes closures off
 * the queue in order and executes them. The queue, the stop flag and the condition variable are
 * shared by posting threads and the worker under one mutex.
 */
#include "game/services/LocalGameCenterBackend.h"

// worker_ is declared last, so the mutex, condition variable and queue that run() uses are built
// before the thread starts.
LocalGameCenterBackend::LocalGameCenterBackend() : worker_([this] { run(); }) {}

LocalGameCenterBackend::~LocalGameCenterBackend() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The flag is set under the lock so the worker cannot check its predicate, miss the flag
        // and then sleep forever.
        stopping_ = true;
    }
    wake_.notify_one();
    // Join waits until the worker has run whatever was still queued, so every posted completion is
    // called before the members are destroyed.
    worker_.join();
}

void LocalGameCenterBackend::post(std::function<void()> work) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        work_.push_back(std::move(work));
    }
    wake_.notify_one();
}

void LocalGameCenterBackend::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !work_.empty(); });
        if (work_.empty()) return;  // stopping, nothing left to complete
        std::function<void()> work = std::move(work_.front());
        work_.pop_front();
        // The lock is released while the work runs, so a completion can post more work without
        // deadlocking.
        lock.unlock();
        work();
        lock.lock();
    }
}

void LocalGameCenterBackend::authenticateLocalPlayer(Completion done) {
    // The completion is copied into the closure and called later on the worker thread, never on
    // the caller's thread.
    post([done] { done(kNotSignedIn); });
}

void LocalGameCenterBackend::loadAchievements(AchievementsCompletion done) {
    post([done] { done({}, kNotSignedIn); });
}

void LocalGameCenterBackend::loadAchievementDescriptions(DescriptionsCompletion done) {
    post([done] { done({}, kNotSignedIn); });
}

void LocalGameCenterBackend::reportAchievement(const std::string&, double, Completion done) {
    post([done] { done(kNotReachable); });
}

void LocalGameCenterBackend::reportScore(const std::string&, int64_t, Completion done) {
    post([done] { done(kNotReachable); });
}

void LocalGameCenterBackend::resetAchievements(Completion done) {
    post([done] { done(kNotReachable); });
}

std::unique_ptr<GameCenterBackend> makePlatformGameCenterBackend() {
    return std::make_unique<LocalGameCenterBackend>();
}
