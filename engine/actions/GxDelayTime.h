// Waits: the interval time base with an empty update.
#pragma once

#include "engine/actions/GxActionInterval.h"

namespace g2d {

class GxDelayTime : public GxActionInterval {
public:
    static GxDelayTime* create(float duration);

    GxObject* copyWithZone(GxZone* zone) override;
    void update(float t) override;
    // A delay of the same duration.
    GxFiniteTimeAction* reverse() override;
};

}  // namespace g2d
