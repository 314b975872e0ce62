// The scene that hosts a running game: it registers as the runner's event handler, puts the game
// layer on screen, shows its pause menu (resume, options, quit) over the suspended game, turns the
// board's events into mission unlocks, counters, achievements and high scores, and leaves for the
// game-over scene, the stage select, the options or the main menu. Events raised on the
// emulation thread only record their data and hand the work to the main thread. Main thread only
// otherwise.
#pragma once

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "Emulator/runtime/EmulatorHandler.h"
#include "game/services/SceneHelper.h"
#include "game/scenes/MissionFlags.h"
#include "game/services/ZelGxLayer.h"
#include "platform/Folders.h"

namespace g2d {
class GxLabelTTF;
class GxMenu;
class GxMenuItemSprite;
class GxScene;
class GxSprite;
}  // namespace g2d


class EmuScene : public ZelGxLayer, public EmulatorHandler {
public:
    static g2d::GxScene* createScene();
    static EmuScene* create();

    ~EmuScene() override;
    bool init() override;
    void onExit() override;
    void keyBackClicked() override;

    virtual void resumeGame(g2d::GxObject* sender = nullptr);
    virtual const char* getName() { return "EmuScene"; }

    // ---- Runner events ----
    const char* getHandlerName() override { return "EmuScene"; }
    void emuStart() override;
    void emuGameOver() override;
    void emuPause() override;
    void emuHighScore(int score, int player) override;
    void emuAchievement(int code) override;

    // ---- Work run on the main thread at the next frame ----
    void startGame(float delta = 0);
    void showPauseMenu(float delta = 0);
    void leaveForStageSelect(float delta = 0);
    void resumeFromPause(float delta = 0);
    void openOptions(g2d::GxObject* sender = nullptr);
    void quitGameLater(g2d::GxObject* sender = nullptr);
    void quitGame(float delta = 0);
    void finishGameOver(float delta = 0);
    void processScores(float delta = 0);
    void processAchievement(float delta = 0);

    bool isPauseMenuShown() const { return pauseMenuShown_; }
    const char* highScoreFile() const { return highScoreFile_; }
    g2d::GxMenuItemSprite* pauseItem(int index) const { return items_[index]; }

private:
    // Whether the scene still lives, for work handed over from another thread.
    struct Token {
        EmuScene* scene = nullptr;
    };

    // A selector for the next frame, one-shot unless a repeat count is given; from another
    // thread through the main-thread queue.
    void runNextFrame(g2d::ScheduleSelector selector, unsigned int repeat = 0);
    // After the alert of a board that refused its ROM set: back to the main menu.
    void leaveRefusedGame();
    void applyAchievement(int code);
    void countBomb();
    void countDeath();
    void checkAllShips();
    bool training() const { return playMode_ == 2; }

    SceneHelper helper_;
    float width_ = 0, height_ = 0;
    int playMode_ = 0;
    int gameTag_ = 0;
    g2d::GxSprite* background_ = nullptr;
    g2d::GxSprite* logo_ = nullptr;
    g2d::GxMenuItemSprite* items_[3] = {};
    g2d::GxLabelTTF* labels_[3] = {};
    g2d::GxMenu* menu_ = nullptr;
    bool pauseMenuShown_ = false;
    std::atomic<int> scores_[2] = {{0}, {0}};
    std::mutex pendingMutex_;
    std::deque<int> pendingCodes_;
    const char* highScoreFile_ = vy::kGameProgressFiles[0].highScores;
    const char* missionFile_ = vy::kGameProgressFiles[0].unlocks;
    std::shared_ptr<Token> token_;
};
