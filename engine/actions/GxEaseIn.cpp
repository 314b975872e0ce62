/*
 * Feeds the inner action t raised to the rate held by the rate base, and reverses to the same
 * class with the reciprocal rate.
 */
#include "engine/actions/GxEaseIn.h"

#include <cmath>

namespace g2d {

GxEaseIn* GxEaseIn::create(GxActionInterval* action, float rate)
{
    GxEaseIn* ease = new GxEaseIn();
    if (!ease->initWithAction(action, rate)) {
        delete ease;
        return nullptr;
    }
    ease->autorelease();
    return ease;
}

GxObject* GxEaseIn::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxEaseIn* copy = nullptr;
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxEaseIn*>(zone->m_pCopyObject);
    } else {
        copy = new GxEaseIn();
        newZone = new GxZone(copy);
    }
    // Only the plain ease runs the interval copy, so only its copies keep the tag.
    copy->initWithAction(static_cast<GxActionInterval*>(m_pInner->copy()->autorelease()), m_fRate);
    delete newZone;
    return copy;
}

void GxEaseIn::update(float t)
{
    // Rate 2 turns t = 0.5 into 0.25; 1 maps to 1 for any rate and 0 to 0 for any positive one.
    m_pInner->update(powf(t, m_fRate));
}

GxFiniteTimeAction* GxEaseIn::reverse()
{
    // Rate 2 reverses to rate 0.5, so t^2 becomes t^0.5.
    return GxEaseIn::create(innerReverse(), 1.0f / m_fRate);
}

}  // namespace g2d
