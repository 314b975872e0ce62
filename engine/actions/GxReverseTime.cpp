/*
 * Wraps an action and plays it backwards. It takes the inner action's duration, forwards start and
 * stop to it, and passes 1 - t at each update. The inner action is retained and released on
 * destruction. reverse returns a copy of the inner action, undoing the wrap.
 */
#include "engine/actions/GxReverseTime.h"

namespace g2d {

GxReverseTime::GxReverseTime() : m_pOther(nullptr) {}

GxReverseTime::~GxReverseTime()
{
    if (m_pOther)
        m_pOther->release();
}

GxReverseTime* GxReverseTime::create(GxFiniteTimeAction* action)
{
    GxReverseTime* reverseTime = new GxReverseTime();
    reverseTime->initWithAction(action);
    reverseTime->autorelease();
    return reverseTime;
}

bool GxReverseTime::initWithAction(GxFiniteTimeAction* action)
{
    // The duration is read once here; later changes to the inner action's duration are not
    // followed.
    initWithDuration(action->getDuration());
    // The new reference first, so that the same action again survives.
    action->retain();
    if (m_pOther)
        m_pOther->release();
    m_pOther = action;
    return true;
}

GxObject* GxReverseTime::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxReverseTime* copy = nullptr;
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxReverseTime*>(zone->m_pCopyObject);
    } else {
        copy = new GxReverseTime();
        zone = newZone = new GxZone(copy);
    }
    GxActionInterval::copyWithZone(zone);
    // Copies the inner action so that the two wrappers do not share its running state.
    copy->initWithAction(static_cast<GxFiniteTimeAction*>(m_pOther->copy()->autorelease()));
    delete newZone;
    return copy;
}

void GxReverseTime::update(float t)
{
    if (m_pOther)
        m_pOther->update(1.0f - t);
}

void GxReverseTime::startWithTarget(GxNode* target)
{
    GxActionInterval::startWithTarget(target);
    // The wrapper starts first, then the inner action on the same target.
    m_pOther->startWithTarget(target);
}

void GxReverseTime::stop()
{
    // The inner action stops before the wrapper does.
    m_pOther->stop();
    GxActionInterval::stop();
}

GxFiniteTimeAction* GxReverseTime::reverse()
{
    return static_cast<GxFiniteTimeAction*>(m_pOther->copy()->autorelease());
}

}  // namespace g2d
