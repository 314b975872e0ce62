/*
 * Implements the back-in ease: update maps t through the back curve and hands the result to the
 * inner action. reverse pairs it with a back-out ease over the inner action's reverse, and copies
 * wrap an autoreleased copy of the inner action.
 */
#include "engine/actions/GxEaseBackIn.h"

#include "engine/actions/GxEaseBackOut.h"

namespace g2d {

GxEaseBackIn* GxEaseBackIn::create(GxActionInterval* action)
{
    GxEaseBackIn* ease = new GxEaseBackIn();
    if (!ease->initWithAction(action)) {
        delete ease;
        return nullptr;
    }
    ease->autorelease();
    return ease;
}

GxObject* GxEaseBackIn::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxEaseBackIn* copy = nullptr;
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxEaseBackIn*>(zone->m_pCopyObject);
    } else {
        copy = new GxEaseBackIn();
        newZone = new GxZone(copy);
    }
    // Only the plain ease runs the interval copy, so only its copies keep the tag.
    copy->initWithAction(static_cast<GxActionInterval*>(m_pInner->copy()->autorelease()));
    delete newZone;
    return copy;
}

void GxEaseBackIn::update(float t)
{
    const float overshoot = 1.70158f;
    // Dips below 0 early: t 0.5 gives 0.25 × (2.70158 × 0.5 − 1.70158) ≈ −0.0877, while t 0 gives
    // 0 and t 1 gives 1.
    m_pInner->update(t * t * ((overshoot + 1.0f) * t - overshoot));
}

GxFiniteTimeAction* GxEaseBackIn::reverse()
{
    return GxEaseBackOut::create(innerReverse());
}

}  // namespace g2d
