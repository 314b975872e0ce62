/*
 * Drives every slide transition. On enter it places the in-scene with initScenes, builds one move
 * for each scene with action and eases both. Only the out-scene's sequence ends with finishAction.
 * Subclasses override sceneOrder, initScenes and action to slide the other ways, and reuse this
 * onEnter and ease.
 */
#include "engine/scene/GxTransitionSlideInL.h"

#include "engine/actions/GxActionInstant.h"
#include "engine/actions/GxEaseOut.h"
#include "engine/actions/GxMoveBy.h"
#include "engine/actions/GxSequence.h"
#include "engine/director/GxDirector.h"

namespace g2d {

GxTransitionSlideInL::GxTransitionSlideInL() = default;

GxTransitionSlideInL::~GxTransitionSlideInL() = default;

GxTransitionSlideInL* GxTransitionSlideInL::create(float duration, GxScene* scene)
{
    return createTransition<GxTransitionSlideInL>(duration, scene);
}

void GxTransitionSlideInL::onEnter()
{
    GxTransitionScene::onEnter();
    // Runs after the base onEnter has entered the in-scene and before the moves start, so the
    // first frame already shows it off to the side.
    initScenes();
    // action is called once for each scene, so each scene runs an action object of its own.
    GxActionInterval* in = action();
    GxActionInterval* out = action();
    m_pInScene->runAction(easeActionWithAction(in));
    m_pOutScene->runAction(GxSequence::create(easeActionWithAction(out), finishAction(), nullptr));
}

void GxTransitionSlideInL::sceneOrder()
{
    // With the out-scene on top, the in-scene slides in beneath its edge.
    m_bIsInSceneOnTop = false;
}

void GxTransitionSlideInL::initScenes()
{
    const GxSize s = GxDirector::sharedDirector()->getWinSize();
    // For example, a width of 960 starts the in-scene at x = -959.5; the +959.5 move lands it at 0
    // and the out-scene at 959.5, still overlapping by half a point.
    m_pInScene->setPosition(GxPoint(-(s.width - kOverlap), 0.0f));
}

GxActionInterval* GxTransitionSlideInL::action()
{
    const GxSize s = GxDirector::sharedDirector()->getWinSize();
    return GxMoveBy::create(m_fDuration, GxPoint(s.width - kOverlap, 0.0f));
}

GxActionInterval* GxTransitionSlideInL::easeActionWithAction(GxActionInterval* action)
{
    return GxEaseOut::create(action, 2.0f);
}

}  // namespace g2d
