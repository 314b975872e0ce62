/*
 * Fades opacity linearly. startWithTarget reads the target's current opacity as the start value,
 * and update interpolates from it to the stored end opacity. A target without the
 * colour-and-opacity interface is never touched, and m_fromOpacity keeps whatever value it held
 * before.
 */
#include "engine/actions/GxFadeTo.h"

#include "engine/actions/GxColorActionByte.h"
#include "engine/scene/GxNode.h"
#include "engine/scene/GxRGBAProtocol.h"

namespace g2d {

GxFadeTo::GxFadeTo() : m_toOpacity(0), m_fromOpacity(0) {}

GxFadeTo* GxFadeTo::create(float duration, uint8_t opacity)
{
    GxFadeTo* action = new GxFadeTo();
    if (!action->initWithDuration(duration, opacity)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

bool GxFadeTo::initWithDuration(float duration, uint8_t opacity)
{
    // The base init's result is ignored, so this always returns true.
    GxActionInterval::initWithDuration(duration);
    m_toOpacity = opacity;
    return true;
}

GxObject* GxFadeTo::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxFadeTo* copy = nullptr;
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxFadeTo*>(zone->m_pCopyObject);
    } else {
        copy = new GxFadeTo();
        zone = newZone = new GxZone(copy);
    }
    GxActionInterval::copyWithZone(zone);
    // The copy gets only the end opacity. Its start opacity is read again when the copy starts.
    copy->initWithDuration(m_fDuration, m_toOpacity);
    delete newZone;
    return copy;
}

void GxFadeTo::startWithTarget(GxNode* target)
{
    GxActionInterval::startWithTarget(target);
    if (GxRGBAProtocol* rgba = dynamic_cast<GxRGBAProtocol*>(target))
        m_fromOpacity = rgba->getOpacity();
}

void GxFadeTo::update(float t)
{
    // The uint8_t values are promoted to int, so the difference can be negative. Example: fading
    // from 200 to 50 at t=0.5 gives 200 + (-150)*0.5 = 125, which is passed through gxActionByte
    // before it is set.
    if (GxRGBAProtocol* rgba = dynamic_cast<GxRGBAProtocol*>(m_pTarget))
        rgba->setOpacity(gxActionByte(m_fromOpacity + (m_toOpacity - m_fromOpacity) * t));
}

}  // namespace g2d
