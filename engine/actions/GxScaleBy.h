// Scales its target by factors (X and Y apart); the end scales hold the factors.
#pragma once

#include "engine/actions/GxScaleTo.h"

namespace g2d {

class GxScaleBy : public GxScaleTo {
public:
    static GxScaleBy* create(float duration, float scale);
    static GxScaleBy* create(float duration, float scaleX, float scaleY);

    GxObject* copyWithZone(GxZone* zone) override;
    void startWithTarget(GxNode* target) override;
    GxFiniteTimeAction* reverse() override;
};

}  // namespace g2d
