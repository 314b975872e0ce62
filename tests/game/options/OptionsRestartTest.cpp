// What the option screens store is there after a restart: a first child process changes the
// volume, the language, autofire, the aspect and the scanlines through the screens; a second one,
// on the same folders, finds them stored and shown.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "engine/base/GxUserDefault.h"
#include "engine/menu_nodes/GxMenuItemSprite.h"
#include "tests/support/TestSupport.h"
#include "tests/game/options/OptionsHarness.h"

namespace {

using optionstest::kExitFrames;
using optionstest::kSettleFrames;

// The harness starts in English; a run after the restart keeps the language it finds stored.
class OptionsRestart : public optionstest::OptionsTest {
protected:
    void SetUp() override {
        const int stored = store()->getIntegerForKey("language", -1);
        OptionsTest::SetUp();
        if (stored != -1) store()->setIntegerForKey("language", stored);
    }
};

TEST_F(OptionsRestart, DISABLED_FirstRunChangesTheOptions) {
    store()->setIntegerForKey("volume", 3);
    store()->setIntegerForKey("autofireState", 1);
    store()->setIntegerForKey("aspectRatioState", 2);
    store()->setIntegerForKey("scanlinesID", 0);
    Settings* settings = open<Settings>(Settings::createScene());
    ASSERT_NE(settings, nullptr);
    frames(kSettleFrames);
    click(settings->volumeRow().right);
    click(findByText(text("game_options_button")));
    frames(kExitFrames);

    GameOptions2* game = running<GameOptions2>();
    ASSERT_NE(game, nullptr);
    frames(kSettleFrames);
    click(game->languageButton());
    click(game->autofireButton());
    tap(backKey());
    frames(kExitFrames);

    settings = running<Settings>();
    ASSERT_NE(settings, nullptr);
    frames(kSettleFrames);
    // The labels are French now.
    click(findByText(text("video_options_button")));
    frames(kExitFrames);
    VideoOptions* video = running<VideoOptions>();
    ASSERT_NE(video, nullptr);
    frames(kSettleFrames);
    click(video->aspectRow().right);
    click(video->scanlinesRow().right);
    tap(backKey());
    frames(kExitFrames);
    ASSERT_NE(running<Settings>(), nullptr);
}

TEST_F(OptionsRestart, DISABLED_SecondRunFindsThem) {
    EXPECT_EQ(store()->getIntegerForKey("volume", -1), 4);
    EXPECT_EQ(store()->getIntegerForKey("language", -1), StringsLoader::French);
    EXPECT_EQ(store()->getIntegerForKey("autofireState", -1), 0);
    EXPECT_EQ(store()->getIntegerForKey("aspectRatioState", -1), 3);
    EXPECT_EQ(store()->getIntegerForKey("scanlinesID", -1), 1);

    // The harness loaded English; the program's start loads the stored language.
    StringsLoader::getInstance()->load();
    Settings* settings = open<Settings>(Settings::createScene());
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(labelText(settings->volumeRow().label), text("volume_button") + " 4 ");
    GameOptions2* game = open<GameOptions2>(GameOptions2::createScene());
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(labelText(game->languageNameLabel()), text("french_label"));
    EXPECT_EQ(labelText(GameOptions2::buttonLabel(game->autofireButton(), GameOptions2::AutofireLabel)),
              text("autofire_button") + text("no_label"));
    VideoOptions* video = open<VideoOptions>(VideoOptions::createScene());
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(labelText(video->scanlinesRow().label), text("scanlines_label") + "50 % ");
    EXPECT_EQ(labelText(video->aspectRow().label), text("original_label"));
}

TEST(OptionsRestartRun, TheChosenOptionsSurviveARestart) {
    // The children share this process's folders; a settings folder of their own keeps this
    // process's store out of it.
    const std::string saved = std::getenv("XDG_CONFIG_HOME");
    const std::string folder = saved + "/options-restart-" + std::to_string(getpid());
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    const int first = vytest::runOwnTestInChild("OptionsRestart.DISABLED_FirstRunChangesTheOptions");
    const int second = vytest::runOwnTestInChild("OptionsRestart.DISABLED_SecondRunFindsThem");
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 0);
}

}  // namespace
