/*
 * Fades the target's tiled grid tile by tile behind a moving front. Each frame, update asks
 * tileDistance for every tile and picks one of three outcomes: switch it off, shrink it with
 * transformTile, or restore its original quad. Subclasses override only tileDistance and
 * transformTile to change the direction and shape of the fade. Every outcome is rebuilt from
 * originalTile, so changes from earlier frames never add up.
 */
#include "engine/actions/GxFadeOutTRTiles.h"

#include <cmath>

#include "engine/renderer/GxGridBase.h"
#include "engine/scene/GxNode.h"

namespace g2d {

GxFadeOutTRTiles* GxFadeOutTRTiles::create(float duration, const GxSize& gridSize)
{
    GxFadeOutTRTiles* action = new GxFadeOutTRTiles();
    if (!action->initWithDuration(duration, gridSize)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

GxObject* GxFadeOutTRTiles::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxFadeOutTRTiles* copy = nullptr;
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxFadeOutTRTiles*>(zone->m_pCopyObject);
    } else {
        copy = new GxFadeOutTRTiles();
        zone = newZone = new GxZone(copy);
    }
    GxTiledGrid3DAction::copyWithZone(zone);
    delete newZone;
    return copy;
}

float GxFadeOutTRTiles::tileDistance(const GxSize& pos, float time)
{
    const float nx = m_sGridSize.width * time;
    const float ny = m_sGridSize.height * time;
    // At t=0 the sum is zero, so every tile counts as whole.
    if (nx + ny == 0.0f)
        return 1.0f;
    // Example on a 4x4 grid at t=0.5: nx+ny=4. Tile (1,1) gives (2/4)^6≈0.016 and is nearly gone.
    // Tile (3,3) gives (6/4)^6≈11.4 and is whole. Tile (0,0) gives 0 for any t above 0, so it goes
    // off first.
    return powf((pos.width + pos.height) / (nx + ny), 6.0f);
}

void GxFadeOutTRTiles::turnOnTile(const GxPoint& pos)
{
    setTile(pos, originalTile(pos));
}

void GxFadeOutTRTiles::turnOffTile(const GxPoint& pos)
{
    // A value-initialised quad puts all four corners at one point, so the tile has no area.
    setTile(pos, _gxQuad3{});
}

void GxFadeOutTRTiles::transformTile(const GxPoint& pos, float distance)
{
    // When the target has no grid, the tile is left unchanged.
    GxGridBase* grid = m_pTarget ? m_pTarget->getGrid() : nullptr;
    if (!grid)
        return;
    _gxQuad3 q = originalTile(pos);
    const GxPoint step = grid->getStep();
    // Each corner moves inward by half a step times s. Example: with distance 0.25 and a 32x32
    // step, a=b=12, so the tile shrinks to 8x8.
    const float s = 1.0f - distance;
    const float a = step.x / 2 * s;
    const float b = step.y / 2 * s;
    q.bl.x += a;
    q.bl.y += b;
    q.br.x -= a;
    q.br.y += b;
    q.tl.x += a;
    q.tl.y -= b;
    q.tr.x -= a;
    q.tr.y -= b;
    setTile(pos, q);
}

void GxFadeOutTRTiles::update(float t)
{
    for (int i = 0; i < m_sGridSize.width; ++i) {
        for (int j = 0; j < m_sGridSize.height; ++j) {
            const GxPoint pos(static_cast<float>(i), static_cast<float>(j));
            const float distance = tileDistance(GxSize(pos.x, pos.y), t);
            // Only exactly 0 switches a tile off. Values of 1 or more restore the untouched
            // original.
            if (distance == 0.0f)
                turnOffTile(pos);
            else if (distance < 1.0f)
                transformTile(pos, distance);
            else
                turnOnTile(pos);
        }
    }
}

}  // namespace g2d
