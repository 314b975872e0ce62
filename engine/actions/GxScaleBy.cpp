/*
 * Scales a node by a factor on each axis, reusing the scale-to machinery. The end scales hold the
 * factors, and startWithTarget overwrites the deltas the base computed, so the inherited update
 * multiplies the start scale by the factor.
 */
#include "engine/actions/GxScaleBy.h"

namespace g2d {

GxScaleBy* GxScaleBy::create(float duration, float scale)
{
    GxScaleBy* action = new GxScaleBy();
    if (!action->initWithDuration(duration, scale, scale)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

GxScaleBy* GxScaleBy::create(float duration, float scaleX, float scaleY)
{
    GxScaleBy* action = new GxScaleBy();
    if (!action->initWithDuration(duration, scaleX, scaleY)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

GxObject* GxScaleBy::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxScaleBy* copy = nullptr;
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxScaleBy*>(zone->m_pCopyObject);
    } else {
        copy = new GxScaleBy();
        zone = newZone = new GxZone(copy);
    }
    // The zone already holds this copy, so GxScaleTo fills in that same object rather than making
    // a plain GxScaleTo.
    GxScaleTo::copyWithZone(zone);
    copy->initWithDuration(m_fDuration, m_fEndScaleX, m_fEndScaleY);
    delete newZone;
    return copy;
}

void GxScaleBy::startWithTarget(GxNode* target)
{
    GxScaleTo::startWithTarget(target);
    // Example: start 2, factor 1.5 gives a delta of 2 * 1.5 - 2 = 1, so t = 1 ends at scale 3.
    m_fDeltaX = m_fStartScaleX * m_fEndScaleX - m_fStartScaleX;
    m_fDeltaY = m_fStartScaleY * m_fEndScaleY - m_fStartScaleY;
}

GxFiniteTimeAction* GxScaleBy::reverse()
{
    // The inverse factors undo the scale: a factor of 2 reverses with 0.5.
    return create(m_fDuration, 1 / m_fEndScaleX, 1 / m_fEndScaleY);
}

}  // namespace g2d
