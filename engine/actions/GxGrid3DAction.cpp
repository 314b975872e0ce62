/*
 * Vertex-grid actions. getGrid makes a GxGrid3D of the action's size, which the grid action
 * installs on the target at start. Each accessor goes through targetGrid, which checks the grid's
 * kind, its size and the position before touching it. Subclasses can therefore read and write
 * lattice points without checks of their own.
 */
#include "engine/actions/GxGrid3DAction.h"

#include "engine/renderer/GxGrid3D.h"
#include "engine/scene/GxNode.h"

namespace g2d {

GxGrid3DAction* GxGrid3DAction::create(float duration, const GxSize& gridSize)
{
    GxGrid3DAction* action = new GxGrid3DAction();
    if (!action->initWithDuration(duration, gridSize)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

GxGridBase* GxGrid3DAction::getGrid()
{
    // A new grid is made on each call, sized from m_sGridSize.
    return GxGrid3D::create(m_sGridSize);
}

GxGrid3D* GxGrid3DAction::targetGrid(const GxPoint& position)
{
    if (!m_pTarget)
        return nullptr;
    GxGrid3D* grid = dynamic_cast<GxGrid3D*>(m_pTarget->getGrid());
    if (!grid)
        return nullptr;
    const GxSize& size = grid->getGridSize();
    if (size.width != m_sGridSize.width || size.height != m_sGridSize.height)
        return nullptr;
    // The lattice has (width+1) by (height+1) points, so a position equal to the width is still
    // valid. Example: a 4x3 grid accepts x from 0 to 4 and y from 0 to 3.
    if (!(position.x >= 0 && position.y >= 0 && position.x <= size.width && position.y <= size.height))
        return nullptr;
    // The point's place as the grid computes it, inside the lattice it built.
    const size_t first = static_cast<size_t>(position.x * (size.height + 1) + position.y) * 3;
    // Example: on a 4x3 grid, position (2,1) gives first=(2*4+1)*3=27. Its three floats need at
    // least 30 entries.
    if (first + 3 > grid->getVertices().size())
        return nullptr;
    return grid;
}

_gxVertex3F GxGrid3DAction::vertex(const GxPoint& position)
{
    GxGrid3D* grid = targetGrid(position);
    // When no grid matches, a zero vertex is returned instead of reading out of range.
    return grid ? grid->vertex(position) : _gxVertex3F{0, 0, 0};
}

_gxVertex3F GxGrid3DAction::originalVertex(const GxPoint& position)
{
    GxGrid3D* grid = targetGrid(position);
    return grid ? grid->originalVertex(position) : _gxVertex3F{0, 0, 0};
}

void GxGrid3DAction::setVertex(const GxPoint& position, const _gxVertex3F& vertex)
{
    if (GxGrid3D* grid = targetGrid(position))
        grid->setVertex(position, vertex);
}

}  // namespace g2d
