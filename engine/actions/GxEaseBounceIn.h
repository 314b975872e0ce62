// Bounces before the start: 1 - bounceTime(1 - t).
#pragma once

#include "engine/actions/GxEaseBounce.h"

namespace g2d {

class GxEaseBounceIn : public GxEaseBounce {
public:
    static GxEaseBounceIn* create(GxActionInterval* action);

    GxObject* copyWithZone(GxZone* zone) override;
    void update(float t) override;
    GxFiniteTimeAction* reverse() override;
};

}  // namespace g2d
