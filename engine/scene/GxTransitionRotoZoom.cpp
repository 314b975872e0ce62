/*
 * In the first half, the out-scene shrinks to a thousandth of its size while turning two full
 * turns, then it waits. The in-scene runs the reverse of that sequence and then finishes the
 * transition, growing back to full size while it turns back.
 */
#include "engine/scene/GxTransitionRotoZoom.h"

#include "engine/actions/GxActionInstant.h"
#include "engine/actions/GxDelayTime.h"
#include "engine/actions/GxRotateBy.h"
#include "engine/actions/GxScaleBy.h"
#include "engine/actions/GxSequence.h"
#include "engine/actions/GxSpawn.h"

namespace g2d {

GxTransitionRotoZoom::GxTransitionRotoZoom() = default;

GxTransitionRotoZoom::~GxTransitionRotoZoom() = default;

GxTransitionRotoZoom* GxTransitionRotoZoom::create(float duration, GxScene* scene)
{
    return createTransition<GxTransitionRotoZoom>(duration, scene);
}

void GxTransitionRotoZoom::onEnter()
{
    GxTransitionScene::onEnter();
    // The in-scene starts at 0.001, the size the out-scene shrinks to, so it is practically
    // invisible until its half begins.
    m_pInScene->setScale(0.001f);
    m_pOutScene->setScale(1.0f);
    m_pInScene->setAnchorPoint(GxPoint(0.5f, 0.5f));
    m_pOutScene->setAnchorPoint(GxPoint(0.5f, 0.5f));

    const float half = m_fDuration / 2;
    // The scaling and the rotation run together over the first half. The delay then fills the
    // second half.
    GxActionInterval* zoom = GxSequence::create(
        GxSpawn::create(GxScaleBy::create(half, 0.001f), GxRotateBy::create(half, 720.0f), nullptr),
        GxDelayTime::create(half), nullptr);
    // The out-scene ends at 1 × 0.001 = 0.001, which is the in-scene's starting scale.
    m_pOutScene->runAction(zoom);
    // The reverse waits the first half, then scales by 1/0.001 while turning back.
    m_pInScene->runAction(GxSequence::create(zoom->reverse(), finishAction(), nullptr));
}

}  // namespace g2d
