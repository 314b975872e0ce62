/*
 * Feeds the inner action 2 to the power 10(t - 1), less 0.001, so progress stays near 0 for most
 * of the run and climbs at the end; its reverse is the exponential out ease.
 */
#include "engine/actions/GxEaseExponentialIn.h"

#include <cmath>

#include "engine/actions/GxEaseExponentialOut.h"

namespace g2d {

GxEaseExponentialIn* GxEaseExponentialIn::create(GxActionInterval* action)
{
    GxEaseExponentialIn* ease = new GxEaseExponentialIn();
    if (!ease->initWithAction(action)) {
        delete ease;
        return nullptr;
    }
    ease->autorelease();
    return ease;
}

GxObject* GxEaseExponentialIn::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxEaseExponentialIn* copy = nullptr;
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxEaseExponentialIn*>(zone->m_pCopyObject);
    } else {
        copy = new GxEaseExponentialIn();
        newZone = new GxZone(copy);
    }
    // Only the plain ease runs the interval copy, so only its copies keep the tag.
    copy->initWithAction(static_cast<GxActionInterval*>(m_pInner->copy()->autorelease()));
    delete newZone;
    return copy;
}

void GxEaseExponentialIn::update(float t)
{
    // t = 0 is special-cased because the formula gives 2^-10 - 0.001, about -0.0000234, below the
    // start; t = 0.5 gives 0.03125 - 0.001 = 0.03025.
    m_pInner->update(t == 0.0f ? 0.0f : powf(2.0f, 10.0f * (t - 1.0f)) - 0.001f);
}

GxFiniteTimeAction* GxEaseExponentialIn::reverse()
{
    return GxEaseExponentialOut::create(innerReverse());
}

}  // namespace g2d
