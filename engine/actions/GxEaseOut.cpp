/*
 * Feeds the inner action t raised to one over the rate held by the rate base, and reverses to the
 * same class with the reciprocal rate.
 */
#include "engine/actions/GxEaseOut.h"

#include <cmath>

namespace g2d {

GxEaseOut* GxEaseOut::create(GxActionInterval* action, float rate)
{
    GxEaseOut* ease = new GxEaseOut();
    if (!ease->initWithAction(action, rate)) {
        delete ease;
        return nullptr;
    }
    ease->autorelease();
    return ease;
}

GxObject* GxEaseOut::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxEaseOut* copy = nullptr;
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxEaseOut*>(zone->m_pCopyObject);
    } else {
        copy = new GxEaseOut();
        newZone = new GxZone(copy);
    }
    // Only the plain ease runs the interval copy, so only its copies keep the tag.
    copy->initWithAction(static_cast<GxActionInterval*>(m_pInner->copy()->autorelease()), m_fRate);
    delete newZone;
    return copy;
}

void GxEaseOut::update(float t)
{
    // Rate 2 takes the square root: t = 0.25 gives 0.5.
    m_pInner->update(powf(t, 1.0f / m_fRate));
}

GxFiniteTimeAction* GxEaseOut::reverse()
{
    // The reverse of rate 2 has rate 0.5 and so computes t^2.
    return GxEaseOut::create(innerReverse(), 1.0f / m_fRate);
}

}  // namespace g2d
