/*
 * Eases a node's X and Y skew from its start value toward end angles. initWithDuration stores the
 * end skews. startWithTarget must run before update, because it reads the target's current skew,
 * reduces it, and stores the start and the shortest signed delta. update then writes start plus
 * delta times progress. create and copyWithZone both go through initWithDuration, so a copy
 * carries only the duration and end skews and works out its own start when it is started.
 */
#include "engine/actions/GxSkewTo.h"

#include <cmath>
#include "engine/scene/GxNode.h"

namespace g2d {

GxSkewTo::GxSkewTo()
    : m_fSkewX(0.0f), m_fSkewY(0.0f), m_fStartSkewX(0.0f), m_fStartSkewY(0.0f), m_fEndSkewX(0.0f), m_fEndSkewY(0.0f),
      m_fDeltaX(0.0f), m_fDeltaY(0.0f)
{
}

GxSkewTo* GxSkewTo::create(float duration, float skewX, float skewY)
{
    GxSkewTo* action = new GxSkewTo();
    if (!action->initWithDuration(duration, skewX, skewY)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

bool GxSkewTo::initWithDuration(float duration, float skewX, float skewY)
{
    GxActionInterval::initWithDuration(duration);
    m_fEndSkewX = skewX;
    m_fEndSkewY = skewY;
    return true;
}

GxObject* GxSkewTo::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxSkewTo* copy = nullptr;
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxSkewTo*>(zone->m_pCopyObject);
    } else {
        copy = new GxSkewTo();
        zone = newZone = new GxZone(copy);
    }
    GxActionInterval::copyWithZone(zone);
    copy->initWithDuration(m_fDuration, m_fEndSkewX, m_fEndSkewY);
    delete newZone;
    return copy;
}

namespace {
// Folds a difference once into the range -180 to 180: 270 becomes -90 and -200 becomes 160.
float shortestDelta(float delta)
{
    if (delta > 180.0f)
        delta -= 360.0f;
    if (delta < -180.0f)
        delta += 360.0f;
    return delta;
}
}  // namespace

void GxSkewTo::startWithTarget(GxNode* target)
{
    GxActionInterval::startWithTarget(target);
    // Example: an X skew of 200 reduces to 20. With an end of 350 the delta of 330 folds to -30,
    // so update(0.5) writes 5.
    m_fStartSkewX = fmodf(target->getSkewX(), 180.0f);
    m_fDeltaX = shortestDelta(m_fEndSkewX - m_fStartSkewX);
    m_fStartSkewY = fmodf(target->getSkewY(), 360.0f);
    m_fDeltaY = shortestDelta(m_fEndSkewY - m_fStartSkewY);
}

void GxSkewTo::update(float t)
{
    if (!m_pTarget)
        return;
    m_pTarget->setSkewX(m_fStartSkewX + m_fDeltaX * t);
    m_pTarget->setSkewY(m_fStartSkewY + m_fDeltaY * t);
}

}  // namespace g2d
