// The hand-off of work to the main thread: calls queued from any thread run on the main thread,
// in the order queued, when its loop drains the queue (once per tick).
#pragma once

#include <functional>

namespace vy {

void runOnMainThread(std::function<void()> call);
// Runs every call queued before this drain began; calls queued meanwhile wait for the next one.
// Returns the number of calls run. Main thread only.
int drainMainThreadQueue();

// The thread that drains the queue. The first thread to ask is taken as the main thread unless
// one was set.
void setMainThread();
bool isMainThread();

}  // namespace vy
