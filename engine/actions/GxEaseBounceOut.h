// Bounces at the end: bounceTime(t).
#pragma once

#include "engine/actions/GxEaseBounce.h"

namespace g2d {

class GxEaseBounceOut : public GxEaseBounce {
public:
    static GxEaseBounceOut* create(GxActionInterval* action);

    GxObject* copyWithZone(GxZone* zone) override;
    void update(float t) override;
    GxFiniteTimeAction* reverse() override;
};

}  // namespace g2d
