/*
 * Feeds the inner action a decaying sine that swings below 0 before rising to 1, with the stored
 * period setting the swing length; its reverse is the elastic out ease with the same period.
 */
#include "engine/actions/GxEaseElasticIn.h"

#include <cmath>

#include "engine/actions/GxEaseElasticOut.h"

namespace g2d {

GxEaseElasticIn* GxEaseElasticIn::create(GxActionInterval* action, float period)
{
    GxEaseElasticIn* ease = new GxEaseElasticIn();
    if (!ease->initWithAction(action, period)) {
        delete ease;
        return nullptr;
    }
    ease->autorelease();
    return ease;
}

GxObject* GxEaseElasticIn::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxEaseElasticIn* copy = nullptr;
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxEaseElasticIn*>(zone->m_pCopyObject);
    } else {
        copy = new GxEaseElasticIn();
        newZone = new GxZone(copy);
    }
    // Only the plain ease runs the interval copy, so only its copies keep the tag.
    copy->initWithAction(static_cast<GxActionInterval*>(m_pInner->copy()->autorelease()), m_fPeriod);
    delete newZone;
    return copy;
}

void GxEaseElasticIn::update(float t)
{
    // The ends are passed through exactly, since the formula reaches them only up to float error.
    if (t == 0.0f || t == 1.0f) {
        m_pInner->update(t);
        return;
    }
    const float s = m_fPeriod / 4.0f;
    const float u = t - 1.0f;
    // With period 0.3, s is 0.075 and t = 0.5 gives u = -0.5, 2^-5 = 0.03125 and a sine of 0.5, so
    // the inner action gets -0.015625, just below its start.
    m_pInner->update(-powf(2.0f, 10.0f * u) * sinf((u - s) * kGxPi * 2.0f / m_fPeriod));
}

GxFiniteTimeAction* GxEaseElasticIn::reverse()
{
    return GxEaseElasticOut::create(innerReverse(), m_fPeriod);
}

}  // namespace g2d
