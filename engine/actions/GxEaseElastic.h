// The base of the elastic eases, which carry a period (0.3 unless given). By itself it passes the
// progress through and has no reverse.
#pragma once

#include "engine/actions/GxActionEase.h"

namespace g2d {

class GxEaseElastic : public GxActionEase {
public:
    GxEaseElastic() : m_fPeriod(0.0f) {}

    static GxEaseElastic* create(GxActionInterval* action, float period = 0.3f);
    bool initWithAction(GxActionInterval* action, float period);

    GxObject* copyWithZone(GxZone* zone) override;
    // Null: a plain elastic ease has no reverse.
    GxFiniteTimeAction* reverse() override;

protected:
    friend struct GxEaseTestAccess;
    float m_fPeriod;
};

}  // namespace g2d
