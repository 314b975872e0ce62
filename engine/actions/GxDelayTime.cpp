/*
 * Implements the delay: create sets only the interval duration, update does nothing, and both
 * copies and reverses are fresh delays of the same duration.
 */
#include "engine/actions/GxDelayTime.h"

namespace g2d {

GxDelayTime* GxDelayTime::create(float duration)
{
    GxDelayTime* action = new GxDelayTime();
    // The init result is not checked; the action is returned either way.
    action->initWithDuration(duration);
    action->autorelease();
    return action;
}

GxObject* GxDelayTime::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxDelayTime* copy = nullptr;
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxDelayTime*>(zone->m_pCopyObject);
    } else {
        copy = new GxDelayTime();
        zone = newZone = new GxZone(copy);
    }
    GxActionInterval::copyWithZone(zone);
    delete newZone;
    return copy;
}

void GxDelayTime::update(float t) {}

GxFiniteTimeAction* GxDelayTime::reverse()
{
    return create(m_fDuration);
}

}  // namespace g2d
