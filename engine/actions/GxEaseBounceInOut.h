// Bounces in over the first half and out over the second.
#pragma once

#include "engine/actions/GxEaseBounce.h"

namespace g2d {

class GxEaseBounceInOut : public GxEaseBounce {
public:
    static GxEaseBounceInOut* create(GxActionInterval* action);

    GxObject* copyWithZone(GxZone* zone) override;
    void update(float t) override;
    GxFiniteTimeAction* reverse() override;
};

}  // namespace g2d
