/*
 * Reuses SplitCols' onEnter and ease, and replaces only the split of each half: three rows over
 * half the duration.
 */
#include "engine/scene/GxTransitionSplitRows.h"

#include "engine/actions/GxSplitRows.h"

namespace g2d {

GxTransitionSplitRows::GxTransitionSplitRows() = default;

GxTransitionSplitRows::~GxTransitionSplitRows() = default;

GxTransitionSplitRows* GxTransitionSplitRows::create(float duration, GxScene* scene)
{
    return createTransition<GxTransitionSplitRows>(duration, scene);
}

GxActionInterval* GxTransitionSplitRows::action()
{
    return GxSplitRows::create(m_fDuration / 2, 3);
}

}  // namespace g2d
