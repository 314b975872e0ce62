// Moves its target along a cardinal spline through absolute control points, one segment per
// 1 / (count - 1) of the progress. Displacements that others apply to the target while it runs
// stay in effect. Arrays of fewer than two points are refused.
#pragma once

#include "engine/actions/GxActionInterval.h"
#include "engine/actions/GxPointArray.h"

namespace g2d {

class GxCardinalSplineTo : public GxActionInterval {
public:
    GxCardinalSplineTo();
    ~GxCardinalSplineTo() override;

    // Null when the array is null or holds fewer than two points.
    static GxCardinalSplineTo* create(float duration, GxPointArray* points, float tension);
    bool initWithDuration(float duration, GxPointArray* points, float tension);

    // The copy shares the point array.
    GxObject* copyWithZone(GxZone* zone) override;
    void startWithTarget(GxNode* target) override;
    void update(float t) override;
    // The same spline over the reversed points.
    GxFiniteTimeAction* reverse() override;

    // Places the target and remembers where.
    virtual void updatePosition(const GxPoint& newPosition);

    GxPointArray* getPoints() const { return m_pPoints; }
    // Retains the new array before releasing the old one.
    void setPoints(GxPointArray* points);

protected:
    // The initialisation without the check on the points.
    bool assign(float duration, GxPointArray* points, float tension);

    GxPointArray* m_pPoints;
    float m_fDeltaT;
    float m_fTension;
    GxPoint m_previousPosition;
    GxPoint m_accumulatedDiff;
};

}  // namespace g2d
