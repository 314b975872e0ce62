/*
 * Moves a node's colour from its colour at the start to a fixed end colour. startWithTarget
 * captures the start colour and update interpolates each channel linearly with progress, so a
 * start must come before any update. Nodes without GxRGBAProtocol are neither read nor written.
 */
#include "engine/actions/GxTintTo.h"

#include "engine/actions/GxColorActionByte.h"
#include "engine/scene/GxNode.h"
#include "engine/scene/GxRGBAProtocol.h"

namespace g2d {

GxTintTo::GxTintTo() : m_to{0, 0, 0}, m_from{0, 0, 0} {}

GxTintTo* GxTintTo::create(float duration, uint8_t red, uint8_t green, uint8_t blue)
{
    GxTintTo* action = new GxTintTo();
    if (!action->initWithDuration(duration, red, green, blue)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

bool GxTintTo::initWithDuration(float duration, uint8_t red, uint8_t green, uint8_t blue)
{
    GxActionInterval::initWithDuration(duration);
    m_to = _gxColor3B{red, green, blue};
    return true;
}

GxObject* GxTintTo::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxTintTo* copy = nullptr;
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxTintTo*>(zone->m_pCopyObject);
    } else {
        copy = new GxTintTo();
        zone = newZone = new GxZone(copy);
    }
    GxActionInterval::copyWithZone(zone);
    copy->initWithDuration(m_fDuration, m_to.r, m_to.g, m_to.b);
    delete newZone;
    return copy;
}

void GxTintTo::startWithTarget(GxNode* target)
{
    GxActionInterval::startWithTarget(target);
    // A target without the colour interface leaves the start colour as it was before.
    if (GxRGBAProtocol* rgba = dynamic_cast<GxRGBAProtocol*>(target))
        m_from = rgba->getColor();
}

void GxTintTo::update(float t)
{
    if (GxRGBAProtocol* rgba = dynamic_cast<GxRGBAProtocol*>(m_pTarget)) {
        // The channel difference is taken after promotion to int, so it may be negative. From 200
        // to 100 at t 0.5 gives 200 + (-100) * 0.5 = 150.
        rgba->setColor(_gxColor3B{gxActionByte(m_from.r + (m_to.r - m_from.r) * t),
                                  gxActionByte(m_from.g + (m_to.g - m_from.g) * t),
                                  gxActionByte(m_from.b + (m_to.b - m_from.b) * t)});
    }
}

}  // namespace g2d
