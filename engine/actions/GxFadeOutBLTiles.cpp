/*
 * Supplies the per-tile distance for a tile fade whose front is measured from the bottom-left
 * corner; copyWithZone copies through the tiled grid base, and tileDistance is the only other
 * method this class changes.
 */
#include "engine/actions/GxFadeOutBLTiles.h"

#include <cmath>

namespace g2d {

GxFadeOutBLTiles* GxFadeOutBLTiles::create(float duration, const GxSize& gridSize)
{
    GxFadeOutBLTiles* action = new GxFadeOutBLTiles();
    if (!action->initWithDuration(duration, gridSize)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

GxObject* GxFadeOutBLTiles::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxFadeOutBLTiles* copy = nullptr;
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxFadeOutBLTiles*>(zone->m_pCopyObject);
    } else {
        copy = new GxFadeOutBLTiles();
        zone = newZone = new GxZone(copy);
    }
    GxTiledGrid3DAction::copyWithZone(zone);
    delete newZone;
    return copy;
}

float GxFadeOutBLTiles::tileDistance(const GxSize& pos, float time)
{
    const float nx = m_sGridSize.width * (1.0f - time);
    const float ny = m_sGridSize.height * (1.0f - time);
    // Tile (0, 0) has a zero sum, so it returns 1 instead of dividing by zero.
    if (pos.width + pos.height == 0.0f)
        return 1.0f;
    // On a 10 x 10 grid at time 0.5, nx + ny = 10, so tile (2, 3) gets 2^6 = 64, tile (6, 4) gets
    // 1 and tile (8, 7) about 0.088; at time 1 every other tile gets 0.
    return powf((nx + ny) / (pos.width + pos.height), 6.0f);
}

}  // namespace g2d
