// The fixture of the game set-up scenes' tests: the scenes they lead to stand in as markers that
// tell which id was asked for, the runner commands are logged in order, the gamepads are fakes,
// the progress files live in a folder of the test's own and the set-up settings start from their
// defaults.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/base/GxArray.h"
#include "engine/base/GxUserDefault.h"
#include "engine/scene/GxScene.h"
#include "game/options/KeyConfiguration.h"
#include "game/scenes/GameStart.h"
#include "game/scenes/MissionFlags.h"
#include "game/services/JoystickSystem.h"
#include "game/services/SceneHelper.h"
#include "game/services/StringsLoader.h"
#include "tests/game/support/FakeJoystickSystem.h"
#include "tests/game/support/SceneHarness.h"
#include "tests/support/TestSupport.h"

namespace gametest {

constexpr int kRequestedMarkerBase = 6000;
// The key configuration, reached through its own create-scene function, has a number of its own.
constexpr int kKeyConfigurationMarker = 13;

// A scene that only says which id was asked for.
template <int Id>
g2d::GxScene* requestedScene() {
    return gametest::sceneMarkedWith(kRequestedMarkerBase + Id);
}

class SetupSceneTest : public SceneHarness {
protected:
    void SetUp() override {
        SceneHarness::SetUp();
        if (HasFatalFailure()) return;
        setenv("XDG_DATA_HOME", data_.path().c_str(), 1);
        g2d::GxUserDefault* store = settings();
        store->setIntegerForKey("language", 1);
        StringsLoader::getInstance()->loadLanguage(1);
        store->setBoolForKey("commingKeyConfiguration", false);
        store->setBoolForKey("commingFromSelectMode", false);
        store->setBoolForKey("comeFromProgressionScreen", false);
        store->setBoolForKey("showAlertView", false);
        store->setIntegerForKey("nb_simultaneous_players", 1);
        store->setIntegerForKey("p1_joystickID", -1);
        store->setIntegerForKey("p2_joystickID", -1);
        store->setIntegerForKey("playerKeyConfigurationManaged", 0);
        store->setIntegerForKey("nbLives", 5);
        store->setBoolForKey("slaveMode", false);
        store->setIntegerForKey("difficuly", 0);
        store->setIntegerForKey("volume", 3);
        store->setBoolForKey("isMusicPlaying", true);
        returningFromMission = false;
        nextStageRequested = false;
        JoystickSystem::install(&pads);
        GameStart::setCommandLog(&startLog);
        SceneHelper::setSceneCreator(SceneId::MainMenu, &requestedScene<int(SceneId::MainMenu)>);
        SceneHelper::setSceneCreator(SceneId::SelectMode, &requestedScene<int(SceneId::SelectMode)>);
        SceneHelper::setSceneCreator(SceneId::MissionSelect, &requestedScene<int(SceneId::MissionSelect)>);
        SceneHelper::setSceneCreator(SceneId::Emu, &requestedScene<int(SceneId::Emu)>);
        SceneHelper::setSceneCreator(&KeyConfiguration::createScene, &requestedScene<kKeyConfigurationMarker>);
    }
    void TearDown() override {
        for (SceneId id : {SceneId::MainMenu, SceneId::SelectMode, SceneId::MissionSelect, SceneId::Emu})
            SceneHelper::setSceneCreator(id, nullptr);
        SceneHelper::setSceneCreator(&KeyConfiguration::createScene, nullptr);
        SceneHarness::TearDown();
        GameStart::setCommandLog(nullptr);
        JoystickSystem::install(nullptr);
    }

    static g2d::GxUserDefault* settings() { return g2d::GxUserDefault::sharedUserDefault(); }
    static std::string text(const char* key) { return StringsLoader::getInstance()->getText(key); }
    bool requested(SceneId id) { return requested(int(id)); }
    bool requested(int marker) { return findByTag(kRequestedMarkerBase + marker) != nullptr; }
    int effects() const { return int(std::count(audio.calls.begin(), audio.calls.end(), "effect select_effect.wav")); }
    bool musicStopped() const { return std::count(audio.calls.begin(), audio.calls.end(), "stop") > 0; }
    // The running scene's layer, when it is a T.
    template <typename T>
    T* runningLayer() {
        g2d::GxScene* scene = runningScene();
        if (!scene || !scene->getChildren() || scene->getChildren()->count() == 0) return nullptr;
        return dynamic_cast<T*>(scene->getChildren()->objectAtIndex(0));
    }

    // The opening moves are over (the longest ends after 0.625 s).
    const int settleFrames = 45;
    FakeJoystickSystem pads;
    std::vector<std::string> startLog;

private:
    vytest::TempDir data_;
};

}  // namespace gametest
