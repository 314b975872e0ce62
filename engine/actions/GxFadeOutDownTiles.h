// Flattens and switches off the tiles row by row, from the top row down; row 0 stays whole to
// the end.
#pragma once

#include "engine/actions/GxFadeOutUpTiles.h"

namespace g2d {

class GxFadeOutDownTiles : public GxFadeOutUpTiles {
public:
    static GxFadeOutDownTiles* create(float duration, const GxSize& gridSize);

    GxObject* copyWithZone(GxZone* zone) override;
    float tileDistance(const GxSize& pos, float time) override;
};

}  // namespace g2d
