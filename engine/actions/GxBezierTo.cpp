/*
 * Turns an absolute Bezier curve into the relative one that GxBezierBy runs. init keeps the
 * absolute points and zeroes the relative curve, and each start subtracts the node's start
 * position from every point.
 */
#include "engine/actions/GxBezierTo.h"

namespace g2d {

GxBezierTo* GxBezierTo::create(float duration, const _gxBezierConfig& config)
{
    GxBezierTo* action = new GxBezierTo();
    if (!action->initWithDuration(duration, config)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

bool GxBezierTo::initWithDuration(float duration, const _gxBezierConfig& config)
{
    // A copy must not keep the relative curve of the start it was copied after.
    GxBezierBy::initWithDuration(duration, _gxBezierConfig());
    m_sToConfig = config;
    return true;
}

GxObject* GxBezierTo::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxBezierTo* copy = nullptr;
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxBezierTo*>(zone->m_pCopyObject);
    } else {
        copy = new GxBezierTo();
        zone = newZone = new GxZone(copy);
    }
    GxBezierBy::copyWithZone(zone);
    // The copy receives the absolute curve, so it computes its own relative curve when it starts.
    copy->initWithDuration(m_fDuration, m_sToConfig);
    delete newZone;
    return copy;
}

void GxBezierTo::startWithTarget(GxNode* target)
{
    GxBezierBy::startWithTarget(target);
    const GxPoint& s = m_startPosition;
    // Example: a start of (100, 50) and an absolute end of (160, 80) give a relative end of (60,
    // 30); both control points are shifted the same way.
    m_sConfig.controlPoint_1 = GxPoint(m_sToConfig.controlPoint_1.x - s.x, m_sToConfig.controlPoint_1.y - s.y);
    m_sConfig.controlPoint_2 = GxPoint(m_sToConfig.controlPoint_2.x - s.x, m_sToConfig.controlPoint_2.y - s.y);
    m_sConfig.endPosition = GxPoint(m_sToConfig.endPosition.x - s.x, m_sToConfig.endPosition.y - s.y);
}

}  // namespace g2d
