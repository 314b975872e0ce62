// Pulls back before it goes: t t ((o + 1) t - o), o = 1.70158.
#pragma once

#include "engine/actions/GxActionEase.h"

namespace g2d {

class GxEaseBackIn : public GxActionEase {
public:
    static GxEaseBackIn* create(GxActionInterval* action);

    GxObject* copyWithZone(GxZone* zone) override;
    void update(float t) override;
    GxFiniteTimeAction* reverse() override;
};

}  // namespace g2d
