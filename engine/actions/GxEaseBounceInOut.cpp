/*
 * Drives an inner interval action with a bounce on both halves, built from the inherited
 * bounceTime; reverse wraps the inner action's reverse in the same symmetric ease.
 */
#include "engine/actions/GxEaseBounceInOut.h"

namespace g2d {

GxEaseBounceInOut* GxEaseBounceInOut::create(GxActionInterval* action)
{
    GxEaseBounceInOut* ease = new GxEaseBounceInOut();
    if (!ease->initWithAction(action)) {
        delete ease;
        return nullptr;
    }
    ease->autorelease();
    return ease;
}

GxObject* GxEaseBounceInOut::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxEaseBounceInOut* copy = nullptr;
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxEaseBounceInOut*>(zone->m_pCopyObject);
    } else {
        copy = new GxEaseBounceInOut();
        newZone = new GxZone(copy);
    }
    // Only the plain ease runs the interval copy, so only its copies keep the tag.
    copy->initWithAction(static_cast<GxActionInterval*>(m_pInner->copy()->autorelease()));
    delete newZone;
    return copy;
}

void GxEaseBounceInOut::update(float t)
{
    // Each half rescales t to 0..1 and halves the result: t = 0.25 feeds 1 - bounceTime(0.5)
    // scaled by 0.5, and t = 0.75 feeds bounceTime(0.5) x 0.5 + 0.5.
    if (t < 0.5f)
        m_pInner->update((1.0f - bounceTime(1.0f - t * 2.0f)) * 0.5f);
    else
        m_pInner->update(bounceTime(t * 2.0f - 1.0f) * 0.5f + 0.5f);
}

GxFiniteTimeAction* GxEaseBounceInOut::reverse()
{
    return GxEaseBounceInOut::create(innerReverse());
}

}  // namespace g2d
