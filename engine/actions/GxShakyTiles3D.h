// Jitters every tile around its place anew each frame, by whole units from -range to range - 1
// on each corner, optionally in depth too.
#pragma once

#include "engine/actions/GxTiledGrid3DAction.h"

namespace g2d {

class GxShakyTiles3D : public GxTiledGrid3DAction {
public:
    GxShakyTiles3D() : m_nRandrange(0), m_bShakeZ(false) {}

    static GxShakyTiles3D* create(float duration, const GxSize& gridSize, int range, bool shakeZ);
    virtual bool initWithDuration(float duration, const GxSize& gridSize, int range, bool shakeZ);

    GxObject* copyWithZone(GxZone* zone) override;
    void update(float t) override;

protected:
    using GxTiledGrid3DAction::initWithDuration;

    int m_nRandrange;
    bool m_bShakeZ;
};

// Moves each coordinate of q's corners (x, then y, then z when withZ) by a fresh draw of the
// shared generator from -|range| to |range| - 1; a range of 0 moves nothing and draws nothing.
// Shared with the shattered tiles.
void gxShakeQuad(_gxQuad3& q, int range, bool withZ);

}  // namespace g2d
