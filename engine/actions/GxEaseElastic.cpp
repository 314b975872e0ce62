/*
 * Holds the period shared by the elastic eases: create and initWithAction store it after the base
 * ease is set up, copyWithZone carries it into the copy, and callers of reverse must check for
 * nullptr.
 */
#include "engine/actions/GxEaseElastic.h"

namespace g2d {

GxEaseElastic* GxEaseElastic::create(GxActionInterval* action, float period)
{
    GxEaseElastic* ease = new GxEaseElastic();
    if (!ease->initWithAction(action, period)) {
        delete ease;
        return nullptr;
    }
    ease->autorelease();
    return ease;
}

bool GxEaseElastic::initWithAction(GxActionInterval* action, float period)
{
    // If the base init fails, the period keeps its constructor value of 0 and false is returned.
    if (!GxActionEase::initWithAction(action))
        return false;
    m_fPeriod = period;
    return true;
}

GxObject* GxEaseElastic::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxEaseElastic* copy = nullptr;
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxEaseElastic*>(zone->m_pCopyObject);
    } else {
        copy = new GxEaseElastic();
        newZone = new GxZone(copy);
    }
    // Only the plain ease runs the interval copy, so only its copies keep the tag.
    copy->initWithAction(static_cast<GxActionInterval*>(m_pInner->copy()->autorelease()), m_fPeriod);
    delete newZone;
    return copy;
}

GxFiniteTimeAction* GxEaseElastic::reverse()
{
    return nullptr;
}

}  // namespace g2d
