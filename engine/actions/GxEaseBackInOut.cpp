/*
 * Implements the back-in-out ease: update runs the back-in curve over the first half and the
 * back-out curve over the second, forwarding to the inner action. Its reverse is the same ease
 * over the inner action's reverse, and copies wrap a copy of the inner action.
 */
#include "engine/actions/GxEaseBackInOut.h"

namespace g2d {

GxEaseBackInOut* GxEaseBackInOut::create(GxActionInterval* action)
{
    GxEaseBackInOut* ease = new GxEaseBackInOut();
    if (!ease->initWithAction(action)) {
        delete ease;
        return nullptr;
    }
    ease->autorelease();
    return ease;
}

GxObject* GxEaseBackInOut::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxEaseBackInOut* copy = nullptr;
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxEaseBackInOut*>(zone->m_pCopyObject);
    } else {
        copy = new GxEaseBackInOut();
        newZone = new GxZone(copy);
    }
    // Only the plain ease runs the interval copy, so only its copies keep the tag.
    copy->initWithAction(static_cast<GxActionInterval*>(m_pInner->copy()->autorelease()));
    delete newZone;
    return copy;
}

void GxEaseBackInOut::update(float t)
{
    const float overshoot = 2.5949094f;
    const float u = t * 2.0f;
    // u = 2t; the first half scales back-in into 0 .. 0.5. At t 0.25, u 0.5: 0.25 × (3.5949 × 0.5
    // − 2.5949) / 2 ≈ −0.0997.
    if (u < 1.0f) {
        m_pInner->update(u * u * ((overshoot + 1.0f) * u - overshoot) / 2.0f);
    } else {
        // The second half mirrors back-out into 0.5 .. 1; at t 0.5, v −1 gives (−3.5949 + 2.5949)
        // / 2 + 1 = 0.5, joining the first half.
        const float v = u - 2.0f;
        m_pInner->update(v * v * ((overshoot + 1.0f) * v + overshoot) / 2.0f + 1.0f);
    }
}

GxFiniteTimeAction* GxEaseBackInOut::reverse()
{
    return GxEaseBackInOut::create(innerReverse());
}

}  // namespace g2d
