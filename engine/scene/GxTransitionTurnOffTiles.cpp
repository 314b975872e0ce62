/*
 * Runs the tile action on the out-scene, which draws on top, so the in-scene drawn beneath shows
 * through as tiles turn off. When the action ends, finishAction schedules the hand-over and
 * GxStopGrid takes the grid off the out-scene.
 */
#include "engine/scene/GxTransitionTurnOffTiles.h"

#include "engine/actions/GxSequence.h"
#include "engine/actions/GxStopGrid.h"
#include "engine/actions/GxTurnOffTiles.h"
#include "engine/director/GxDirector.h"

namespace g2d {

GxTransitionTurnOffTiles::GxTransitionTurnOffTiles() = default;

GxTransitionTurnOffTiles::~GxTransitionTurnOffTiles() = default;

GxTransitionTurnOffTiles* GxTransitionTurnOffTiles::create(float duration, GxScene* scene)
{
    return createTransition<GxTransitionTurnOffTiles>(duration, scene);
}

void GxTransitionTurnOffTiles::sceneOrder()
{
    // The out-scene is drawn last so that its remaining tiles cover the in-scene.
    m_bIsInSceneOnTop = false;
}

void GxTransitionTurnOffTiles::onEnter()
{
    GxTransitionScene::onEnter();
    // For example, a 960 by 640 window has an aspect of 1.5, giving 18 columns by 12 rows.
    const GxSize grid = tileGridSize(GxDirector::sharedDirector()->getWinSize());
    // Seed 0: the same order on every run.
    GxActionInterval* a = easeActionWithAction(GxTurnOffTiles::create(m_fDuration, grid));
    m_pOutScene->runAction(GxSequence::create(a, finishAction(), GxStopGrid::create(), nullptr));
}

GxActionInterval* GxTransitionTurnOffTiles::easeActionWithAction(GxActionInterval* action)
{
    return action;
}

}  // namespace g2d
