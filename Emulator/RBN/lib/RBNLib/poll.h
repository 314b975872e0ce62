// The list of loop sinks a session pumps on every idle.
#pragma once

#include "Emulator/RBN/lib/RBNLib/static_buffer.h"

// This is the capacity of the loop-sink buffer; StaticBuffer keeps one slot unused, so at most 15
// sinks can register.
#define MAX_POLLABLE_HANDLES 16

class IPollSink {
public:
    virtual ~IPollSink() {}
    virtual bool pollHandle(void* cookie) { return true; }
    virtual bool pollMessages(void* cookie) { return true; }
    virtual bool pollPeriodic(void* cookie) { return true; }
    // Poll::pump calls pollLoop, and returning false there makes pump report that the loop is
    // finished.
    virtual bool pollLoop(void* cookie) { return true; }
};

class Poll {
public:
    void registerLoop(IPollSink* sink, void* cookie = nullptr);
    bool pump();

protected:
    struct PollSinkCb {
        IPollSink* sink = nullptr;
        void* cookie = nullptr;
    };
    StaticBuffer<PollSinkCb, MAX_POLLABLE_HANDLES> _loop_sinks;
};
