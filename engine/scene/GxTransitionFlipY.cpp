#include "engine/scene/GxTransitionFlipY.h"

#include "engine/actions/GxActionInstant.h"
#include "engine/actions/GxDelayTime.h"
#include "engine/actions/GxHide.h"
#include "engine/actions/GxOrbitCamera.h"
#include "engine/actions/GxSequence.h"
#include "engine/actions/GxShow.h"

namespace g2d {

GxTransitionFlipY::GxTransitionFlipY() = default;

GxTransitionFlipY::~GxTransitionFlipY() = default;

GxTransitionFlipY* GxTransitionFlipY::create(float duration, GxScene* scene, int orientation)
{
    return createOriented<GxTransitionFlipY>(duration, scene, orientation);
}

GxTransitionFlipY* GxTransitionFlipY::create(float duration, GxScene* scene)
{
    return create(duration, scene, 0);
}

void GxTransitionFlipY::onEnter()
{
    GxTransitionSceneOriented::onEnter();
    m_pInScene->setVisible(false);
    // Orientation 0 turns the way FlipX's default does; any other value the other way.
    const bool up = m_eOrientation == 0;
    const float inAngleZ = up ? 270.0f : 90.0f;
    const float inDeltaZ = up ? 90.0f : -90.0f;
    const float outDeltaZ = inDeltaZ;
    const float half = m_fDuration / 2;
    m_pInScene->runAction(GxSequence::create(GxDelayTime::create(half), GxShow::create(),
                                             GxOrbitCamera::create(half, 1, 0, inAngleZ, inDeltaZ, 90.0f, 0),
                                             finishAction(), nullptr));
    m_pOutScene->runAction(GxSequence::create(GxOrbitCamera::create(half, 1, 0, 0, outDeltaZ, 90.0f, 0),
                                              GxHide::create(), GxDelayTime::create(half), nullptr));
}

}  // namespace g2d
