/*
 * Feeds the inner action 1 - 2^(-10 t), which rises fast and flattens near the end; its reverse is
 * the exponential in ease around the inner action's reverse.
 */
#include "engine/actions/GxEaseExponentialOut.h"

#include <cmath>

#include "engine/actions/GxEaseExponentialIn.h"

namespace g2d {

GxEaseExponentialOut* GxEaseExponentialOut::create(GxActionInterval* action)
{
    GxEaseExponentialOut* ease = new GxEaseExponentialOut();
    if (!ease->initWithAction(action)) {
        delete ease;
        return nullptr;
    }
    ease->autorelease();
    return ease;
}

GxObject* GxEaseExponentialOut::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxEaseExponentialOut* copy = nullptr;
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxEaseExponentialOut*>(zone->m_pCopyObject);
    } else {
        copy = new GxEaseExponentialOut();
        newZone = new GxZone(copy);
    }
    // Only the plain ease runs the interval copy, so only its copies keep the tag.
    copy->initWithAction(static_cast<GxActionInterval*>(m_pInner->copy()->autorelease()));
    delete newZone;
    return copy;
}

void GxEaseExponentialOut::update(float t)
{
    // Only t = 1 is special-cased, where the formula would stop at 1 - 2^-10, about 0.999; t = 0
    // already gives 0, and t = 0.5 gives 1 - 0.03125 = 0.96875.
    m_pInner->update(t == 1.0f ? 1.0f : 1.0f - powf(2.0f, -10.0f * t));
}

GxFiniteTimeAction* GxEaseExponentialOut::reverse()
{
    return GxEaseExponentialIn::create(innerReverse());
}

}  // namespace g2d
