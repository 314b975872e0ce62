/*
 * Implements the back-out ease: update maps t through a curve that passes the end and returns,
 * forwarding to the inner action. reverse pairs it with a back-in ease over the inner action's
 * reverse, and copies wrap a copy of the inner action.
 */
#include "engine/actions/GxEaseBackOut.h"

#include "engine/actions/GxEaseBackIn.h"

namespace g2d {

GxEaseBackOut* GxEaseBackOut::create(GxActionInterval* action)
{
    GxEaseBackOut* ease = new GxEaseBackOut();
    if (!ease->initWithAction(action)) {
        delete ease;
        return nullptr;
    }
    ease->autorelease();
    return ease;
}

GxObject* GxEaseBackOut::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxEaseBackOut* copy = nullptr;
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxEaseBackOut*>(zone->m_pCopyObject);
    } else {
        copy = new GxEaseBackOut();
        newZone = new GxZone(copy);
    }
    // Only the plain ease runs the interval copy, so only its copies keep the tag.
    copy->initWithAction(static_cast<GxActionInterval*>(m_pInner->copy()->autorelease()));
    delete newZone;
    return copy;
}

void GxEaseBackOut::update(float t)
{
    const float overshoot = 1.70158f;
    // At t 0.5, u −0.5: 0.25 × (−1.35079 + 1.70158) + 1 ≈ 1.0877, past the end; t 0 gives u −1 and
    // 0, t 1 gives 1.
    const float u = t - 1.0f;
    m_pInner->update(u * u * ((overshoot + 1.0f) * u + overshoot) + 1.0f);
}

GxFiniteTimeAction* GxEaseBackOut::reverse()
{
    return GxEaseBackIn::create(innerReverse());
}

}  // namespace g2d
