/*
 * Base for tile effects. getGrid supplies a new tile grid of the action's size, and the tile
 * accessors forward to the target's grid only after targetGrid has checked it. Every read and
 * write goes through that check, so effects can address tiles by position without bounds tests of
 * their own.
 */
#include "engine/actions/GxTiledGrid3DAction.h"

#include "engine/scene/GxNode.h"

namespace g2d {

GxTiledGrid3DAction* GxTiledGrid3DAction::create(float duration, const GxSize& gridSize)
{
    GxTiledGrid3DAction* action = new GxTiledGrid3DAction();
    if (!action->initWithDuration(duration, gridSize)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

GxGridBase* GxTiledGrid3DAction::getGrid()
{
    return GxTiledGrid3D::create(m_sGridSize);
}

GxTiledGrid3D* GxTiledGrid3DAction::targetGrid(const GxPoint& position)
{
    if (!m_pTarget)
        return nullptr;
    // The cast yields null when the target has no grid or its grid is not a tile grid.
    GxTiledGrid3D* grid = dynamic_cast<GxTiledGrid3D*>(m_pTarget->getGrid());
    if (!grid)
        return nullptr;
    const GxSize& size = grid->getGridSize();
    // A grid of another size would lay its tiles out at other places in the mesh.
    if (size.width != m_sGridSize.width || size.height != m_sGridSize.height)
        return nullptr;
    if (!(position.x >= 0 && position.y >= 0 && position.x < size.width && position.y < size.height))
        return nullptr;
    // The tile's place as the grid computes it, inside the mesh it built.
    const size_t first = static_cast<size_t>(size.height * position.x + position.y) * 12;
    if (first + 12 > grid->getVertices().size())
        return nullptr;
    return grid;
}

_gxQuad3 GxTiledGrid3DAction::tile(const GxPoint& position)
{
    GxTiledGrid3D* grid = targetGrid(position);
    return grid ? grid->tile(position) : _gxQuad3{};
}

_gxQuad3 GxTiledGrid3DAction::originalTile(const GxPoint& position)
{
    GxTiledGrid3D* grid = targetGrid(position);
    return grid ? grid->originalTile(position) : _gxQuad3{};
}

void GxTiledGrid3DAction::setTile(const GxPoint& position, const _gxQuad3& quad)
{
    if (GxTiledGrid3D* grid = targetGrid(position))
        grid->setTile(position, quad);
}

}  // namespace g2d
