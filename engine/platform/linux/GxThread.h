// Holds the autorelease pool of a worker thread: made on that thread, released (and so drained)
// with this object, on that thread too. Its one user is the texture cache's background loader,
// whose thread the program never starts.
#pragma once

namespace g2d {

class GxAutoreleasePool;

class GxThread {
public:
    GxThread();
    ~GxThread();

    // A second call releases the pool made by the first.
    void createAutoreleasePool();

    GxThread(const GxThread&) = delete;
    GxThread& operator=(const GxThread&) = delete;

private:
    GxAutoreleasePool* m_pAutoreleasePool;

    friend struct GxThreadTestAccess;
};

}  // namespace g2d
