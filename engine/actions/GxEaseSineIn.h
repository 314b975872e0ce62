// Quarter cosine start: 1 - cos(t pi/2).
#pragma once

#include "engine/actions/GxActionEase.h"

namespace g2d {

class GxEaseSineIn : public GxActionEase {
public:
    static GxEaseSineIn* create(GxActionInterval* action);

    GxObject* copyWithZone(GxZone* zone) override;
    void update(float t) override;
    GxFiniteTimeAction* reverse() override;
};

}  // namespace g2d
