// Shown when a game has ended: one full-window picture (the ending after the final level, else
// the game-over picture) fades in, is held and fades out; then the achievements screen follows
// when the game produced something new, else the main menu. Starts the menu music again.
// Main thread only.
#pragma once

#include "game/services/SceneHelper.h"
#include "game/services/ZelGxLayer.h"

namespace g2d {
class GxNode;
class GxScene;
class GxSprite;
}  // namespace g2d

class GameOverScene : public ZelGxLayer {
public:
    // Null when the layer cannot be built.
    static g2d::GxScene* createScene();
    static GameOverScene* create();

    bool init() override;
    // Touches reach the scene only while the ending is shown.
    void gxTouchesEnded(g2d::GxSet* touches, g2d::GxEvent* event) override;
    void keyBackClicked() override;
    void leave(g2d::GxNode* sender);

    g2d::GxSprite* picture() const { return picture_; }

private:
    SceneHelper helper_;
    g2d::GxSprite* picture_ = nullptr;
};
