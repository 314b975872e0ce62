/*
 * Keeps a real and a displayed colour and opacity for a layer. Setters write both, and when
 * cascading is on, the displayed value is recomputed from the real one and the parent's through
 * gxModulateComponent, then handed to the children. The cascading flags only gate that
 * recomputation and the passing down; they start off, so by default the displayed value equals the
 * real one.
 */
#include "engine/scene/GxLayerRGBA.h"

#include "engine/scene/GxNodeRGBA.h"

namespace g2d {

GxLayerRGBA::GxLayerRGBA()
    : m_displayedOpacity(255),
      m_realOpacity(255),
      m_displayedColor(kWhite),
      m_realColor(kWhite),
      m_cascadeOpacityEnabled(false),
      m_cascadeColorEnabled(false)
{
}

GxLayerRGBA::~GxLayerRGBA() = default;

// Two-phase creation: a failed init deletes the layer and yields null, while a successful one
// hands it back autoreleased.
GxLayerRGBA* GxLayerRGBA::create()
{
    GxLayerRGBA* layer = new GxLayerRGBA();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool GxLayerRGBA::init()
{
    if (!GxLayer::init())
        return false;
    // Repeats the constructor's defaults, so running init again brings the layer back to white and
    // opaque.
    m_displayedOpacity = m_realOpacity = 255;
    m_displayedColor = m_realColor = kWhite;
    setCascadeOpacityEnabled(false);
    setCascadeColorEnabled(false);
    return true;
}

uint8_t GxLayerRGBA::getOpacity()
{
    return m_realOpacity;
}

uint8_t GxLayerRGBA::getDisplayedOpacity()
{
    return m_displayedOpacity;
}

void GxLayerRGBA::setOpacity(uint8_t opacity)
{
    // With cascading off the parent is not consulted, so the displayed opacity stays equal to the
    // new real one.
    m_displayedOpacity = m_realOpacity = opacity;
    if (m_cascadeOpacityEnabled)
        updateDisplayedOpacity(gxCascadedParentOpacity(m_pParent));
}

void GxLayerRGBA::updateDisplayedOpacity(uint8_t parentOpacity)
{
    // Always recomputed from the stored real opacity, so calling this repeatedly with the same
    // parent value gives the same result.
    m_displayedOpacity = gxModulateComponent(m_realOpacity, parentOpacity);
    if (m_cascadeOpacityEnabled)
        gxPassOpacityToChildren(m_pChildren, m_displayedOpacity);
}

bool GxLayerRGBA::isCascadeOpacityEnabled()
{
    return m_cascadeOpacityEnabled;
}

void GxLayerRGBA::setCascadeOpacityEnabled(bool enabled)
{
    m_cascadeOpacityEnabled = enabled;
}

const gxColor3B& GxLayerRGBA::getColor()
{
    return m_realColor;
}

const gxColor3B& GxLayerRGBA::getDisplayedColor()
{
    return m_displayedColor;
}

void GxLayerRGBA::setColor(const gxColor3B& color)
{
    m_displayedColor = m_realColor = color;
    if (m_cascadeColorEnabled)
        updateDisplayedColor(gxCascadedParentColor(m_pParent));
}

void GxLayerRGBA::updateDisplayedColor(const gxColor3B& parentColor)
{
    m_displayedColor.r = gxModulateComponent(m_realColor.r, parentColor.r);
    m_displayedColor.g = gxModulateComponent(m_realColor.g, parentColor.g);
    m_displayedColor.b = gxModulateComponent(m_realColor.b, parentColor.b);
    if (m_cascadeColorEnabled)
        gxPassColorToChildren(m_pChildren, m_displayedColor);
}

bool GxLayerRGBA::isCascadeColorEnabled()
{
    return m_cascadeColorEnabled;
}

void GxLayerRGBA::setCascadeColorEnabled(bool enabled)
{
    m_cascadeColorEnabled = enabled;
}

// The argument is ignored, so isOpacityModifyRGB keeps returning false.
void GxLayerRGBA::setOpacityModifyRGB(bool)
{
}

bool GxLayerRGBA::isOpacityModifyRGB()
{
    return false;
}

}  // namespace g2d
