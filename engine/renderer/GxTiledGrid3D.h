// The tile grid: W x H independent quads, so the grid actions can move each cell of the captured
// picture on its own. Tile (x, y) is number x * H + y; its four points are bottom-left,
// bottom-right, top-left, top-right.
#pragma once

#include "engine/renderer/GxGridMesh.h"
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

class GxTiledGrid3D : public GxGridMesh {
public:
    GxTiledGrid3D();
    ~GxTiledGrid3D() override;

    // Null when the capture texture cannot be made or drawn into.
    static GxTiledGrid3D* create(const GxSize& gridSize);

    // Positions are tiles with whole-number coordinates.
    _gxQuad3 tile(const GxPoint& position);
    _gxQuad3 originalTile(const GxPoint& position);
    void setTile(const GxPoint& position, const _gxQuad3& quad);

    void calculateVertexPoints() override;

protected:
    // Index of the tile's first float in the vertex array.
    size_t tileOffset(const GxPoint& position) const;
};

}  // namespace g2d
