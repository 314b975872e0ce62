// Shrinks and switches off the tiles in a front that sweeps from the top-right corner to the
// bottom-left one; tile (0, 0) stays whole to the end.
#pragma once

#include "engine/actions/GxFadeOutTRTiles.h"

namespace g2d {

class GxFadeOutBLTiles : public GxFadeOutTRTiles {
public:
    static GxFadeOutBLTiles* create(float duration, const GxSize& gridSize);

    GxObject* copyWithZone(GxZone* zone) override;
    float tileDistance(const GxSize& pos, float time) override;
};

}  // namespace g2d
