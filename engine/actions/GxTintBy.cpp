/*
 * Changes a node's colour by signed per-channel amounts over the action's duration.
 * startWithTarget records the target's colour, then update adds each delta scaled by progress to
 * that start and passes the sum through gxActionByte. Only targets that implement GxRGBAProtocol
 * are read or written. reverse builds a new tint of the same duration with negated amounts.
 */
#include "engine/actions/GxTintBy.h"

#include "engine/actions/GxColorActionByte.h"
#include "engine/scene/GxNode.h"
#include "engine/scene/GxRGBAProtocol.h"

namespace g2d {

GxTintBy::GxTintBy() : m_deltaR(0), m_deltaG(0), m_deltaB(0), m_fromR(0), m_fromG(0), m_fromB(0) {}

GxTintBy* GxTintBy::create(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue)
{
    GxTintBy* action = new GxTintBy();
    if (!action->initWithDuration(duration, deltaRed, deltaGreen, deltaBlue)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

bool GxTintBy::initWithDuration(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue)
{
    GxActionInterval::initWithDuration(duration);
    m_deltaR = deltaRed;
    m_deltaG = deltaGreen;
    m_deltaB = deltaBlue;
    return true;
}

GxObject* GxTintBy::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxTintBy* copy = nullptr;
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxTintBy*>(zone->m_pCopyObject);
    } else {
        copy = new GxTintBy();
        zone = newZone = new GxZone(copy);
    }
    GxActionInterval::copyWithZone(zone);
    copy->initWithDuration(m_fDuration, m_deltaR, m_deltaG, m_deltaB);
    delete newZone;
    return copy;
}

void GxTintBy::startWithTarget(GxNode* target)
{
    GxActionInterval::startWithTarget(target);
    // When the target has no colour interface, the start values keep whatever they held before.
    if (GxRGBAProtocol* rgba = dynamic_cast<GxRGBAProtocol*>(target)) {
        const _gxColor3B& color = rgba->getColor();
        m_fromR = color.r;
        m_fromG = color.g;
        m_fromB = color.b;
    }
}

void GxTintBy::update(float t)
{
    if (GxRGBAProtocol* rgba = dynamic_cast<GxRGBAProtocol*>(m_pTarget)) {
        // Example: a start red of 200 with a delta of -100 at t 0.5 gives 150. The sum is computed
        // in float before the conversion.
        rgba->setColor(_gxColor3B{gxActionByte(m_fromR + m_deltaR * t), gxActionByte(m_fromG + m_deltaG * t),
                                  gxActionByte(m_fromB + m_deltaB * t)});
    }
}

GxFiniteTimeAction* GxTintBy::reverse()
{
    return create(m_fDuration, static_cast<int16_t>(-m_deltaR), static_cast<int16_t>(-m_deltaG),
                  static_cast<int16_t>(-m_deltaB));
}

}  // namespace g2d
