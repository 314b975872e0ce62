/*
 * Feeds the inner action a quarter-sine progress that starts steep and flattens at the end; its
 * reverse is the sine in ease around the inner action's reverse.
 */
#include "engine/actions/GxEaseSineOut.h"

#include <cmath>

#include "engine/actions/GxEaseSineIn.h"

namespace g2d {

GxEaseSineOut* GxEaseSineOut::create(GxActionInterval* action)
{
    GxEaseSineOut* ease = new GxEaseSineOut();
    if (!ease->initWithAction(action)) {
        delete ease;
        return nullptr;
    }
    ease->autorelease();
    return ease;
}

GxObject* GxEaseSineOut::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxEaseSineOut* copy = nullptr;
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxEaseSineOut*>(zone->m_pCopyObject);
    } else {
        copy = new GxEaseSineOut();
        newZone = new GxZone(copy);
    }
    // Only the plain ease runs the interval copy, so only its copies keep the tag.
    copy->initWithAction(static_cast<GxActionInterval*>(m_pInner->copy()->autorelease()));
    delete newZone;
    return copy;
}

void GxEaseSineOut::update(float t)
{
    // t = 0.5 gives sin(pi/4), about 0.707, already well past halfway; t = 0 gives exactly 0.
    m_pInner->update(sinf(t * kGxHalfPi));
}

GxFiniteTimeAction* GxEaseSineOut::reverse()
{
    return GxEaseSineIn::create(innerReverse());
}

}  // namespace g2d
