// Half cosine both ways: -0.5 (cos(pi t) - 1).
#pragma once

#include "engine/actions/GxActionEase.h"

namespace g2d {

class GxEaseSineInOut : public GxActionEase {
public:
    static GxEaseSineInOut* create(GxActionInterval* action);

    GxObject* copyWithZone(GxZone* zone) override;
    void update(float t) override;
    GxFiniteTimeAction* reverse() override;
};

}  // namespace g2d
