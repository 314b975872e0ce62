// Exponential both ways; neither end is exact (2^-11 and 1 - 2^-11).
#pragma once

#include "engine/actions/GxActionEase.h"

namespace g2d {

class GxEaseExponentialInOut : public GxActionEase {
public:
    static GxEaseExponentialInOut* create(GxActionInterval* action);

    GxObject* copyWithZone(GxZone* zone) override;
    void update(float t) override;
    GxFiniteTimeAction* reverse() override;
};

}  // namespace g2d
