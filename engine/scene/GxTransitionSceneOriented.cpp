#include "engine/scene/GxTransitionSceneOriented.h"

namespace g2d {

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

}  // namespace g2d
