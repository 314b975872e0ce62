// The title screen: the logo zooms in over the menu backdrop, a white flash passes, and a bar
// blinks "tap to start" until the player clicks, touches or presses the activate key; then the
// scene fades out and opens the game select. Main thread only.
#pragma once

#include "game/services/SceneHelper.h"
#include "game/services/ZelGxLayer.h"

namespace g2d {
class GxLabelTTF;
class GxMenu;
class GxMenuItemSprite;
class GxNode;
class GxScene;
class GxSprite;
}  // namespace g2d

class TapToStart : public ZelGxLayer {
public:
    // Null when the layer cannot be built.
    static g2d::GxScene* createScene();
    static TapToStart* create();

    ~TapToStart() override = default;
    bool init() override;
    void gxTouchesEnded(g2d::GxSet* touches, g2d::GxEvent* event) override;
    void keyBackClicked() override {}
    void activateSelected() override { start(nullptr); }

    void start(g2d::GxObject* sender);
    void onLogoSettled(g2d::GxNode* node);
    void loopFirstCloud(g2d::GxNode* cloud);
    void goToGameSelect();

private:
    float width_ = 0, height_ = 0;
    SceneHelper helper_;
    g2d::GxSprite* logo_ = nullptr;
    g2d::GxSprite* flash_ = nullptr;
    g2d::GxSprite* clouds_[2] = {};
    g2d::GxSprite* plane_ = nullptr;
    g2d::GxMenuItemSprite* bar_ = nullptr;
    g2d::GxLabelTTF* text_ = nullptr;
    g2d::GxMenu* menu_ = nullptr;
};
