/*
 * Implements the bounce-in ease by mirroring bounceTime, so the bounces come at the start instead
 * of the end. reverse pairs it with a bounce-out over the inner action's reverse, and copies wrap
 * an autoreleased copy of the inner action.
 */
#include "engine/actions/GxEaseBounceIn.h"

#include "engine/actions/GxEaseBounceOut.h"

namespace g2d {

GxEaseBounceIn* GxEaseBounceIn::create(GxActionInterval* action)
{
    GxEaseBounceIn* ease = new GxEaseBounceIn();
    if (!ease->initWithAction(action)) {
        delete ease;
        return nullptr;
    }
    ease->autorelease();
    return ease;
}

GxObject* GxEaseBounceIn::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxEaseBounceIn* copy = nullptr;
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxEaseBounceIn*>(zone->m_pCopyObject);
    } else {
        copy = new GxEaseBounceIn();
        newZone = new GxZone(copy);
    }
    // Only the plain ease runs the interval copy, so only its copies keep the tag.
    copy->initWithAction(static_cast<GxActionInterval*>(m_pInner->copy()->autorelease()));
    delete newZone;
    return copy;
}

void GxEaseBounceIn::update(float t)
{
    // t 0 gives 1 − bounceTime(1) = 0 and t 1 gives 1. At t 0.1, 0.9 falls in the third arc:
    // 7.5625 × 0.0818² + 0.9375 ≈ 0.988, so the inner action gets about 0.012.
    m_pInner->update(1.0f - bounceTime(1.0f - t));
}

GxFiniteTimeAction* GxEaseBounceIn::reverse()
{
    return GxEaseBounceOut::create(innerReverse());
}

}  // namespace g2d
