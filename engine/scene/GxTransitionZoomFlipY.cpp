#include "engine/scene/GxTransitionZoomFlipY.h"

#include "engine/actions/GxActionInstant.h"
#include "engine/actions/GxDelayTime.h"
#include "engine/actions/GxHide.h"
#include "engine/actions/GxOrbitCamera.h"
#include "engine/actions/GxScaleTo.h"
#include "engine/actions/GxSequence.h"
#include "engine/actions/GxShow.h"
#include "engine/actions/GxSpawn.h"

namespace g2d {

GxTransitionZoomFlipY::GxTransitionZoomFlipY() = default;

GxTransitionZoomFlipY::~GxTransitionZoomFlipY() = default;

GxTransitionZoomFlipY* GxTransitionZoomFlipY::create(float duration, GxScene* scene, int orientation)
{
    return createOriented<GxTransitionZoomFlipY>(duration, scene, orientation);
}

GxTransitionZoomFlipY* GxTransitionZoomFlipY::create(float duration, GxScene* scene)
{
    return create(duration, scene, 0);
}

void GxTransitionZoomFlipY::onEnter()
{
    GxTransitionSceneOriented::onEnter();
    m_pInScene->setVisible(false);
    // Orientation 0 turns the way FlipX's default does; any other value the other way.
    const bool up = m_eOrientation == 0;
    const float inAngleZ = up ? 270.0f : 90.0f;
    const float inDeltaZ = up ? 90.0f : -90.0f;
    const float outDeltaZ = inDeltaZ;
    const float half = m_fDuration / 2;
    m_pInScene->setScale(0.5f);
    m_pInScene->runAction(GxSequence::create(
        GxDelayTime::create(half),
        GxSpawn::create(GxOrbitCamera::create(half, 1, 0, inAngleZ, inDeltaZ, 90.0f, 0),
                        GxScaleTo::create(half, 1.0f), GxShow::create(), nullptr),
        finishAction(), nullptr));
    m_pOutScene->runAction(GxSequence::create(
        GxSpawn::create(GxOrbitCamera::create(half, 1, 0, 0, outDeltaZ, 90.0f, 0), GxScaleTo::create(half, 0.5f),
                        nullptr),
        GxHide::create(), GxDelayTime::create(half), nullptr));
}

}  // namespace g2d
