/*
 * Implements the bounce base: it wraps an inner action, copies and reverses as a plain bounce ease
 * over the inner action's reverse, and provides bounceTime for the in, out and in-out variants to
 * shape their update.
 */
#include "engine/actions/GxEaseBounce.h"

namespace g2d {

GxEaseBounce* GxEaseBounce::create(GxActionInterval* action)
{
    GxEaseBounce* ease = new GxEaseBounce();
    if (!ease->initWithAction(action)) {
        delete ease;
        return nullptr;
    }
    ease->autorelease();
    return ease;
}

GxObject* GxEaseBounce::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxEaseBounce* copy = nullptr;
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxEaseBounce*>(zone->m_pCopyObject);
    } else {
        copy = new GxEaseBounce();
        newZone = new GxZone(copy);
    }
    // Only the plain ease runs the interval copy, so only its copies keep the tag.
    copy->initWithAction(static_cast<GxActionInterval*>(m_pInner->copy()->autorelease()));
    delete newZone;
    return copy;
}

GxFiniteTimeAction* GxEaseBounce::reverse()
{
    return GxEaseBounce::create(innerReverse());
}

float GxEaseBounce::bounceTime(float t)
{
    const double wide = t;
    // 7.5625 is 2.75 squared, so the first arc rises from 0 to exactly 1 at t = 1/2.75 ≈ 0.3636.
    if (wide < 1.0 / 2.75)
        return 7.5625f * t * t;
    // Each later arc touches 1 at both its limits and dips to its constant midway: at t = 1.5/2.75
    // it returns 0.75.
    if (wide < 2.0 / 2.75) {
        const float u = t - 0.54545456f;  // 1.5 / 2.75
        return 7.5625f * u * u + 0.75f;
    }
    if (wide < 2.5 / 2.75) {
        const float u = t - 0.8181818f;  // 2.25 / 2.75
        return 7.5625f * u * u + 0.9375f;
    }
    // The last arc dips to 0.984375 and reaches 1 at t 1, where u = 0.125/2.75 and 7.5625 u² =
    // 0.015625.
    const float u = t - 0.95454544f;  // 2.625 / 2.75
    return 7.5625f * u * u + 0.984375f;
}

}  // namespace g2d
