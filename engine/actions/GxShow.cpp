/*
 * An instant action that makes its target visible on update. A copy carries only the base state,
 * and reverse returns a hide action.
 */
#include "engine/actions/GxShow.h"
#include "engine/actions/GxHide.h"
#include "engine/scene/GxNode.h"

namespace g2d {

GxShow* GxShow::create()
{
    GxShow* action = new GxShow();
    action->autorelease();
    return action;
}

GxObject* GxShow::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxShow* copy = nullptr;
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxShow*>(zone->m_pCopyObject);
    } else {
        copy = new GxShow();
        zone = newZone = new GxZone(copy);
    }
    GxActionInstant::copyWithZone(zone);
    delete newZone;
    return copy;
}

void GxShow::update(float t)
{
    // With no target, the update does nothing.
    if (m_pTarget)
        m_pTarget->setVisible(true);
}

GxFiniteTimeAction* GxShow::reverse()
{
    return GxHide::create();
}

}  // namespace g2d
