// A cardinal spline through points taken relative to the target's position at start.
#pragma once

#include "engine/actions/GxCardinalSplineTo.h"

namespace g2d {

class GxCardinalSplineBy : public GxCardinalSplineTo {
public:
    // Null when the array is null or holds fewer than two points.
    static GxCardinalSplineBy* create(float duration, GxPointArray* points, float tension);

    GxObject* copyWithZone(GxZone* zone) override;
    void startWithTarget(GxNode* target) override;
    // The same path travelled backwards, relative to where this one ends.
    GxFiniteTimeAction* reverse() override;
    void updatePosition(const GxPoint& newPosition) override;

protected:
    GxPoint m_startPosition;
};

}  // namespace g2d
