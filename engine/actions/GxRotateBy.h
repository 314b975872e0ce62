// Turns its target by an angle (degrees, X and Y apart) from wherever it is.
#pragma once

#include "engine/actions/GxActionInterval.h"

namespace g2d {

class GxRotateBy : public GxActionInterval {
public:
    GxRotateBy();

    static GxRotateBy* create(float duration, float angle);
    static GxRotateBy* create(float duration, float angleX, float angleY);
    bool initWithDuration(float duration, float angle);
    bool initWithDuration(float duration, float angleX, float angleY);

    GxObject* copyWithZone(GxZone* zone) override;
    void startWithTarget(GxNode* target) override;
    void update(float t) override;
    GxFiniteTimeAction* reverse() override;

protected:
    float m_fAngleX;
    float m_fStartAngleX;
    float m_fAngleY;
    float m_fStartAngleY;
};

}  // namespace g2d
