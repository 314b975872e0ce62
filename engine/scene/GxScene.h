// The root node of a displayed tree, the unit the director runs, pushes and replaces. It fills
// the window and is placed by its centre, with the anchor ignored for positioning, so at
// position (0, 0) it covers the window exactly and its children are laid out in window points.
#pragma once

#include "engine/scene/GxNode.h"

namespace g2d {

class GxScene : public GxNode {
public:
    GxScene();
    ~GxScene() override;

    // Null when init fails.
    static GxScene* create();
    // Takes the window size (in points) as content size, once: a later change of the window
    // size does not resize the scene.
    bool init() override;
};

}  // namespace g2d
