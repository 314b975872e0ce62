#include "engine/scene/GxTransitionZoomFlipY.h"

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
    // Orientation 0 turns the way FlipX's default does; any other value the other way.
    runFlip(m_eOrientation == 0, 90.0f, 90.0f, true);
}

}  // namespace g2d
