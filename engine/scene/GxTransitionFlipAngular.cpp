#include "engine/scene/GxTransitionFlipAngular.h"

#include "engine/actions/GxActionInstant.h"
#include "engine/actions/GxDelayTime.h"
#include "engine/actions/GxHide.h"
#include "engine/actions/GxOrbitCamera.h"
#include "engine/actions/GxSequence.h"
#include "engine/actions/GxShow.h"

namespace g2d {

GxTransitionFlipAngular::GxTransitionFlipAngular() = default;

GxTransitionFlipAngular::~GxTransitionFlipAngular() = default;

GxTransitionFlipAngular* GxTransitionFlipAngular::create(float duration, GxScene* scene, int orientation)
{
    return createOriented<GxTransitionFlipAngular>(duration, scene, orientation);
}

GxTransitionFlipAngular* GxTransitionFlipAngular::create(float duration, GxScene* scene)
{
    return create(duration, scene, 1);
}

void GxTransitionFlipAngular::onEnter()
{
    GxTransitionSceneOriented::onEnter();
    m_pInScene->setVisible(false);
    // Orientation 1 turns one way; any other value the other way.
    const bool up = m_eOrientation == 1;
    const float inAngleZ = up ? 270.0f : 90.0f;
    const float inDeltaZ = up ? 90.0f : -90.0f;
    const float outDeltaZ = inDeltaZ;
    const float half = m_fDuration / 2;
    m_pInScene->runAction(GxSequence::create(GxDelayTime::create(half), GxShow::create(),
                                             GxOrbitCamera::create(half, 1, 0, inAngleZ, inDeltaZ, -45.0f, 0),
                                             finishAction(), nullptr));
    m_pOutScene->runAction(GxSequence::create(GxOrbitCamera::create(half, 1, 0, 0, outDeltaZ, 45.0f, 0),
                                              GxHide::create(), GxDelayTime::create(half), nullptr));
}

}  // namespace g2d
