/*
 * Starts the in-scene one window height below the origin. The eased move to (0, 0) and the finish
 * come from GxTransitionMoveInL.
 */
#include "engine/scene/GxTransitionMoveInB.h"

#include "engine/director/GxDirector.h"

namespace g2d {

GxTransitionMoveInB::GxTransitionMoveInB() = default;

GxTransitionMoveInB::~GxTransitionMoveInB() = default;

GxTransitionMoveInB* GxTransitionMoveInB::create(float duration, GxScene* scene)
{
    return createTransition<GxTransitionMoveInB>(duration, scene);
}

void GxTransitionMoveInB::initScenes()
{
    const GxSize s = GxDirector::sharedDirector()->getWinSize();
    m_pInScene->setPosition(GxPoint(0.0f, -s.height));
}

}  // namespace g2d
