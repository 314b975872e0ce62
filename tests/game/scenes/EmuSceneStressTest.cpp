// The in-game scene's events raised from the emulation thread and from a plain second thread
// (through the runner's senders, as the boards raise them) while the main thread keeps switching
// scenes: games started, paused, left for another scene and started again. Built with
// ThreadSanitizer in CI; a race, a use of a finished scene or a hang fails the run.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "Emulator/config/AppConfig.h"
#include "Emulator/config/ScreenInfo.h"
#include "Emulator/runtime/Emulator.h"
#include "Emulator/runtime/EmulatorHandler.h"
#include "engine/base/GxArray.h"
#include "engine/base/GxUserDefault.h"
#include "engine/scene/GxScene.h"
#include "game/scenes/EmuScene.h"
#include "game/scenes/GameOverScene.h"
#include "game/scenes/GxGameLayer.h"
#include "game/services/SaveFiles.h"
#include "game/services/SceneHelper.h"
#include "tests/Emulator/runtime/FakeBoard.h"
#include "tests/game/support/SceneHarness.h"

namespace {

using g2d::GxUserDefault;

const int kLeftTag = 7001;

g2d::GxScene* elsewhere() {
    return gametest::sceneMarkedWith(kLeftTag);
}

class EmuSceneStressTest : public gametest::RunnerSceneHarness {
protected:
    void SetUp() override {
        RunnerSceneHarness::SetUp();
        if (HasFatalFailure()) return;
        for (SceneId id : {SceneId::Settings, SceneId::MainMenu, SceneId::MissionSelect})
            SceneHelper::setSceneCreator(id, &elsewhere);
        SceneHelper::setSceneCreator(&GameOverScene::createScene, &elsewhere);
        installGameHost();
        AppConfig::getInstance()->setGameId(8);
        AppConfig::getInstance()->setPlayMode(0);
        GxUserDefault* settings = GxUserDefault::sharedUserDefault();
        settings->setIntegerForKey("gameTag", 0);
        settings->setIntegerForKey("nb_simultaneous_players", 1);
        settings->setBoolForKey("comeFromSettings", false);
        settings->setBoolForKey("isHighScoreEnabled", true);
        truncateSaveFile("vyfi_missionunlock");
        truncateSaveFile("vyfi_highscores");
    }
    void TearDown() override {
        quiesceRunner();
        for (SceneId id : {SceneId::Settings, SceneId::MainMenu, SceneId::MissionSelect})
            SceneHelper::setSceneCreator(id, nullptr);
        SceneHelper::setSceneCreator(&GameOverScene::createScene, nullptr);
        SceneHarness::TearDown();
        Emulator::Boot(nullptr, "");
        missionEndPending.store(false);
        returningFromMission.store(false);
    }
    // Frames with short real pauses, so that the emulation thread runs between them.
    void framesAndWait(int n) {
        for (int i = 0; i < n; i++) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            frames(1);
        }
    }
};

TEST_F(EmuSceneStressTest, EventsFromOtherThreadsWhileScenesSwitch) {
    FakeBoard* board = keepBoard(new FakeBoard(240.0f, 320, 240));
    // The board's watcher, on the emulation thread: codes, scores, now and then the mission end
    // with its pause, and a game over.
    board->onFrame = [](int n) {
        Emulator::onAchievement(n % 12);
        Emulator::onHighScore(n * 10, 1);
        if (n % 37 == 0) {
            missionEndPending.store(true);
            Emulator::onPause();
        } else if (n % 53 == 0) {
            Emulator::onPause();
        } else if (n % 97 == 0) {
            Emulator::onGameOver();
        }
    };
    Emulator::Boot(board, "vyfi");

    // A second thread sending as the runner's senders do, far more often than frames pass.
    std::atomic<bool> stop{false};
    std::thread sender([&stop] {
        for (int n = 0; !stop.load(); n++) {
            Emulator::onAchievement(n % 35);
            Emulator::onHighScore(n, 2);
            if (n % 50 == 0) Emulator::onPause();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });

    const int rounds = 16;
    int gamesSeen = 0;
    for (int round = 0; round < rounds; round++) {
        // Half the rounds come back from the options (paused, resumed at once), half start anew.
        GxUserDefault::sharedUserDefault()->setBoolForKey("comeFromSettings", round % 2 == 1);
        run(EmuScene::createScene());
        framesAndWait(3);
        g2d::GxArray* children = runningScene()->getChildren();
        for (uint32_t i = 0; children && i < children->count(); i++)
            if (auto* scene = dynamic_cast<EmuScene*>(children->objectAtIndex(i))) {
                gamesSeen++;
                scene->resumeGame();
            }
        framesAndWait(4);
        // Leave for another scene every third round; otherwise the next game replaces this one.
        if (round % 3 == 2) {
            run(elsewhere());
            framesAndWait(2);
        }
    }
    stop.store(true);
    sender.join();
    quiesceRunner();
    run(elsewhere());
    framesAndWait(3);

    EXPECT_GT(gamesSeen, 0);
    // The main thread did the work the events handed over: code bits reached the save file.
    int bits = 0;
    for (int bit = 0; bit < 12; bit++) bits += readSaveFileBit(bit, "vyfi_missionunlock") ? 1 : 0;
    EXPECT_GT(bits, 0);
}

}  // namespace
