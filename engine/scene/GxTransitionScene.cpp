#include "engine/scene/GxTransitionScene.h"

namespace g2d {

GxTransitionScene::GxTransitionScene() = default;

GxTransitionScene::~GxTransitionScene() = default;

}  // namespace g2d
