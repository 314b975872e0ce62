/*
 * Builds and edits the vertex grid's mesh. calculateVertexPoints lays out one shared point per
 * lattice corner, with its position, its texture coordinate and six indices per cell, and then
 * copies the positions to m_originalVertices. The grid actions read a point's resting place
 * through originalVertex and write its moved place through setVertex. vertex, originalVertex and
 * setVertex all find the point's three floats through pointOffset. create runs the base
 * initialisation, which ends by calling calculateVertexPoints, so the arrays are filled whenever
 * create returns a grid.
 */
#include "engine/renderer/GxGrid3D.h"

#include "engine/renderer/GxTexture2D.h"

namespace g2d {

GxGrid3D::GxGrid3D() {}

GxGrid3D::~GxGrid3D() {}

// Returns an autoreleased grid. When initialisation fails it drops the reference taken by new and
// returns null.
GxGrid3D* GxGrid3D::create(const GxSize& gridSize)
{
    GxGrid3D* grid = new GxGrid3D();
    if (grid->initWithSize(gridSize)) {
        grid->autorelease();
        return grid;
    }
    grid->release();
    return nullptr;
}

// Example: with 3 rows of cells (H = 3), point (2, 1) is number 2 * 4 + 1 = 9, so its floats start
// at index 27.
size_t GxGrid3D::pointOffset(const GxPoint& position) const
{
    // Computed in float and truncated, as the actions pass whole numbers held as floats.
    return static_cast<size_t>(position.x * (m_sGridSize.height + 1) + position.y) * 3;
}

_gxVertex3F GxGrid3D::vertex(const GxPoint& position)
{
    const float* v = &m_vertices[pointOffset(position)];
    return {v[0], v[1], v[2]};
}

_gxVertex3F GxGrid3D::originalVertex(const GxPoint& position)
{
    const float* v = &m_originalVertices[pointOffset(position)];
    return {v[0], v[1], v[2]};
}

// Moves only the current position. The original position and the texture coordinate stay, so the
// picture stretches with the point.
void GxGrid3D::setVertex(const GxPoint& position, const _gxVertex3F& vertex)
{
    float* v = &m_vertices[pointOffset(position)];
    v[0] = vertex.x;
    v[1] = vertex.y;
    v[2] = vertex.z;
}

void GxGrid3D::calculateVertexPoints()
{
    const float width = static_cast<float>(m_pTexture->getPixelsWide());
    const float height = static_cast<float>(m_pTexture->getPixelsHigh());
    const float imageH = m_pTexture->getContentSizeInPixels().height;
    const int W = static_cast<int>(m_sGridSize.width);
    const int H = static_cast<int>(m_sGridSize.height);
    // A 4 x 3 grid has 5 x 4 = 20 points and 12 cells: 60 position floats, 40 texture floats and
    // 72 indices.
    const size_t points = size_t(W + 1) * size_t(H + 1);

    m_vertices.assign(points * 3, 0.0f);
    m_texCoordinates.assign(points * 2, 0.0f);
    m_indices.assign(size_t(W) * size_t(H) * 6, 0);

    // Neighbouring cells write their shared corners with the same values, so the order in which
    // cells are visited does not matter.
    for (int x = 0; x < W; ++x) {
        for (int y = 0; y < H; ++y) {
            const size_t cell = size_t(y) * W + x;
            // Example: a 480 x 320 picture on a 4 x 2 grid has steps of 120 x 160, so cell (1, 0)
            // spans x from 120 to 240 and y from 0 to 160.
            const float x1 = x * m_obStep.x;
            const float x2 = x1 + m_obStep.x;
            const float y1 = y * m_obStep.y;
            const float y2 = y1 + m_obStep.y;

            // The corners are a (x, y), b (x + 1, y), c (x + 1, y + 1) and d (x, y + 1); the two
            // triangles a-b-d and b-c-d share the diagonal b-d.
            const size_t a = size_t(x) * (H + 1) + y;
            const size_t b = size_t(x + 1) * (H + 1) + y;
            const size_t c = size_t(x + 1) * (H + 1) + (y + 1);
            const size_t d = size_t(x) * (H + 1) + (y + 1);

            // 16-bit indices, as GL reads them.
            const uint16_t tri[6] = {uint16_t(a), uint16_t(b), uint16_t(d),
                                     uint16_t(b), uint16_t(c), uint16_t(d)};
            // The casts keep only 16 bits of each point number, so the lattice may have at most
            // 65536 points, for instance 255 x 255 cells.
            for (int i = 0; i < 6; ++i)
                m_indices[cell * 6 + i] = tri[i];

            const size_t point[4] = {a, b, c, d};
            const float cx[4] = {x1, x2, x2, x1};
            const float cy[4] = {y1, y1, y2, y2};
            for (int i = 0; i < 4; ++i) {
                m_vertices[point[i] * 3] = cx[i];
                m_vertices[point[i] * 3 + 1] = cy[i];
                m_vertices[point[i] * 3 + 2] = 0.0f;
                // u is the corner's x divided by the texture's width in pixels; with a 480-wide
                // picture in a 512-wide texture, the right edge gets 0.9375.
                m_texCoordinates[point[i] * 2] = cx[i] / width;
                // When flipped, v counts down from the content height, so y 0 maps to imageH /
                // height, which is the picture's top row in the texture.
                m_texCoordinates[point[i] * 2 + 1] =
                    m_bIsTextureFlipped ? (imageH - cy[i]) / height : cy[i] / height;
            }
        }
    }
    // The copy is the resting shape the actions measure from; reuse later overwrites it with the
    // moved shape.
    m_originalVertices = m_vertices;
}

}  // namespace g2d
