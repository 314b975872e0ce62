/*
 * Builds the relative cardinal spline with tension fixed at 0.5. initWithDuration forwards to
 * GxCardinalSplineTo's point check, and copyWithZone allocates a GxCatmullRomBy only when the
 * caller gave no copy object.
 */
#include "engine/actions/GxCatmullRomBy.h"

namespace g2d {

GxCatmullRomBy* GxCatmullRomBy::create(float duration, GxPointArray* points)
{
    GxCatmullRomBy* action = new GxCatmullRomBy();
    if (!action->initWithDuration(duration, points)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

bool GxCatmullRomBy::initWithDuration(float duration, GxPointArray* points)
{
    return GxCardinalSplineTo::initWithDuration(duration, points, 0.5f);
}

GxObject* GxCatmullRomBy::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    if (!zone || !zone->m_pCopyObject)
        zone = newZone = new GxZone(new GxCatmullRomBy());
    // The base copy assigns m_fTension too, so the copy keeps the 0.5.
    GxObject* copy = GxCardinalSplineBy::copyWithZone(zone);
    delete newZone;
    return copy;
}

}  // namespace g2d
