// Breaks the picture once, at the first update, with the shaky tiles' jitter; the tiles then stay
// where they fell.
#pragma once

#include "engine/actions/GxTiledGrid3DAction.h"

namespace g2d {

class GxShatteredTiles3D : public GxTiledGrid3DAction {
public:
    GxShatteredTiles3D() : m_nRandrange(0), m_bOnce(false), m_bShatterZ(false) {}

    static GxShatteredTiles3D* create(float duration, const GxSize& gridSize, int range, bool shatterZ);
    virtual bool initWithDuration(float duration, const GxSize& gridSize, int range, bool shatterZ);

    GxObject* copyWithZone(GxZone* zone) override;
    void update(float t) override;

protected:
    using GxTiledGrid3DAction::initWithDuration;

    int m_nRandrange;
    bool m_bOnce;
    bool m_bShatterZ;
};

}  // namespace g2d
