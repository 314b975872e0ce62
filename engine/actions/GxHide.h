// Makes its target invisible; its reverse shows it.
#pragma once

#include "engine/actions/GxActionInstant.h"

namespace g2d {

class GxHide : public GxActionInstant {
public:
    static GxHide* create();

    GxObject* copyWithZone(GxZone* zone) override;
    void update(float t) override;
    GxFiniteTimeAction* reverse() override;
};

}  // namespace g2d
