/*
 * Sets a node's position to one stored point in a single update. Copies carry the same point.
 */
#include "engine/actions/GxPlace.h"

#include "engine/scene/GxNode.h"

namespace g2d {

GxPlace* GxPlace::create(const GxPoint& position)
{
    GxPlace* action = new GxPlace();
    if (!action->initWithPosition(position)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

bool GxPlace::initWithPosition(const GxPoint& position)
{
    // Cannot fail, so create never returns null.
    m_tPosition = position;
    return true;
}

GxObject* GxPlace::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxPlace* copy = nullptr;
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxPlace*>(zone->m_pCopyObject);
    } else {
        copy = new GxPlace();
        zone = newZone = new GxZone(copy);
    }
    GxActionInstant::copyWithZone(zone);
    copy->initWithPosition(m_tPosition);
    delete newZone;
    return copy;
}

void GxPlace::update(float t)
{
    // Progress is ignored: any t places the node. Without a target nothing happens.
    if (m_pTarget)
        m_pTarget->setPosition(m_tPosition);
}

}  // namespace g2d
