/*
 * Feeds the inner action two exponential halves that meet at 0.5, with u = 2t picking the half;
 * its reverse is the same symmetric ease around the inner action's reverse.
 */
#include "engine/actions/GxEaseExponentialInOut.h"

#include <cmath>

namespace g2d {

GxEaseExponentialInOut* GxEaseExponentialInOut::create(GxActionInterval* action)
{
    GxEaseExponentialInOut* ease = new GxEaseExponentialInOut();
    if (!ease->initWithAction(action)) {
        delete ease;
        return nullptr;
    }
    ease->autorelease();
    return ease;
}

GxObject* GxEaseExponentialInOut::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxEaseExponentialInOut* copy = nullptr;
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxEaseExponentialInOut*>(zone->m_pCopyObject);
    } else {
        copy = new GxEaseExponentialInOut();
        newZone = new GxZone(copy);
    }
    // Only the plain ease runs the interval copy, so only its copies keep the tag.
    copy->initWithAction(static_cast<GxActionInterval*>(m_pInner->copy()->autorelease()));
    delete newZone;
    return copy;
}

void GxEaseExponentialInOut::update(float t)
{
    const float u = t / 0.5f;
    // At t = 0.25, u = 0.5 gives 0.5 x 2^-5 = 0.015625; t = 0.5 makes u exactly 1, so the second
    // branch gives 0.5 x (2 - 1) = 0.5.
    if (u < 1.0f)
        m_pInner->update(0.5f * powf(2.0f, 10.0f * (u - 1.0f)));
    else
        m_pInner->update(0.5f * (2.0f - powf(2.0f, -10.0f * (u - 1.0f))));
}

GxFiniteTimeAction* GxEaseExponentialInOut::reverse()
{
    return GxEaseExponentialInOut::create(innerReverse());
}

}  // namespace g2d
