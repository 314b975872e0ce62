// What the option screen tests share: the scene harness in English with stand-ins for the scenes
// built elsewhere (seen by the id they were asked for), the real option screens registered, the
// process's display manager over a fake display, and lookups of the running option layer.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/base/GxArray.h"
#include "engine/base/GxUserDefault.h"
#include "engine/label_nodes/GxLabelTTF.h"
#include "engine/scene/GxScene.h"
#include "game/options/GameOptions2.h"
#include "game/options/KeyConfiguration.h"
#include "game/options/Settings.h"
#include "game/options/VideoOptions.h"
#include "game/services/DisplayManager.h"
#include "game/services/InputMapping.h"
#include "game/services/SceneHelper.h"
#include "game/services/StringsLoader.h"
#include "tests/game/support/FakeDisplayService.h"
#include "tests/game/support/SceneHarness.h"

namespace optionstest {

const int kMarkerBase = 6000;
// The key configuration, reached through its own create-scene function, has a number of its own.
const int kKeyConfigurationMarker = 13;

// A scene that only says which id was asked for.
template <int Id>
g2d::GxScene* requested() {
    return gametest::sceneMarkedWith(kMarkerBase + Id);
}

// The process's display manager is made once, over this service and a view adapter of its own
// (the harness's adapter is made anew for each test).
inline vytest::FakeDisplayService& fakeDisplay() {
    static vytest::FakeDisplayService* service = [] {
        auto* s = new vytest::FakeDisplayService();
        DisplayManager::setPlatform(s, new vytest::RecordingViewAdapter());
        return s;
    }();
    return *service;
}

// Opening movements are over after a second and a half; leaving takes half a second.
const int kSettleFrames = 90;
const int kExitFrames = 35;

class OptionsTest : public gametest::SceneHarness {
protected:
    void SetUp() override {
        SceneHarness::SetUp();
        if (HasFatalFailure()) return;
        g2d::GxUserDefault* settings = g2d::GxUserDefault::sharedUserDefault();
        settings->setIntegerForKey("language", 1);
        StringsLoader::getInstance()->loadLanguage(1);
        settings->setBoolForKey("comeFromEmuScene", false);
        settings->setIntegerForKey("gameTag", 0);
        SceneHelper::setSceneCreator(SceneId::MainMenu, &requested<int(SceneId::MainMenu)>);
        SceneHelper::setSceneCreator(SceneId::Emu, &requested<int(SceneId::Emu)>);
        SceneHelper::setSceneCreator(&KeyConfiguration::createScene, &requested<kKeyConfigurationMarker>);
        SceneHelper::setSceneCreator(SceneId::Settings, &Settings::createScene);
        SceneHelper::setSceneCreator(SceneId::VideoOptions, &VideoOptions::createScene);
        useDisplay();
    }
    void TearDown() override {
        for (SceneId id : {SceneId::MainMenu, SceneId::Emu, SceneId::Settings, SceneId::VideoOptions})
            SceneHelper::setSceneCreator(id, nullptr);
        SceneHelper::setSceneCreator(&KeyConfiguration::createScene, nullptr);
        SceneHarness::TearDown();
    }

    // A landscape 1440 x 900 desktop offering these modes, not turned, in a window.
    void useDisplay(std::vector<DisplayService::Mode> modes = {vytest::mode32(1024, 768), vytest::mode32(1280, 800),
                                                               vytest::mode32(1440, 900)}) {
        vytest::FakeDisplayService& fake = fakeDisplay();
        fake.modes = std::move(modes);
        fake.current = vytest::mode32(1440, 900);
        fake.rotationDegrees = 0;
        fake.rotationRequests.clear();
        fake.styles.clear();
        fake.applied.clear();
        DisplayManager* display = DisplayManager::getInstance();
        display->setSettleSeconds(0);
        display->init();
    }

    // The option layer of the running scene, or null.
    template <class Layer>
    Layer* running() {
        g2d::GxScene* scene = runningScene();
        if (!scene || !scene->getChildren() || scene->getChildren()->count() == 0) return nullptr;
        return dynamic_cast<Layer*>(scene->getChildren()->objectAtIndex(0));
    }
    template <class Layer>
    Layer* open(g2d::GxScene* scene) {
        run(scene);
        frames(1);
        return running<Layer>();
    }

    bool requestedScene(SceneId id) { return requestedScene(int(id)); }
    bool requestedScene(int marker) { return findByTag(kMarkerBase + marker) != nullptr; }
    static std::string text(const char* key) { return StringsLoader::getInstance()->getText(key); }
    static std::string labelText(g2d::GxLabelTTF* label) { return label ? label->getString() : "<no label>"; }
    int effects() const { return int(std::count(audio.calls.begin(), audio.calls.end(), "effect select_effect.wav")); }
    // The back binding of player 1's keyboard.
    static int32_t backKey() {
        return InputMapping::getInstance()->bindings(0).at(InputDeviceKind::Keyboard).at(InputButton::Pause);
    }
    static g2d::GxUserDefault* store() { return g2d::GxUserDefault::sharedUserDefault(); }
};

}  // namespace optionstest
