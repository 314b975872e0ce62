/*
 * An instant action that makes its target invisible when it runs. Its reverse is a new show
 * action, whatever the target's visibility was before.
 */
#include "engine/actions/GxHide.h"
#include "engine/actions/GxShow.h"
#include "engine/scene/GxNode.h"

namespace g2d {

GxHide* GxHide::create()
{
    GxHide* action = new GxHide();
    // There is no init step, so create always returns an action.
    action->autorelease();
    return action;
}

GxObject* GxHide::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxHide* copy = nullptr;
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxHide*>(zone->m_pCopyObject);
    } else {
        copy = new GxHide();
        zone = newZone = new GxZone(copy);
    }
    GxActionInstant::copyWithZone(zone);
    delete newZone;
    return copy;
}

void GxHide::update(float t)
{
    // A null target is skipped without effect.
    if (m_pTarget)
        m_pTarget->setVisible(false);
}

GxFiniteTimeAction* GxHide::reverse()
{
    return GxShow::create();
}

}  // namespace g2d
