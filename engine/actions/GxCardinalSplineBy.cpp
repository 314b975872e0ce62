/*
 * Implements the relative cardinal spline: its control points are offsets from where the target
 * stands at start. The inherited update computes the spline point and adds displacements others
 * made; updatePosition here adds the start position before placing the target. reverse rebuilds
 * the point array so the path runs backwards from the end point, and copies share the array
 * through GxCardinalSplineTo's copy.
 */
#include "engine/actions/GxCardinalSplineBy.h"

#include "engine/scene/GxNode.h"

namespace g2d {

GxCardinalSplineBy* GxCardinalSplineBy::create(float duration, GxPointArray* points, float tension)
{
    GxCardinalSplineBy* action = new GxCardinalSplineBy();
    if (!action->initWithDuration(duration, points, tension)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

GxObject* GxCardinalSplineBy::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    if (!zone || !zone->m_pCopyObject)
        zone = newZone = new GxZone(new GxCardinalSplineBy());
    GxObject* copy = GxCardinalSplineTo::copyWithZone(zone);
    delete newZone;
    return copy;
}

void GxCardinalSplineBy::startWithTarget(GxNode* target)
{
    GxCardinalSplineTo::startWithTarget(target);
    // Read after the base start, which records the same position as the previous one; every spline
    // offset is added to this.
    m_startPosition = target->getPosition();
}

GxFiniteTimeAction* GxCardinalSplineBy::reverse()
{
    // Worked on a copy so the shared array keeps its points; the copy is released once reversed.
    GxPointArray* copy = static_cast<GxPointArray*>(m_pPoints->copy());

    // Absolute points to differences.
    GxPoint p = copy->getControlPointAtIndex(0);
    // Each point becomes its difference from the one before: (0,0), (10,0), (10,10) turns into
    // (0,0), (10,0), (0,10); the first point stays.
    for (unsigned int i = 1; i < copy->count(); ++i) {
        const GxPoint current = copy->getControlPointAtIndex(static_cast<int>(i));
        copy->replaceControlPoint(GxPoint(current.x - p.x, current.y - p.y), i);
        p = current;
    }

    // The differences in reverse order: (0,10), (10,0), (0,0).
    GxPointArray* reversed = copy->reverse();
    copy->release();

    // The last difference, negated, becomes the start; the rest are negated and summed back.
    p = reversed->getControlPointAtIndex(static_cast<int>(reversed->count()) - 1);
    // The trailing (0,0) is removed, negated and inserted at index 0, giving (0,0), (0,10),
    // (10,0).
    reversed->removeControlPointAtIndex(reversed->count() - 1);
    p = GxPoint(-p.x, -p.y);
    reversed->insertControlPoint(p, 0);
    // Negated and summed this gives (0,0), (0,-10), (-10,-10), which from the end (10,10) leads
    // back to the start.
    for (unsigned int i = 1; i < reversed->count(); ++i) {
        const GxPoint stored = reversed->getControlPointAtIndex(static_cast<int>(i));
        const GxPoint current(-stored.x, -stored.y);
        const GxPoint absolute(current.x + p.x, current.y + p.y);
        reversed->replaceControlPoint(absolute, i);
        p = absolute;
    }

    return GxCardinalSplineBy::create(m_fDuration, reversed, m_fTension);
}

void GxCardinalSplineBy::updatePosition(const GxPoint& newPosition)
{
    // The spline value already carries others' displacements; adding the start turns the offset
    // into an absolute place, and m_previousPosition stays absolute so the next displacement check
    // compares like with like.
    const GxPoint placed(newPosition.x + m_startPosition.x, newPosition.y + m_startPosition.y);
    m_pTarget->setPosition(placed);
    m_previousPosition = placed;
}

}  // namespace g2d
