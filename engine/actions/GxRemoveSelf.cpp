/*
 * Detaches a node from its parent in a single update, passing the stored cleanup flag to
 * removeFromParentAndCleanup. Copies and the reverse keep the flag.
 */
#include "engine/actions/GxRemoveSelf.h"

#include "engine/scene/GxNode.h"

namespace g2d {

GxRemoveSelf* GxRemoveSelf::create(bool cleanup)
{
    GxRemoveSelf* action = new GxRemoveSelf();
    // The init cannot fail, so its result is not checked.
    action->initWithCleanup(cleanup);
    action->autorelease();
    return action;
}

bool GxRemoveSelf::initWithCleanup(bool cleanup)
{
    m_bIsNeedCleanUp = cleanup;
    return true;
}

GxObject* GxRemoveSelf::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxRemoveSelf* copy = nullptr;
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxRemoveSelf*>(zone->m_pCopyObject);
    } else {
        copy = new GxRemoveSelf();
        zone = newZone = new GxZone(copy);
    }
    GxActionInstant::copyWithZone(zone);
    copy->initWithCleanup(m_bIsNeedCleanUp);
    delete newZone;
    return copy;
}

void GxRemoveSelf::update(float t)
{
    // Progress is ignored. Without a target nothing happens.
    if (m_pTarget)
        m_pTarget->removeFromParentAndCleanup(m_bIsNeedCleanUp);
}

GxFiniteTimeAction* GxRemoveSelf::reverse()
{
    return create(m_bIsNeedCleanUp);
}

}  // namespace g2d
