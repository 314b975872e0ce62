/*
 * Holds the orientation that the flip transitions share, and the animation each flip runs when it
 * enters. createOriented calls the three-argument initWithDuration, which stores the orientation
 * only after the base initialisation has taken both scenes. runFlip splits m_fDuration into two
 * halves. In the first half the out-scene turns and is hidden while the in-scene waits. In the
 * second half the in-scene shows and turns in. Only the in-scene's sequence ends with
 * finishAction, so the hand-over follows the in-scene's last step.
 */
#include "engine/scene/GxTransitionSceneOriented.h"

#include "engine/actions/GxDelayTime.h"
#include "engine/actions/GxHide.h"
#include "engine/actions/GxOrbitCamera.h"
#include "engine/actions/GxScaleTo.h"
#include "engine/actions/GxSequence.h"
#include "engine/actions/GxShow.h"
#include "engine/actions/GxSpawn.h"

namespace g2d {

// The orientation is 0 until initialisation stores one.
GxTransitionSceneOriented::GxTransitionSceneOriented() : m_eOrientation(0) {}

GxTransitionSceneOriented::~GxTransitionSceneOriented() = default;

GxTransitionSceneOriented* GxTransitionSceneOriented::create(float duration, GxScene* scene, int orientation)
{
    return createOriented<GxTransitionSceneOriented>(duration, scene, orientation);
}

bool GxTransitionSceneOriented::initWithDuration(float duration, GxScene* scene, int orientation)
{
    if (GxTransitionScene::initWithDuration(duration, scene))
        m_eOrientation = orientation;
    return true;
}

void GxTransitionSceneOriented::runFlip(bool turnsUp, float inAngleX, float outAngleX, bool zoom)
{
    // The base onEnter has already entered the in-scene; hiding it keeps it out of the out-scene's
    // half until the GxShow in its own sequence.
    m_pInScene->setVisible(false);
    // With turnsUp set, the in-scene starts at 270 and turns +90 to 360, while the out-scene turns
    // from 0 to 90. Otherwise the in-scene starts at 90 and turns -90 to 0, while the out-scene
    // turns to -90. Either way each scene is edge-on where the other half meets it.
    const float inAngleZ = turnsUp ? 270.0f : 90.0f;
    const float inDeltaZ = turnsUp ? 90.0f : -90.0f;
    const float outDeltaZ = inDeltaZ;
    // For example, a duration of 1.0 gives 0.5 for each half.
    const float half = m_fDuration / 2;
    if (!zoom) {
        m_pInScene->runAction(GxSequence::create(GxDelayTime::create(half), GxShow::create(),
                                                 GxOrbitCamera::create(half, 1, 0, inAngleZ, inDeltaZ, inAngleX, 0),
                                                 finishAction(), nullptr));
        // The trailing delay pads the out-scene's sequence to the full duration; the finish rides
        // on the in-scene's sequence.
        m_pOutScene->runAction(GxSequence::create(GxOrbitCamera::create(half, 1, 0, 0, outDeltaZ, outAngleX, 0),
                                                  GxHide::create(), GxDelayTime::create(half), nullptr));
        return;
    }
    // The in-scene starts at half size so that GxScaleTo grows it back to 1 during its half,
    // mirroring the out-scene's shrink from 1 to 0.5. finish resets both scenes to scale 1.
    m_pInScene->setScale(0.5f);
    m_pInScene->runAction(GxSequence::create(
        GxDelayTime::create(half),
        GxSpawn::create(GxOrbitCamera::create(half, 1, 0, inAngleZ, inDeltaZ, inAngleX, 0),
                        GxScaleTo::create(half, 1.0f), GxShow::create(), nullptr),
        finishAction(), nullptr));
    m_pOutScene->runAction(GxSequence::create(
        GxSpawn::create(GxOrbitCamera::create(half, 1, 0, 0, outDeltaZ, outAngleX, 0), GxScaleTo::create(half, 0.5f),
                        nullptr),
        GxHide::create(), GxDelayTime::create(half), nullptr));
}

}  // namespace g2d
