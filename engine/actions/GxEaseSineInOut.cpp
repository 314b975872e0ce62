/*
 * Feeds the inner action a half-cosine progress, flat at both ends and steepest at the middle; the
 * curve is symmetric, so reverse wraps the inner action's reverse in the same ease.
 */
#include "engine/actions/GxEaseSineInOut.h"

#include <cmath>

namespace g2d {

GxEaseSineInOut* GxEaseSineInOut::create(GxActionInterval* action)
{
    GxEaseSineInOut* ease = new GxEaseSineInOut();
    if (!ease->initWithAction(action)) {
        delete ease;
        return nullptr;
    }
    ease->autorelease();
    return ease;
}

GxObject* GxEaseSineInOut::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxEaseSineInOut* copy = nullptr;
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxEaseSineInOut*>(zone->m_pCopyObject);
    } else {
        copy = new GxEaseSineInOut();
        newZone = new GxZone(copy);
    }
    // Only the plain ease runs the interval copy, so only its copies keep the tag.
    copy->initWithAction(static_cast<GxActionInterval*>(m_pInner->copy()->autorelease()));
    delete newZone;
    return copy;
}

void GxEaseSineInOut::update(float t)
{
    // t = 0.25 gives -0.5 x (0.7071 - 1), about 0.146, and t = 0.5 gives 0.5 up to float error in
    // cos(pi/2).
    m_pInner->update(-0.5f * (cosf(kGxPi * t) - 1.0f));
}

GxFiniteTimeAction* GxEaseSineInOut::reverse()
{
    return GxEaseSineInOut::create(innerReverse());
}

}  // namespace g2d
