/*
 * Holds control points in a vector. The edit methods ignore an index out of range, and reads clamp
 * the index. gxCardinalSplineAt blends four points into one point of a spline segment.
 */
#include "engine/actions/GxPointArray.h"

#include <algorithm>
#include <utility>

namespace g2d {

GxPointArray* GxPointArray::create(unsigned int capacity)
{
    GxPointArray* array = new GxPointArray();
    if (!array->initWithCapacity(capacity)) {
        delete array;
        return nullptr;
    }
    array->autorelease();
    return array;
}

bool GxPointArray::initWithCapacity(unsigned int capacity)
{
    // The capacity is not used; initialising only empties the list.
    m_points.clear();
    return true;
}

void GxPointArray::addControlPoint(const GxPoint& point)
{
    m_points.push_back(point);
}

void GxPointArray::insertControlPoint(const GxPoint& point, unsigned int index)
{
    // An index equal to the size is allowed and appends.
    if (index > m_points.size())
        return;
    m_points.insert(m_points.begin() + index, point);
}

void GxPointArray::replaceControlPoint(const GxPoint& point, unsigned int index)
{
    if (index >= m_points.size())
        return;
    // Only x and y are taken from the given point.
    m_points[index].x = point.x;
    m_points[index].y = point.y;
}

void GxPointArray::removeControlPointAtIndex(unsigned int index)
{
    if (index >= m_points.size())
        return;
    m_points.erase(m_points.begin() + index);
}

GxPoint GxPointArray::getControlPointAtIndex(int index) const
{
    if (m_points.empty())
        return GxPoint();
    const int last = static_cast<int>(m_points.size()) - 1;
    // Example: with 3 points, index -2 clamps to 0 and index 5 to 2.
    return m_points[static_cast<size_t>(std::min(last, std::max(index, 0)))];
}

GxPointArray* GxPointArray::reverse() const
{
    GxPointArray* reversed = GxPointArray::create(count());
    reversed->m_points.assign(m_points.rbegin(), m_points.rend());
    return reversed;
}

void GxPointArray::reverseInline()
{
    const size_t n = m_points.size();
    // With an odd count the middle point stays in place; with 0 or 1 points the loop does not run.
    for (size_t i = 0; i < n / 2; ++i)
        std::swap(m_points[i], m_points[n - 1 - i]);
}

void GxPointArray::setControlPoints(std::vector<GxPoint> points)
{
    m_points = std::move(points);
}

GxObject* GxPointArray::copyWithZone(GxZone* zone)
{
    GxPointArray* copy = new GxPointArray();
    copy->initWithCapacity(10);
    copy->m_points = m_points;
    return copy;
}

GxPoint gxCardinalSplineAt(const GxPoint& p0, const GxPoint& p1, const GxPoint& p2, const GxPoint& p3,
                           float tension, float t)
{
    const float t2 = t * t;
    const float t3 = t2 * t;
    // Tension 0 gives s 0.5; tension 1 gives s 0, leaving p1 and p2 blended by 2t³-3t²+1 and
    // -2t³+3t².
    const float s = (1.0f - tension) / 2.0f;

    const float b1 = s * ((-t3 + 2.0f * t2) - t);
    const float b2 = s * (-t3 + t2) + ((2.0f * t3 - 3.0f * t2) + 1.0f);
    const float b3 = s * ((t3 - 2.0f * t2) + t) + (-2.0f * t3 + 3.0f * t2);
    const float b4 = s * (t3 - t2);

    // The four weights sum to 1 for every t: the s terms cancel and the rest is 1. At t 0 only b2
    // is 1; at t 1 only b3 is.
    const float x = p0.x * b1 + p1.x * b2 + p2.x * b3 + p3.x * b4;
    const float y = p0.y * b1 + p1.y * b2 + p2.y * b3 + p3.y * b4;
    return GxPoint(x, y);
}

}  // namespace g2d
