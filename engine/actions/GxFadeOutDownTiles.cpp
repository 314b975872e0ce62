/*
 * Gives the top-down row fade its distance rule. The inherited update calls tileDistance once per
 * tile, and the inherited transformTile flattens each tile toward its centre line.
 */
#include "engine/actions/GxFadeOutDownTiles.h"

#include <cmath>

namespace g2d {

GxFadeOutDownTiles* GxFadeOutDownTiles::create(float duration, const GxSize& gridSize)
{
    GxFadeOutDownTiles* action = new GxFadeOutDownTiles();
    if (!action->initWithDuration(duration, gridSize)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

GxObject* GxFadeOutDownTiles::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxFadeOutDownTiles* copy = nullptr;
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxFadeOutDownTiles*>(zone->m_pCopyObject);
    } else {
        copy = new GxFadeOutDownTiles();
        zone = newZone = new GxZone(copy);
    }
    GxTiledGrid3DAction::copyWithZone(zone);
    delete newZone;
    return copy;
}

float GxFadeOutDownTiles::tileDistance(const GxSize& pos, float time)
{
    // ny is the row the front has reached. It equals the grid height at t=0 and falls to 0 at t=1.
    const float ny = m_sGridSize.height * (1.0f - time);
    // Row 0 would divide by zero, so it counts as whole at every t.
    if (pos.height == 0.0f)
        return 1.0f;
    // Example with height 10 and t=0.5: ny=5. Row 8 gives (5/8)^6≈0.06 and is almost flat. Row 4
    // gives (5/4)^6≈3.8, which is 1 or above, so it stays whole.
    return powf(ny / pos.height, 6.0f);
}

}  // namespace g2d
