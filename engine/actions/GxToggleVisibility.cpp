/*
 * Instant action that flips the visibility of the node it runs on each time update is called. It
 * keeps no state of its own, so a copy copies only the base.
 */
#include "engine/actions/GxToggleVisibility.h"

#include "engine/scene/GxNode.h"

namespace g2d {

GxToggleVisibility* GxToggleVisibility::create()
{
    GxToggleVisibility* action = new GxToggleVisibility();
    action->autorelease();
    return action;
}

GxObject* GxToggleVisibility::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxToggleVisibility* copy = nullptr;
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxToggleVisibility*>(zone->m_pCopyObject);
    } else {
        copy = new GxToggleVisibility();
        zone = newZone = new GxZone(copy);
    }
    GxActionInstant::copyWithZone(zone);
    delete newZone;
    return copy;
}

void GxToggleVisibility::update(float t)
{
    // Progress is ignored, so a second update flips the node back.
    if (m_pTarget)
        m_pTarget->setVisible(!m_pTarget->isVisible());
}

GxFiniteTimeAction* GxToggleVisibility::reverse()
{
    return GxActionInstant::reverse();
}

}  // namespace g2d
