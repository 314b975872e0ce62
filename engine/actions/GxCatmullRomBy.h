// A cardinal spline through relative points with the tension fixed at 0.5; its reverse is a
// relative cardinal spline with that tension.
#pragma once

#include "engine/actions/GxCardinalSplineBy.h"

namespace g2d {

class GxCatmullRomBy : public GxCardinalSplineBy {
public:
    // Null when the array is null or holds fewer than two points.
    static GxCatmullRomBy* create(float duration, GxPointArray* points);
    bool initWithDuration(float duration, GxPointArray* points);

    GxObject* copyWithZone(GxZone* zone) override;
};

}  // namespace g2d
