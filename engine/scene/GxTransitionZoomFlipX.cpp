/*
 * A zoom flip with no x tilt on either camera, so both scenes turn about the vertical axis. The
 * two-argument create uses orientation 1, which runFlip turns with turnsUp set.
 */
#include "engine/scene/GxTransitionZoomFlipX.h"

namespace g2d {

GxTransitionZoomFlipX::GxTransitionZoomFlipX() = default;

GxTransitionZoomFlipX::~GxTransitionZoomFlipX() = default;

GxTransitionZoomFlipX* GxTransitionZoomFlipX::create(float duration, GxScene* scene, int orientation)
{
    return createOriented<GxTransitionZoomFlipX>(duration, scene, orientation);
}

GxTransitionZoomFlipX* GxTransitionZoomFlipX::create(float duration, GxScene* scene)
{
    return create(duration, scene, 1);
}

void GxTransitionZoomFlipX::onEnter()
{
    GxTransitionSceneOriented::onEnter();
    // Orientation 1 turns one way; any other value the other way.
    runFlip(m_eOrientation == 1, 0.0f, 0.0f, true);
}

}  // namespace g2d
