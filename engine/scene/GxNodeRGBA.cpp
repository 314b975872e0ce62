/*
 * Implements the cascading colour model for plain nodes: each node keeps the real colour and
 * opacity its owner set and a displayed value equal to the real one scaled by what the parent
 * passes down. A setter stores the real value and, while cascading is on, pulls the parent's
 * contribution through the free helpers and pushes the result on to the children. The helpers hold
 * those rules outside the class so that other classes implementing the colour model can share
 * them.
 */
#include "engine/scene/GxNodeRGBA.h"

#include "engine/base/GxArray.h"

namespace g2d {

uint8_t gxModulateComponent(uint8_t value, uint8_t parent)
{
    // Scales one channel by the parent's, truncating: value 200 under parent 128 gives 200 * 128 /
    // 255 = 100.39, stored as 100. A parent of 255 leaves the value unchanged, and a parent of 0
    // gives 0.
    return static_cast<uint8_t>(double(value) * double(parent) / 255.0);
}

uint8_t gxCascadedParentOpacity(GxNode* parent)
{
    // A null parent also falls through to 255, since dynamic_cast of a null pointer yields null.
    GxRGBAProtocol* rgba = dynamic_cast<GxRGBAProtocol*>(parent);
    if (rgba && rgba->isCascadeOpacityEnabled())
        return rgba->getDisplayedOpacity();
    return 255;
}

gxColor3B gxCascadedParentColor(GxNode* parent)
{
    GxRGBAProtocol* rgba = dynamic_cast<GxRGBAProtocol*>(parent);
    if (rgba && rgba->isCascadeColorEnabled())
        return rgba->getDisplayedColor();
    return kWhite;
}

void gxPassOpacityToChildren(GxArray* children, uint8_t displayedOpacity)
{
    if (!children)
        return;
    // Children that do not implement the colour model are skipped, and their own children are not
    // reached through them.
    for (uint32_t i = 0; i < children->count(); ++i) {
        if (GxRGBAProtocol* item = dynamic_cast<GxRGBAProtocol*>(children->objectAtIndex(i)))
            item->updateDisplayedOpacity(displayedOpacity);
    }
}

void gxPassColorToChildren(GxArray* children, const gxColor3B& displayedColor)
{
    if (!children)
        return;
    for (uint32_t i = 0; i < children->count(); ++i) {
        if (GxRGBAProtocol* item = dynamic_cast<GxRGBAProtocol*>(children->objectAtIndex(i)))
            item->updateDisplayedColor(displayedColor);
    }
}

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
    // Sets the same defaults as the constructor, so calling init again restores full opacity,
    // white and no cascading.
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
    // With cascading off, the displayed value simply equals the real one and the children are not
    // told. With it on, a real value of 200 under a cascading parent displaying 128 becomes 100,
    // and 100 is passed on to the children.
    m_displayedOpacity = m_realOpacity = opacity;
    if (m_cascadeOpacityEnabled)
        updateDisplayedOpacity(gxCascadedParentOpacity(m_pParent));
}

void GxNodeRGBA::updateDisplayedOpacity(uint8_t parentOpacity)
{
    // Always recomputed from the real value, so repeated calls do not compound: a real 200 under
    // 128 stays at 100 however often the parent updates.
    m_displayedOpacity = gxModulateComponent(m_realOpacity, parentOpacity);
    if (m_cascadeOpacityEnabled)
        gxPassOpacityToChildren(m_pChildren, m_displayedOpacity);
}

bool GxNodeRGBA::isCascadeOpacityEnabled()
{
    return m_cascadeOpacityEnabled;
}

void GxNodeRGBA::setCascadeOpacityEnabled(bool enabled)
{
    // Only stores the flag: displayed values are not recomputed until the next setOpacity or
    // parent update.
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
    if (m_cascadeColorEnabled)
        updateDisplayedColor(gxCascadedParentColor(m_pParent));
}

void GxNodeRGBA::updateDisplayedColor(const gxColor3B& parentColor)
{
    // Channel by channel: real (255, 128, 0) under parent (128, 255, 255) gives displayed (128,
    // 128, 0).
    m_displayedColor.r = gxModulateComponent(m_realColor.r, parentColor.r);
    m_displayedColor.g = gxModulateComponent(m_realColor.g, parentColor.g);
    m_displayedColor.b = gxModulateComponent(m_realColor.b, parentColor.b);
    if (m_cascadeColorEnabled)
        gxPassColorToChildren(m_pChildren, m_displayedColor);
}

bool GxNodeRGBA::isCascadeColorEnabled()
{
    return m_cascadeColorEnabled;
}

void GxNodeRGBA::setCascadeColorEnabled(bool enabled)
{
    m_cascadeColorEnabled = enabled;
}

// The argument is ignored, and isOpacityModifyRGB reports false whatever was set.
void GxNodeRGBA::setOpacityModifyRGB(bool)
{
}

bool GxNodeRGBA::isOpacityModifyRGB()
{
    return false;
}

}  // namespace g2d
