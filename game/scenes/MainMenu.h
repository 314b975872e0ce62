// The menu of the game chosen in the carousel ("gameTag"): its logo, play, options, the social
// menu, Game Center, back to the carousel and quit. Every item but quit stores its number in
// "mainMenuChoice", slides the menu out and opens the next scene; the first play of a game shows
// its intro first (a sequel boots its board for it). Main thread only.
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

class MainMenu : public ZelGxLayer {
public:
    // The numbers stored in "mainMenuChoice".
    enum Choice : int { Back = 0, Play = 1, Social = 2, Options = 3, GameCenter = 10 };

    // Null when the layer cannot be built.
    static g2d::GxScene* createScene();
    static MainMenu* create();

    ~MainMenu() override = default;
    bool init() override;
    void keyBackClicked() override;

    virtual void menuCallback(g2d::GxObject* item);
    void chooseItem(g2d::GxObject* item);
    void openChosenScene(g2d::GxNode* node);
    void quitApplication(g2d::GxObject* sender);
    void loopFirstCloud(g2d::GxNode* cloud);

    const char* firstTimeKey() const { return firstTimeKey_; }
    g2d::GxSprite* logo() const { return logo_; }

private:
    g2d::GxScene* playScene();

    float width_ = 0, height_ = 0;
    SceneHelper helper_;
    int gameTag_ = 0;
    const char* firstTimeKey_ = "";
    g2d::GxSprite* logo_ = nullptr;
    g2d::GxSprite* plane_ = nullptr;
    g2d::GxSprite* clouds_[2] = {};
    g2d::GxMenuItemSprite* playBar_ = nullptr;
    g2d::GxMenuItemSprite* optionsBar_ = nullptr;
    g2d::GxLabelTTF* playLabel_ = nullptr;
    g2d::GxLabelTTF* optionsLabel_ = nullptr;
    g2d::GxMenuItemSprite* quit_ = nullptr;
    g2d::GxMenuItemSprite* back_ = nullptr;
    g2d::GxMenuItemSprite* social_ = nullptr;
    g2d::GxMenuItemSprite* gameCenter_ = nullptr;
    g2d::GxLabelTTF* gameCenterLabel_ = nullptr;
    g2d::GxMenu* menu_ = nullptr;
};
