/*
 * Reports a float moving between two ends, with a key, to a target that implements
 * GxActionTweenDelegate. Each start stores the span between the ends, and each update reports a
 * value along that span. Copies and reverses are built through initWithDuration.
 */
#include "engine/actions/GxActionTween.h"

#include "engine/scene/GxNode.h"

namespace g2d {

GxActionTween::GxActionTween() : m_fFrom(0.0f), m_fTo(0.0f), m_fDelta(0.0f) {}

GxActionTween* GxActionTween::create(float duration, const char* key, float from, float to)
{
    GxActionTween* tween = new GxActionTween();
    if (!tween->initWithDuration(duration, key, from, to)) {
        delete tween;
        return nullptr;
    }
    tween->autorelease();
    return tween;
}

bool GxActionTween::initWithDuration(float duration, const char* key, float from, float to)
{
    if (!GxActionInterval::initWithDuration(duration))
        return false;
    // A null key becomes an empty key rather than being stored as null.
    m_strKey = key ? key : "";
    m_fTo = to;
    m_fFrom = from;
    return true;
}

GxObject* GxActionTween::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxActionTween* copy = nullptr;
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxActionTween*>(zone->m_pCopyObject);
    } else {
        copy = new GxActionTween();
        zone = newZone = new GxZone(copy);
    }
    GxActionInterval::copyWithZone(zone);
    // The copy reuses the duration, key and ends; its span is recomputed when it starts.
    copy->initWithDuration(m_fDuration, m_strKey.c_str(), m_fFrom, m_fTo);
    // newZone is null when the caller supplied the zone, so only a zone made here is deleted.
    delete newZone;
    return copy;
}

void GxActionTween::startWithTarget(GxNode* target)
{
    GxActionInterval::startWithTarget(target);
    // Taken at each start. Example: from 10 to 30 gives a span of 20, and at t = 0.25 update
    // reports 30 - 20 * 0.75 = 15.
    m_fDelta = m_fTo - m_fFrom;
}

void GxActionTween::update(float t)
{
    // Computed back from the end value, so that t = 1 reports exactly the end value.
    if (GxActionTweenDelegate* delegate = dynamic_cast<GxActionTweenDelegate*>(m_pTarget))
        delegate->updateTweenValue(m_fTo - m_fDelta * (1.0f - t), m_strKey.c_str());
}

GxFiniteTimeAction* GxActionTween::reverse()
{
    return create(m_fDuration, m_strKey.c_str(), m_fTo, m_fFrom);
}

}  // namespace g2d
