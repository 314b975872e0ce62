// Overshoots the end and comes back, o = 1.70158.
#pragma once

#include "engine/actions/GxActionEase.h"

namespace g2d {

class GxEaseBackOut : public GxActionEase {
public:
    static GxEaseBackOut* create(GxActionInterval* action);

    GxObject* copyWithZone(GxZone* zone) override;
    void update(float t) override;
    GxFiniteTimeAction* reverse() override;
};

}  // namespace g2d
