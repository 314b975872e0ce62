// Exponential start: 2^(10 (t - 1)) - 0.001, so it ends at 0.999, not 1.
#pragma once

#include "engine/actions/GxActionEase.h"

namespace g2d {

class GxEaseExponentialIn : public GxActionEase {
public:
    static GxEaseExponentialIn* create(GxActionInterval* action);

    GxObject* copyWithZone(GxZone* zone) override;
    void update(float t) override;
    GxFiniteTimeAction* reverse() override;
};

}  // namespace g2d
