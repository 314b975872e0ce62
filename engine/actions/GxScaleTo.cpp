/*
 * Scales a node to absolute X and Y scales over the duration. startWithTarget reads the node's
 * current scales and stores the distance to the end scales, and update adds that distance times t.
 * GxScaleBy builds on this and replaces the deltas after calling this start, so the order of its
 * steps matters.
 */
#include "engine/actions/GxScaleTo.h"

#include "engine/scene/GxNode.h"

namespace g2d {

GxScaleTo::GxScaleTo()
    : m_fStartScaleX(0.0f), m_fStartScaleY(0.0f), m_fEndScaleX(0.0f), m_fEndScaleY(0.0f), m_fDeltaX(0.0f),
      m_fDeltaY(0.0f)
{
}

GxScaleTo* GxScaleTo::create(float duration, float scale)
{
    GxScaleTo* action = new GxScaleTo();
    if (!action->initWithDuration(duration, scale, scale)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

GxScaleTo* GxScaleTo::create(float duration, float scaleX, float scaleY)
{
    GxScaleTo* action = new GxScaleTo();
    if (!action->initWithDuration(duration, scaleX, scaleY)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

bool GxScaleTo::initWithDuration(float duration, float scale)
{
    return initWithDuration(duration, scale, scale);
}

bool GxScaleTo::initWithDuration(float duration, float scaleX, float scaleY)
{
    GxActionInterval::initWithDuration(duration);
    m_fEndScaleX = scaleX;
    m_fEndScaleY = scaleY;
    return true;
}

GxObject* GxScaleTo::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxScaleTo* copy = nullptr;
    // When a subclass copies, its own object arrives through the zone and is filled in here. The
    // cast relies on that object deriving from GxScaleTo.
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxScaleTo*>(zone->m_pCopyObject);
    } else {
        copy = new GxScaleTo();
        zone = newZone = new GxZone(copy);
    }
    GxActionInterval::copyWithZone(zone);
    copy->initWithDuration(m_fDuration, m_fEndScaleX, m_fEndScaleY);
    delete newZone;
    return copy;
}

void GxScaleTo::startWithTarget(GxNode* target)
{
    GxActionInterval::startWithTarget(target);
    m_fStartScaleX = target->getScaleX();
    m_fStartScaleY = target->getScaleY();
    // Example: current 1, end 3 gives a delta of 2, so t = 0.25 sets 1.5.
    m_fDeltaX = m_fEndScaleX - m_fStartScaleX;
    m_fDeltaY = m_fEndScaleY - m_fStartScaleY;
}

void GxScaleTo::update(float t)
{
    // With no target, nothing is set.
    if (!m_pTarget)
        return;
    m_pTarget->setScaleX(m_fStartScaleX + m_fDeltaX * t);
    m_pTarget->setScaleY(m_fStartScaleY + m_fDeltaY * t);
}

}  // namespace g2d
