/*
 * Scatters the tiles of a 3D tiled grid once. The first update applies the shared jitter to each
 * tile's original quad and sets m_bOnce. Later updates return at once, so the tiles stay where
 * they fell. initWithDuration clears the flag, and a copy made through it shatters again.
 */
#include "engine/actions/GxShatteredTiles3D.h"

#include "engine/actions/GxShakyTiles3D.h"

namespace g2d {

GxShatteredTiles3D* GxShatteredTiles3D::create(float duration, const GxSize& gridSize, int range, bool shatterZ)
{
    GxShatteredTiles3D* action = new GxShatteredTiles3D();
    if (!action->initWithDuration(duration, gridSize, range, shatterZ)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

bool GxShatteredTiles3D::initWithDuration(float duration, const GxSize& gridSize, int range, bool shatterZ)
{
    if (!GxTiledGrid3DAction::initWithDuration(duration, gridSize))
        return false;
    m_bOnce = false;
    m_nRandrange = range;
    m_bShatterZ = shatterZ;
    return true;
}

GxObject* GxShatteredTiles3D::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxShatteredTiles3D* copy = nullptr;
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxShatteredTiles3D*>(zone->m_pCopyObject);
    } else {
        copy = new GxShatteredTiles3D();
        zone = newZone = new GxZone(copy);
    }
    GxTiledGrid3DAction::copyWithZone(zone);
    copy->initWithDuration(m_fDuration, m_sGridSize, m_nRandrange, m_bShatterZ);
    delete newZone;
    return copy;
}

void GxShatteredTiles3D::update(float t)
{
    // startWithTarget is not overridden here, so restarting this same object does not clear the
    // flag and does not shatter again.
    if (m_bOnce)
        return;
    for (int i = 0; i < m_sGridSize.width; ++i) {
        for (int j = 0; j < m_sGridSize.height; ++j) {
            // Each quad starts from its original position, so the offsets stay within the range.
            const GxPoint position(static_cast<float>(i), static_cast<float>(j));
            _gxQuad3 q = originalTile(position);
            gxShakeQuad(q, m_nRandrange, m_bShatterZ);
            setTile(position, q);
        }
    }
    m_bOnce = true;
}

}  // namespace g2d
