/*
 * Moves the target by a delta in a number of parabolic hops. startWithTarget records the start
 * position. Each update computes the whole offset from the start for progress t and hands it to
 * gxPlaceRelative together with the previous position, which it updates through the pointer.
 */
#include "engine/actions/GxJumpBy.h"

#include <cmath>
#include "engine/actions/GxRelativePlacement.h"
#include "engine/scene/GxNode.h"

namespace g2d {

GxJumpBy::GxJumpBy() : m_height(0.0f), m_nJumps(0) {}

GxJumpBy* GxJumpBy::create(float duration, const GxPoint& position, float height, unsigned int jumps)
{
    GxJumpBy* action = new GxJumpBy();
    if (!action->initWithDuration(duration, position, height, jumps)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

bool GxJumpBy::initWithDuration(float duration, const GxPoint& position, float height, unsigned int jumps)
{
    // The base init's result is ignored, so this always returns true.
    GxActionInterval::initWithDuration(duration);
    m_delta = position;
    m_height = height;
    m_nJumps = jumps;
    return true;
}

GxObject* GxJumpBy::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxJumpBy* copy = nullptr;
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxJumpBy*>(zone->m_pCopyObject);
    } else {
        copy = new GxJumpBy();
        zone = newZone = new GxZone(copy);
    }
    GxActionInterval::copyWithZone(zone);
    copy->initWithDuration(m_fDuration, m_delta, m_height, m_nJumps);
    delete newZone;
    return copy;
}

void GxJumpBy::startWithTarget(GxNode* target)
{
    GxActionInterval::startWithTarget(target);
    m_previousPos = m_startPosition = target->getPosition();
}

void GxJumpBy::update(float t)
{
    if (!m_pTarget)
        return;
    // frac is the progress within the current hop. With zero jumps, frac stays 0 and the path is a
    // straight line.
    const float frac = fmodf(t * m_nJumps, 1.0f);
    // The parabola 4·frac·(1−frac) peaks at 1 when frac=0.5. Example: with 2 jumps, height 50 and
    // t=0.25, the hop adds 50 to y. At t=0.5 the hop adds 0.
    float y = m_height * 4 * frac * (1 - frac);
    y += m_delta.y * t;
    const float x = m_delta.x * t;
    gxPlaceRelative(m_pTarget, &m_startPosition, &m_previousPos, GxPoint(x, y));
}

GxFiniteTimeAction* GxJumpBy::reverse()
{
    // The reverse keeps the height and the jump count and negates only the delta.
    return create(m_fDuration, GxPoint(-m_delta.x, -m_delta.y), m_height, m_nJumps);
}

}  // namespace g2d
