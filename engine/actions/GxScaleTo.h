// Scales its target to end scales (X and Y apart).
#pragma once

#include "engine/actions/GxActionInterval.h"

namespace g2d {

class GxScaleTo : public GxActionInterval {
public:
    // All scales start at zero until initWithDuration and startWithTarget fill them.
    GxScaleTo();

    static GxScaleTo* create(float duration, float scale);
    static GxScaleTo* create(float duration, float scaleX, float scaleY);
    bool initWithDuration(float duration, float scale);
    bool initWithDuration(float duration, float scaleX, float scaleY);

    GxObject* copyWithZone(GxZone* zone) override;
    void startWithTarget(GxNode* target) override;
    void update(float t) override;

protected:
    // Read from the target at start.
    float m_fStartScaleX;
    float m_fStartScaleY;
    // Target scales; GxScaleBy stores its factors here instead.
    float m_fEndScaleX;
    float m_fEndScaleY;
    // Distance from start to end on each axis, set at start and multiplied by progress in update.
    float m_fDeltaX;
    float m_fDeltaY;
};

}  // namespace g2d
