// The spring both ways. A period of 0 becomes 0.3 x 1.5 at the first update
// strictly inside (0, 1) and stays so, in copies and the reverse too.
#pragma once

#include "engine/actions/GxEaseElastic.h"

namespace g2d {

class GxEaseElasticInOut : public GxEaseElastic {
public:
    static GxEaseElasticInOut* create(GxActionInterval* action, float period = 0.3f);

    GxObject* copyWithZone(GxZone* zone) override;
    void update(float t) override;
    GxFiniteTimeAction* reverse() override;
};

}  // namespace g2d
