// Fades its target from opaque to transparent, when it has the colour-and-opacity interface.
#pragma once

#include "engine/actions/GxActionInterval.h"

namespace g2d {

class GxFadeOut : public GxActionInterval {
public:
    static GxFadeOut* create(float duration);

    GxObject* copyWithZone(GxZone* zone) override;
    void update(float t) override;
    GxFiniteTimeAction* reverse() override;
};

}  // namespace g2d
