/*
 * Only the tile action differs from GxTransitionFadeTR. The scene order, the missing ease and the
 * finishing sequence are inherited.
 */
#include "engine/scene/GxTransitionFadeBL.h"

#include "engine/actions/GxFadeOutBLTiles.h"

namespace g2d {

GxTransitionFadeBL::GxTransitionFadeBL() = default;

GxTransitionFadeBL::~GxTransitionFadeBL() = default;

GxTransitionFadeBL* GxTransitionFadeBL::create(float duration, GxScene* scene)
{
    return createTransition<GxTransitionFadeBL>(duration, scene);
}

GxActionInterval* GxTransitionFadeBL::actionWithSize(const GxSize& size)
{
    return GxFadeOutBLTiles::create(m_fDuration, size);
}

}  // namespace g2d
