/*
 * Turns the base's diagonal sweep into a sweep by rows from the bottom. tileDistance here depends
 * only on a tile's row, and transformTile moves corners only vertically. The base update therefore
 * flattens each row toward its centre line and then switches it off.
 */
#include "engine/actions/GxFadeOutUpTiles.h"

#include <cmath>

#include "engine/renderer/GxGridBase.h"
#include "engine/scene/GxNode.h"

namespace g2d {

GxFadeOutUpTiles* GxFadeOutUpTiles::create(float duration, const GxSize& gridSize)
{
    GxFadeOutUpTiles* action = new GxFadeOutUpTiles();
    if (!action->initWithDuration(duration, gridSize)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

GxObject* GxFadeOutUpTiles::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxFadeOutUpTiles* copy = nullptr;
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxFadeOutUpTiles*>(zone->m_pCopyObject);
    } else {
        copy = new GxFadeOutUpTiles();
        zone = newZone = new GxZone(copy);
    }
    GxTiledGrid3DAction::copyWithZone(zone);
    delete newZone;
    return copy;
}

float GxFadeOutUpTiles::tileDistance(const GxSize& pos, float time)
{
    // ny is the row the front has reached at progress t.
    const float ny = m_sGridSize.height * time;
    // At t=0 there is no front yet, so every tile is whole.
    if (ny == 0.0f)
        return 1.0f;
    // Example with height 8 and t=0.5: ny=4. Row 2 gives (2/4)^6≈0.016. Row 6 gives 1.5^6≈11.4 and
    // stays whole. Row 0 gives 0 for any t above 0 and is switched off.
    return powf(pos.height / ny, 6.0f);
}

void GxFadeOutUpTiles::transformTile(const GxPoint& pos, float distance)
{
    GxGridBase* grid = m_pTarget ? m_pTarget->getGrid() : nullptr;
    // When the target has no grid, the tile stays as it is.
    if (!grid)
        return;
    _gxQuad3 q = originalTile(pos);
    // Example: with distance 0.5 and step.y 20, b=5, so a tile 20 high becomes 10 high, centred.
    const float b = grid->getStep().y / 2 * (1.0f - distance);
    q.bl.y += b;
    q.br.y += b;
    q.tl.y -= b;
    q.tr.y -= b;
    setTile(pos, q);
}

}  // namespace g2d
