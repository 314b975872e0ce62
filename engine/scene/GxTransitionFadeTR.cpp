/*
 * Runs a tile fade-out on the out-scene, which is kept on top so its vanishing tiles uncover the
 * in-scene. Subclasses change only actionWithSize, which sets the sweep direction.
 */
#include "engine/scene/GxTransitionFadeTR.h"

#include "engine/actions/GxActionInstant.h"
#include "engine/actions/GxFadeOutTRTiles.h"
#include "engine/actions/GxSequence.h"
#include "engine/actions/GxStopGrid.h"
#include "engine/director/GxDirector.h"

namespace g2d {

GxTransitionFadeTR::GxTransitionFadeTR() = default;

GxTransitionFadeTR::~GxTransitionFadeTR() = default;

GxTransitionFadeTR* GxTransitionFadeTR::create(float duration, GxScene* scene)
{
    return createTransition<GxTransitionFadeTR>(duration, scene);
}

void GxTransitionFadeTR::sceneOrder()
{
    // False keeps the out-scene above the in-scene.
    m_bIsInSceneOnTop = false;
}

void GxTransitionFadeTR::onEnter()
{
    GxTransitionScene::onEnter();
    // The grid size comes from tileGridSize of the window size. The action is built through the
    // virtual actionWithSize so each subclass picks its own sweep.
    GxActionInterval* a = actionWithSize(tileGridSize(GxDirector::sharedDirector()->getWinSize()));
    // The grid is stopped only after finishAction has run.
    m_pOutScene->runAction(
        GxSequence::create(easeActionWithAction(a), finishAction(), GxStopGrid::create(), nullptr));
}

GxActionInterval* GxTransitionFadeTR::actionWithSize(const GxSize& size)
{
    return GxFadeOutTRTiles::create(m_fDuration, size);
}

GxActionInterval* GxTransitionFadeTR::easeActionWithAction(GxActionInterval* action)
{
    return action;
}

}  // namespace g2d
