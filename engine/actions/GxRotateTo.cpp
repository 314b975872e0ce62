/*
 * Turns a node to an absolute angle on each axis by the shorter direction. startWithTarget reduces
 * the node's current rotation into one turn and stores the signed difference to the destination,
 * folded into -180..180. update then sets start plus difference times t. Construction and copying
 * follow the same create, init and zone pattern as the other interval actions.
 */
#include "engine/actions/GxRotateTo.h"

#include <cmath>
#include "engine/scene/GxNode.h"

namespace g2d {

GxRotateTo::GxRotateTo()
    : m_fDstAngleX(0.0f), m_fStartAngleX(0.0f), m_fDiffAngleX(0.0f), m_fDstAngleY(0.0f), m_fStartAngleY(0.0f),
      m_fDiffAngleY(0.0f)
{
}

GxRotateTo* GxRotateTo::create(float duration, float angle)
{
    GxRotateTo* action = new GxRotateTo();
    if (!action->initWithDuration(duration, angle, angle)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

GxRotateTo* GxRotateTo::create(float duration, float angleX, float angleY)
{
    GxRotateTo* action = new GxRotateTo();
    if (!action->initWithDuration(duration, angleX, angleY)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

bool GxRotateTo::initWithDuration(float duration, float angle)
{
    return initWithDuration(duration, angle, angle);
}

bool GxRotateTo::initWithDuration(float duration, float angleX, float angleY)
{
    GxActionInterval::initWithDuration(duration);
    m_fDstAngleX = angleX;
    m_fDstAngleY = angleY;
    return true;
}

GxObject* GxRotateTo::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxRotateTo* copy = nullptr;
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxRotateTo*>(zone->m_pCopyObject);
    } else {
        copy = new GxRotateTo();
        zone = newZone = new GxZone(copy);
    }
    GxActionInterval::copyWithZone(zone);
    copy->initWithDuration(m_fDuration, m_fDstAngleX, m_fDstAngleY);
    delete newZone;
    return copy;
}

namespace {
// The start angle reduced into one turn (sign kept), and the difference taken the short way:
// above 180 turns back by a full turn, below -180 forward (exactly 180 stays).
void shortTurn(float current, float destination, float* start, float* diff)
{
    *start = fmodf(current, 360.0f);
    *diff = destination - *start;
    // Example: current 10, destination 350 gives a difference of 340, which becomes -20, so the
    // node turns back 20 degrees instead of forward 340.
    if (*diff > 180.0f)
        *diff -= 360.0f;
    // Example: current 350, destination 10 gives start 350 and difference -340, which becomes 20.
    // A current of -370 gives a start of -10, because fmodf keeps the sign.
    if (*diff < -180.0f)
        *diff += 360.0f;
}
}  // namespace

void GxRotateTo::startWithTarget(GxNode* target)
{
    GxActionInterval::startWithTarget(target);
    // Each axis is reduced and folded on its own, so X and Y can turn in opposite directions.
    shortTurn(target->getRotationX(), m_fDstAngleX, &m_fStartAngleX, &m_fDiffAngleX);
    shortTurn(target->getRotationY(), m_fDstAngleY, &m_fStartAngleY, &m_fDiffAngleY);
}

void GxRotateTo::update(float t)
{
    if (!m_pTarget)
        return;
    // At t = 1 the node holds start plus difference, which may differ from the destination by
    // whole turns: a destination of 380 from 0 ends at 20.
    m_pTarget->setRotationX(m_fStartAngleX + m_fDiffAngleX * t);
    m_pTarget->setRotationY(m_fStartAngleY + m_fDiffAngleY * t);
}

}  // namespace g2d
