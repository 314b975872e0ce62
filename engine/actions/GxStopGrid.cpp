/*
 * Instant action whose whole effect happens in startWithTarget. A copy holds no state beyond what
 * the instant base copies.
 */
#include "engine/actions/GxStopGrid.h"

#include "engine/renderer/GxGridBase.h"
#include "engine/scene/GxNode.h"

namespace g2d {

GxStopGrid* GxStopGrid::create()
{
    GxStopGrid* action = new GxStopGrid();
    action->autorelease();
    return action;
}

GxObject* GxStopGrid::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxStopGrid* copy = nullptr;
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxStopGrid*>(zone->m_pCopyObject);
    } else {
        copy = new GxStopGrid();
        zone = newZone = new GxZone(copy);
    }
    GxActionInstant::copyWithZone(zone);
    delete newZone;
    return copy;
}

void GxStopGrid::startWithTarget(GxNode* target)
{
    GxAction::startWithTarget(target);
    // Without a target or a grid the node is left unchanged, and an already inactive grid is not
    // touched.
    GxGridBase* grid = m_pTarget ? m_pTarget->getGrid() : nullptr;
    if (grid && grid->isActive())
        grid->setActive(false);
}

}  // namespace g2d
