/*
 * Lowers its target's opacity as t advances, for targets that implement the RGBA interface; its
 * reverse is a fade in of the same duration, which sets opacity from t alone, not from the
 * target's current opacity.
 */
#include "engine/actions/GxFadeOut.h"

#include "engine/actions/GxFadeIn.h"
#include "engine/actions/GxColorActionByte.h"
#include "engine/scene/GxNode.h"
#include "engine/scene/GxRGBAProtocol.h"

namespace g2d {

GxFadeOut* GxFadeOut::create(float duration)
{
    GxFadeOut* action = new GxFadeOut();
    action->initWithDuration(duration);
    action->autorelease();
    return action;
}

GxObject* GxFadeOut::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxFadeOut* copy = nullptr;
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxFadeOut*>(zone->m_pCopyObject);
    } else {
        copy = new GxFadeOut();
        zone = newZone = new GxZone(copy);
    }
    // The base copyWithZone runs on the zone that holds the copy, and only then is the duration
    // re-applied.
    GxActionInterval::copyWithZone(zone);
    copy->initWithDuration(m_fDuration);
    delete newZone;
    return copy;
}

void GxFadeOut::update(float t)
{
    // t = 0.25 hands (1 - 0.25) x 255 = 191.25 to gxActionByte; t = 1 hands 0.
    if (GxRGBAProtocol* rgba = dynamic_cast<GxRGBAProtocol*>(m_pTarget))
        rgba->setOpacity(gxActionByte((1 - t) * 255));
}

GxFiniteTimeAction* GxFadeOut::reverse()
{
    return GxFadeIn::create(m_fDuration);
}

}  // namespace g2d
