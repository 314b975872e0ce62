// Quarter sine end: sin(t pi/2).
#pragma once

#include "engine/actions/GxActionEase.h"

namespace g2d {

class GxEaseSineOut : public GxActionEase {
public:
    static GxEaseSineOut* create(GxActionInterval* action);

    GxObject* copyWithZone(GxZone* zone) override;
    void update(float t) override;
    GxFiniteTimeAction* reverse() override;
};

}  // namespace g2d
