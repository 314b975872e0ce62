/*
 * The out-scene shrinks to half size and jumps one window to the left. Then the half-size in-scene
 * jumps from one window to the right back to x 0 and grows to full size. Each of the four steps
 * takes a quarter of the duration.
 */
#include "engine/scene/GxTransitionJumpZoom.h"

#include "engine/actions/GxActionInstant.h"
#include "engine/actions/GxDelayTime.h"
#include "engine/actions/GxJumpBy.h"
#include "engine/actions/GxScaleTo.h"
#include "engine/actions/GxSequence.h"
#include "engine/director/GxDirector.h"

namespace g2d {

GxTransitionJumpZoom::GxTransitionJumpZoom() = default;

GxTransitionJumpZoom::~GxTransitionJumpZoom() = default;

GxTransitionJumpZoom* GxTransitionJumpZoom::create(float duration, GxScene* scene)
{
    return createTransition<GxTransitionJumpZoom>(duration, scene);
}

void GxTransitionJumpZoom::onEnter()
{
    GxTransitionScene::onEnter();
    const GxSize s = GxDirector::sharedDirector()->getWinSize();
    // The in-scene starts at half size, one window width to the right.
    m_pInScene->setScale(0.5f);
    m_pInScene->setPosition(GxPoint(s.width, 0.0f));
    // Centred anchors make both scenes scale about their centres.
    m_pInScene->setAnchorPoint(GxPoint(0.5f, 0.5f));
    m_pOutScene->setAnchorPoint(GxPoint(0.5f, 0.5f));

    // With a duration of 2, the out-scene scales from 0 to 0.5 s and jumps from 0.5 to 1 s. The
    // in-scene waits 1 s, jumps until 1.5 s and grows until 2 s.
    const float quarter = m_fDuration / 4;
    // One jump serves both scenes: the out-scene's from d/4 to d/2, the in-scene's from d/2 on.
    GxActionInterval* jump = GxJumpBy::create(quarter, GxPoint(-s.width, 0.0f), s.width / 4, 2);
    GxActionInterval* scaleIn = GxScaleTo::create(quarter, 1.0f);
    GxActionInterval* scaleOut = GxScaleTo::create(quarter, 0.5f);

    m_pOutScene->runAction(GxSequence::create(scaleOut, jump, nullptr));
    // finishAction follows the in-scene's last step, so the transition ends at the full duration.
    m_pInScene->runAction(GxSequence::create(GxDelayTime::create(m_fDuration / 2),
                                             GxSequence::create(jump, scaleIn, nullptr), finishAction(), nullptr));
}

}  // namespace g2d
