/*
 * A jump that ends at an absolute position rather than moving by a delta. init stores the end
 * point. Each start turns it into a delta from where the target is at that moment, and JumpBy's
 * update then moves the target along that delta.
 */
#include "engine/actions/GxJumpTo.h"

namespace g2d {

GxJumpTo* GxJumpTo::create(float duration, const GxPoint& position, float height, unsigned int jumps)
{
    GxJumpTo* action = new GxJumpTo();
    if (!action->initWithDuration(duration, position, height, jumps)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

bool GxJumpTo::initWithDuration(float duration, const GxPoint& position, float height, unsigned int jumps)
{
    GxJumpBy::initWithDuration(duration, position, height, jumps);
    // Until the first start, the base's m_delta holds the absolute position; startWithTarget
    // overwrites it.
    m_endPosition = position;
    return true;
}

GxObject* GxJumpTo::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxJumpTo* copy = nullptr;
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxJumpTo*>(zone->m_pCopyObject);
    } else {
        copy = new GxJumpTo();
        zone = newZone = new GxZone(copy);
    }
    GxJumpBy::copyWithZone(zone);
    // The copy is given the end position, not the delta, so its delta is recomputed when it
    // starts.
    copy->initWithDuration(m_fDuration, m_endPosition, m_height, m_nJumps);
    delete newZone;
    return copy;
}

void GxJumpTo::startWithTarget(GxNode* target)
{
    GxJumpBy::startWithTarget(target);
    // Example: starting at (100,50) with end (300,50) gives delta (200,0).
    m_delta = GxPoint(m_endPosition.x - m_startPosition.x, m_endPosition.y - m_startPosition.y);
}

}  // namespace g2d
