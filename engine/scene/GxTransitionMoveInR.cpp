/*
 * Starts the in-scene one window width to the right. The eased move to (0, 0) and the finish come
 * from GxTransitionMoveInL.
 */
#include "engine/scene/GxTransitionMoveInR.h"

#include "engine/director/GxDirector.h"

namespace g2d {

GxTransitionMoveInR::GxTransitionMoveInR() = default;

GxTransitionMoveInR::~GxTransitionMoveInR() = default;

GxTransitionMoveInR* GxTransitionMoveInR::create(float duration, GxScene* scene)
{
    return createTransition<GxTransitionMoveInR>(duration, scene);
}

void GxTransitionMoveInR::initScenes()
{
    const GxSize s = GxDirector::sharedDirector()->getWinSize();
    m_pInScene->setPosition(GxPoint(s.width, 0.0f));
}

}  // namespace g2d
