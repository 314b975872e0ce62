// Blinks its target a number of times by switching its visibility, and gives it back the
// visibility it had at the start when it stops.
#pragma once

#include "engine/actions/GxActionInterval.h"

namespace g2d {

class GxBlink : public GxActionInterval {
public:
    GxBlink();

    static GxBlink* create(float duration, unsigned int blinks);
    bool initWithDuration(float duration, unsigned int blinks);

    GxObject* copyWithZone(GxZone* zone) override;
    void startWithTarget(GxNode* target) override;
    void stop() override;
    void update(float t) override;
    // The same blink.
    GxFiniteTimeAction* reverse() override;

protected:
    unsigned int m_nTimes;
    bool m_bOriginalState;
};

}  // namespace g2d
