/*
 * Feeds the inner action an elastic curve over both halves of the progress, folding t into v = 2t
 * - 1 and choosing the branch by its sign; the reverse is the same ease with the stored period.
 */
#include "engine/actions/GxEaseElasticInOut.h"

#include <cmath>

namespace g2d {

GxEaseElasticInOut* GxEaseElasticInOut::create(GxActionInterval* action, float period)
{
    GxEaseElasticInOut* ease = new GxEaseElasticInOut();
    if (!ease->initWithAction(action, period)) {
        delete ease;
        return nullptr;
    }
    ease->autorelease();
    return ease;
}

GxObject* GxEaseElasticInOut::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxEaseElasticInOut* copy = nullptr;
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxEaseElasticInOut*>(zone->m_pCopyObject);
    } else {
        copy = new GxEaseElasticInOut();
        newZone = new GxZone(copy);
    }
    // Only the plain ease runs the interval copy, so only its copies keep the tag.
    copy->initWithAction(static_cast<GxActionInterval*>(m_pInner->copy()->autorelease()), m_fPeriod);
    delete newZone;
    return copy;
}

void GxEaseElasticInOut::update(float t)
{
    if (t == 0.0f || t == 1.0f) {
        m_pInner->update(t);
        return;
    }
    const float u = t * 2.0f;
    if (m_fPeriod == 0.0f) {
        // Evaluated in single precision: 0.45000002, one step above the float nearest 0.45.
        m_fPeriod = 0.3f * 1.5f;
    }
    // s is a quarter period, so at v = 0 the sine argument is -pi/2 and the second branch gives 1
    // - 0.5 = 0.5, the midpoint.
    const float s = m_fPeriod / 4.0f;
    const float v = u - 1.0f;
    // With period 0.45, t = 0.25 gives v = -0.5, 2^-5 = 0.03125 and sin(-0.72 pi) of about -0.77,
    // so the inner action gets about 0.012.
    if (v < 0.0f)
        m_pInner->update(-0.5f * powf(2.0f, 10.0f * v) * sinf((v - s) * kGxPi * 2.0f / m_fPeriod));
    else
        m_pInner->update(powf(2.0f, -10.0f * v) * sinf((v - s) * kGxPi * 2.0f / m_fPeriod) * 0.5f + 1.0f);
}

GxFiniteTimeAction* GxEaseElasticInOut::reverse()
{
    return GxEaseElasticInOut::create(innerReverse(), m_fPeriod);
}

}  // namespace g2d
