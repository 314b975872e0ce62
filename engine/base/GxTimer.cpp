/*
 * Timers add up the deltas their scheduler passes to update. Once the delay or interval has
 * elapsed, they call the target's selector and/or the registered script engine's handler with the
 * elapsed time. An elapsed value of -1 marks a timer that has not started yet. A timer with a
 * finite repeat unschedules its selector through the director's scheduler after its last call.
 */
#include "engine/base/GxTimer.h"

#include "engine/base/GxScriptSupport.h"
#include "engine/director/GxDirector.h"
#include "engine/scene/GxScheduler.h"

namespace g2d {

GxTimer::GxTimer()
    : m_pTarget(nullptr),
      m_fElapsed(-1.0f),
      m_bRunForever(false),
      m_bUseDelay(false),
      m_uTimesExecuted(0),
      m_uRepeat(0),
      m_fDelay(0.0f),
      m_fInterval(0.0f),
      m_pfnSelector(nullptr),
      m_nScriptHandler(0)
{
}

GxTimer* GxTimer::timerWithTarget(GxObject* target, ScheduleSelector selector)
{
    return timerWithTarget(target, selector, 0.0f);
}

GxTimer* GxTimer::timerWithTarget(GxObject* target, ScheduleSelector selector, float seconds)
{
    GxTimer* timer = new GxTimer();
    timer->initWithTarget(target, selector, seconds, kGxRepeatForever, 0.0f);
    timer->autorelease();
    return timer;
}

GxTimer* GxTimer::timerWithScriptHandler(int handler, float seconds)
{
    GxTimer* timer = new GxTimer();
    timer->initWithScriptHandler(handler, seconds);
    timer->autorelease();
    return timer;
}

bool GxTimer::initWithTarget(GxObject* target, ScheduleSelector selector)
{
    return initWithTarget(target, selector, 0.0f, kGxRepeatForever, 0.0f);
}

bool GxTimer::initWithTarget(GxObject* target, ScheduleSelector selector, float seconds, unsigned int repeat,
                             float delay)
{
    m_pTarget = target;
    m_pfnSelector = selector;
    m_fElapsed = -1.0f;
    m_fInterval = seconds;
    m_fDelay = delay;
    m_bUseDelay = delay > 0.0f;
    m_uRepeat = repeat;
    m_bRunForever = repeat == kGxRepeatForever;
    return true;
}

bool GxTimer::initWithScriptHandler(int handler, float seconds)
{
    // Target, selector and repeat keep the constructor's values, so m_bRunForever is false and
    // update takes the counting path, where the self-unschedule is skipped for lack of a target.
    m_nScriptHandler = handler;
    m_fInterval = seconds;
    m_fElapsed = -1.0f;
    return true;
}

void GxTimer::fire()
{
    // The argument is the accumulated elapsed time, at least the interval or delay, not the last
    // frame's delta.
    if (m_pTarget && m_pfnSelector)
        (m_pTarget->*m_pfnSelector)(m_fElapsed);
    if (m_nScriptHandler) {
        GxScriptEngineProtocol* engine = GxScriptEngineManager::sharedManager()->getScriptEngine();
        if (engine)
            engine->runScheduledHandler(m_nScriptHandler, m_fElapsed, nullptr);
    }
}

void GxTimer::update(float dt)
{
    if (m_fElapsed == -1.0f) {
        // The first update only starts the timer; its delta is not counted.
        m_fElapsed = 0.0f;
        m_uTimesExecuted = 0;
        return;
    }
    // Any overshoot is dropped: with interval 0.5 and steps of 0.2 the timer fires at 0.6 and
    // restarts from 0, not 0.1.
    if (m_bRunForever && !m_bUseDelay) {
        m_fElapsed += dt;
        if (m_fElapsed >= m_fInterval) {
            fire();
            m_fElapsed = 0.0f;
        }
        return;
    }
    // Counting path: with repeat 2, no delay and interval 1, the timer fires each time elapsed
    // reaches 1. After the third call the count 3 exceeds 2, so repeat + 1 calls are made before
    // it unschedules itself.
    m_fElapsed += dt;
    if (m_bUseDelay) {
        if (m_fElapsed >= m_fDelay) {
            fire();
            // Here the overshoot is kept and counts toward the first interval.
            m_fElapsed -= m_fDelay;
            m_uTimesExecuted += 1;
            m_bUseDelay = false;
        }
    } else if (m_fElapsed >= m_fInterval) {
        fire();
        m_fElapsed = 0.0f;
        m_uTimesExecuted += 1;
    }
    // Without a target or a selector (script-handler timers) the unschedule could find nothing;
    // skipping it also keeps such timers from creating the director.
    if (!m_bRunForever && m_uTimesExecuted > m_uRepeat && m_pTarget && m_pfnSelector)
        GxDirector::sharedDirector()->getScheduler()->unscheduleSelector(m_pfnSelector, m_pTarget);
}

}  // namespace g2d
