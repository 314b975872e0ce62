// Progress raised to the rate: starts slowly for a rate above 1.
#pragma once

#include "engine/actions/GxEaseRateAction.h"

namespace g2d {

class GxEaseIn : public GxEaseRateAction {
public:
    static GxEaseIn* create(GxActionInterval* action, float rate);

    GxObject* copyWithZone(GxZone* zone) override;
    void update(float t) override;
    GxFiniteTimeAction* reverse() override;
};

}  // namespace g2d
