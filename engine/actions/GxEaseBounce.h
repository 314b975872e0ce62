// The base of the bounce eases: carries the bounce curve. By itself it passes the progress through.
#pragma once

#include "engine/actions/GxActionEase.h"

namespace g2d {

class GxEaseBounce : public GxActionEase {
public:
    static GxEaseBounce* create(GxActionInterval* action);

    GxObject* copyWithZone(GxZone* zone) override;
    GxFiniteTimeAction* reverse() override;

    // Four parabolic arcs from 0 to 1. The segment limits are compared in double precision, the
    // rest is single precision.
    float bounceTime(float t);
};

}  // namespace g2d
