#include "engine/scene/GxTransitionZoomFlipAngular.h"

#include "engine/actions/GxActionInstant.h"
#include "engine/actions/GxDelayTime.h"
#include "engine/actions/GxHide.h"
#include "engine/actions/GxOrbitCamera.h"
#include "engine/actions/GxScaleTo.h"
#include "engine/actions/GxSequence.h"
#include "engine/actions/GxShow.h"
#include "engine/actions/GxSpawn.h"

namespace g2d {

GxTransitionZoomFlipAngular::GxTransitionZoomFlipAngular() = default;

GxTransitionZoomFlipAngular::~GxTransitionZoomFlipAngular() = default;

GxTransitionZoomFlipAngular* GxTransitionZoomFlipAngular::create(float duration, GxScene* scene, int orientation)
{
    return createOriented<GxTransitionZoomFlipAngular>(duration, scene, orientation);
}

GxTransitionZoomFlipAngular* GxTransitionZoomFlipAngular::create(float duration, GxScene* scene)
{
    return create(duration, scene, 1);
}

void GxTransitionZoomFlipAngular::onEnter()
{
    GxTransitionSceneOriented::onEnter();
    m_pInScene->setVisible(false);
    // Orientation 1 turns one way; any other value the other way.
    const bool up = m_eOrientation == 1;
    const float inAngleZ = up ? 270.0f : 90.0f;
    const float inDeltaZ = up ? 90.0f : -90.0f;
    const float outDeltaZ = inDeltaZ;
    const float half = m_fDuration / 2;
    m_pInScene->setScale(0.5f);
    m_pInScene->runAction(GxSequence::create(
        GxDelayTime::create(half),
        GxSpawn::create(GxOrbitCamera::create(half, 1, 0, inAngleZ, inDeltaZ, -45.0f, 0),
                        GxScaleTo::create(half, 1.0f), GxShow::create(), nullptr),
        finishAction(), nullptr));
    m_pOutScene->runAction(GxSequence::create(
        GxSpawn::create(GxOrbitCamera::create(half, 1, 0, 0, outDeltaZ, 45.0f, 0), GxScaleTo::create(half, 0.5f),
                        nullptr),
        GxHide::create(), GxDelayTime::create(half), nullptr));
}

}  // namespace g2d
