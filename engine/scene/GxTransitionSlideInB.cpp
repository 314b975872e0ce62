/*
 * Slides the in-scene up from below the window through SlideInL's onEnter. initScenes places it at
 * y = -(height - 0.5), and action moves each scene up by height - 0.5. sceneOrder draws the
 * in-scene on top.
 */
#include "engine/scene/GxTransitionSlideInB.h"

#include "engine/actions/GxMoveBy.h"
#include "engine/director/GxDirector.h"

namespace g2d {

GxTransitionSlideInB::GxTransitionSlideInB() = default;

GxTransitionSlideInB::~GxTransitionSlideInB() = default;

GxTransitionSlideInB* GxTransitionSlideInB::create(float duration, GxScene* scene)
{
    return createTransition<GxTransitionSlideInB>(duration, scene);
}

void GxTransitionSlideInB::sceneOrder()
{
    m_bIsInSceneOnTop = true;
}

void GxTransitionSlideInB::initScenes()
{
    const GxSize s = GxDirector::sharedDirector()->getWinSize();
    // For example, a height of 640 puts the in-scene at y = -639.5; the move of +639.5 brings it
    // to 0 and the out-scene to 639.5.
    m_pInScene->setPosition(GxPoint(0.0f, -(s.height - kOverlap)));
}

GxActionInterval* GxTransitionSlideInB::action()
{
    const GxSize s = GxDirector::sharedDirector()->getWinSize();
    return GxMoveBy::create(m_fDuration, GxPoint(0.0f, s.height - kOverlap));
}

}  // namespace g2d
