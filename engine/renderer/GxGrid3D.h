// The vertex grid: a lattice of (W + 1) x (H + 1) points shared by neighbouring cells, so the
// captured picture bends without tearing when the grid actions move points. Point (x, y) is
// number x * (H + 1) + y; cell (x, y) is two triangles, stored at cell number y * W + x.
#pragma once

#include "engine/renderer/GxGridMesh.h"
#include "engine/renderer/GxTypes.h"

namespace g2d {

class GxGrid3D : public GxGridMesh {
public:
    GxGrid3D();
    ~GxGrid3D() override;

    // Null when the capture texture cannot be made or drawn into.
    static GxGrid3D* create(const GxSize& gridSize);

    // Positions are lattice points with whole-number coordinates.
    _gxVertex3F vertex(const GxPoint& position);
    _gxVertex3F originalVertex(const GxPoint& position);
    void setVertex(const GxPoint& position, const _gxVertex3F& vertex);

    void calculateVertexPoints() override;

protected:
    // Index of the point's x in the vertex array.
    size_t pointOffset(const GxPoint& position) const;
};

}  // namespace g2d
