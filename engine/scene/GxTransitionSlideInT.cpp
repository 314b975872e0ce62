/*
 * Slides the in-scene down from above through SlideInL's onEnter. It starts at y = height - 0.5
 * and both scenes move down by that much. The out-scene draws on top, so the in-scene comes in
 * beneath it.
 */
#include "engine/scene/GxTransitionSlideInT.h"

#include "engine/actions/GxMoveBy.h"
#include "engine/director/GxDirector.h"

namespace g2d {

GxTransitionSlideInT::GxTransitionSlideInT() = default;

GxTransitionSlideInT::~GxTransitionSlideInT() = default;

GxTransitionSlideInT* GxTransitionSlideInT::create(float duration, GxScene* scene)
{
    return createTransition<GxTransitionSlideInT>(duration, scene);
}

void GxTransitionSlideInT::sceneOrder()
{
    m_bIsInSceneOnTop = false;
}

void GxTransitionSlideInT::initScenes()
{
    const GxSize s = GxDirector::sharedDirector()->getWinSize();
    // For example, a height of 320 starts the in-scene at 319.5; the -319.5 move brings it to 0.
    m_pInScene->setPosition(GxPoint(0.0f, s.height - kOverlap));
}

GxActionInterval* GxTransitionSlideInT::action()
{
    const GxSize s = GxDirector::sharedDirector()->getWinSize();
    return GxMoveBy::create(m_fDuration, GxPoint(0.0f, -(s.height - kOverlap)));
}

}  // namespace g2d
