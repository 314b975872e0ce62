// The splash screen in the scene harness: what it prepares for the run (volume, settings, progress
// files, strings) and its six seconds that no input shortens.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Emulator/runtime/Emulator.h"
#include "engine/base/GxArray.h"
#include "engine/base/GxUserDefault.h"
#include "engine/scene/GxScene.h"
#include "game/scenes/SplashScreen.h"
#include "game/services/Achievement.h"
#include "game/services/SaveFiles.h"
#include "game/services/SceneHelper.h"
#include "game/services/StringsLoader.h"
#include "tests/game/support/SceneHarness.h"
#include "tests/support/TestSupport.h"

namespace {

using g2d::GxUserDefault;

const int kNextSceneTag = 4242;

// Tap to start, as far as the splash can tell: a scene with a marked node.
g2d::GxScene* markedScene() {
    return gametest::sceneMarkedWith(kNextSceneTag);
}

class SplashScreenTest : public gametest::SceneHarness {
protected:
    void SetUp() override {
        SceneHarness::SetUp();
        SceneHelper::setSceneCreator(SceneId::TapToStart, &markedScene);
    }
    void TearDown() override {
        SceneHelper::setSceneCreator(SceneId::TapToStart, nullptr);
        SceneHarness::TearDown();
    }
    bool called(const std::string& call) const {
        for (const std::string& c : audio.calls)
            if (c == call) return true;
        return false;
    }
    static bool splashRunning(g2d::GxScene* scene) {
        return scene && scene->getChildren() &&
               dynamic_cast<SplashScreen*>(scene->getChildren()->objectAtIndex(0)) != nullptr;
    }
};

// A stored volume that no screen sets (the file edited by hand or damaged) is put back to the
// default, with a line naming it: every later reader would scale it as it stands.
TEST_F(SplashScreenTest, AppliesTheStoredVolumeAndFillsItInWhenUnsetOrNoLevel) {
    const struct {
        int stored;  // -1: never set
        int storedAfter;
        const char* menuVolume;
        int emulated;
    } cases[] = {
        {-1, 3, "0.600000", 60},
        {6, 6, "0.000000", 0},
        {5, 5, "1.000000", 100},
        {1, 1, "0.200000", 20},
        {99, 3, "0.600000", 60},
        {7, 3, "0.600000", 60},
        {0, 3, "0.600000", 60},
        {-3, 3, "0.600000", 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        GxUserDefault::sharedUserDefault()->setIntegerForKey("volume", c.stored);
        Emulator::SetVolume(-5);
        audio.calls.clear();
        vytest::StderrCapture said;
        ASSERT_NE(SplashScreen::createScene(), nullptr);
        EXPECT_EQ(GxUserDefault::sharedUserDefault()->getIntegerForKey("volume", -1), c.storedAfter);
        EXPECT_TRUE(called(std::string("music volume ") + c.menuVolume));
        EXPECT_TRUE(called(std::string("effects volume ") + c.menuVolume));
        EXPECT_EQ(Emulator::GetVolume(), c.emulated);
        const bool replaced = c.stored != -1 && c.stored != c.storedAfter;
        const std::string line = "\"volume\" is " + std::to_string(c.stored) +
                                 ", not a volume level (1 to 5, 6 = off); set to 3\n";
        EXPECT_EQ(vytest::occurrences(said.take(), line), replaced ? 1u : 0u);
    }
}

TEST_F(SplashScreenTest, PreparesTheSettingsOfTheRunWhateverAnEarlierRunLeft) {
    GxUserDefault* settings = GxUserDefault::sharedUserDefault();
    const struct {
        const char* key;
        bool value;
    } flags[] = {
        {"achievementsUnlocked", false}, {"isNewHighScore", false},      {"isHighScoreEnabled", false},
        {"comeFromKeyConfig", false},    {"comeFromVideoOptions", false}, {"comeFromKTXEmuScene", false},
        {"comeFromEmuScene", false},     {"isFirstLaunch", true},         {"comeFromSettings", false},
        {"comeFromGameSelect", false},   {"isArcadeMode", false},
    };
    // A run that ended inside a game left the opposite of every value.
    for (const auto& f : flags) settings->setBoolForKey(f.key, !f.value);

    for (int stored : {-1, 80}) {
        SCOPED_TRACE(stored);
        settings->setIntegerForKey("ControlsSizePercent", stored);
        ASSERT_NE(SplashScreen::createScene(), nullptr);
        EXPECT_EQ(settings->getIntegerForKey("ControlsSizePercent", -1), stored == -1 ? 100 : stored);
    }
    for (const auto& f : flags) EXPECT_EQ(settings->getBoolForKey(f.key, !f.value), f.value) << f.key;
}

TEST_F(SplashScreenTest, CreatesTheMissingProgressFilesAndLoadsTheStrings) {
    const char* files[] = {"achievements",      "vyrdan_missionunlock", "vyfi_missionunlock",
                           "vyfi2_missionunlock", "vyjet_missionunlock", "vyrdan_highscores",
                           "vyfi_highscores",   "vyfi2_highscores",     "vyjet_highscores"};
    const std::string kept = "earlier scores";
    std::filesystem::create_directories(std::filesystem::path(getSaveFilePath("vyfi_highscores")).parent_path());
    ASSERT_TRUE(vytest::writeFile(getSaveFilePath("vyfi_highscores"), kept.data(), kept.size()));

    ASSERT_NE(SplashScreen::createScene(), nullptr);
    for (const char* name : files) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(std::filesystem::exists(getSaveFilePath(name)));
        const std::vector<uint8_t> bytes = vytest::readFile(getSaveFilePath(name));
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), std::string(name) == "vyfi_highscores" ? kept : "");
    }
    EXPECT_EQ(StringsLoader::getInstance()->getText("tap_to_start"), "TAP TO START");

    // The fifteen achievements, built once: a second splash in the same run adds none.
    ASSERT_NE(SplashScreen::createScene(), nullptr);
    const std::vector<Achievement*>& list = AchievementList();
    ASSERT_EQ(list.size(), size_t(kAchievementCount));
    int points = 0;
    for (int i = 0; i < kAchievementCount; ++i) {
        EXPECT_EQ(list[i]->getIndex(), i);
        EXPECT_STREQ(list[i]->getGameCenterId(), kAchievementGameCenterIds[i]);
        points += list[i]->getPoints();
    }
    EXPECT_EQ(points, 650);
}

TEST_F(SplashScreenTest, IgnoresKeysAndClicksAndGivesWayToTapToStartAfterSixSeconds) {
    run(SplashScreen::createScene());
    frames(1);
    ASSERT_TRUE(splashRunning(runningScene()));
    // Half a second short of the end, after every key of the keyboard table and clicks.
    for (int second = 0; second < 5; second++) {
        for (int key : {0, 1, 2, 8, 36, 49, 53, 123, 124, 125, 126}) tap(key);
        clickAt(640, 400);
        clickAt(10, 10);
        frames(60);
    }
    frames(29);  // 5.5 s
    EXPECT_TRUE(splashRunning(runningScene()));
    frames(45);  // 6.25 s
    EXPECT_NE(findByTag(kNextSceneTag), nullptr);
}

}  // namespace
