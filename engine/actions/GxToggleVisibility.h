// Inverts the visibility of its target; its reverse is a copy of itself.
#pragma once

#include "engine/actions/GxActionInstant.h"

namespace g2d {

class GxToggleVisibility : public GxActionInstant {
public:
    static GxToggleVisibility* create();

    GxObject* copyWithZone(GxZone* zone) override;
    void update(float t) override;
    GxFiniteTimeAction* reverse() override;
};

}  // namespace g2d
