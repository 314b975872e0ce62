// Eases in over the first half and out over the second, with the same rate.
#pragma once

#include "engine/actions/GxEaseRateAction.h"

namespace g2d {

class GxEaseInOut : public GxEaseRateAction {
public:
    static GxEaseInOut* create(GxActionInterval* action, float rate);

    GxObject* copyWithZone(GxZone* zone) override;
    void update(float t) override;
    GxFiniteTimeAction* reverse() override;
};

}  // namespace g2d
