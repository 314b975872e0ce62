// Progress raised to one over the rate: ends slowly for a rate above 1.
#pragma once

#include "engine/actions/GxEaseRateAction.h"

namespace g2d {

class GxEaseOut : public GxEaseRateAction {
public:
    static GxEaseOut* create(GxActionInterval* action, float rate);

    GxObject* copyWithZone(GxZone* zone) override;
    void update(float t) override;
    GxFiniteTimeAction* reverse() override;
};

}  // namespace g2d
