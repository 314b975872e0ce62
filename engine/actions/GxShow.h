// Makes its target visible; its reverse hides it.
#pragma once

#include "engine/actions/GxActionInstant.h"

namespace g2d {

class GxShow : public GxActionInstant {
public:
    static GxShow* create();

    GxObject* copyWithZone(GxZone* zone) override;
    void update(float t) override;
    GxFiniteTimeAction* reverse() override;
};

}  // namespace g2d
