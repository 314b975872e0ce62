/*
 * Feeds the inner action a quarter-cosine progress that starts flat and ends steep; its reverse is
 * the sine out ease around the inner action's reverse, hence that header.
 */
#include "engine/actions/GxEaseSineIn.h"

#include <cmath>

#include "engine/actions/GxEaseSineOut.h"

namespace g2d {

GxEaseSineIn* GxEaseSineIn::create(GxActionInterval* action)
{
    GxEaseSineIn* ease = new GxEaseSineIn();
    if (!ease->initWithAction(action)) {
        delete ease;
        return nullptr;
    }
    ease->autorelease();
    return ease;
}

GxObject* GxEaseSineIn::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxEaseSineIn* copy = nullptr;
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxEaseSineIn*>(zone->m_pCopyObject);
    } else {
        copy = new GxEaseSineIn();
        newZone = new GxZone(copy);
    }
    // Only the plain ease runs the interval copy, so only its copies keep the tag.
    copy->initWithAction(static_cast<GxActionInterval*>(m_pInner->copy()->autorelease()));
    delete newZone;
    return copy;
}

void GxEaseSineIn::update(float t)
{
    // t = 0.5 gives 1 - cos(pi/4), about 0.293; t = 1 gives 1 up to float error in the cosine.
    m_pInner->update(1.0f - cosf(t * kGxHalfPi));
}

GxFiniteTimeAction* GxEaseSineIn::reverse()
{
    return GxEaseSineOut::create(innerReverse());
}

}  // namespace g2d
