// The fixture of the game set-up scenes' tests: the scenes they lead to stand in as markers that
// tell which id was asked for, the runner commands are logged in order, the gamepads are fakes,
// the progress files live in a folder of the test's own and the set-up settings start from their
// defaults.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/base/GxArray.h"
#include "engine/base/GxUserDefault.h"
#include "engine/director/GxDirector.h"
#include "engine/label_nodes/GxLabelTTF.h"
#include "engine/scene/GxLayerColor.h"
#include "engine/scene/GxScene.h"
#include "engine/sprite_nodes/GxSprite.h"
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

    // What a player still sees of the running scene: its pictures, texts and colour layers that
    // are shown (with every parent), not wholly transparent and partly inside the window, each
    // as its text or else its centre. The nodes listed are left out, their children are not.
    std::vector<std::string> stillSeen(std::initializer_list<const g2d::GxNode*> leftOut) {
        std::vector<std::string> seen;
        if (g2d::GxScene* scene = runningScene()) collectSeen(scene, leftOut, &seen);
        return seen;
    }

    // Once a screen's leaving moves are over (the longest takes half a second), at every frame up
    // to the next scene (at most maxFrames after the press, which was framesSincePress ago), only
    // the backdrop of the screen is seen. The screen must still be up when the moves end.
    template <typename T>
    void expectOnlyBackdropUntilTheNextScene(const g2d::GxNode* backdrop, int maxFrames, int framesSincePress = 0) {
        const int leavingFrames = 31;
        frames(leavingFrames - framesSincePress);
        int frame = leavingFrames;
        for (T* layer; (layer = runningLayer<T>()) && layer->getChildrenCount() > 0; frames(1), frame++) {
            ASSERT_LE(frame, maxFrames);
            EXPECT_EQ(stillSeen({backdrop}), std::vector<std::string>{}) << "frame " << frame;
        }
        EXPECT_GT(frame, leavingFrames);
    }

    // The opening moves are over (the longest ends after 0.625 s).
    const int settleFrames = 45;
    FakeJoystickSystem pads;
    std::vector<std::string> startLog;

private:
    static void collectSeen(g2d::GxNode* node, std::initializer_list<const g2d::GxNode*> leftOut,
                            std::vector<std::string>* seen) {
        if (!node->isVisible()) return;
        auto* rgba = dynamic_cast<g2d::GxRGBAProtocol*>(node);
        const bool drawn = dynamic_cast<g2d::GxSprite*>(node) || dynamic_cast<g2d::GxLayerColor*>(node);
        if (drawn && rgba && rgba->getDisplayedOpacity() > 0 &&
            std::find(leftOut.begin(), leftOut.end(), node) == leftOut.end()) {
            const g2d::GxSize size = node->getContentSize();
            float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
            for (const g2d::GxPoint& corner : {g2d::GxPoint(0, 0), g2d::GxPoint(size.width, 0),
                                               g2d::GxPoint(0, size.height), g2d::GxPoint(size.width, size.height)}) {
                const g2d::GxPoint p = node->convertToWorldSpace(corner);
                left = std::min(left, p.x), right = std::max(right, p.x);
                bottom = std::min(bottom, p.y), top = std::max(top, p.y);
            }
            const g2d::GxSize window = g2d::GxDirector::sharedDirector()->getWinSize();
            // Half a point of slack: a corner button that left rests against the edge.
            const float in = 0.5f;
            if (right > in && left < window.width - in && top > in && bottom < window.height - in) {
                auto* label = dynamic_cast<g2d::GxLabelTTF*>(node);
                seen->push_back(label ? std::string("\"") + label->getString() + "\""
                                      : "picture about (" + std::to_string(int(left + right) / 2) + ", " +
                                            std::to_string(int(bottom + top) / 2) + ")");
            }
        }
        if (g2d::GxArray* children = node->getChildren())
            for (uint32_t i = 0; i < children->count(); i++)
                collectSeen(static_cast<g2d::GxNode*>(children->objectAtIndex(i)), leftOut, seen);
    }

    vytest::TempDir data_;
};

}  // namespace gametest
