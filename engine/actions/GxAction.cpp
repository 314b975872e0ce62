/*
 * Supplies every action's shared state (the tag and the two targets) and the copy chain that
 * subclasses pass their own object down. Every behaviour here is empty, and isDone is always true,
 * so a bare action run by the action manager is stopped and removed after its first step.
 */
#include "engine/actions/GxAction.h"

#include "engine/base/GxString.h"

namespace g2d {

GxAction::GxAction() : m_pOriginalTarget(nullptr), m_pTarget(nullptr), m_nTag(kGxActionTagInvalid) {}

GxAction::~GxAction() {}

GxAction* GxAction::create()
{
    GxAction* action = new GxAction();
    action->autorelease();
    return action;
}

// When the zone carries an object, that object is filled instead of a new one. Only the tag is
// set, so the copy has no target until it is started.
GxObject* GxAction::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxAction* copy = nullptr;
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxAction*>(zone->m_pCopyObject);
    } else {
        copy = new GxAction();
        newZone = new GxZone(copy);
    }
    copy->m_nTag = m_nTag;
    delete newZone;
    return copy;
}

void GxAction::update(float t) {}

bool GxAction::isDone()
{
    return true;
}

// Both targets are set here, and stop later clears only m_pTarget, so the manager can still find
// the action by its original target afterwards.
void GxAction::startWithTarget(GxNode* target)
{
    m_pOriginalTarget = m_pTarget = target;
}

void GxAction::stop()
{
    m_pTarget = nullptr;
}

void GxAction::step(float dt) {}

const char* GxAction::description()
{
    return GxString::createWithFormat("<GxAction | Tag = %d>", m_nTag)->getCString();
}

GxFiniteTimeAction* GxFiniteTimeAction::reverse()
{
    return nullptr;
}

}  // namespace g2d
