// The base of the actions that do one thing in a single step: duration 0, done at once; a step
// performs the effect whatever its delta, through update(1).
#pragma once

#include "engine/actions/GxAction.h"

namespace g2d {

class GxActionInstant : public GxFiniteTimeAction {
public:
    GxObject* copyWithZone(GxZone* zone) override;
    // Does nothing here; each instant action overrides it with its effect.
    void update(float t) override;
    bool isDone() override;
    void step(float dt) override;
    // An autoreleased copy of the action.
    GxFiniteTimeAction* reverse() override;
};

}  // namespace g2d
