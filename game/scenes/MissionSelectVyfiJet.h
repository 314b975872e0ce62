// The stage select of mission and training mode: the game's stage map with one button per stage,
// locked or unlocked from the game's mission-unlock file. A chosen stage boots the game there, or
// after a finished mission lets the running board continue there; the bottom strip starts the game
// from its beginning; back returns to the mode selection. A locked stage of the third sequel
// opens a panel that tells how to unlock it. Main thread only.
#pragma once

#include <string>

#include "engine/actions/GxCallFunc.h"
#include "game/scenes/GenericMPScene.h"
#include "game/scenes/StageButton.h"

namespace g2d {
class GxLabelTTF;
class GxLayerColor;
class GxMenu;
class GxMenuItemSprite;
class GxNode;
class GxScene;
class GxSprite;
}  // namespace g2d

class MissionSelectVyfiJet : public GenericMPScene {
public:
    static constexpr int kMaxStages = 12;

    static g2d::GxScene* createScene();
    static MissionSelectVyfiJet* create();

    ~MissionSelectVyfiJet() override = default;
    // Builds the screen; it never registers the scene as the runner's handler.
    bool init() override;
    void onEnterTransitionDidFinish() override;
    void keyBackClicked() override;
    virtual void goBack(g2d::GxObject* sender);

    void onStageChosen(g2d::GxObject* sender);
    void onPlayFromStart(g2d::GxObject* sender);
    void closeLockedInfo(g2d::GxObject* sender);

    void loopCloud(g2d::GxNode* node);
    void startFromBeginning(g2d::GxNode* node);
    void showSelectMode(g2d::GxNode* node);
    void removeLockedInfo(g2d::GxNode* node);

    // The runner stage of stage n of the game; -1 when the game gives none.
    static int runnerStage(int gameTag, int n);

    int stageCount() const { return stageCount_; }
    const StageButton& stage(int n) const { return stages_[n - 1]; }
    g2d::GxMenuItemSprite* stageItem(int n) const { return stageItems_[n - 1]; }
    g2d::GxLabelTTF* stageLabel(int n) const { return stageLabels_[n - 1]; }
    g2d::GxNode* bottomStrip() const { return bottomStrip_; }
    g2d::GxLabelTTF* bottomLabel() const { return bottomLabel_; }
    g2d::GxMenuItemSprite* backItem() const { return back_; }
    g2d::GxSprite* menuBackground() const { return menuBackground_; }
    g2d::GxLayerColor* lockedInfoLayer() const { return infoLayer_; }
    g2d::GxLabelTTF* lockedInfoText() const { return infoText_; }
    g2d::GxMenuItemSprite* lockedInfoClose() const { return infoClose_; }

private:
    void showLockedInfo();
    // The locked panel's pieces (not its dimming layer) fade to nothing.
    void fadeOutLockedInfo();
    void playLeaveAnimation();
    void after(float seconds, g2d::CallFuncNSelector callback);
    void buildBottomStrip(bool afterMission);
    void buildStages();
    void startIntro();
    void dropNodes();

    int32_t stageCount_ = 0;
    int32_t gameTag_ = 0;
    std::string unlockFile_;
    std::string setName_;
    StageButton stages_[kMaxStages];
    g2d::GxMenuItemSprite* stageItems_[kMaxStages] = {};
    g2d::GxLabelTTF* stageLabels_[kMaxStages] = {};
    float width_ = 0, height_ = 0;

    g2d::GxSprite* menuBackground_ = nullptr;
    g2d::GxSprite* stageBackground_ = nullptr;
    g2d::GxNode* stageParent_ = nullptr;  // the stage background, or the layer without one
    g2d::GxSprite* infoScreen_ = nullptr;
    g2d::GxSprite* map_ = nullptr;
    g2d::GxMenuItemSprite* back_ = nullptr;
    g2d::GxNode* bottomStrip_ = nullptr;
    g2d::GxLabelTTF* bottomLabel_ = nullptr;
    g2d::GxSprite* clouds_[2] = {};
    g2d::GxMenu* menu1_ = nullptr;
    g2d::GxMenu* menu2_ = nullptr;
    // The locked-stage panel while it is shown.
    g2d::GxLayerColor* infoLayer_ = nullptr;
    g2d::GxSprite* infoPanel_ = nullptr;
    g2d::GxLabelTTF* infoText_ = nullptr;
    g2d::GxMenuItemSprite* infoClose_ = nullptr;
    g2d::GxLabelTTF* infoCloseLabel_ = nullptr;
    g2d::GxMenu* infoMenu_ = nullptr;
};
