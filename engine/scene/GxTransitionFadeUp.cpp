/*
 * Replaces only the tile action of GxTransitionFadeTR. The scene order, the missing ease and the
 * finishing sequence are inherited.
 */
#include "engine/scene/GxTransitionFadeUp.h"

#include "engine/actions/GxFadeOutUpTiles.h"

namespace g2d {

GxTransitionFadeUp::GxTransitionFadeUp() = default;

GxTransitionFadeUp::~GxTransitionFadeUp() = default;

GxTransitionFadeUp* GxTransitionFadeUp::create(float duration, GxScene* scene)
{
    return createTransition<GxTransitionFadeUp>(duration, scene);
}

GxActionInterval* GxTransitionFadeUp::actionWithSize(const GxSize& size)
{
    return GxFadeOutUpTiles::create(m_fDuration, size);
}

}  // namespace g2d
