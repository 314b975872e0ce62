// A spring wound up before the start; exact at 0 and 1.
#pragma once

#include "engine/actions/GxEaseElastic.h"

namespace g2d {

class GxEaseElasticIn : public GxEaseElastic {
public:
    static GxEaseElasticIn* create(GxActionInterval* action, float period = 0.3f);

    GxObject* copyWithZone(GxZone* zone) override;
    void update(float t) override;
    GxFiniteTimeAction* reverse() override;
};

}  // namespace g2d
