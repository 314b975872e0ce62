// Raises and lowers whole tiles in waves across the grid; a tile's phase depends on where its
// bottom-left corner lies.
#pragma once

#include "engine/actions/GxTiledGrid3DAction.h"

namespace g2d {

class GxWavesTiles3D : public GxTiledGrid3DAction {
public:
    GxWavesTiles3D() : m_nWaves(0), m_fAmplitude(0.0f), m_fAmplitudeRate(1.0f) {}

    static GxWavesTiles3D* create(float duration, const GxSize& gridSize, unsigned int waves, float amplitude);
    virtual bool initWithDuration(float duration, const GxSize& gridSize, unsigned int waves, float amplitude);

    GxObject* copyWithZone(GxZone* zone) override;
    void update(float t) override;

protected:
    using GxTiledGrid3DAction::initWithDuration;

    unsigned int m_nWaves;
    float m_fAmplitude;
    float m_fAmplitudeRate;
};

}  // namespace g2d
