/*
 * Mirrors SlideInL from the right, through its onEnter. The in-scene starts at x = width - 0.5,
 * both scenes move left by that distance, and the in-scene draws on top.
 */
#include "engine/scene/GxTransitionSlideInR.h"

#include "engine/actions/GxMoveBy.h"
#include "engine/director/GxDirector.h"

namespace g2d {

GxTransitionSlideInR::GxTransitionSlideInR() = default;

GxTransitionSlideInR::~GxTransitionSlideInR() = default;

GxTransitionSlideInR* GxTransitionSlideInR::create(float duration, GxScene* scene)
{
    return createTransition<GxTransitionSlideInR>(duration, scene);
}

void GxTransitionSlideInR::sceneOrder()
{
    m_bIsInSceneOnTop = true;
}

void GxTransitionSlideInR::initScenes()
{
    const GxSize s = GxDirector::sharedDirector()->getWinSize();
    // For example, a width of 480 starts the in-scene at 479.5; the -479.5 move puts it at 0 and
    // the out-scene at -479.5.
    m_pInScene->setPosition(GxPoint(s.width - kOverlap, 0.0f));
}

GxActionInterval* GxTransitionSlideInR::action()
{
    const GxSize s = GxDirector::sharedDirector()->getWinSize();
    return GxMoveBy::create(m_fDuration, GxPoint(-(s.width - kOverlap), 0.0f));
}

}  // namespace g2d
