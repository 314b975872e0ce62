// Exponential end: 1 - 2^(-10 t), exactly 1 at the end.
#pragma once

#include "engine/actions/GxActionEase.h"

namespace g2d {

class GxEaseExponentialOut : public GxActionEase {
public:
    static GxEaseExponentialOut* create(GxActionInterval* action);

    GxObject* copyWithZone(GxZone* zone) override;
    void update(float t) override;
    GxFiniteTimeAction* reverse() override;
};

}  // namespace g2d
