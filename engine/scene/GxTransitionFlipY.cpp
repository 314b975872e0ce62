#include "engine/scene/GxTransitionFlipY.h"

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
    // Orientation 0 turns the way FlipX's default does; any other value the other way.
    runFlip(m_eOrientation == 0, 90.0f, 90.0f, false);
}

}  // namespace g2d
