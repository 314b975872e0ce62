// Skews its target to end angles (degrees). The start skew is reduced into one turn, the X
// skew by 180, the Y skew by 360, and the difference taken the short way.
#pragma once

#include "engine/actions/GxActionInterval.h"

namespace g2d {

class GxSkewTo : public GxActionInterval {
public:
    GxSkewTo();

    static GxSkewTo* create(float duration, float skewX, float skewY);
    virtual bool initWithDuration(float duration, float skewX, float skewY);

    GxObject* copyWithZone(GxZone* zone) override;
    void startWithTarget(GxNode* target) override;
    void update(float t) override;

protected:
    // The amounts of a skew-by; 0 in a skew-to.
    float m_fSkewX;
    float m_fSkewY;
    float m_fStartSkewX;
    float m_fStartSkewY;
    float m_fEndSkewX;
    float m_fEndSkewY;
    float m_fDeltaX;
    float m_fDeltaY;
};

}  // namespace g2d
