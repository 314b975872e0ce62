/*
 * Turns a node by a relative angle on each axis. startWithTarget records the node's current X and
 * Y rotations, and update adds the angle times progress t to them, so t = 1 lands on start plus
 * angle. create builds, initializes and autoreleases an action, and reverse builds a fresh action
 * with both angles negated.
 */
#include "engine/actions/GxRotateBy.h"

#include "engine/scene/GxNode.h"

namespace g2d {

GxRotateBy::GxRotateBy() : m_fAngleX(0.0f), m_fStartAngleX(0.0f), m_fAngleY(0.0f), m_fStartAngleY(0.0f) {}

GxRotateBy* GxRotateBy::create(float duration, float angle)
{
    GxRotateBy* action = new GxRotateBy();
    // The single angle is passed for both axes.
    if (!action->initWithDuration(duration, angle, angle)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

GxRotateBy* GxRotateBy::create(float duration, float angleX, float angleY)
{
    GxRotateBy* action = new GxRotateBy();
    if (!action->initWithDuration(duration, angleX, angleY)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

bool GxRotateBy::initWithDuration(float duration, float angle)
{
    return initWithDuration(duration, angle, angle);
}

bool GxRotateBy::initWithDuration(float duration, float angleX, float angleY)
{
    GxActionInterval::initWithDuration(duration);
    m_fAngleX = angleX;
    m_fAngleY = angleY;
    return true;
}

GxObject* GxRotateBy::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxRotateBy* copy = nullptr;
    // When a subclass copies itself, its own object arrives through the zone and only this level's
    // fields are filled in here. Otherwise a temporary zone wraps a new object and is deleted once
    // the base copy is done.
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxRotateBy*>(zone->m_pCopyObject);
    } else {
        copy = new GxRotateBy();
        zone = newZone = new GxZone(copy);
    }
    GxActionInterval::copyWithZone(zone);
    copy->initWithDuration(m_fDuration, m_fAngleX, m_fAngleY);
    delete newZone;
    return copy;
}

void GxRotateBy::startWithTarget(GxNode* target)
{
    GxActionInterval::startWithTarget(target);
    m_fStartAngleX = target->getRotationX();
    m_fStartAngleY = target->getRotationY();
}

void GxRotateBy::update(float t)
{
    if (!m_pTarget)
        return;
    // Example: start 30, angle 90, t = 0.5 gives 75.
    m_pTarget->setRotationX(m_fStartAngleX + m_fAngleX * t);
    m_pTarget->setRotationY(m_fStartAngleY + m_fAngleY * t);
}

GxFiniteTimeAction* GxRotateBy::reverse()
{
    return create(m_fDuration, -m_fAngleX, -m_fAngleY);
}

}  // namespace g2d
