// Lifts and lowers the tiles like a chequer board, neighbours in opposite directions.
#pragma once

#include "engine/actions/GxTiledGrid3DAction.h"

namespace g2d {

class GxJumpTiles3D : public GxTiledGrid3DAction {
public:
    GxJumpTiles3D() : m_nJumps(0), m_fAmplitude(0.0f), m_fAmplitudeRate(1.0f) {}

    static GxJumpTiles3D* create(float duration, const GxSize& gridSize, unsigned int jumps, float amplitude);
    bool initWithDuration(float duration, const GxSize& gridSize, unsigned int jumps, float amplitude);

    GxObject* copyWithZone(GxZone* zone) override;
    void update(float t) override;

protected:
    using GxTiledGrid3DAction::initWithDuration;

    unsigned int m_nJumps;
    float m_fAmplitude;
    float m_fAmplitudeRate;
};

}  // namespace g2d
