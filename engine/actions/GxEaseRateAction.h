// The base of the eases that carry a rate (an exponent). By itself it passes the progress through.
#pragma once

#include "engine/actions/GxActionEase.h"

namespace g2d {

class GxEaseRateAction : public GxActionEase {
public:
    GxEaseRateAction() : m_fRate(0.0f) {}

    static GxEaseRateAction* create(GxActionInterval* action, float rate);
    bool initWithAction(GxActionInterval* action, float rate);

    GxObject* copyWithZone(GxZone* zone) override;
    // The same class with rate 1 / rate around the inner action's reverse.
    GxFiniteTimeAction* reverse() override;

protected:
    friend struct GxEaseTestAccess;
    float m_fRate;
};

}  // namespace g2d
