// An ordered, editable list of control points, and the cardinal spline segment through four of
// them. The spline actions and the spline drawing read arrays through the index clamp below.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/GxGeometry.h"
#include "engine/base/GxObject.h"

namespace g2d {

class GxPointArray : public GxObject {
public:
    // Autoreleased; the capacity is only a hint.
    static GxPointArray* create(unsigned int capacity);
    bool initWithCapacity(unsigned int capacity);

    // Each stores its own copy of the point.
    void addControlPoint(const GxPoint& point);
    // Before the index; the count appends. A larger index is ignored.
    void insertControlPoint(const GxPoint& point, unsigned int index);
    // An index of count or more is ignored.
    void replaceControlPoint(const GxPoint& point, unsigned int index);
    void removeControlPointAtIndex(unsigned int index);

    // The point at the index clamped to 0 .. count - 1: below 0 the first, beyond the end the
    // last. (0, 0) for an empty array.
    GxPoint getControlPointAtIndex(int index) const;
    unsigned int count() const { return static_cast<unsigned int>(m_points.size()); }

    // A new autoreleased array of the points in reverse order; this one is unchanged.
    GxPointArray* reverse() const;
    // Exchanges the points at i and count - 1 - i for i below count / 2.
    void reverseInline();

    const std::vector<GxPoint>& getControlPoints() const { return m_points; }
    // Adopts the sequence, dropping the points held before.
    void setControlPoints(std::vector<GxPoint> points);

    // Ignores the zone's object: always a new array with copies of the points.
    GxObject* copyWithZone(GxZone* zone) override;

private:
    std::vector<GxPoint> m_points;
};

// The point of the cardinal spline segment from p1 (t = 0) to p2 (t = 1), with p0 and p3 as the
// outer control points. Single precision, left to right; exact at t 0 and 1.
GxPoint gxCardinalSplineAt(const GxPoint& p0, const GxPoint& p1, const GxPoint& p2, const GxPoint& p3,
                           float tension, float t);

}  // namespace g2d
