// What the engine asks of the shell's frame timer: start ticking, take a new interval, stop for
// good. The shell installs its timer here; tests install a recording fake. Main thread only.
#pragma once

namespace g2d {

class GxPlatformFrameTimer {
public:
    virtual ~GxPlatformFrameTimer() {}
    virtual void startMainLoop() = 0;
    virtual void setAnimationInterval(double seconds) = 0;
    virtual void end() = 0;

    // Not owned; null until the shell has made its timer.
    static GxPlatformFrameTimer* shared() { return s_shared; }
    static void setShared(GxPlatformFrameTimer* timer) { s_shared = timer; }

private:
    static inline GxPlatformFrameTimer* s_shared = nullptr;
};

}  // namespace g2d
