// The hub of the option screens: the sound level, the alternative music of the sequels (not while
// a game is paused behind the screen), the way to the game options and the video options, the
// reset of the settings to their defaults, and the way back to the main menu or to the paused
// game. Main thread only.
#pragma once

#include <string>

#include "game/options/OptionsFrame.h"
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

class Settings : public ZelGxLayer {
public:
    // The numbers stored in "playMenuChoice" (the items' tags).
    enum Choice : int { Back = 0, GameOptions = 1, VideoOptions = 2 };
    // Level 6 is off.
    static constexpr int kVolumeOff = 6;

    static g2d::GxScene* createScene();
    static Settings* create();

    ~Settings() override = default;
    bool init() override;
    void keyBackClicked() override;

    void menuCallback(g2d::GxObject* item);
    void toggleHDMusic(g2d::GxObject* sender);
    void volumeUp(g2d::GxObject* sender);
    void volumeDown(g2d::GxObject* sender);
    void resetDefaults(g2d::GxObject* sender);
    void loopCloud(g2d::GxNode* cloud);
    void startArrowWobble(g2d::GxNode* node);
    void goToChosenScene(g2d::GxNode* node);

    int volumeLevel() const { return volume_; }
    bool musicRowShown() const { return musicRowShown_; }
    g2d::GxMenu* mainMenu() const { return menu_; }
    g2d::GxSprite* logo() const { return logo_; }
    const OptionsFrame::Row& volumeRow() const { return volumeRow_; }
    const OptionsFrame::Row& musicRow() const { return musicRow_; }
    g2d::GxMenuItemSprite* resetTab() const { return resetTab_; }

private:
    void applyVolume(int level);
    void showHDMusic(bool on);

    float width_ = 0, height_ = 0;
    SceneHelper helper_;
    int volume_ = 0;
    bool hdMusic_ = true;
    bool musicRowShown_ = true;
    OptionsFrame::Space space_;
    g2d::GxMenuItemSprite* backTab_ = nullptr;
    OptionsFrame::Row musicRow_;
    OptionsFrame::Row volumeRow_;
    OptionsFrame::Row gameOptionsRow_;
    OptionsFrame::Row videoOptionsRow_;
    g2d::GxMenuItemSprite* resetTab_ = nullptr;
    g2d::GxMenu* menu_ = nullptr;
    g2d::GxMenu* arrowMenu_ = nullptr;
    g2d::GxSprite* logo_ = nullptr;
    g2d::GxSprite* clouds_[2] = {};
    std::string volumeCaption_;
    std::string musicCaption_;
};
