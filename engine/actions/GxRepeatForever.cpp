/*
 * Loops an interval action without end by overriding step instead of update. Each step passes dt
 * to the inner action; once that is done, it is restarted and the overshoot is carried into the
 * new run. isDone is never true. The inner action is retained and released on destruction.
 */
#include "engine/actions/GxRepeatForever.h"

namespace g2d {

GxRepeatForever::GxRepeatForever() : m_pInnerAction(nullptr) {}

GxRepeatForever::~GxRepeatForever()
{
    if (m_pInnerAction)
        m_pInnerAction->release();
}

GxRepeatForever* GxRepeatForever::create(GxActionInterval* action)
{
    GxRepeatForever* repeat = new GxRepeatForever();
    repeat->initWithAction(action);
    repeat->autorelease();
    return repeat;
}

bool GxRepeatForever::initWithAction(GxActionInterval* action)
{
    // Retained before the old one is released, so passing the same action again keeps it alive.
    action->retain();
    if (m_pInnerAction)
        m_pInnerAction->release();
    m_pInnerAction = action;
    return true;
}

GxObject* GxRepeatForever::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxRepeatForever* copy = nullptr;
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxRepeatForever*>(zone->m_pCopyObject);
    } else {
        copy = new GxRepeatForever();
        zone = newZone = new GxZone(copy);
    }
    GxActionInterval::copyWithZone(zone);
    // Copies the inner action so that each repeat has its own running state.
    copy->initWithAction(static_cast<GxActionInterval*>(m_pInnerAction->copy()->autorelease()));
    delete newZone;
    return copy;
}

void GxRepeatForever::update(float t) {}

bool GxRepeatForever::isDone()
{
    return false;
}

void GxRepeatForever::startWithTarget(GxNode* target)
{
    GxActionInterval::startWithTarget(target);
    m_pInnerAction->startWithTarget(target);
}

void GxRepeatForever::step(float dt)
{
    m_pInnerAction->step(dt);
    if (m_pInnerAction->isDone()) {
        // The time past the run's end. Example: a duration of 1 with 1.03 elapsed carries 0.03.
        const float diff = m_pInnerAction->getElapsed() - m_pInnerAction->getDuration();
        m_pInnerAction->startWithTarget(m_pTarget);
        // The restart's first tick counts no time; the overshoot is then added.
        m_pInnerAction->step(0.0f);
        m_pInnerAction->step(diff);
    }
}

GxFiniteTimeAction* GxRepeatForever::reverse()
{
    // Without a reverse of the inner action there is nothing to loop, so null passes through.
    GxFiniteTimeAction* inner = m_pInnerAction->reverse();
    if (!inner)
        return nullptr;
    return create(static_cast<GxActionInterval*>(inner));
}

}  // namespace g2d
