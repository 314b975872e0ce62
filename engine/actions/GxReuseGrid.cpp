/*
 * An instant action whose start adds its count to the reuse counter of the target's grid, but only
 * while that grid is active. No update is defined here.
 */
#include "engine/actions/GxReuseGrid.h"

#include "engine/renderer/GxGridBase.h"
#include "engine/scene/GxNode.h"

namespace g2d {

GxReuseGrid* GxReuseGrid::create(int times)
{
    GxReuseGrid* action = new GxReuseGrid();
    if (!action->initWithTimes(times)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

bool GxReuseGrid::initWithTimes(int times)
{
    // Any value is accepted; a negative count lowers the counter.
    m_nTimes = times;
    return true;
}

GxObject* GxReuseGrid::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxReuseGrid* copy = nullptr;
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxReuseGrid*>(zone->m_pCopyObject);
    } else {
        copy = new GxReuseGrid();
        zone = newZone = new GxZone(copy);
    }
    GxActionInstant::copyWithZone(zone);
    copy->initWithTimes(m_nTimes);
    delete newZone;
    return copy;
}

void GxReuseGrid::startWithTarget(GxNode* target)
{
    // The base start comes first, since the next line reads m_pTarget.
    GxAction::startWithTarget(target);
    GxGridBase* grid = m_pTarget ? m_pTarget->getGrid() : nullptr;
    // With no grid or an inactive one nothing changes. Example: a counter at 1 and times 2 give 3.
    if (grid && grid->isActive())
        grid->setReuseGrid(grid->getReuseGrid() + m_nTimes);
}

}  // namespace g2d
