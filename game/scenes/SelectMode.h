// The set-up of one game: one or two players, each player's controller (the keyboard or one of the
// gamepads open while the scene is on stage), lives, the slave setting of the second and third
// sequel and the difficulty with its high score; then arcade (boots at once and plays), mission or
// training (on to the stage select). Every choice is stored the moment it is made. Main thread
// only.
#pragma once

#include <map>
#include <string>

#include "engine/actions/GxCallFunc.h"
#include "game/services/SDLJoystickHandler.h"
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

// Gamepad index -> the player (1 or 2) who holds it; at most one entry per player.
using TakenGamepads = std::map<int32_t, int32_t>;

class SelectMode : public ZelGxLayer, public SDLJoystickHandler {
public:
    // Tags of the controller items and their arrows.
    static constexpr int kPlayer1Tag = 10;
    static constexpr int kPlayer2Tag = 20;
    // Longest pad name shown whole; longer ones keep kPadNameKept characters and "...".
    static constexpr size_t kPadNameLongest = 25;
    static constexpr size_t kPadNameKept = 24;

    static g2d::GxScene* createScene();
    static SelectMode* create();

    ~SelectMode() override = default;
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void keyBackClicked() override;

    virtual void startIdleAnimations(g2d::GxNode* node);
    virtual void goBack(g2d::GxObject* sender);

    // Options.
    void togglePlayers(g2d::GxObject* sender);
    void toggleLives(g2d::GxObject* sender);
    void toggleSlaveMode(g2d::GxObject* sender);
    void nextDifficulty(g2d::GxObject* sender);
    void previousDifficulty(g2d::GxObject* sender);
    // Controllers.
    void setPlayerController(int player, int index, bool isPad, bool animate);
    void previousController(g2d::GxObject* sender);
    void nextController(g2d::GxObject* sender);
    void openKeyConfiguration(g2d::GxObject* sender);
    // Modes.
    void onArcadeMode(g2d::GxObject* sender);
    void onMissionMode(g2d::GxObject* sender);
    void onTrainingMode(g2d::GxObject* sender);

    // Action callbacks.
    void loopCloud(g2d::GxNode* node);
    void refreshPlayers(g2d::GxNode* node);
    void startArcade(g2d::GxNode* node);
    void startMission(g2d::GxNode* node);
    void startTraining(g2d::GxNode* node);
    void showMainMenu(g2d::GxNode* node);
    void showKeyConfiguration(g2d::GxNode* node);

    // The text shown for a pad name: whole up to kPadNameLongest characters, else cut.
    static std::string padLabelText(const std::string& name);

    int players() const { return players_; }
    int lives() const { return lives_; }
    int difficulty() const { return difficulty_; }
    int joystickCount() const { return joystickCount_; }
    const TakenGamepads& takenGamepads() const { return takenGamepads_; }
    g2d::GxMenuItemSprite* controllerItem(int player) const { return player == 2 ? items_[1] : items_[0]; }
    g2d::GxLabelTTF* controllerLabel(int player) const { return player == 2 ? itemLabels_[1] : itemLabels_[0]; }
    // Player 1's left and right arrows, then player 2's.
    g2d::GxMenuItemSprite* arrow(int i) const { return arrows_[i]; }
    g2d::GxMenuItemSprite* playersButton() const { return playersButton_; }
    g2d::GxMenuItemSprite* livesButton() const { return livesButton_; }
    g2d::GxMenuItemSprite* slaveButton() const { return slaveButton_; }
    g2d::GxMenuItemSprite* difficultyStrip() const { return strips_[3]; }
    // Arcade, mission, training.
    g2d::GxMenuItemSprite* modeStrip(int i) const { return strips_[i]; }
    g2d::GxMenuItemSprite* difficultyArrow(int i) const { return difficultyArrows_[i]; }
    g2d::GxLabelTTF* playersLabel() const { return playersLabel_; }
    g2d::GxLabelTTF* livesLabel() const { return livesLabel_; }
    g2d::GxLabelTTF* slaveLabel() const { return slaveLabel_; }
    g2d::GxLabelTTF* difficultyLabel() const { return stripLabels_[3]; }
    g2d::GxLabelTTF* highScoreLabel() const { return highScoreLabel_; }
    float width() const { return width_; }

private:
    void buildPlayers(g2d::GxNode* parent);
    void buildOptions(g2d::GxNode* parent);
    void buildModes(g2d::GxNode* parent);
    void startIntro();
    void updateDifficultyLabel();
    void updateHighScore();
    void playLeaveAnimation();
    // Runs the callback after the delay, on the back item (or the layer without one).
    void after(float seconds, g2d::CallFuncNSelector callback);
    void fadeArrows(int player, bool visible);
    void dropNodes();
    // Mission (1) or training (2): on to the stage select, nothing booted.
    void openStageSelect(int playMode);

    SceneHelper helper_;
    int32_t players_ = 1;
    int32_t joystickCount_ = 0;
    bool fromKeyConfiguration_ = false;
    TakenGamepads takenGamepads_;
    int32_t lives_ = 5;
    std::string livesText_;
    bool slaveMode_ = false;
    std::string slaveText_;
    int32_t difficulty_ = 0;
    float width_ = 0, height_ = 0;
    int gameTag_ = 0;

    g2d::GxSprite* background_ = nullptr;
    g2d::GxSprite* logo_ = nullptr;
    g2d::GxSprite* clouds_[2] = {};
    g2d::GxMenuItemSprite* playersButton_ = nullptr;
    g2d::GxLabelTTF* playersLabel_ = nullptr;
    g2d::GxMenuItemSprite* items_[2] = {};
    g2d::GxLabelTTF* numberLabels_[2] = {};
    g2d::GxLabelTTF* itemLabels_[2] = {};
    g2d::GxMenuItemSprite* arrows_[4] = {};
    g2d::GxMenuItemSprite* livesButton_ = nullptr;
    g2d::GxLabelTTF* livesLabel_ = nullptr;
    g2d::GxMenuItemSprite* slaveButton_ = nullptr;
    g2d::GxLabelTTF* slaveLabel_ = nullptr;
    g2d::GxMenuItemSprite* back_ = nullptr;
    // Arcade, mission, training, difficulty.
    g2d::GxMenuItemSprite* strips_[4] = {};
    g2d::GxLabelTTF* stripLabels_[4] = {};
    g2d::GxLabelTTF* difficultyTitle_ = nullptr;
    g2d::GxMenuItemSprite* difficultyArrows_[2] = {};
    g2d::GxLabelTTF* highScoreLabel_ = nullptr;
    g2d::GxMenu* menu1_ = nullptr;
    g2d::GxMenu* menu2_ = nullptr;
};
