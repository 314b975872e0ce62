/*
 * Keeps one process-wide queue of calls, guarded by a mutex. Any thread appends to it, and a drain
 * swaps the queue out and runs that batch in order. Both statics are function-local, so they are
 * built on first use.
 */
#include "Tonal/TNMainThreadQueue.h"

#include <deque>
#include <mutex>

namespace Tonal {

namespace {

std::mutex& queueMutex() {
    static std::mutex m;
    return m;
}

std::deque<std::function<void()>>& queue() {
    static std::deque<std::function<void()>> q;
    return q;
}

}  // namespace

void TNRunOnMainThread(std::function<void()> call) {
    if (!call) return;
    std::lock_guard<std::mutex> lock(queueMutex());
    queue().push_back(std::move(call));
}

int TNDrainMainThreadQueue() {
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(queueMutex());
        // Swapping the queue out lets the calls run without the lock. A call may then queue
        // another without deadlock, and that new call waits for the next drain.
        batch.swap(queue());
    }
    int n = 0;
    for (auto& call : batch) {
        call();
        ++n;
    }
    return n;
}

}  // namespace Tonal
