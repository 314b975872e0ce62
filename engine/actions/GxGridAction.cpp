#include "engine/actions/GxGridAction.h"

#include <typeinfo>

#include "engine/actions/GxReverseTime.h"
#include "engine/renderer/GxGridBase.h"
#include "engine/scene/GxNode.h"

namespace g2d {

GxGridAction::GxGridAction() : m_sGridSize(0.0f, 0.0f) {}

GxGridAction* GxGridAction::create(float duration, const GxSize& gridSize)
{
    GxGridAction* action = new GxGridAction();
    if (!action->initWithDuration(duration, gridSize)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

bool GxGridAction::initWithDuration(float duration, const GxSize& gridSize)
{
    if (!GxActionInterval::initWithDuration(duration))
        return false;
    m_sGridSize = gridSize;
    return true;
}

GxGridBase* GxGridAction::getGrid()
{
    return nullptr;
}

GxObject* GxGridAction::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxGridAction* copy = nullptr;
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxGridAction*>(zone->m_pCopyObject);
    } else {
        copy = new GxGridAction();
        zone = newZone = new GxZone(copy);
    }
    GxActionInterval::copyWithZone(zone);
    copy->initWithDuration(m_fDuration, m_sGridSize);
    delete newZone;
    return copy;
}

void GxGridAction::startWithTarget(GxNode* target)
{
    GxActionInterval::startWithTarget(target);
    // Made at every start, installed or not; one left out goes with the autorelease pool.
    GxGridBase* newGrid = getGrid();
    GxGridBase* targetGrid = target->getGrid();

    // A marked grid is taken over only when this action can work on it: active, of this size and
    // of the kind this action makes (a plain grid action makes none and reads no mesh). Any other
    // marked grid is replaced like an unmarked one, so the effect never indexes outside its grid.
    if (targetGrid && targetGrid->getReuseGrid() > 0) {
        const GxSize& size = targetGrid->getGridSize();
        const bool sameKind = !newGrid || typeid(*newGrid) == typeid(*targetGrid);
        if (targetGrid->isActive() && size.width == m_sGridSize.width &&
            size.height == m_sGridSize.height && sameKind) {
            targetGrid->reuse();
            return;
        }
    }
    if (targetGrid && targetGrid->isActive())
        targetGrid->setActive(false);
    // Without a new grid (its capture texture could not be made) the node keeps its old grid,
    // switched off; the mesh accessors then find no grid of their kind and size and do nothing.
    if (newGrid) {
        target->setGrid(newGrid);
        newGrid->setActive(true);
    }
}

GxFiniteTimeAction* GxGridAction::reverse()
{
    return GxReverseTime::create(this);
}

}  // namespace g2d
