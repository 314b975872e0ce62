/*
 * Moves a node along a cubic Bezier curve whose control points and end are offsets from the node's
 * start. Start records the node's position as both the start and the previous position. Each
 * update evaluates the curve per axis, with 0 as the first point, and hands the offset to
 * gxPlaceRelative together with both recorded positions. reverse builds the curve that runs back
 * from the end to the start.
 */
#include "engine/actions/GxBezierBy.h"

#include <cmath>
#include "engine/actions/GxRelativePlacement.h"
#include "engine/scene/GxNode.h"

namespace g2d {

float cubicBezierValue(float a, float b, float c, float d, float t)
{
    // Example: a = 0, b = 10, c = 20 and d = 30 at t = 0.5 give 0 + 3.75 + 7.5 + 3.75 = 15.
    return powf(1 - t, 3) * a + 3 * t * powf(1 - t, 2) * b + 3 * powf(t, 2) * (1 - t) * c + powf(t, 3) * d;
}

GxBezierBy* GxBezierBy::create(float duration, const _gxBezierConfig& config)
{
    GxBezierBy* action = new GxBezierBy();
    if (!action->initWithDuration(duration, config)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

bool GxBezierBy::initWithDuration(float duration, const _gxBezierConfig& config)
{
    GxActionInterval::initWithDuration(duration);
    m_sConfig = config;
    return true;
}

GxObject* GxBezierBy::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxBezierBy* copy = nullptr;
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxBezierBy*>(zone->m_pCopyObject);
    } else {
        copy = new GxBezierBy();
        zone = newZone = new GxZone(copy);
    }
    GxActionInterval::copyWithZone(zone);
    copy->initWithDuration(m_fDuration, m_sConfig);
    delete newZone;
    return copy;
}

void GxBezierBy::startWithTarget(GxNode* target)
{
    GxActionInterval::startWithTarget(target);
    m_previousPosition = m_startPosition = target->getPosition();
}

void GxBezierBy::update(float t)
{
    if (!m_pTarget)
        return;
    // The first point is 0 because the curve is measured from the start position.
    const float x = cubicBezierValue(0.0f, m_sConfig.controlPoint_1.x, m_sConfig.controlPoint_2.x,
                                     m_sConfig.endPosition.x, t);
    const float y = cubicBezierValue(0.0f, m_sConfig.controlPoint_1.y, m_sConfig.controlPoint_2.y,
                                     m_sConfig.endPosition.y, t);
    gxPlaceRelative(m_pTarget, &m_startPosition, &m_previousPosition, GxPoint(x, y));
}

GxFiniteTimeAction* GxBezierBy::reverse()
{
    const GxPoint& end = m_sConfig.endPosition;
    _gxBezierConfig r;
    // Every point is shifted by minus the end, so the reversed curve starts where this one ended;
    // the control points swap order so that it retraces the same path backwards.
    r.endPosition = GxPoint(-end.x, -end.y);
    r.controlPoint_1 = GxPoint(m_sConfig.controlPoint_2.x - end.x, m_sConfig.controlPoint_2.y - end.y);
    r.controlPoint_2 = GxPoint(m_sConfig.controlPoint_1.x - end.x, m_sConfig.controlPoint_1.y - end.y);
    return create(m_fDuration, r);
}

}  // namespace g2d
