// The concrete director: driven by the platform's frame timer, which keeps firing while the
// animation is stopped (invalid); the director then ignores the ticks.
#pragma once

#include "engine/director/GxDirector.h"

namespace g2d {

class GxDisplayLinkDirector : public GxDirector {
public:
    GxDisplayLinkDirector() : m_bInvalid(false) {}

    // Purges when an end was requested; otherwise, unless stopped, draws a frame and drains the
    // autorelease pool.
    void mainLoop() override;
    // Stores the interval; while the animation runs it is stopped and started again so that the
    // timer takes the new interval.
    void setAnimationInterval(double interval) override;
    void stopAnimation() override;
    // Re-reads the clock into the last update, clears invalid and hands the interval to the
    // application's frame timer.
    void startAnimation() override;

    bool isInvalid() const { return m_bInvalid; }

protected:
    bool m_bInvalid;
};

}  // namespace g2d
