// Turns its target to an angle (degrees, X and Y apart) the short way round.
#pragma once

#include "engine/actions/GxActionInterval.h"

namespace g2d {

class GxRotateTo : public GxActionInterval {
public:
    GxRotateTo();

    static GxRotateTo* create(float duration, float angle);
    static GxRotateTo* create(float duration, float angleX, float angleY);
    bool initWithDuration(float duration, float angle);
    virtual bool initWithDuration(float duration, float angleX, float angleY);

    GxObject* copyWithZone(GxZone* zone) override;
    void startWithTarget(GxNode* target) override;
    void update(float t) override;

protected:
    float m_fDstAngleX;
    float m_fStartAngleX;
    float m_fDiffAngleX;
    float m_fDstAngleY;
    float m_fStartAngleY;
    float m_fDiffAngleY;
};

}  // namespace g2d
