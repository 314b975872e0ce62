/*
 * A tiled-grid effect. Each update rebuilds every tile from its original quad and lifts it along z
 * by a sine of progress. Tiles with an even i+j follow one wave and odd tiles follow the opposite
 * one, which gives a chequer pattern. init sets the amplitude rate to 1.
 */
#include "engine/actions/GxJumpTiles3D.h"

#include <cmath>

namespace g2d {

GxJumpTiles3D* GxJumpTiles3D::create(float duration, const GxSize& gridSize, unsigned int jumps, float amplitude)
{
    GxJumpTiles3D* action = new GxJumpTiles3D();
    if (!action->initWithDuration(duration, gridSize, jumps, amplitude)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

bool GxJumpTiles3D::initWithDuration(float duration, const GxSize& gridSize, unsigned int jumps, float amplitude)
{
    if (!GxTiledGrid3DAction::initWithDuration(duration, gridSize))
        return false;
    m_nJumps = jumps;
    m_fAmplitude = amplitude;
    // A copy passes only the amplitude, so its rate also starts at 1.
    m_fAmplitudeRate = 1.0f;
    return true;
}

GxObject* GxJumpTiles3D::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxJumpTiles3D* copy = nullptr;
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxJumpTiles3D*>(zone->m_pCopyObject);
    } else {
        copy = new GxJumpTiles3D();
        zone = newZone = new GxZone(copy);
    }
    GxTiledGrid3DAction::copyWithZone(zone);
    copy->initWithDuration(m_fDuration, m_sGridSize, m_nJumps, m_fAmplitude);
    delete newZone;
    return copy;
}

void GxJumpTiles3D::update(float t)
{
    const float pi = 3.1415927f;
    const float jumps = static_cast<float>(m_nJumps);
    // s2 is s1 half a period later, so neighbouring tiles move against each other.
    const float sinz = sinf(t * pi * jumps * 2) * m_fAmplitude * m_fAmplitudeRate;
    // sin(x+π) = −sin(x), so sinz2 is −sinz. Example: with 1 jump, amplitude 30 and t=0.25, even
    // tiles rise by 30 and odd tiles sink by 30. At t=0.5 both are 0 again.
    const float sinz2 = sinf(pi * (t * jumps * 2 + 1)) * m_fAmplitude * m_fAmplitudeRate;
    for (int i = 0; i < m_sGridSize.width; ++i) {
        for (int j = 0; j < m_sGridSize.height; ++j) {
            const GxPoint position(static_cast<float>(i), static_cast<float>(j));
            // Starting from the original tile each frame keeps lifts from adding up across frames.
            _gxQuad3 q = originalTile(position);
            // The parity of i+j alternates between neighbours in both directions.
            const float lift = (i + j) % 2 == 0 ? sinz : sinz2;
            q.bl.z += lift;
            q.br.z += lift;
            q.tl.z += lift;
            q.tr.z += lift;
            setTile(position, q);
        }
    }
}

}  // namespace g2d
