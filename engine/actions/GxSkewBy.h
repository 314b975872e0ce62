// Skews its target by amounts (degrees) from its reduced start skew.
#pragma once

#include "engine/actions/GxSkewTo.h"

namespace g2d {

class GxSkewBy : public GxSkewTo {
public:
    static GxSkewBy* create(float duration, float deltaSkewX, float deltaSkewY);
    // The skew-to initialisation (end skews = the amounts), then the amounts.
    bool initWithDuration(float duration, float deltaSkewX, float deltaSkewY) override;

    GxObject* copyWithZone(GxZone* zone) override;
    void startWithTarget(GxNode* target) override;
    GxFiniteTimeAction* reverse() override;
};

}  // namespace g2d
