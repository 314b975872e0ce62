/*
 * Draws a solid rectangle the size of the layer's content. It keeps four corner positions and four
 * float colours in member arrays. Size changes move the far corners. Colour and opacity changes
 * refill the corner colours through the virtual updateColor, which subclasses override. draw()
 * hands both arrays to the position-colour shader as a triangle strip and blends with the stored
 * blend function.
 */
#include "engine/scene/GxLayerColor.h"

#include "engine/director/GxDirector.h"
#include "engine/renderer/GxGLProgram.h"
#include "engine/renderer/GxGLStateCache.h"
#include "engine/renderer/GxShaderCache.h"

namespace g2d {

// The constructor's blend function is replaced by initWithColor, so it holds only on a layer that
// was never initialised.
GxLayerColor::GxLayerColor()
    : m_pSquareVertices{},
      m_pSquareColors{},
      m_tBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}
{
}

GxLayerColor::~GxLayerColor() = default;

GxLayerColor* GxLayerColor::create()
{
    GxLayerColor* layer = new GxLayerColor();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

GxLayerColor* GxLayerColor::create(const gxColor4B& color, float width, float height)
{
    GxLayerColor* layer = new GxLayerColor();
    if (!layer->initWithColor(color, width, height)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

GxLayerColor* GxLayerColor::create(const gxColor4B& color)
{
    GxLayerColor* layer = new GxLayerColor();
    if (!layer->initWithColor(color)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool GxLayerColor::init()
{
    const GxSize size = GxDirector::sharedDirector()->getWinSize();
    return initWithColor(gxc4(0, 0, 0, 0), size.width, size.height);
}

bool GxLayerColor::initWithColor(const gxColor4B& color, float width, float height)
{
    // The plain layer's init: the colour model is set here instead.
    if (GxLayer::init()) {
        // The corner colours are not premultiplied, so the source alpha has to scale them. This
        // matches isOpacityModifyRGB returning false.
        m_tBlendFunc = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
        m_displayedColor.r = m_realColor.r = color.r;
        m_displayedColor.g = m_realColor.g = color.g;
        m_displayedColor.b = m_realColor.b = color.b;
        m_displayedOpacity = m_realOpacity = color.a;
        // Corner 0 stays at the origin for good. setContentSize below fills in only the far
        // coordinates.
        for (gxVertex2F& vertex : m_pSquareVertices)
            vertex = {0.0f, 0.0f};
        // updateColor is virtual, so a gradient layer computes its own corners here from the
        // fields it set before calling in.
        updateColor();
        setContentSize(GxSize(width, height));
        setShaderProgram(GxShaderCache::sharedShaderCache()->programForKey(kGxShader_PositionColor));
    }
    return true;
}

bool GxLayerColor::initWithColor(const gxColor4B& color)
{
    const GxSize size = GxDirector::sharedDirector()->getWinSize();
    initWithColor(color, size.width, size.height);
    return true;
}

_gxBlendFunc GxLayerColor::getBlendFunc()
{
    return m_tBlendFunc;
}

void GxLayerColor::setBlendFunc(_gxBlendFunc blendFunc)
{
    m_tBlendFunc = blendFunc;
}

void GxLayerColor::setContentSize(const GxSize& size)
{
    // For a size of 100×50, the corners become (0,0), (100,0), (0,50) and (100,50), in strip
    // order.
    m_pSquareVertices[1].x = size.width;
    m_pSquareVertices[2].y = size.height;
    m_pSquareVertices[3].x = size.width;
    m_pSquareVertices[3].y = size.height;
    GxLayerRGBA::setContentSize(size);
}

void GxLayerColor::changeWidthAndHeight(float width, float height)
{
    setContentSize(GxSize(width, height));
}

void GxLayerColor::changeWidth(float width)
{
    setContentSize(GxSize(width, m_obContentSize.height));
}

void GxLayerColor::changeHeight(float height)
{
    setContentSize(GxSize(m_obContentSize.width, height));
}

void GxLayerColor::updateColor()
{
    for (gxColor4F& corner : m_pSquareColors) {
        // Bytes map to 0..1: a red of 255 gives 1.0, and an opacity of 128 gives about 0.502.
        corner.r = m_displayedColor.r / 255.0f;
        corner.g = m_displayedColor.g / 255.0f;
        corner.b = m_displayedColor.b / 255.0f;
        corner.a = m_displayedOpacity / 255.0f;
    }
}

void GxLayerColor::setColor(const gxColor3B& color)
{
    GxLayerRGBA::setColor(color);
    updateColor();
}

void GxLayerColor::setOpacity(uint8_t opacity)
{
    GxLayerRGBA::setOpacity(opacity);
    updateColor();
}

// Opacity lives only in the alpha channel, so the flag is ignored.
void GxLayerColor::setOpacityModifyRGB(bool)
{
}

bool GxLayerColor::isOpacityModifyRGB()
{
    return false;
}

void GxLayerColor::draw()
{
    // Only a layer made without a GL context lacks its program.
    if (!m_pShaderProgram)
        return;
    glStateEnable(m_glServerState);
    m_pShaderProgram->use();
    m_pShaderProgram->setUniformsForBuiltins();
    glStateEnableVertexAttribs(kGxVertexAttribFlag_Position | kGxVertexAttribFlag_Color);
    // These are client-side pointers into the member arrays. GL reads them at glDrawArrays, so the
    // arrays must not change between here and the draw.
    glVertexAttribPointer(kGxVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, m_pSquareVertices);
    glVertexAttribPointer(kGxVertexAttrib_Color, 4, GL_FLOAT, GL_FALSE, 0, m_pSquareColors);
    glStateBlendFunc(m_tBlendFunc.src, m_tBlendFunc.dst);
    // The strip draws triangles 0-1-2 and 1-2-3, which together cover the rectangle.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    ++g_drawCallCount;
}

}  // namespace g2d
