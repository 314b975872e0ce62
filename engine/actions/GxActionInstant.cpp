/*
 * Instant actions copy through the zone so that a subclass's own object receives the base fields,
 * and each one reverses to a copy of itself.
 */
#include "engine/actions/GxActionInstant.h"

namespace g2d {

GxObject* GxActionInstant::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxActionInstant* copy = nullptr;
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxActionInstant*>(zone->m_pCopyObject);
    } else {
        copy = new GxActionInstant();
        zone = newZone = new GxZone(copy);
    }
    // GxFiniteTimeAction has no copyWithZone of its own, so this reaches GxAction's, which copies
    // the tag.
    GxFiniteTimeAction::copyWithZone(zone);
    delete newZone;
    return copy;
}

void GxActionInstant::update(float t) {}

bool GxActionInstant::isDone()
{
    return true;
}

void GxActionInstant::step(float dt)
{
    update(1.0f);
}

GxFiniteTimeAction* GxActionInstant::reverse()
{
    // copy() gives one reference, which is handed to the autorelease pool.
    return static_cast<GxFiniteTimeAction*>(copy()->autorelease());
}

}  // namespace g2d
