// Back both ways, with the overshoot 1.70158 x 1.525.
#pragma once

#include "engine/actions/GxActionEase.h"

namespace g2d {

class GxEaseBackInOut : public GxActionEase {
public:
    static GxEaseBackInOut* create(GxActionInterval* action);

    GxObject* copyWithZone(GxZone* zone) override;
    void update(float t) override;
    GxFiniteTimeAction* reverse() override;
};

}  // namespace g2d
