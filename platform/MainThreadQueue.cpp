/*
 * Keeps one process-wide deque of calls behind a mutex. runOnMainThread appends to it under the
 * lock, and drainMainThreadQueue swaps the whole deque out under the lock, then runs that batch
 * unlocked, so a call can queue more work without deadlocking. The main thread's id lives apart,
 * under a mutex of its own.
 */
#include "platform/MainThreadQueue.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>

namespace vy {

namespace {

std::mutex& queueMutex() {
    static std::mutex m;
    return m;
}

std::deque<std::function<void()>>& queue() {
    static std::deque<std::function<void()>> q;
    return q;
}

std::mutex& mainMutex() {
    static std::mutex m;
    return m;
}
bool mainKnown = false;
std::thread::id mainId;

}  // namespace

void runOnMainThread(std::function<void()> call) {
    // An empty function is dropped here, so a drain never calls one.
    if (!call) return;
    std::lock_guard<std::mutex> lock(queueMutex());
    queue().push_back(std::move(call));
}

int drainMainThreadQueue() {
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(queueMutex());
        batch.swap(queue());
    }
    int n = 0;
    for (auto& call : batch) {
        call();
        ++n;
    }
    return n;
}

void setMainThread() {
    std::lock_guard<std::mutex> lock(mainMutex());
    mainId = std::this_thread::get_id();
    mainKnown = true;
}

bool isMainThread() {
    std::lock_guard<std::mutex> lock(mainMutex());
    if (!mainKnown) {
        mainId = std::this_thread::get_id();
        mainKnown = true;
    }
    return mainId == std::this_thread::get_id();
}

}  // namespace vy
