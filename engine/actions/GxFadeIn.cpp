/*
 * Sets its target's opacity from t, for targets that implement the RGBA interface; create,
 * copyWithZone and reverse all work from the stored duration, and the reverse is a fade out of
 * equal length.
 */
#include "engine/actions/GxFadeIn.h"

#include "engine/actions/GxFadeOut.h"
#include "engine/actions/GxColorActionByte.h"
#include "engine/scene/GxNode.h"
#include "engine/scene/GxRGBAProtocol.h"

namespace g2d {

GxFadeIn* GxFadeIn::create(float duration)
{
    GxFadeIn* action = new GxFadeIn();
    action->initWithDuration(duration);
    action->autorelease();
    return action;
}

GxObject* GxFadeIn::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxFadeIn* copy = nullptr;
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxFadeIn*>(zone->m_pCopyObject);
    } else {
        copy = new GxFadeIn();
        // The new zone is also assigned to zone, so the base copyWithZone fills in this same copy
        // object.
        zone = newZone = new GxZone(copy);
    }
    GxActionInterval::copyWithZone(zone);
    copy->initWithDuration(m_fDuration);
    delete newZone;
    return copy;
}

void GxFadeIn::update(float t)
{
    // Targets without the interface are left untouched; t = 0.5 hands 127.5 to gxActionByte.
    if (GxRGBAProtocol* rgba = dynamic_cast<GxRGBAProtocol*>(m_pTarget))
        rgba->setOpacity(gxActionByte(t * 255));
}

GxFiniteTimeAction* GxFadeIn::reverse()
{
    return GxFadeOut::create(m_fDuration);
}

}  // namespace g2d
