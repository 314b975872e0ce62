/*
 * Keeps loop sinks in registration order and calls each one's pollLoop once per pump.
 */
#include "Emulator/RBN/lib/RBNLib/poll.h"

void Poll::registerLoop(IPollSink* sink, void* cookie) {
    PollSinkCb cb;
    cb.sink = sink;
    cb.cookie = cookie;
    _loop_sinks.push_back(cb);
}

bool Poll::pump() {
    bool finished = false;
    for (int i = 0; i < _loop_sinks.size(); i++) {
        PollSinkCb& cb = _loop_sinks[i];
        // Every sink is still called after one returns false, and pump reports true when any of
        // them returned false.
        finished = !cb.sink->pollLoop(cb.cookie) || finished;
    }
    return finished;
}
