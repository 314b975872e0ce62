/*
 * Feeds the inner action a decaying sine around 1 that overshoots before settling, using the
 * period stored by the elastic base; its reverse is the elastic in ease with the same period.
 */
#include "engine/actions/GxEaseElasticOut.h"

#include <cmath>

#include "engine/actions/GxEaseElasticIn.h"

namespace g2d {

GxEaseElasticOut* GxEaseElasticOut::create(GxActionInterval* action, float period)
{
    GxEaseElasticOut* ease = new GxEaseElasticOut();
    if (!ease->initWithAction(action, period)) {
        delete ease;
        return nullptr;
    }
    ease->autorelease();
    return ease;
}

GxObject* GxEaseElasticOut::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxEaseElasticOut* copy = nullptr;
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxEaseElasticOut*>(zone->m_pCopyObject);
    } else {
        copy = new GxEaseElasticOut();
        newZone = new GxZone(copy);
    }
    // Only the plain ease runs the interval copy, so only its copies keep the tag.
    copy->initWithAction(static_cast<GxActionInterval*>(m_pInner->copy()->autorelease()), m_fPeriod);
    delete newZone;
    return copy;
}

void GxEaseElasticOut::update(float t)
{
    // Exact ends are passed through untouched; at t = 0 the formula would give 1 + sin(-pi/2) = 0
    // only up to float error.
    if (t == 0.0f || t == 1.0f) {
        m_pInner->update(t);
        return;
    }
    const float s = m_fPeriod / 4.0f;
    // With period 0.3, t = 0.5 gives 2^-5 x sin(17pi/6) + 1 = 0.03125 x 0.5 + 1 = 1.015625, past
    // the end.
    m_pInner->update(powf(2.0f, -10.0f * t) * sinf((t - s) * kGxPi * 2.0f / m_fPeriod) + 1.0f);
}

GxFiniteTimeAction* GxEaseElasticOut::reverse()
{
    return GxEaseElasticIn::create(innerReverse(), m_fPeriod);
}

}  // namespace g2d
