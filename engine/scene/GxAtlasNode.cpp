/*
 * Draws the first m_uQuadsToDraw quads of a GxTextureAtlas in one call, tinted by a colour
 * uniform. Initialisation loads or takes a texture and wraps it in a new atlas. It derives the
 * blend function and the premultiplication flag from whether the texture has premultiplied alpha,
 * and counts how many items of the given size fit. The colour and opacity setters keep the
 * unmodified colour in m_tColorUnmodified and pass the premultiplied one to the base node while
 * the flag is on.
 */
#include "engine/scene/GxAtlasNode.h"

#include "engine/renderer/GxGLProgram.h"
#include "engine/renderer/GxGLStateCache.h"
#include "engine/renderer/GxShaderCache.h"
#include "engine/renderer/GxTexture2D.h"
#include "engine/renderer/GxTextureAtlas.h"
#include "engine/renderer/GxTextureCache.h"

namespace g2d {

GxAtlasNode::GxAtlasNode()
    : m_uItemsPerRow(0),
      m_uItemsPerColumn(0),
      m_uItemWidth(0),
      m_uItemHeight(0),
      m_tColorUnmodified{255, 255, 255},
      m_pTextureAtlas(nullptr),
      m_bIsOpacityModifyRGB(false),
      m_tBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA},
      m_uQuadsToDraw(0),
      m_nUniformColor(0)
{
}

GxAtlasNode::~GxAtlasNode()
{
    if (m_pTextureAtlas)
        m_pTextureAtlas->release();
}

GxAtlasNode* GxAtlasNode::create(const char* tileFile, unsigned int tileWidth, unsigned int tileHeight,
                                 unsigned int itemsToRender)
{
    GxAtlasNode* node = new GxAtlasNode();
    if (!node->initWithTileFile(tileFile, tileWidth, tileHeight, itemsToRender)) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

bool GxAtlasNode::initWithTileFile(const char* tileFile, unsigned int tileWidth, unsigned int tileHeight,
                                   unsigned int itemsToRender)
{
    GxTexture2D* texture = GxTextureCache::sharedTextureCache()->addImage(tileFile);
    return initWithTexture(texture, tileWidth, tileHeight, itemsToRender);
}

bool GxAtlasNode::initWithTexture(GxTexture2D* texture, unsigned int tileWidth, unsigned int tileHeight,
                                  unsigned int itemsToRender)
{
    // A missing tile image fails here instead of being read through below.
    if (!texture)
        return false;
    m_uItemWidth = tileWidth;
    m_uItemHeight = tileHeight;
    m_tColorUnmodified = {255, 255, 255};
    // Set true for now; updateOpacityModifyRGB below sets it from the texture.
    m_bIsOpacityModifyRGB = true;
    m_tBlendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};

    GxTextureAtlas* atlas = new GxTextureAtlas();
    // setTextureAtlas retains the atlas, so dropping the creation reference leaves the node's own
    // reference.
    atlas->initWithTexture(texture, itemsToRender);
    setTextureAtlas(atlas);
    atlas->release();

    // These three read the atlas's texture, so they must run after the atlas is set.
    updateBlendFunc();
    updateOpacityModifyRGB();
    calculateMaxItems();
    m_uQuadsToDraw = itemsToRender;

    setShaderProgram(GxShaderCache::sharedShaderCache()->programForKey(kGxShader_PositionTexture_uColor));
    // -1 is GL's value for no such uniform, and GL ignores uniform updates to it.
    m_nUniformColor = m_pShaderProgram ? glGetUniformLocation(m_pShaderProgram->getProgram(), "u_color") : -1;
    return true;
}

void GxAtlasNode::setTextureAtlas(GxTextureAtlas* textureAtlas)
{
    // Retained before the old atlas is released, so setting the same atlas again does not free it.
    if (textureAtlas)
        textureAtlas->retain();
    if (m_pTextureAtlas)
        m_pTextureAtlas->release();
    m_pTextureAtlas = textureAtlas;
}

void GxAtlasNode::updateAtlasValues()
{
}

GxTexture2D* GxAtlasNode::getTexture()
{
    return m_pTextureAtlas ? m_pTextureAtlas->getTexture() : nullptr;
}

void GxAtlasNode::setTexture(GxTexture2D* texture)
{
    if (m_pTextureAtlas)
        m_pTextureAtlas->setTexture(texture);
    updateBlendFunc();
    updateOpacityModifyRGB();
}

void GxAtlasNode::updateBlendFunc()
{
    GxTexture2D* texture = getTexture();
    // Only a texture without premultiplied alpha switches to source-alpha blending. Otherwise the
    // current function stays, including one set by setBlendFunc.
    if (!texture || !texture->hasPremultipliedAlpha())
        m_tBlendFunc = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
}

void GxAtlasNode::updateOpacityModifyRGB()
{
    GxTexture2D* texture = getTexture();
    m_bIsOpacityModifyRGB = texture && texture->hasPremultipliedAlpha();
}

void GxAtlasNode::calculateMaxItems()
{
    const GxSize size = getTexture()->getContentSize();
    // Items of width or height 0 would divide by zero: no items then.
    m_uItemsPerRow = m_uItemWidth ? static_cast<uint32_t>(size.width / static_cast<float>(m_uItemWidth)) : 0;
    m_uItemsPerColumn = m_uItemHeight ? static_cast<uint32_t>(size.height / static_cast<float>(m_uItemHeight)) : 0;
}

const gxColor3B& GxAtlasNode::getColor()
{
    if (m_bIsOpacityModifyRGB)
        return m_tColorUnmodified;
    return GxNodeRGBA::getColor();
}

void GxAtlasNode::setColor(const gxColor3B& color)
{
    m_tColorUnmodified = color;
    gxColor3B shown = color;
    if (m_bIsOpacityModifyRGB) {
        // With opacity 128, a red of 200 shows as 200 * 128 / 255 = 100.
        shown.r = static_cast<uint8_t>(color.r * m_displayedOpacity / 255);
        shown.g = static_cast<uint8_t>(color.g * m_displayedOpacity / 255);
        shown.b = static_cast<uint8_t>(color.b * m_displayedOpacity / 255);
    }
    GxNodeRGBA::setColor(shown);
}

void GxAtlasNode::setOpacity(uint8_t opacity)
{
    GxNodeRGBA::setOpacity(opacity);
    // The premultiplied colour follows the new opacity.
    if (m_bIsOpacityModifyRGB)
        setColor(m_tColorUnmodified);
}

void GxAtlasNode::setOpacityModifyRGB(bool value)
{
    // Read before the flag changes, so with the flag on it is the unmodified colour, which
    // setColor then applies under the new setting.
    const gxColor3B color = getColor();
    m_bIsOpacityModifyRGB = value;
    setColor(color);
}

bool GxAtlasNode::isOpacityModifyRGB()
{
    return m_bIsOpacityModifyRGB;
}

void GxAtlasNode::draw()
{
    // Only a node made without a GL context lacks its program.
    if (!m_pShaderProgram || !m_pTextureAtlas)
        return;
    glStateEnable(m_glServerState);
    m_pShaderProgram->use();
    m_pShaderProgram->setUniformsForBuiltins();
    glStateBlendFunc(m_tBlendFunc.src, m_tBlendFunc.dst);
    // Bytes are scaled to 0 .. 1 for the shader: 255 gives 1.0, 128 about 0.5.
    const GLfloat color[4] = {m_displayedColor.r / 255.0f, m_displayedColor.g / 255.0f,
                              m_displayedColor.b / 255.0f, m_displayedOpacity / 255.0f};
    m_pShaderProgram->setUniformVec4Array(m_nUniformColor, color, 1);
    // Starts at quad 0, so only the first m_uQuadsToDraw quads of the atlas are drawn.
    m_pTextureAtlas->drawNumberOfQuads(m_uQuadsToDraw, 0);
}

}  // namespace g2d
