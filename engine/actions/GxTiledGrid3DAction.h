// The grid actions that move separate tiles (GxTiledGrid3D): the base of the tile effects.
#pragma once

#include "engine/actions/GxGridAction.h"
#include "engine/renderer/GxTiledGrid3D.h"

namespace g2d {

class GxTiledGrid3DAction : public GxGridAction {
public:
    static GxTiledGrid3DAction* create(float duration, const GxSize& gridSize);

    GxGridBase* getGrid() override;

    // The target's tiles, at whole-number positions. When the target holds no tile grid of this
    // action's size they read zeros and write nothing.
    _gxQuad3 tile(const GxPoint& position);
    _gxQuad3 originalTile(const GxPoint& position);
    void setTile(const GxPoint& position, const _gxQuad3& quad);

protected:
    // The target's grid when it is a tile grid of this action's size and the position is one of
    // its tiles; else null.
    GxTiledGrid3D* targetGrid(const GxPoint& position);
};

}  // namespace g2d
