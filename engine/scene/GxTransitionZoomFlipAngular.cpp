/*
 * A zoom flip whose cameras are tilted about x, the out-scene by 45 and the in-scene by -45, so
 * the turn runs diagonally. The two-argument create uses orientation 1, and runFlip does all the
 * animation.
 */
#include "engine/scene/GxTransitionZoomFlipAngular.h"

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
    // The base onEnter enters the in-scene first; runFlip then hides it and starts both sequences.
    GxTransitionSceneOriented::onEnter();
    // Orientation 1 turns one way; any other value the other way.
    runFlip(m_eOrientation == 1, -45.0f, 45.0f, true);
}

}  // namespace g2d
