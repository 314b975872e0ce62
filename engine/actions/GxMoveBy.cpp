/*
 * Moves a node by a fixed delta over the action's duration. startWithTarget records the node's
 * position, and each update places the node at that start plus the delta scaled by t, through
 * gxPlaceRelative. reverse builds a fresh move with the negated delta. copyWithZone either fills
 * the object the zone already holds, as a subclass copy passes in, or makes and fills its own.
 */
#include "engine/actions/GxMoveBy.h"

#include "engine/actions/GxRelativePlacement.h"
#include "engine/scene/GxNode.h"

namespace g2d {

GxMoveBy* GxMoveBy::create(float duration, const GxPoint& deltaPosition)
{
    GxMoveBy* action = new GxMoveBy();
    if (!action->initWithDuration(duration, deltaPosition)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

bool GxMoveBy::initWithDuration(float duration, const GxPoint& deltaPosition)
{
    GxActionInterval::initWithDuration(duration);
    m_positionDelta = deltaPosition;
    return true;
}

GxObject* GxMoveBy::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxMoveBy* copy = nullptr;
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxMoveBy*>(zone->m_pCopyObject);
    } else {
        copy = new GxMoveBy();
        zone = newZone = new GxZone(copy);
    }
    GxActionInterval::copyWithZone(zone);
    copy->initWithDuration(m_fDuration, m_positionDelta);
    // Deletes only the temporary zone made here; when a caller supplied the zone, newZone is null
    // and nothing is deleted.
    delete newZone;
    return copy;
}

void GxMoveBy::startWithTarget(GxNode* target)
{
    GxActionInterval::startWithTarget(target);
    // Start and previous begin equal, so the first update finds no outside displacement to add.
    m_previousPosition = m_startPosition = target->getPosition();
}

void GxMoveBy::update(float t)
{
    if (!m_pTarget)
        return;
    // Example: delta (100, 0) at t 0.5 gives the offset (50, 0); had other code moved the node by
    // (0, 10) since the last update, the start shifts by that too.
    gxPlaceRelative(m_pTarget, &m_startPosition, &m_previousPosition,
                    GxPoint(m_positionDelta.x * t, m_positionDelta.y * t));
}

GxFiniteTimeAction* GxMoveBy::reverse()
{
    return create(m_fDuration, GxPoint(-m_positionDelta.x, -m_positionDelta.y));
}

}  // namespace g2d
