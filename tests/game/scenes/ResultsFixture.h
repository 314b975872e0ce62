// What the tests of the game-over scene, the achievements screen and the social menu share: the
// scene harness with the scenes they open replaced by markers (a scene whose one node carries
// the requested id plus kMarkerBase), the fifteen achievements built as the splash screen builds
// them, and a fake game service that records what reaches it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/GxArray.h"
#include "engine/base/GxUserDefault.h"
#include "engine/platform/GxVirtualKeyCodes.h"
#include "engine/scene/GxScene.h"
#include "game/scenes/AchievementsScreen.h"
#include "game/services/Achievement.h"
#include "game/services/GameCenter.h"
#include "game/services/InputMapping.h"
#include "game/services/SaveFiles.h"
#include "game/services/SceneHelper.h"
#include "game/services/StringsLoader.h"
#include "tests/game/services/FakeGameCenterBackend.h"
#include "tests/game/support/SceneHarness.h"

namespace gametest {

constexpr int kMarkerBase = 5000;

// The achievements screen, reached through its own create-scene function, has a slot of its own.
constexpr int kAchievementsMarker = 21;

// How many times each scene id was built since the test began.
inline int g_sceneRequests[32] = {};

// A scene that only says which id was asked for.
template <int Id>
g2d::GxScene* markerScene() {
    g_sceneRequests[Id]++;
    return gametest::sceneMarkedWith(kMarkerBase + Id);
}

class ResultsFixture : public SceneHarness {
protected:
    void SetUp() override {
        SceneHarness::SetUp();
        if (HasFatalFailure()) return;
        std::fill(std::begin(g_sceneRequests), std::end(g_sceneRequests), 0);
        g2d::GxUserDefault* settings = g2d::GxUserDefault::sharedUserDefault();
        settings->setIntegerForKey("language", StringsLoader::English);
        StringsLoader::getInstance()->loadLanguage(StringsLoader::English);
        for (const char* flag : {"isNewHighScore", "isMusicPlaying", "isFirstLaunch", "fromSocialMenu",
                                 "gamecenter_comming_from_main"})
            settings->setBoolForKey(flag, false);
        SceneHelper::setSceneCreator(SceneId::MainMenu, &markerScene<int(SceneId::MainMenu)>);
        SceneHelper::setSceneCreator(&AchievementsScreen::createScene, &markerScene<kAchievementsMarker>);
        SceneHelper::setSceneCreator(SceneId::Intro, &markerScene<int(SceneId::Intro)>);
        // Signed in with nothing known: every report and view request reaches the fake.
        auto owned = std::make_unique<FakeGameCenterBackend>();
        service = owned.get();
        GameCenter::replaceSharedInstance(std::move(owned));
        settle();
        service->calls.clear();
        relockAchievements();
        // By default D shares its key with C, which comes first: D gets a key of its own here.
        savedD = keyOf(InputButton::D);
        InputMapping::getInstance()->setBinding(0, InputDeviceKind::Keyboard, InputButton::D, g2d::kGxKeyD);
    }
    void TearDown() override {
        InputMapping::getInstance()->setBinding(0, InputDeviceKind::Keyboard, InputButton::D, savedD);
        for (SceneId id : {SceneId::MainMenu, SceneId::Intro}) SceneHelper::setSceneCreator(id, nullptr);
        SceneHelper::setSceneCreator(&AchievementsScreen::createScene, nullptr);
        SceneHarness::TearDown();
        dropAchievements();
        GameCenter::replaceSharedInstance(std::make_unique<FakeGameCenterBackend>());
    }

    // A fresh run's fifteen achievements, none unlocked.
    void relockAchievements() {
        dropAchievements();
        std::remove(getSaveFilePath("achievements").c_str());
        for (int i = 0; i < kAchievementCount; i++)
            AchievementList().push_back(new Achievement(i, kAchievementGameCenterIds[i], kAchievementTitleKeys[i],
                                                        kAchievementPoints[i], kAchievementIcons[i]));
    }
    static void dropAchievements() {
        for (Achievement* a : AchievementList()) delete a;
        AchievementList().clear();
    }

    // The layer of the running scene, when it is of that class.
    template <class Layer>
    Layer* runningLayer() {
        g2d::GxScene* scene = runningScene();
        if (!scene || !scene->getChildren() || scene->getChildren()->count() == 0) return nullptr;
        return dynamic_cast<Layer*>(scene->getChildren()->objectAtIndex(0));
    }
    // The running scene is the marker of the id.
    bool requested(SceneId id) { return requested(int(id)); }
    bool requested(int marker) { return findByTag(kMarkerBase + marker) != nullptr; }
    static int requests(SceneId id) { return g_sceneRequests[int(id)]; }
    int audioCalls(const std::string& call) const {
        return int(std::count(audio.calls.begin(), audio.calls.end(), call));
    }
    // Player 1's keyboard key of a button.
    static int keyOf(uint32_t button) {
        return InputMapping::getInstance()->bindings(0).at(InputDeviceKind::Keyboard).at(button);
    }
    static std::string text(const char* key) { return StringsLoader::getInstance()->getText(key); }
    // The requests that reached the game service, the completions of those before run.
    std::vector<std::string> serviceCalls() {
        settle();
        return service->calls;
    }
    void settle() {
        GameCenter* bridge = GameCenter::sharedInstance();
        while (bridge->outstandingResults() > 0) {
            service->drain();
            bridge->deliverResults();
        }
    }

    FakeGameCenterBackend* service = nullptr;
    int32_t savedD = 0;
};

}  // namespace gametest
