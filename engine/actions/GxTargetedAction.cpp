/*
 * Wraps a finite-time action and a node so that the wrapped action runs on that node, while this
 * action runs on whatever node it is started on. initWithTarget takes the wrapped action's
 * duration. startWithTarget starts the base on the given node and the wrapped action on the forced
 * node, and update passes progress straight through. The node and the action are retained and
 * released in the destructor. A null action gives a zero-length action whose update and stop do
 * nothing.
 */
#include "engine/actions/GxTargetedAction.h"

#include "engine/scene/GxNode.h"

namespace g2d {

GxTargetedAction::GxTargetedAction() : m_pForcedTarget(nullptr), m_pAction(nullptr) {}

GxTargetedAction::~GxTargetedAction()
{
    if (m_pForcedTarget)
        m_pForcedTarget->release();
    if (m_pAction)
        m_pAction->release();
}

GxTargetedAction* GxTargetedAction::create(GxNode* target, GxFiniteTimeAction* action)
{
    GxTargetedAction* targeted = new GxTargetedAction();
    targeted->initWithTarget(target, action);
    targeted->autorelease();
    return targeted;
}

bool GxTargetedAction::initWithTarget(GxNode* target, GxFiniteTimeAction* action)
{
    initWithDuration(action ? action->getDuration() : 0.0f);
    // New references first, so that a copy filled in place with the same objects keeps them.
    if (target)
        target->retain();
    if (action)
        action->retain();
    if (m_pForcedTarget)
        m_pForcedTarget->release();
    if (m_pAction)
        m_pAction->release();
    m_pForcedTarget = target;
    m_pAction = action;
    return true;
}

GxObject* GxTargetedAction::copyWithZone(GxZone* zone)
{
    GxZone* newZone = nullptr;
    GxTargetedAction* copy = nullptr;
    if (zone && zone->m_pCopyObject) {
        copy = static_cast<GxTargetedAction*>(zone->m_pCopyObject);
    } else {
        copy = new GxTargetedAction();
        zone = newZone = new GxZone(copy);
    }
    GxActionInterval::copyWithZone(zone);
    // The copy shares the forced node, but the wrapped action is copied, so the two keep separate
    // progress.
    copy->initWithTarget(m_pForcedTarget,
                         m_pAction ? static_cast<GxFiniteTimeAction*>(m_pAction->copy()->autorelease()) : nullptr);
    delete newZone;
    return copy;
}

void GxTargetedAction::update(float t)
{
    if (m_pAction)
        m_pAction->update(t);
}

void GxTargetedAction::startWithTarget(GxNode* target)
{
    GxActionInterval::startWithTarget(target);
    // The forced node, not the given target, goes to the wrapped action. A null forced node is
    // passed on as it is.
    if (m_pAction)
        m_pAction->startWithTarget(m_pForcedTarget);
}

void GxTargetedAction::stop()
{
    if (m_pAction)
        m_pAction->stop();
}

GxNode* GxTargetedAction::getForcedTarget()
{
    return m_pForcedTarget;
}

void GxTargetedAction::setForcedTarget(GxNode* forcedTarget)
{
    if (m_pForcedTarget == forcedTarget)
        return;
    if (forcedTarget)
        forcedTarget->retain();
    if (m_pForcedTarget)
        m_pForcedTarget->release();
    m_pForcedTarget = forcedTarget;
}

}  // namespace g2d
