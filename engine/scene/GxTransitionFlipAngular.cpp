/*
 * Flips the scenes like the other oriented transitions. Here runFlip gets the angles -45 and 45,
 * whereas FlipX passes 0 and 0 and FlipY passes 90 and 90.
 */
#include "engine/scene/GxTransitionFlipAngular.h"

namespace g2d {

GxTransitionFlipAngular::GxTransitionFlipAngular() = default;

GxTransitionFlipAngular::~GxTransitionFlipAngular() = default;

GxTransitionFlipAngular* GxTransitionFlipAngular::create(float duration, GxScene* scene, int orientation)
{
    return createOriented<GxTransitionFlipAngular>(duration, scene, orientation);
}

GxTransitionFlipAngular* GxTransitionFlipAngular::create(float duration, GxScene* scene)
{
    // The default orientation is 1.
    return create(duration, scene, 1);
}

void GxTransitionFlipAngular::onEnter()
{
    GxTransitionSceneOriented::onEnter();
    // Orientation 1 turns one way; any other value the other way.
    runFlip(m_eOrientation == 1, -45.0f, 45.0f, false);
}

}  // namespace g2d
