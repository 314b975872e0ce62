/*
 * Feeds the inner action a power curve on each half, using the rate held by the rate base,
 * mirrored about the midpoint; the reverse keeps the rate because the curve is already symmetric.
 */
#include "engine/actions/GxEaseInOut.h"

#include <cmath>

namespace g2d {

GxEaseInOut* GxEaseInOut::create(GxActionInterval* action, float rate)
{
    GxEaseInOut* ease = new GxEaseInOut();
    if (!ease->initWithAction(action, rate)) {
        delete ease;
        return nullptr;
    }
    ease->autorelease();
    return ease;
}

GxObject* GxEaseInOut::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxEaseInOut* copy = nullptr;
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxEaseInOut*>(zone->m_pCopyObject);
    } else {
        copy = new GxEaseInOut();
        newZone = new GxZone(copy);
    }
    // Only the plain ease runs the interval copy, so only its copies keep the tag.
    copy->initWithAction(static_cast<GxActionInterval*>(m_pInner->copy()->autorelease()), m_fRate);
    delete newZone;
    return copy;
}

void GxEaseInOut::update(float t)
{
    const float u = t * 2.0f;
    // With rate 2, t = 0.25 gives 0.5 x 0.5^2 = 0.125, t = 0.5 lands in the second branch as 1 -
    // 0.5 = 0.5, and t = 0.75 gives 1 - 0.5 x 0.5^2 = 0.875.
    if (u < 1.0f)
        m_pInner->update(0.5f * powf(u, m_fRate));
    else
        m_pInner->update(1.0f - 0.5f * powf(2.0f - u, m_fRate));
}

GxFiniteTimeAction* GxEaseInOut::reverse()
{
    return GxEaseInOut::create(innerReverse(), m_fRate);
}

}  // namespace g2d
