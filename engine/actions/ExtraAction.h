// The do-nothing partner that turns a single action into a two-action sequence or spawn:
// duration 0, done at once, every operation empty.
#pragma once

#include "engine/actions/GxAction.h"

namespace g2d {

class ExtraAction : public GxFiniteTimeAction {
public:
    static ExtraAction* create();

    // Always a new extra action, whatever the zone holds.
    GxObject* copyWithZone(GxZone* zone) override;
    void update(float t) override;
    void step(float dt) override;
    GxFiniteTimeAction* reverse() override;
};

}  // namespace g2d
