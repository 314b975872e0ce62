/*
 * Draws a string as a row of equal cells cut from a grid image: each byte, less the first mapped
 * character, is a cell index counted along rows, and setString grows the quad store, rewrites one
 * quad per byte and sizes the node to the row.
 */
#include "engine/label_nodes/GxLabelAtlas.h"

#include <cstring>

#include "engine/director/GxDirector.h"
#include "engine/renderer/GxTexture2D.h"
#include "engine/renderer/GxTextureAtlas.h"
#include "engine/renderer/GxTextureCache.h"

namespace g2d {

GxLabelAtlas::GxLabelAtlas() : m_uMapStartChar(0) {}

GxLabelAtlas::~GxLabelAtlas()
{
    m_sString.clear();
}

bool GxLabelAtlas::initWithStringAndCharMapFile(const char* string, const char* charMapFile, unsigned int itemWidth,
                                                unsigned int itemHeight, unsigned int startCharMap)
{
    // Without an image there is no grid of cells to pick from.
    GxTexture2D* texture = GxTextureCache::sharedTextureCache()->addImage(charMapFile);
    return initWithString(string, texture, itemWidth, itemHeight, startCharMap);
}

bool GxLabelAtlas::initWithString(const char* string, GxTexture2D* texture, unsigned int itemWidth,
                                  unsigned int itemHeight, unsigned int startCharMap)
{
    const char* text = string ? string : "";
    if (!GxAtlasNode::initWithTexture(texture, itemWidth, itemHeight, static_cast<unsigned int>(std::strlen(text))))
        return false;
    // Set before setString, whose quad update reads it.
    m_uMapStartChar = startCharMap;
    setString(text);
    return true;
}

void GxLabelAtlas::setString(const char* label)
{
    const char* text = label ? label : "";
    const uint32_t n = static_cast<uint32_t>(std::strlen(text));
    // The store only grows; a shorter string leaves its extra quads in place, past the count
    // stored at the end.
    if (n > m_pTextureAtlas->getTotalQuads())
        m_pTextureAtlas->resizeCapacity(n);
    m_sString = text;
    updateAtlasValues();
    // Example: five characters in 12 by 16 cells give a 60 by 16 content size.
    setContentSize(GxSize(static_cast<float>(n) * m_uItemWidth, static_cast<float>(m_uItemHeight)));
    m_uQuadsToDraw = n;
}

const char* GxLabelAtlas::getString()
{
    return m_sString.c_str();
}

void GxLabelAtlas::updateAtlasValues()
{
    GxTexture2D* texture = m_pTextureAtlas->getTexture();
    // Without a texture no quad changes, though setString still updates size and count.
    if (!texture)
        return;
    const float f = GxDirector::sharedDirector()->getContentScaleFactor();
    const float textureWide = static_cast<float>(texture->getPixelsWide());
    const float textureHigh = static_cast<float>(texture->getPixelsHigh());
    const float itemWidthInPixels = m_uItemWidth * f;
    const float itemHeightInPixels = m_uItemHeight * f;
    const float w = static_cast<float>(m_uItemWidth);
    const float h = static_cast<float>(m_uItemHeight);
    const _gxColor4B colour = {m_displayedColor.r, m_displayedColor.g, m_displayedColor.b, m_displayedOpacity};

    const uint32_t n = static_cast<uint32_t>(m_sString.size());
    const uint32_t capacity = m_pTextureAtlas->getCapacity();
    for (uint32_t i = 0; i < n && i < capacity; ++i) {
        // Byte arithmetic wraps: with start '0', '9' gives cell 9 and a space (32) gives 32 - 48 +
        // 256 = 240; only the low byte of the start character counts.
        const uint8_t a = static_cast<uint8_t>(static_cast<uint8_t>(m_sString[i]) - static_cast<uint8_t>(m_uMapStartChar));
        // An image narrower than one cell has no whole cell per row: every cell then lies in the
        // first row, outside the image.
        const uint32_t column = m_uItemsPerRow ? a % m_uItemsPerRow : a;
        // Example: with 10 cells per row, cell 23 is column 3 of row 2.
        const uint32_t row = m_uItemsPerRow ? a / m_uItemsPerRow : 0;
        // Cell bounds are pixels over image pixels: 12-point cells at scale 2 are 24 pixels, so
        // column 3 of a 256-pixel-wide image spans 0.28125 to 0.375.
        const float left = column * itemWidthInPixels / textureWide;
        const float right = left + itemWidthInPixels / textureWide;
        const float top = row * itemHeightInPixels / textureHigh;
        const float bottom = top + itemHeightInPixels / textureHigh;

        _gxTexturedQuad quad;
        // Quad positions are in points, cell i spanning i*w to i*w+w with its top at h.
        quad.tl.vertices = {i * w, h, 0};
        quad.tl.texCoords = {left, top};
        quad.bl.vertices = {i * w, 0, 0};
        quad.bl.texCoords = {left, bottom};
        quad.tr.vertices = {i * w + w, h, 0};
        quad.tr.texCoords = {right, top};
        quad.br.vertices = {i * w + w, 0, 0};
        quad.br.texCoords = {right, bottom};
        quad.tl.colors = quad.bl.colors = quad.tr.colors = quad.br.colors = colour;
        m_pTextureAtlas->updateQuad(&quad, i);
    }
}

}  // namespace g2d
