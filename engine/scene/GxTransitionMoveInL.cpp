/*
 * Starts the in-scene one window to the left and moves it to the origin over the full duration
 * with an ease-out. The transition finishes when the scene arrives, and the out-scene never moves.
 * Subclasses override only initScenes.
 */
#include "engine/scene/GxTransitionMoveInL.h"

#include "engine/actions/GxActionInstant.h"
#include "engine/actions/GxEaseOut.h"
#include "engine/actions/GxMoveTo.h"
#include "engine/actions/GxSequence.h"
#include "engine/director/GxDirector.h"

namespace g2d {

GxTransitionMoveInL::GxTransitionMoveInL() = default;

GxTransitionMoveInL::~GxTransitionMoveInL() = default;

GxTransitionMoveInL* GxTransitionMoveInL::create(float duration, GxScene* scene)
{
    return createTransition<GxTransitionMoveInL>(duration, scene);
}

void GxTransitionMoveInL::onEnter()
{
    GxTransitionScene::onEnter();
    // The start position must be set before the move runs, or the scene would move from wherever
    // it already is.
    initScenes();
    GxActionInterval* a = action();
    m_pInScene->runAction(GxSequence::create(easeActionWithAction(a), finishAction(), nullptr));
}

void GxTransitionMoveInL::initScenes()
{
    const GxSize s = GxDirector::sharedDirector()->getWinSize();
    m_pInScene->setPosition(GxPoint(-s.width, 0.0f));
}

GxActionInterval* GxTransitionMoveInL::action()
{
    // The target is absolute, so the scene ends at (0, 0) from whichever side initScenes placed
    // it.
    return GxMoveTo::create(m_fDuration, GxPoint(0.0f, 0.0f));
}

GxActionInterval* GxTransitionMoveInL::easeActionWithAction(GxActionInterval* action)
{
    return GxEaseOut::create(action, 2.0f);
}

}  // namespace g2d
