/*
 * Counts the elapsed time from the frame deltas and turns it into a clamped progress passed to
 * update. startWithTarget and initWithDuration both reset the elapsed time and set the first-tick
 * flag, so a restarted action begins again from t 0.
 */
#include "engine/actions/GxActionInterval.h"

#include <cfloat>
#include <cmath>

namespace g2d {

GxActionInterval::GxActionInterval() : m_fElapsed(0.0f), m_bFirstTick(false) {}

// initWithDuration always succeeds, so its result is not checked.
GxActionInterval* GxActionInterval::create(float duration)
{
    GxActionInterval* action = new GxActionInterval();
    action->initWithDuration(duration);
    action->autorelease();
    return action;
}

bool GxActionInterval::initWithDuration(float duration)
{
    m_fDuration = duration;
    // A duration of 0 would divide by zero in step.
    if (m_fDuration == 0.0f)
        m_fDuration = FLT_EPSILON;
    m_fElapsed = 0.0f;
    m_bFirstTick = true;
    return true;
}

GxObject* GxActionInterval::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxActionInterval* copy = nullptr;
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxActionInterval*>(zone->m_pCopyObject);
    } else {
        copy = new GxActionInterval();
        zone = newZone = new GxZone(copy);
    }
    GxFiniteTimeAction::copyWithZone(zone);
    copy->initWithDuration(m_fDuration);
    delete newZone;
    return copy;
}

bool GxActionInterval::isDone()
{
    return m_fElapsed >= m_fDuration;
}

void GxActionInterval::startWithTarget(GxNode* target)
{
    GxFiniteTimeAction::startWithTarget(target);
    m_fElapsed = 0.0f;
    m_bFirstTick = true;
}

// Example: duration 2 with steps of 0.5 gives t 0, then 0.25, 0.5, 0.75 and 1, after which isDone
// holds. A duration of 0, stored as FLT_EPSILON, gives t 0 on the first step and 1 on the next
// step with a positive delta.
void GxActionInterval::step(float dt)
{
    if (m_bFirstTick) {
        m_bFirstTick = false;
        m_fElapsed = 0.0f;
    } else {
        m_fElapsed += dt;
    }
    const float r = m_fElapsed / std::fmax(m_fDuration, FLT_EPSILON);
    // A NaN ratio counts as finished (progress 1), and any other ratio is clamped to the range 0
    // to 1.
    float t = std::isnan(r) ? 1.0f : std::fmax(0.0f, std::fmin(1.0f, r));
    update(t);
}

GxFiniteTimeAction* GxActionInterval::reverse()
{
    return nullptr;
}

}  // namespace g2d
