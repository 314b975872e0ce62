/*
 * Runs the split on the transition node itself, which draws both scenes, so the grid effect covers
 * the combined picture. The in-scene starts hidden, the first half splits the out-scene apart,
 * hideOutShowInAction swaps visibility at the midpoint, and the reversed split closes up the
 * in-scene. A single ease covers both halves, and then finishAction and GxStopGrid end the
 * sequence.
 */
#include "engine/scene/GxTransitionSplitCols.h"

#include "engine/actions/GxActionInstant.h"
#include "engine/actions/GxEaseInOut.h"
#include "engine/actions/GxSequence.h"
#include "engine/actions/GxSplitCols.h"
#include "engine/actions/GxStopGrid.h"

namespace g2d {

GxTransitionSplitCols::GxTransitionSplitCols() = default;

GxTransitionSplitCols::~GxTransitionSplitCols() = default;

GxTransitionSplitCols* GxTransitionSplitCols::create(float duration, GxScene* scene)
{
    return createTransition<GxTransitionSplitCols>(duration, scene);
}

void GxTransitionSplitCols::onEnter()
{
    GxTransitionScene::onEnter();
    // Hidden so that the first half shows only the out-scene breaking apart.
    m_pInScene->setVisible(false);
    // The reverse of a grid action plays the same action backwards: one object, both halves.
    GxActionInterval* split = action();
    GxActionInterval* halves = GxSequence::create(split, hideOutShowInAction(), split->reverse(), nullptr);
    // The ease wraps both halves as one interval, so the timing curve spans the whole transition
    // rather than each half. finishAction only schedules the hand-over, so GxStopGrid still runs
    // on this node.
    runAction(GxSequence::create(easeActionWithAction(halves), finishAction(), GxStopGrid::create(), nullptr));
}

GxActionInterval* GxTransitionSplitCols::action()
{
    // For example, a duration of 1.2 gives 0.6 for each half, and the two halves together fill the
    // duration.
    return GxSplitCols::create(m_fDuration / 2, 3);
}

GxActionInterval* GxTransitionSplitCols::easeActionWithAction(GxActionInterval* action)
{
    return GxEaseInOut::create(action, 3.0f);
}

}  // namespace g2d
