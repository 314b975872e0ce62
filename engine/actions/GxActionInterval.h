// The time base of every action that lasts: turns the frame deltas into a progress from 0 to 1.
// The first step after a start counts no time; a duration of 0 is stored as FLT_EPSILON.
#pragma once

#include "engine/actions/GxAction.h"

namespace g2d {

class GxActionInterval : public GxFiniteTimeAction {
public:
    GxActionInterval();

    // An autoreleased action of that duration that changes nothing.
    static GxActionInterval* create(float duration);
    bool initWithDuration(float duration);

    GxObject* copyWithZone(GxZone* zone) override;
    bool isDone() override;
    void startWithTarget(GxNode* target) override;
    void step(float dt) override;
    GxFiniteTimeAction* reverse() override;

    float getElapsed() const { return m_fElapsed; }
    void setAmplitudeRate(float amp) {}
    float getAmplitudeRate() { return 0.0f; }

protected:
    float m_fElapsed;
    bool m_bFirstTick;
};

}  // namespace g2d
