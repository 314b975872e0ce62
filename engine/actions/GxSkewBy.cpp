/*
 * Skews a node by a relative amount on each axis, built on the skew-to action. startWithTarget
 * lets the base read the node's current skews, then replaces the delta with the stored amounts and
 * the end with start plus delta. reverse negates both amounts.
 */
#include "engine/actions/GxSkewBy.h"

namespace g2d {

GxSkewBy* GxSkewBy::create(float duration, float deltaSkewX, float deltaSkewY)
{
    GxSkewBy* action = new GxSkewBy();
    if (!action->initWithDuration(duration, deltaSkewX, deltaSkewY)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

bool GxSkewBy::initWithDuration(float duration, float deltaSkewX, float deltaSkewY)
{
    GxSkewTo::initWithDuration(duration, deltaSkewX, deltaSkewY);
    m_fSkewX = deltaSkewX;
    m_fSkewY = deltaSkewY;
    return true;
}

GxObject* GxSkewBy::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxSkewBy* copy = nullptr;
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxSkewBy*>(zone->m_pCopyObject);
    } else {
        copy = new GxSkewBy();
        zone = newZone = new GxZone(copy);
    }
    GxSkewTo::copyWithZone(zone);
    copy->initWithDuration(m_fDuration, m_fSkewX, m_fSkewY);
    delete newZone;
    return copy;
}

void GxSkewBy::startWithTarget(GxNode* target)
{
    GxSkewTo::startWithTarget(target);
    m_fDeltaX = m_fSkewX;
    m_fDeltaY = m_fSkewY;
    // Example: a start skew of 10 and an amount of 5 give a delta of 5 and an end of 15.
    m_fEndSkewX = m_fStartSkewX + m_fDeltaX;
    m_fEndSkewY = m_fStartSkewY + m_fDeltaY;
}

GxFiniteTimeAction* GxSkewBy::reverse()
{
    return create(m_fDuration, -m_fSkewX, -m_fSkewY);
}

}  // namespace g2d
