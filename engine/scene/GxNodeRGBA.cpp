#include "engine/scene/GxNodeRGBA.h"

#include "engine/base/GxArray.h"

namespace g2d {

namespace {
const gxColor3B kWhite = {255, 255, 255};

// Integer part of value × parent ÷ 255, in double precision.
uint8_t modulate(uint8_t value, uint8_t parent)
{
    return static_cast<uint8_t>(double(value) * double(parent) / 255.0);
}
}  // namespace

GxNodeRGBA::GxNodeRGBA()
    : m_displayedOpacity(255),
      m_realOpacity(255),
      m_displayedColor(kWhite),
      m_realColor(kWhite),
      m_cascadeColorEnabled(false),
      m_cascadeOpacityEnabled(false)
{
}

GxNodeRGBA::~GxNodeRGBA() = default;

GxNodeRGBA* GxNodeRGBA::create()
{
    GxNodeRGBA* node = new GxNodeRGBA();
    if (!node->init()) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

bool GxNodeRGBA::init()
{
    if (!GxNode::init())
        return false;
    m_displayedOpacity = m_realOpacity = 255;
    m_displayedColor = m_realColor = kWhite;
    m_cascadeOpacityEnabled = m_cascadeColorEnabled = false;
    return true;
}

uint8_t GxNodeRGBA::getOpacity()
{
    return m_realOpacity;
}

uint8_t GxNodeRGBA::getDisplayedOpacity()
{
    return m_displayedOpacity;
}

void GxNodeRGBA::setOpacity(uint8_t opacity)
{
    m_displayedOpacity = m_realOpacity = opacity;
    if (m_cascadeOpacityEnabled) {
        uint8_t parentOpacity = 255;
        GxRGBAProtocol* parent = dynamic_cast<GxRGBAProtocol*>(m_pParent);
        if (parent && parent->isCascadeOpacityEnabled())
            parentOpacity = parent->getDisplayedOpacity();
        updateDisplayedOpacity(parentOpacity);
    }
}

void GxNodeRGBA::updateDisplayedOpacity(uint8_t parentOpacity)
{
    m_displayedOpacity = modulate(m_realOpacity, parentOpacity);
    if (m_cascadeOpacityEnabled && m_pChildren) {
        for (uint32_t i = 0; i < m_pChildren->count(); ++i) {
            if (GxRGBAProtocol* item = dynamic_cast<GxRGBAProtocol*>(m_pChildren->objectAtIndex(i)))
                item->updateDisplayedOpacity(m_displayedOpacity);
        }
    }
}

bool GxNodeRGBA::isCascadeOpacityEnabled()
{
    return m_cascadeOpacityEnabled;
}

void GxNodeRGBA::setCascadeOpacityEnabled(bool enabled)
{
    m_cascadeOpacityEnabled = enabled;
}

const gxColor3B& GxNodeRGBA::getColor()
{
    return m_realColor;
}

const gxColor3B& GxNodeRGBA::getDisplayedColor()
{
    return m_displayedColor;
}

void GxNodeRGBA::setColor(const gxColor3B& color)
{
    m_displayedColor = m_realColor = color;
    if (m_cascadeColorEnabled) {
        gxColor3B parentColor = kWhite;
        GxRGBAProtocol* parent = dynamic_cast<GxRGBAProtocol*>(m_pParent);
        if (parent && parent->isCascadeColorEnabled())
            parentColor = parent->getDisplayedColor();
        updateDisplayedColor(parentColor);
    }
}

void GxNodeRGBA::updateDisplayedColor(const gxColor3B& parentColor)
{
    m_displayedColor.r = modulate(m_realColor.r, parentColor.r);
    m_displayedColor.g = modulate(m_realColor.g, parentColor.g);
    m_displayedColor.b = modulate(m_realColor.b, parentColor.b);
    if (m_cascadeColorEnabled && m_pChildren) {
        for (uint32_t i = 0; i < m_pChildren->count(); ++i) {
            if (GxRGBAProtocol* item = dynamic_cast<GxRGBAProtocol*>(m_pChildren->objectAtIndex(i)))
                item->updateDisplayedColor(m_displayedColor);
        }
    }
}

bool GxNodeRGBA::isCascadeColorEnabled()
{
    return m_cascadeColorEnabled;
}

void GxNodeRGBA::setCascadeColorEnabled(bool enabled)
{
    m_cascadeColorEnabled = enabled;
}

void GxNodeRGBA::setOpacityModifyRGB(bool)
{
}

bool GxNodeRGBA::isOpacityModifyRGB()
{
    return false;
}

}  // namespace g2d
