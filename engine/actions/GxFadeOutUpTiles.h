// Flattens and switches off the tiles row by row, from the bottom row up.
#pragma once

#include "engine/actions/GxFadeOutTRTiles.h"

namespace g2d {

class GxFadeOutUpTiles : public GxFadeOutTRTiles {
public:
    static GxFadeOutUpTiles* create(float duration, const GxSize& gridSize);

    GxObject* copyWithZone(GxZone* zone) override;
    float tileDistance(const GxSize& pos, float time) override;
    // Flattens the tile towards its horizontal centre line.
    void transformTile(const GxPoint& pos, float distance) override;
};

}  // namespace g2d
