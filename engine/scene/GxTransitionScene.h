// The base of the scene transitions: a scene that shows the outgoing and the incoming scene while
// it runs and then hands over to the incoming one. The director tells it apart from other scenes
// when it switches scenes: a transition exits the outgoing scene itself, and the incoming scene
// has already entered when the transition hands over.
#pragma once

#include "engine/scene/GxScene.h"

namespace g2d {

class GxTransitionScene : public GxScene {
public:
    GxTransitionScene();
    ~GxTransitionScene() override;
};

}  // namespace g2d
