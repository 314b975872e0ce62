/*
 * Wraps one interval action and scales time for it. step multiplies each frame delta by the speed
 * before handing it on, while start, stop and the done check are forwarded unchanged. The inner
 * action is retained for the wrapper's life and released in the destructor or when it is replaced
 * through setInnerAction. A copy gets its own copy of the inner action with the same speed.
 */
#include "engine/actions/GxSpeed.h"

#include "engine/actions/GxActionInterval.h"

namespace g2d {

GxSpeed::GxSpeed() : m_fSpeed(0.0f), m_pInnerAction(nullptr) {}

GxSpeed::~GxSpeed()
{
    if (m_pInnerAction)
        m_pInnerAction->release();
}

GxSpeed* GxSpeed::create(GxActionInterval* action, float speed)
{
    GxSpeed* speedAction = new GxSpeed();
    if (!speedAction->initWithAction(action, speed)) {
        delete speedAction;
        return nullptr;
    }
    speedAction->autorelease();
    return speedAction;
}

bool GxSpeed::initWithAction(GxActionInterval* action, float speed)
{
    action->retain();
    m_pInnerAction = action;
    m_fSpeed = speed;
    return true;
}

void GxSpeed::setInnerAction(GxActionInterval* action)
{
    if (m_pInnerAction == action)
        return;
    if (m_pInnerAction)
        m_pInnerAction->release();
    m_pInnerAction = action;
    if (m_pInnerAction)
        m_pInnerAction->retain();
}

GxObject* GxSpeed::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxSpeed* copy = nullptr;
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxSpeed*>(zone->m_pCopyObject);
    } else {
        copy = new GxSpeed();
        zone = newZone = new GxZone(copy);
    }
    GxAction::copyWithZone(zone);
    // The inner action is copied, not shared, so the original and the copy keep separate progress
    // and can run on different targets at once.
    GxActionInterval* inner = static_cast<GxActionInterval*>(m_pInnerAction->copy());
    inner->autorelease();
    copy->initWithAction(inner, m_fSpeed);
    delete newZone;
    return copy;
}

bool GxSpeed::isDone()
{
    return m_pInnerAction->isDone();
}

void GxSpeed::startWithTarget(GxNode* target)
{
    GxAction::startWithTarget(target);
    m_pInnerAction->startWithTarget(target);
}

void GxSpeed::stop()
{
    m_pInnerAction->stop();
    GxAction::stop();
}

void GxSpeed::step(float dt)
{
    // Example: speed 2 with a frame of 0.016 seconds advances the inner action by 0.032, and speed
    // 0.5 advances it by 0.008.
    m_pInnerAction->step(dt * m_fSpeed);
}

GxSpeed* GxSpeed::reverse()
{
    // An interval action's reverse is an interval action; the base interval has none, and a speed
    // action around nothing could not run.
    GxFiniteTimeAction* inner = m_pInnerAction->reverse();
    if (!inner)
        return nullptr;
    return create(static_cast<GxActionInterval*>(inner), m_fSpeed);
}

}  // namespace g2d
