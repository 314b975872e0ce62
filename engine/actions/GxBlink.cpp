/*
 * Blinks a node by switching its visibility according to progress, and restores the visibility
 * recorded at start when the action stops; reverse returns an equal blink.
 */
#include "engine/actions/GxBlink.h"

#include <cmath>
#include "engine/scene/GxNode.h"

namespace g2d {

GxBlink::GxBlink() : m_nTimes(0), m_bOriginalState(false) {}

GxBlink* GxBlink::create(float duration, unsigned int blinks)
{
    GxBlink* action = new GxBlink();
    if (!action->initWithDuration(duration, blinks)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

bool GxBlink::initWithDuration(float duration, unsigned int blinks)
{
    GxActionInterval::initWithDuration(duration);
    m_nTimes = blinks;
    return true;
}

GxObject* GxBlink::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxBlink* copy = nullptr;
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxBlink*>(zone->m_pCopyObject);
    } else {
        copy = new GxBlink();
        zone = newZone = new GxZone(copy);
    }
    GxActionInterval::copyWithZone(zone);
    copy->initWithDuration(m_fDuration, m_nTimes);
    delete newZone;
    return copy;
}

void GxBlink::startWithTarget(GxNode* target)
{
    GxActionInterval::startWithTarget(target);
    // Recorded at every start, so stop restores the state the node had when this run began.
    m_bOriginalState = target->isVisible();
}

void GxBlink::stop()
{
    if (m_pTarget)
        m_pTarget->setVisible(m_bOriginalState);
    GxActionInterval::stop();
}

void GxBlink::update(float t)
{
    // The last frame leaves the visibility to the stop, which restores it.
    if (m_pTarget && !isDone()) {
        // Each blink takes one slice of progress, hidden in the first half and shown in the
        // second. Example: with 4 blinks the slice is 0.25, and t = 0.3 gives m = 0.05, below
        // 0.125, so the node is hidden.
        const float slice = 1.0f / m_nTimes;
        const float m = fmodf(t, slice);
        m_pTarget->setVisible(m > slice / 2);
    }
}

GxFiniteTimeAction* GxBlink::reverse()
{
    return create(m_fDuration, m_nTimes);
}

}  // namespace g2d
