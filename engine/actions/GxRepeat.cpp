/*
 * Runs an inner action a counted number of times within a duration equal to the inner duration
 * times the count. startWithTarget sets the first boundary. update closes each run it passes with
 * update(1), stop and a restart. isDone compares finished runs with the stored count. The repeat
 * holds a retain on the inner action until destruction.
 */
#include "engine/actions/GxRepeat.h"

#include <cmath>

#include "engine/actions/GxActionInstant.h"

namespace g2d {

GxRepeat::GxRepeat()
    : m_uTimes(0), m_uTotal(0), m_fNextDt(0.0f), m_bActionInstant(false), m_pInnerAction(nullptr)
{
}

GxRepeat::~GxRepeat()
{
    if (m_pInnerAction)
        m_pInnerAction->release();
}

GxRepeat* GxRepeat::create(GxFiniteTimeAction* action, unsigned int times)
{
    GxRepeat* repeat = new GxRepeat();
    repeat->initWithAction(action, times);
    repeat->autorelease();
    return repeat;
}

bool GxRepeat::initWithAction(GxFiniteTimeAction* action, unsigned int times)
{
    // Example: an inner duration of 0.5 s and 4 times give 2 s.
    initWithDuration(action->getDuration() * times);
    m_uTimes = times;
    // Retained before the old action is released, so re-initialising with the same action keeps it
    // alive.
    action->retain();
    if (m_pInnerAction)
        m_pInnerAction->release();
    m_pInnerAction = action;
    m_bActionInstant = dynamic_cast<GxActionInstant*>(action) != nullptr;
    // An instant action runs once less than the count; a count of 0 stays 0 (done at once)
    // instead of wrapping to about four billion runs in one frame.
    if (m_bActionInstant && m_uTimes > 0)
        m_uTimes -= 1;
    m_uTotal = 0;
    return true;
}

unsigned int GxRepeat::countGiven() const
{
    // Counts 0 and 1 of an instant action both store 0 and behave alike.
    return m_bActionInstant ? m_uTimes + 1 : m_uTimes;
}

GxObject* GxRepeat::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxRepeat* copy = nullptr;
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxRepeat*>(zone->m_pCopyObject);
    } else {
        copy = new GxRepeat();
        zone = newZone = new GxZone(copy);
    }
    GxActionInterval::copyWithZone(zone);
    // The inner action is copied so that copies do not share its running state. countGiven undoes
    // the instant decrement, which initWithAction then applies once again.
    copy->initWithAction(static_cast<GxFiniteTimeAction*>(m_pInnerAction->copy()->autorelease()), countGiven());
    delete newZone;
    return copy;
}

void GxRepeat::startWithTarget(GxNode* target)
{
    m_uTotal = 0;
    // The share of the total taken by one run. Example: 0.5 s of 2 s puts the first boundary at
    // 0.25.
    m_fNextDt = m_pInnerAction->getDuration() / m_fDuration;
    GxActionInterval::startWithTarget(target);
    m_pInnerAction->startWithTarget(target);
}

void GxRepeat::stop()
{
    m_pInnerAction->stop();
    GxActionInterval::stop();
}

void GxRepeat::update(float t)
{
    if (t >= m_fNextDt) {
        const float share = m_pInnerAction->getDuration() / m_fDuration;
        // Strictly greater: a t exactly on a boundary does not close that run here. Example: with
        // share 0.25, a jump from t 0.2 to 0.6 closes the runs at 0.25 and 0.5 and moves the
        // boundary to 0.75.
        while (t > m_fNextDt && m_uTotal < m_uTimes) {
            m_pInnerAction->update(1.0f);
            m_uTotal++;
            m_pInnerAction->stop();
            m_pInnerAction->startWithTarget(m_pTarget);
            m_fNextDt += share;
        }
        // At the end the last run is counted even when the loop did not close it, so isDone can
        // become true.
        if (t >= 1.0f && m_uTotal < m_uTimes)
            m_uTotal++;
        if (!m_bActionInstant) {
            if (m_uTotal == m_uTimes) {
                m_pInnerAction->update(1.0f);
                m_pInnerAction->stop();
            } else {
                m_pInnerAction->update(t - (m_fNextDt - share));
            }
        }
    } else {
        // Before the first boundary the local progress is t times the count, wrapped to below 1.
        // Example: t 0.1 with 4 times gives 0.4.
        m_pInnerAction->update(fmodf(t * m_uTimes, 1.0f));
    }
}

bool GxRepeat::isDone()
{
    return m_uTotal == m_uTimes;
}

GxFiniteTimeAction* GxRepeat::reverse()
{
    // Without a reverse of the inner action there is no repeat to build.
    GxFiniteTimeAction* inner = m_pInnerAction->reverse();
    if (!inner)
        return nullptr;
    return create(inner, countGiven());
}

}  // namespace g2d
