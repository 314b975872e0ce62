/*
 * Replaces only the tile action of GxTransitionFadeTR. The scene order, the missing ease and the
 * finishing sequence are inherited.
 */
#include "engine/scene/GxTransitionFadeDown.h"

#include "engine/actions/GxFadeOutDownTiles.h"

namespace g2d {

GxTransitionFadeDown::GxTransitionFadeDown() = default;

GxTransitionFadeDown::~GxTransitionFadeDown() = default;

GxTransitionFadeDown* GxTransitionFadeDown::create(float duration, GxScene* scene)
{
    return createTransition<GxTransitionFadeDown>(duration, scene);
}

GxActionInterval* GxTransitionFadeDown::actionWithSize(const GxSize& size)
{
    return GxFadeOutDownTiles::create(m_fDuration, size);
}

}  // namespace g2d
