/*
 * Builds the absolute cardinal spline with tension fixed at 0.5. initWithDuration forwards to
 * GxCardinalSplineTo's point check, and copyWithZone allocates a GxCatmullRomTo only when the
 * caller gave no copy object.
 */
#include "engine/actions/GxCatmullRomTo.h"

namespace g2d {

GxCatmullRomTo* GxCatmullRomTo::create(float duration, GxPointArray* points)
{
    GxCatmullRomTo* action = new GxCatmullRomTo();
    if (!action->initWithDuration(duration, points)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

bool GxCatmullRomTo::initWithDuration(float duration, GxPointArray* points)
{
    return GxCardinalSplineTo::initWithDuration(duration, points, 0.5f);
}

GxObject* GxCatmullRomTo::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    if (!zone || !zone->m_pCopyObject)
        zone = newZone = new GxZone(new GxCatmullRomTo());
    // The base copy assigns m_fTension too, so the copy keeps the 0.5.
    GxObject* copy = GxCardinalSplineTo::copyWithZone(zone);
    delete newZone;
    return copy;
}

}  // namespace g2d
