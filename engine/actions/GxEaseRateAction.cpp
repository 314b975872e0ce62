/*
 * Implements the rate-carrying ease base: create and initWithAction set up the inner action and
 * then store the rate, and copyWithZone and reverse pass the rate on, the reverse as its
 * reciprocal.
 */
#include "engine/actions/GxEaseRateAction.h"

namespace g2d {

GxEaseRateAction* GxEaseRateAction::create(GxActionInterval* action, float rate)
{
    GxEaseRateAction* ease = new GxEaseRateAction();
    if (!ease->initWithAction(action, rate)) {
        delete ease;
        return nullptr;
    }
    ease->autorelease();
    return ease;
}

bool GxEaseRateAction::initWithAction(GxActionInterval* action, float rate)
{
    // The rate is stored only after the base accepts the action; on failure it stays at the
    // constructor's 0.
    if (!GxActionEase::initWithAction(action))
        return false;
    m_fRate = rate;
    return true;
}

GxObject* GxEaseRateAction::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxEaseRateAction* copy = nullptr;
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxEaseRateAction*>(zone->m_pCopyObject);
    } else {
        copy = new GxEaseRateAction();
        newZone = new GxZone(copy);
    }
    // Only the plain ease runs the interval copy, so only its copies keep the tag.
    copy->initWithAction(static_cast<GxActionInterval*>(m_pInner->copy()->autorelease()), m_fRate);
    delete newZone;
    return copy;
}

GxFiniteTimeAction* GxEaseRateAction::reverse()
{
    return GxEaseRateAction::create(innerReverse(), 1.0f / m_fRate);
}

}  // namespace g2d
