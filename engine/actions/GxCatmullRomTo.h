// A cardinal spline through absolute points with the tension fixed at 0.5; its reverse is a
// cardinal spline with that tension.
#pragma once

#include "engine/actions/GxCardinalSplineTo.h"

namespace g2d {

class GxCatmullRomTo : public GxCardinalSplineTo {
public:
    // Null when the array is null or holds fewer than two points.
    static GxCatmullRomTo* create(float duration, GxPointArray* points);
    bool initWithDuration(float duration, GxPointArray* points);

    GxObject* copyWithZone(GxZone* zone) override;
};

}  // namespace g2d
