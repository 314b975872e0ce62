// Fades its target from transparent to opaque, when it has the colour-and-opacity interface.
#pragma once

#include "engine/actions/GxActionInterval.h"

namespace g2d {

class GxFadeIn : public GxActionInterval {
public:
    static GxFadeIn* create(float duration);

    GxObject* copyWithZone(GxZone* zone) override;
    void update(float t) override;
    GxFiniteTimeAction* reverse() override;
};

}  // namespace g2d
