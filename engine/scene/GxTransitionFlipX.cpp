#include "engine/scene/GxTransitionFlipX.h"

namespace g2d {

GxTransitionFlipX::GxTransitionFlipX() = default;

GxTransitionFlipX::~GxTransitionFlipX() = default;

GxTransitionFlipX* GxTransitionFlipX::create(float duration, GxScene* scene, int orientation)
{
    return createOriented<GxTransitionFlipX>(duration, scene, orientation);
}

GxTransitionFlipX* GxTransitionFlipX::create(float duration, GxScene* scene)
{
    return create(duration, scene, 1);
}

void GxTransitionFlipX::onEnter()
{
    GxTransitionSceneOriented::onEnter();
    // Orientation 1 turns one way; any other value the other way.
    runFlip(m_eOrientation == 1, 0.0f, 0.0f, false);
}

}  // namespace g2d
