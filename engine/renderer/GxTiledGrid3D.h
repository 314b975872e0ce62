// The tile grid: W x H independent quads, so the grid actions can move each cell of the captured
// picture on its own. Tile (x, y) is number x * H + y; its four points are bottom-left,
// bottom-right, top-left, top-right.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/renderer/GxGridBase.h"
#include "engine/renderer/GxTypes.h"

namespace g2d {

// One tile's corners: 48 bytes.
struct _gxQuad3 {
    _gxVertex3F bl;
    _gxVertex3F br;
    _gxVertex3F tl;
    _gxVertex3F tr;
};
static_assert(sizeof(_gxQuad3) == 48, "four points of three floats");

class GxTiledGrid3D : public GxGridBase {
public:
    GxTiledGrid3D();
    ~GxTiledGrid3D() override;

    // Null when the capture texture cannot be made or drawn into.
    static GxTiledGrid3D* create(const GxSize& gridSize);

    // Positions are tiles with whole-number coordinates.
    _gxQuad3 tile(const GxPoint& position);
    _gxQuad3 originalTile(const GxPoint& position);
    void setTile(const GxPoint& position, const _gxQuad3& quad);

    void blit() override;
    void reuse() override;
    void calculateVertexPoints() override;

    // The arrays as built: (u, v) and (x, y, z) per point, six indices per tile.
    const std::vector<float>& getTexCoordinates() const { return m_texCoordinates; }
    const std::vector<float>& getVertices() const { return m_vertices; }
    const std::vector<float>& getOriginalVertices() const { return m_originalVertices; }
    const std::vector<uint16_t>& getIndices() const { return m_indices; }

protected:
    // Index of the tile's first float in the vertex array.
    size_t tileOffset(const GxPoint& position) const;

    std::vector<float> m_texCoordinates;
    std::vector<float> m_vertices;
    std::vector<float> m_originalVertices;
    std::vector<uint16_t> m_indices;
};

}  // namespace g2d
