/*
 * Builds a tiled-grid action that lifts each whole tile to one height per frame. The height
 * follows a sine wave over time, and each tile's phase is shifted by the position of its original
 * bottom-left corner. create and copyWithZone both go through the four-argument initWithDuration,
 * which runs the base grid setup first.
 */
#include "engine/actions/GxWavesTiles3D.h"

#include <cmath>

namespace g2d {

GxWavesTiles3D* GxWavesTiles3D::create(float duration, const GxSize& gridSize, unsigned int waves, float amplitude)
{
    GxWavesTiles3D* action = new GxWavesTiles3D();
    if (!action->initWithDuration(duration, gridSize, waves, amplitude)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

bool GxWavesTiles3D::initWithDuration(float duration, const GxSize& gridSize, unsigned int waves, float amplitude)
{
    if (!GxTiledGrid3DAction::initWithDuration(duration, gridSize))
        return false;
    m_nWaves = waves;
    m_fAmplitude = amplitude;
    // The rate is reset to 1 on every init, so a copy made through copyWithZone does not carry the
    // source's amplitude rate.
    m_fAmplitudeRate = 1.0f;
    return true;
}

GxObject* GxWavesTiles3D::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxWavesTiles3D* copy = nullptr;
    // When the zone already holds an object, that object is filled in instead of allocating a new
    // one.
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxWavesTiles3D*>(zone->m_pCopyObject);
    } else {
        copy = new GxWavesTiles3D();
        zone = newZone = new GxZone(copy);
    }
    GxTiledGrid3DAction::copyWithZone(zone);
    copy->initWithDuration(m_fDuration, m_sGridSize, m_nWaves, m_fAmplitude);
    // newZone is null when the caller's zone was used, so only a zone made here is deleted.
    delete newZone;
    return copy;
}

void GxWavesTiles3D::update(float t)
{
    const float pi = 3.1415927f;
    for (int i = 0; i < m_sGridSize.width; ++i) {
        for (int j = 0; j < m_sGridSize.height; ++j) {
            const GxPoint position(static_cast<float>(i), static_cast<float>(j));
            _gxQuad3 q = originalTile(position);
            // The time term runs through m_nWaves full cycles as t goes from 0 to 1. For example,
            // with waves 2 and t 0.25 it gives pi, and a tile whose corner is at (100,100) adds
            // 2.0 radians. z stays within ±m_fAmplitude*m_fAmplitudeRate.
            const float z = sinf(t * pi * static_cast<float>(m_nWaves) * 2 + (q.bl.y + q.bl.x) * 0.01f) *
                            m_fAmplitude * m_fAmplitudeRate;
            q.bl.z = z;
            q.br.z = z;
            q.tl.z = z;
            q.tr.z = z;
            setTile(position, q);
        }
    }
}

}  // namespace g2d
