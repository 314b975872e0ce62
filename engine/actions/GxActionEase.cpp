/*
 * Holds one inner interval action through a single retained reference, which the destructor
 * releases and which initWithAction releases when it replaces the action. The wrapper and its
 * inner action share the target and the duration, so both reach the end of their time together.
 */
#include "engine/actions/GxActionEase.h"

namespace g2d {

GxActionEase::GxActionEase() : m_pInner(nullptr) {}

GxActionEase::~GxActionEase()
{
    if (m_pInner)
        m_pInner->release();
}

GxActionEase* GxActionEase::create(GxActionInterval* action)
{
    GxActionEase* ease = new GxActionEase();
    // A failed init deletes the object directly, since it was never autoreleased.
    if (!ease->initWithAction(action)) {
        delete ease;
        return nullptr;
    }
    ease->autorelease();
    return ease;
}

bool GxActionEase::initWithAction(GxActionInterval* action)
{
    // A null action has no duration to take; refused rather than read.
    if (!action)
        return false;
    if (!GxActionInterval::initWithDuration(action->getDuration()))
        return false;
    // The new reference first, so that the same action again survives.
    action->retain();
    if (m_pInner)
        m_pInner->release();
    m_pInner = action;
    return true;
}

GxObject* GxActionEase::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxActionEase* copy = nullptr;
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxActionEase*>(zone->m_pCopyObject);
    } else {
        copy = new GxActionEase();
        zone = newZone = new GxZone(copy);
    }
    GxActionInterval::copyWithZone(zone);
    // copy() returns one reference, and the autorelease balances it, so the retain in
    // initWithAction is the reference the copy keeps.
    copy->initWithAction(static_cast<GxActionInterval*>(m_pInner->copy()->autorelease()));
    delete newZone;
    return copy;
}

void GxActionEase::update(float t)
{
    m_pInner->update(t);
}

void GxActionEase::startWithTarget(GxNode* target)
{
    GxActionInterval::startWithTarget(target);
    // The inner action is given the same target that the base has just stored.
    m_pInner->startWithTarget(m_pTarget);
}

void GxActionEase::stop()
{
    m_pInner->stop();
    GxActionInterval::stop();
}

GxFiniteTimeAction* GxActionEase::reverse()
{
    // The result is null when the inner action has no interval reverse, because create refuses a
    // null action.
    return GxActionEase::create(innerReverse());
}

GxActionInterval* GxActionEase::getInnerAction()
{
    return m_pInner;
}

GxActionInterval* GxActionEase::innerReverse()
{
    return dynamic_cast<GxActionInterval*>(m_pInner->reverse());
}

}  // namespace g2d
