/*
 * Holds W x H separate quads over the captured texture, each tile with its own four points, so
 * grid actions can read, change and restore single tiles. calculateVertexPoints fills positions,
 * texture coordinates and triangle indices, and keeps a copy of the positions as originals. tile,
 * originalTile and setTile copy 48-byte quads at the offset that tileOffset gives.
 */
#include "engine/renderer/GxTiledGrid3D.h"

#include <cstring>

#include "engine/renderer/GxTexture2D.h"

namespace g2d {

GxTiledGrid3D::GxTiledGrid3D() {}

GxTiledGrid3D::~GxTiledGrid3D() {}

GxTiledGrid3D* GxTiledGrid3D::create(const GxSize& gridSize)
{
    GxTiledGrid3D* grid = new GxTiledGrid3D();
    if (grid->initWithSize(gridSize)) {
        grid->autorelease();
        return grid;
    }
    grid->release();
    return nullptr;
}

size_t GxTiledGrid3D::tileOffset(const GxPoint& position) const
{
    // Computed in float and truncated, as the actions pass whole numbers held as floats.
    return static_cast<size_t>(m_sGridSize.height * position.x + position.y) * 4 * 3;
}

_gxQuad3 GxTiledGrid3D::tile(const GxPoint& position)
{
    _gxQuad3 quad;
    std::memcpy(&quad, &m_vertices[tileOffset(position)], sizeof(quad));
    return quad;
}

_gxQuad3 GxTiledGrid3D::originalTile(const GxPoint& position)
{
    _gxQuad3 quad;
    std::memcpy(&quad, &m_originalVertices[tileOffset(position)], sizeof(quad));
    return quad;
}

void GxTiledGrid3D::setTile(const GxPoint& position, const _gxQuad3& quad)
{
    std::memcpy(&m_vertices[tileOffset(position)], &quad, sizeof(quad));
}

void GxTiledGrid3D::calculateVertexPoints()
{
    const float width = static_cast<float>(m_pTexture->getPixelsWide());
    const float height = static_cast<float>(m_pTexture->getPixelsHigh());
    const float imageH = m_pTexture->getContentSizeInPixels().height;
    const int W = static_cast<int>(m_sGridSize.width);
    const int H = static_cast<int>(m_sGridSize.height);
    const size_t tiles = size_t(W) * size_t(H);

    m_vertices.assign(tiles * 4 * 3, 0.0f);
    m_texCoordinates.assign(tiles * 4 * 2, 0.0f);
    m_indices.assign(tiles * 6, 0);

    float* v = m_vertices.data();
    float* t = m_texCoordinates.data();
    for (int x = 0; x < W; ++x) {
        for (int y = 0; y < H; ++y) {
            const float x1 = x * m_obStep.x;
            const float x2 = x1 + m_obStep.x;
            const float y1 = y * m_obStep.y;
            const float y2 = y1 + m_obStep.y;
            const float cx[4] = {x1, x2, x1, x2};
            const float cy[4] = {y1, y1, y2, y2};
            for (int i = 0; i < 4; ++i) {
                *v++ = cx[i];
                *v++ = cy[i];
                *v++ = 0.0f;
                *t++ = cx[i] / width;
                *t++ = m_bIsTextureFlipped ? (imageH - cy[i]) / height : cy[i] / height;
            }
        }
    }
    for (size_t n = 0; n < tiles; ++n) {
        // 16-bit indices, as GL reads them.
        const uint16_t base = uint16_t(n * 4);
        const uint16_t quad[6] = {base, uint16_t(base + 1), uint16_t(base + 2),
                                  uint16_t(base + 1), uint16_t(base + 2), uint16_t(base + 3)};
        for (int i = 0; i < 6; ++i)
            m_indices[n * 6 + i] = quad[i];
    }
    // The untouched positions that originalTile reads.
    m_originalVertices = m_vertices;
}

}  // namespace g2d
