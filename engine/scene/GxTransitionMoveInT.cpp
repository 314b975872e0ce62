/*
 * Starts the in-scene one window height above the origin. The eased move to (0, 0) and the finish
 * come from GxTransitionMoveInL.
 */
#include "engine/scene/GxTransitionMoveInT.h"

#include "engine/director/GxDirector.h"

namespace g2d {

GxTransitionMoveInT::GxTransitionMoveInT() = default;

GxTransitionMoveInT::~GxTransitionMoveInT() = default;

GxTransitionMoveInT* GxTransitionMoveInT::create(float duration, GxScene* scene)
{
    return createTransition<GxTransitionMoveInT>(duration, scene);
}

void GxTransitionMoveInT::initScenes()
{
    const GxSize s = GxDirector::sharedDirector()->getWinSize();
    m_pInScene->setPosition(GxPoint(0.0f, s.height));
}

}  // namespace g2d
