/*
 * Animates the scenes by scale alone. When it enters, the in-scene grows from nearly nothing to
 * full size while the out-scene shrinks to 0.01, both over the whole duration and both passed
 * through easeActionWithAction. Only the out-scene's sequence ends with finishAction, so the
 * hand-over comes when its shrink completes.
 */
#include "engine/scene/GxTransitionShrinkGrow.h"

#include "engine/actions/GxActionInstant.h"
#include "engine/actions/GxEaseOut.h"
#include "engine/actions/GxScaleTo.h"
#include "engine/actions/GxSequence.h"

namespace g2d {

GxTransitionShrinkGrow::GxTransitionShrinkGrow() = default;

GxTransitionShrinkGrow::~GxTransitionShrinkGrow() = default;

GxTransitionShrinkGrow* GxTransitionShrinkGrow::create(float duration, GxScene* scene)
{
    return createTransition<GxTransitionShrinkGrow>(duration, scene);
}

void GxTransitionShrinkGrow::onEnter()
{
    GxTransitionScene::onEnter();
    m_pInScene->setScale(0.001f);
    m_pOutScene->setScale(1.0f);
    // The anchors stay on the scenes after the transition.
    m_pInScene->setAnchorPoint(GxPoint(2 / 3.0f, 0.5f));
    m_pOutScene->setAnchorPoint(GxPoint(1 / 3.0f, 0.5f));

    // The grow has the same length as the shrink but carries no finish; each call builds its own
    // ease wrapper around its own scale action.
    m_pInScene->runAction(easeActionWithAction(GxScaleTo::create(m_fDuration, 1.0f)));
    m_pOutScene->runAction(
        GxSequence::create(easeActionWithAction(GxScaleTo::create(m_fDuration, 0.01f)), finishAction(), nullptr));
}

GxActionInterval* GxTransitionShrinkGrow::easeActionWithAction(GxActionInterval* action)
{
    return GxEaseOut::create(action, 2.0f);
}

}  // namespace g2d
