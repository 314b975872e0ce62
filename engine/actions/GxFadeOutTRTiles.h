// Shrinks the tiles towards their centres and switches them off, in a front that sweeps from the
// bottom-left corner to the top-right one. Its subclasses sweep the other ways.
#pragma once

#include "engine/actions/GxTiledGrid3DAction.h"

namespace g2d {

class GxFadeOutTRTiles : public GxTiledGrid3DAction {
public:
    static GxFadeOutTRTiles* create(float duration, const GxSize& gridSize);

    GxObject* copyWithZone(GxZone* zone) override;
    void update(float t) override;

    // How much of the tile at pos shows at progress t: 0 off, 1 and above whole.
    virtual float tileDistance(const GxSize& pos, float time);
    // The tile at pos shrunk for a distance between 0 and 1.
    virtual void transformTile(const GxPoint& pos, float distance);
    void turnOnTile(const GxPoint& pos);
    void turnOffTile(const GxPoint& pos);
};

}  // namespace g2d
