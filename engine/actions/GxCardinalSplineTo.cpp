#include "engine/actions/GxCardinalSplineTo.h"

#include <algorithm>
#include <climits>

#include "engine/scene/GxNode.h"

namespace g2d {

namespace {

// The segment index of a progress: truncated toward zero, saturating instead of wrapping for
// progress values outside 0 .. 1 (eases can overshoot) and NaN.
uint32_t segmentOf(float q)
{
    if (!(q > 0.0f))
        return 0;
    if (q >= 4294967295.0f)
        return UINT32_MAX;
    return static_cast<uint32_t>(q);
}

int indexOf(uint32_t segment, int offset)
{
    return static_cast<int>(std::min<int64_t>(static_cast<int64_t>(segment) + offset, INT_MAX));
}

}  // namespace

GxCardinalSplineTo::GxCardinalSplineTo() : m_pPoints(nullptr), m_fDeltaT(0.0f), m_fTension(0.0f) {}

GxCardinalSplineTo::~GxCardinalSplineTo()
{
    if (m_pPoints)
        m_pPoints->release();
}

GxCardinalSplineTo* GxCardinalSplineTo::create(float duration, GxPointArray* points, float tension)
{
    GxCardinalSplineTo* action = new GxCardinalSplineTo();
    if (!action->initWithDuration(duration, points, tension)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

bool GxCardinalSplineTo::initWithDuration(float duration, GxPointArray* points, float tension)
{
    // One point gives no segment (an infinite segment length) and none nothing to look up.
    if (!points || points->count() < 2)
        return false;
    return assign(duration, points, tension);
}

bool GxCardinalSplineTo::assign(float duration, GxPointArray* points, float tension)
{
    if (!GxActionInterval::initWithDuration(duration))
        return false;
    setPoints(points);
    m_fTension = tension;
    return true;
}

void GxCardinalSplineTo::setPoints(GxPointArray* points)
{
    if (points)
        points->retain();
    if (m_pPoints)
        m_pPoints->release();
    m_pPoints = points;
}

GxObject* GxCardinalSplineTo::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxCardinalSplineTo* copy = nullptr;
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxCardinalSplineTo*>(zone->m_pCopyObject);
    } else {
        copy = new GxCardinalSplineTo();
        zone = newZone = new GxZone(copy);
    }
    GxActionInterval::copyWithZone(zone);
    // Not refused here: the shared array may have lost points since this action was made, and a
    // copy without an array would have nothing to start on.
    copy->assign(m_fDuration, m_pPoints, m_fTension);
    delete newZone;
    return copy;
}

void GxCardinalSplineTo::startWithTarget(GxNode* target)
{
    GxActionInterval::startWithTarget(target);
    // The array may have been shared and emptied since; the lookups clamp and stay inside it.
    m_fDeltaT = 1.0f / static_cast<float>(m_pPoints->count() - 1u);
    m_previousPosition = target->getPosition();
    m_accumulatedDiff = GxPoint(0.0f, 0.0f);
}

void GxCardinalSplineTo::update(float t)
{
    if (!m_pTarget)
        return;
    uint32_t p;
    float lt;
    if (t == 1.0f) {
        p = m_pPoints->count() - 1u;
        lt = 1.0f;
    } else {
        p = segmentOf(t / m_fDeltaT);
        lt = (t - m_fDeltaT * static_cast<float>(p)) / m_fDeltaT;
    }

    const GxPoint pp0 = m_pPoints->getControlPointAtIndex(indexOf(p, -1));
    const GxPoint pp1 = m_pPoints->getControlPointAtIndex(indexOf(p, 0));
    const GxPoint pp2 = m_pPoints->getControlPointAtIndex(indexOf(p, 1));
    const GxPoint pp3 = m_pPoints->getControlPointAtIndex(indexOf(p, 2));
    GxPoint newPos = gxCardinalSplineAt(pp0, pp1, pp2, pp3, m_fTension, lt);

    // Whatever moved the target since the last update keeps its share.
    const GxPoint& current = m_pTarget->getPosition();
    m_accumulatedDiff.x = m_accumulatedDiff.x + (current.x - m_previousPosition.x);
    m_accumulatedDiff.y = m_accumulatedDiff.y + (current.y - m_previousPosition.y);
    newPos.x = newPos.x + m_accumulatedDiff.x;
    newPos.y = newPos.y + m_accumulatedDiff.y;

    updatePosition(newPos);
}

void GxCardinalSplineTo::updatePosition(const GxPoint& newPosition)
{
    m_pTarget->setPosition(newPosition);
    m_previousPosition = newPosition;
}

GxFiniteTimeAction* GxCardinalSplineTo::reverse()
{
    return GxCardinalSplineTo::create(m_fDuration, m_pPoints->reverse(), m_fTension);
}

}  // namespace g2d
