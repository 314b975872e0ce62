/*
 * Moves a node to a fixed end point by reusing GxMoveBy's relative placement. The delta is
 * recomputed at each start from where the node then is. copyWithZone hands its own zone to
 * GxMoveBy so that the base fills this GxMoveTo and does not create a GxMoveBy.
 */
#include "engine/actions/GxMoveTo.h"

#include "engine/scene/GxNode.h"

namespace g2d {

GxMoveTo* GxMoveTo::create(float duration, const GxPoint& position)
{
    GxMoveTo* action = new GxMoveTo();
    if (!action->initWithDuration(duration, position)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

bool GxMoveTo::initWithDuration(float duration, const GxPoint& position)
{
    // The delta is computed at each start; (0, 0) until the first, in copies too.
    GxMoveBy::initWithDuration(duration, GxPoint(0.0f, 0.0f));
    m_endPosition = position;
    return true;
}

GxObject* GxMoveTo::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxMoveTo* copy = nullptr;
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxMoveTo*>(zone->m_pCopyObject);
    } else {
        copy = new GxMoveTo();
        zone = newZone = new GxZone(copy);
    }
    // The base copy sets the delta this action currently holds; the next line resets it to (0, 0)
    // and sets the end point.
    GxMoveBy::copyWithZone(zone);
    copy->initWithDuration(m_fDuration, m_endPosition);
    delete newZone;
    return copy;
}

void GxMoveTo::startWithTarget(GxNode* target)
{
    GxMoveBy::startWithTarget(target);
    const GxPoint& current = target->getPosition();
    // The base start has run first, so start and previous are the current position. Example: end
    // (200, 50) with the node at (50, 50) gives the delta (150, 0).
    m_positionDelta = GxPoint(m_endPosition.x - current.x, m_endPosition.y - current.y);
}

}  // namespace g2d
