// The video options in the scene harness over a fake display: the resolution row against the
// window size and the listed modes, the aspect and scanline steps, and what leaving applies (and
// leaves alone) on the runner and the display manager.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "Emulator/runtime/Emulator.h"
#include "engine/menu_nodes/GxMenuItemSprite.h"
#include "tests/game/options/OptionsHarness.h"

namespace {

using optionstest::fakeDisplay;
using optionstest::kExitFrames;
using optionstest::kSettleFrames;
using vytest::mode32;

// Fixture over the fake display; SetUp stores a known video state before each test: scanlines off,
// aspect state 2, filtering on, windowed, landscape, and no stored resolution (-1).
class VideoOptionsTest : public optionstest::OptionsTest {
protected:
    void SetUp() override {
        OptionsTest::SetUp();
        // If the base setup failed fatally, the store is left untouched.
        if (HasFatalFailure()) return;
        store()->setIntegerForKey("scanlinesID", 0);
        store()->setIntegerForKey("aspectRatioState", 2);
        store()->setBoolForKey("enableFiltering", true);
        store()->setBoolForKey("fullScreen", false);
        store()->setBoolForKey("tateMode", false);
        store()->setIntegerForKey("resolutionWidth", -1);
        store()->setIntegerForKey("resolutionHeight", -1);
    }
    void TearDown() override {
        // No later test starts on a turned display, or on one that cannot turn.
        fakeDisplay().refuseRotation = false;
        // Setting tate mode 0 turns a portrait display back.
        if (DisplayManager::getInstance()->isPortrait()) DisplayManager::getInstance()->setTateMode(0);
        OptionsTest::TearDown();
    }
    // Same steps as the settings fixture: open, settle, then clear the audio record so effects()
    // counts only the test's own clicks.
    VideoOptions* start() {
        VideoOptions* screen = open<VideoOptions>(VideoOptions::createScene());
        EXPECT_NE(screen, nullptr);
        if (screen) frames(kSettleFrames);
        audio.calls.clear();
        return screen;
    }
    // Back, then kExitFrames, so the values applied on leaving and the next scene can be checked.
    void leave() {
        tap(backKey());
        frames(kExitFrames);
    }
    // The row's text is the caption followed by a size such as "1280 x 800".
    std::string resolutionText(const char* size) { return text("resolution_label") + size; }
};

// A listed window size is selected (index 1), and leaving stores no resolution. An unlisted one
// falls back to mode 0, and leaving stores 1024 x 768.
TEST_F(VideoOptionsTest, TheResolutionRowStartsAtTheWindowSizeAndLeavingAppliesTheSelectedMode) {
    // The harness's window is 1280 x 800.
    const struct {
        const char* name;
        std::vector<DisplayService::Mode> modes;
        int selected;
        int storedWidth, storedHeight;  // -1: no resolution change
    } cases[] = {
        {"a listed window size", {mode32(1024, 768), mode32(1280, 800), mode32(1440, 900)}, 1, -1, -1},
        {"an unlisted window size", {mode32(1024, 768), mode32(1440, 900)}, 0, 1024, 768},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Installs the case's mode list before the screen is built, because the screen reads the
        // modes when it is created.
        useDisplay(c.modes);
        store()->setIntegerForKey("resolutionWidth", -1);
        store()->setIntegerForKey("resolutionHeight", -1);
        VideoOptions* screen = start();
        ASSERT_NE(screen, nullptr);
        // Both cases label the row with the window size, even when the window size is not listed
        // and mode 0 is selected.
        EXPECT_EQ(labelText(screen->resolutionRow().label), resolutionText("1280 x 800"));
        EXPECT_EQ(screen->selectedMode(), c.selected);
        leave();
        // Read with a default of -5, so a missing key is told apart from the -1 that means no
        // change.
        EXPECT_EQ(store()->getIntegerForKey("resolutionWidth", -5), c.storedWidth);
        EXPECT_EQ(store()->getIntegerForKey("resolutionHeight", -5), c.storedHeight);
        EXPECT_NE(running<Settings>(), nullptr);
    }
}

// From index 1, forward goes to 2 and then wraps to 0. Back goes to 0 and then wraps to 2, and
// back then forward returns to 1.
TEST_F(VideoOptionsTest, ResolutionStepsWrapBothWays) {
    // Listed and sorted: 1024 x 768, 1280 x 800, 1440 x 900; the window's mode is the second.
    const struct {
        std::vector<bool> steps;  // true forward
        int selected;
        const char* shown;
    } cases[] = {
        {{true}, 2, "1440 x 900"},
        {{true, true}, 0, "1024 x 768"},
        {{false}, 0, "1024 x 768"},
        {{false, false}, 2, "1440 x 900"},
        {{false, true}, 1, "1280 x 800"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selected);
        VideoOptions* screen = start();
        ASSERT_NE(screen, nullptr);
        for (bool forward : c.steps) click(forward ? screen->resolutionRow().right : screen->resolutionRow().left);
        EXPECT_EQ(screen->selectedMode(), c.selected);
        EXPECT_EQ(labelText(screen->resolutionRow().label), resolutionText(c.shown));
        // Each arrow click plays exactly one effect.
        EXPECT_EQ(effects(), int(c.steps.size()));
    }
}

// With an empty mode list the label still shows the window size, and the arrows do nothing.
// Leaving stores no resolution but still applies the scanlines and one rotation.
TEST_F(VideoOptionsTest, WithNoListedModeLeavingSkipsTheResolutionAndStillAppliesTheRest) {
    useDisplay({});
    store()->setIntegerForKey("scanlinesID", 1);
    // The runner is set to 0 while id 1 is stored, so program 2 after leaving can come only from
    // the screen handing over the stored id.
    Emulator::SetScanlines(0);
    VideoOptions* screen = start();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->modes().empty());
    EXPECT_EQ(labelText(screen->resolutionRow().label), resolutionText("1280 x 800"));
    // Steps have nothing to select: no sound, no change.
    click(screen->resolutionRow().right);
    click(screen->resolutionRow().left);
    EXPECT_EQ(effects(), 0);
    EXPECT_EQ(labelText(screen->resolutionRow().label), resolutionText("1280 x 800"));
    click(screen->portraitRow().slide);
    leave();
    EXPECT_EQ(store()->getIntegerForKey("resolutionWidth", -5), -1);
    EXPECT_EQ(store()->getIntegerForKey("resolutionHeight", -5), -1);
    EXPECT_EQ(Emulator::getInstance()->getScreenProgramIndex(), 2);
    // The single portrait slide click gives one rotation request, carrying the option word for
    // tate mode 1.
    EXPECT_EQ(fakeDisplay().rotationRequests, std::vector<uint32_t>{DisplayManager::rotationOptionWord(1)});
    EXPECT_NE(running<Settings>(), nullptr);
}

// The opening label follows the stored state: 2 shows the full screen text, 3 the original text,
// and 1 or 0 an empty label. The right arrow steps 0 → 1 → 2, 1 → 2, and then alternates between 2
// and 3, storing each state at once.
TEST_F(VideoOptionsTest, AspectStepsFromTheStoredStateAndIsStoredAtOnce) {
    const struct {
        int stored;
        const char* firstKey;  // null: an empty label
        std::vector<int> states;
    } cases[] = {
        {1, nullptr, {2, 3, 2, 3}},
        {2, "fullscreen_label", {3, 2}},
        {3, "original_label", {2, 3}},
        {0, nullptr, {1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        store()->setIntegerForKey("aspectRatioState", c.stored);
        VideoOptions* screen = start();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(labelText(screen->aspectRow().label), c.firstKey ? text(c.firstKey) : "");
        // The expected label starts at the opening text and changes only on a step to 2 or 3.
        std::string shown = c.firstKey ? text(c.firstKey) : "";
        for (int state : c.states) {
            click(screen->aspectRow().right);
            EXPECT_EQ(store()->getIntegerForKey("aspectRatioState", -1), state);
            // A step to 1 keeps the text shown.
            if (state == 2) shown = text("fullscreen_label");
            if (state == 3) shown = text("original_label");
            EXPECT_EQ(labelText(screen->aspectRow().label), shown);
        }
    }
}

// Id 0 is off, 1 shows "50 % " and 2 shows "100 % ". Right from 2 wraps to 0 and left from 0 wraps
// to 2. After leaving, off gives program 0, while 50 % and 100 % give program 2 with pattern 0 and
// pattern 1.
TEST_F(VideoOptionsTest, ScanlinesStepRoundAndLeavingAlwaysHandsTheIdToTheRunner) {
    const struct {
        int stored;
        bool next;
        int id;
        std::string shown;
        int program, pattern;  // the runner's screen program and pattern after leaving
    } cases[] = {
        {2, true, 0, text("off_label"), 0, -1},
        {0, false, 2, "100 % ", 2, 1},
        {1, false, 0, text("off_label"), 0, -1},
        {7, true, 1, "50 % ", 2, 0},  // a damaged id reads as off
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        store()->setIntegerForKey("scanlinesID", c.stored);
        VideoOptions* screen = start();
        ASSERT_NE(screen, nullptr);
        click(c.next ? screen->scanlinesRow().right : screen->scanlinesRow().left);
        EXPECT_EQ(screen->scanlineId(), c.id);
        EXPECT_EQ(labelText(screen->scanlinesRow().label), text("scanlines_label") + c.shown);
        // Nothing is stored before leaving.
        EXPECT_EQ(store()->getIntegerForKey("scanlinesID", -1), c.stored);
        leave();
        EXPECT_EQ(store()->getIntegerForKey("scanlinesID", -1), c.id);
        EXPECT_EQ(Emulator::getInstance()->getScreenProgramIndex(), c.program);
        // A pattern of -1 marks the off cases, where only the program is checked.
        if (c.pattern >= 0) EXPECT_EQ(Emulator::getInstance()->getScanlinePattern(), c.pattern);
    }
    // An id left as it was is handed over too: the runner had another one meanwhile.
    store()->setIntegerForKey("scanlinesID", 2);
    // Id 2 stays stored while the runner is set to off. Leaving with no change still sets program
    // 2 and pattern 1.
    Emulator::SetScanlines(0);
    ASSERT_NE(start(), nullptr);
    leave();
    EXPECT_EQ(Emulator::getInstance()->getScreenProgramIndex(), 2);
    EXPECT_EQ(Emulator::getInstance()->getScanlinePattern(), 1);
}

// Full screen and portrait both start off. A changed full screen choice makes leaving set a window
// style. A changed portrait choice makes one rotation request, stores "tateMode" and turns the
// display. With no change the display is left alone.
TEST_F(VideoOptionsTest, LeavingSwitchesFullScreenAndRotatesOnlyWhenTheChoiceChanged) {
    const struct {
        const char* name;
        bool toggleFullScreen, togglePortrait;
    } cases[] = {
        {"nothing changed", false, false},
        {"full screen changed", true, false},
        {"portrait changed", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        useDisplay();
        store()->setBoolForKey("fullScreen", false);
        store()->setBoolForKey("tateMode", false);
        VideoOptions* screen = start();
        ASSERT_NE(screen, nullptr);
        if (c.toggleFullScreen) click(screen->fullScreenRow().slide);
        if (c.togglePortrait) click(screen->portraitRow().left);
        EXPECT_EQ(labelText(screen->portraitRow().label),
                  text("tate_mode_label") + text(c.togglePortrait ? "portraitMode_label" : "landscapeMode_label"));
        // No window style is set before leaving: the full screen choice is applied only on the way
        // out.
        EXPECT_TRUE(fakeDisplay().styles.empty());
        leave();
        // Entering full screen begins by taking the window's border away.
        EXPECT_EQ(!fakeDisplay().styles.empty(), c.toggleFullScreen);
        EXPECT_EQ(fakeDisplay().rotationRequests.size(), c.togglePortrait ? 1u : 0u);
        // The default is the opposite of the expected value, so a missing key fails.
        EXPECT_EQ(store()->getBoolForKey("tateMode", !c.togglePortrait), c.togglePortrait);
        EXPECT_EQ(DisplayManager::getInstance()->isPortrait(), c.togglePortrait);
        // Turned back so the next case starts in landscape.
        if (DisplayManager::getInstance()->isPortrait()) DisplayManager::getInstance()->setTateMode(0);
        EXPECT_NE(running<Settings>(), nullptr);
    }
}

// A display that cannot turn (no rotation offered) refuses portrait on the screen itself: the row
// says why and never shows PORTRAIT, nothing is asked of the display, and "tateMode" stays false.
TEST_F(VideoOptionsTest, ADisplayThatCannotTurnRefusesPortraitWithTheReasonOnTheRow) {
    useDisplay();
    fakeDisplay().refuseRotation = true;
    store()->setBoolForKey("tateMode", false);
    VideoOptions* screen = start();
    ASSERT_NE(screen, nullptr);
    // Two presses, each followed by the reason on the label, show the row never flips to portrait
    // and back.
    for (int press = 0; press < 2; ++press) {
        click(screen->portraitRow().left);
        EXPECT_EQ(labelText(screen->portraitRow().label),
                  text("tate_mode_label") + text("portrait_unavailable_label"));
    }
    leave();
    EXPECT_TRUE(fakeDisplay().rotationRequests.empty());
    EXPECT_FALSE(store()->getBoolForKey("tateMode", true));
    EXPECT_FALSE(DisplayManager::getInstance()->isPortrait());
}

// The filtering button's text switches between its ON and OFF labels, and each click stores
// "enableFiltering" at once, first false and then true.
TEST_F(VideoOptionsTest, FilteringIsStoredAtOnce) {
    VideoOptions* screen = start();
    ASSERT_NE(screen, nullptr);
    click(findByText(text("video_filtering_button_ON")));
    EXPECT_FALSE(store()->getBoolForKey("enableFiltering", true));
    // Asserted so the second click has a node; finding it also shows the text changed to OFF.
    ASSERT_NE(findByText(text("video_filtering_button_OFF")), nullptr);
    click(findByText(text("video_filtering_button_OFF")));
    EXPECT_TRUE(store()->getBoolForKey("enableFiltering", false));
}

// A second back 3 frames into the leave adds no effect and no rotation: two effects in all, one
// rotation request, and Settings running.
TEST_F(VideoOptionsTest, ASecondBackPressWhileLeavingAppliesAndLeavesOnce) {
    useDisplay({mode32(1024, 768), mode32(1440, 900)});
    VideoOptions* screen = start();
    ASSERT_NE(screen, nullptr);
    click(screen->portraitRow().slide);
    tap(backKey());
    frames(3);
    tap(backKey());
    frames(kExitFrames);
    EXPECT_EQ(effects(), 2);  // the portrait toggle and one leave
    EXPECT_EQ(fakeDisplay().rotationRequests.size(), 1u);
    EXPECT_NE(running<Settings>(), nullptr);
}

// Once back is pressed the screen has applied what it shows: an arrow or a slide clicked where it
// rests while the rows leave changes and stores nothing, and plays nothing.
TEST_F(VideoOptionsTest, OnceLeavingNoControlAnswers) {
    using Pick = g2d::GxNode* (*)(VideoOptions*);
    // Each case picks one control from the built screen, so the same leave-then-click steps run
    // against every arrow and slide.
    const struct {
        const char* name;
        Pick control;
    } cases[] = {
        {"aspect arrow", [](VideoOptions* s) -> g2d::GxNode* { return s->aspectRow().right; }},
        {"scanlines arrow", [](VideoOptions* s) -> g2d::GxNode* { return s->scanlinesRow().right; }},
        {"resolution arrow", [](VideoOptions* s) -> g2d::GxNode* { return s->resolutionRow().left; }},
        {"portrait slide", [](VideoOptions* s) -> g2d::GxNode* { return s->portraitRow().slide; }},
        {"full screen slide", [](VideoOptions* s) -> g2d::GxNode* { return s->fullScreenRow().slide; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store()->setIntegerForKey("aspectRatioState", 2);
        useDisplay({mode32(1024, 768), mode32(1280, 800)});
        VideoOptions* screen = start();
        ASSERT_NE(screen, nullptr);
        g2d::GxNode* control = c.control(screen);
        ASSERT_NE(control, nullptr);
        // Taken before back, since the rows move while leaving; clickAt hits the spot where the
        // control rested.
        const std::array<float, 2> at = worldCentre(control);
        tap(backKey());
        // Two frames into the leave, the rows are moving and the click lands on the old spot.
        frames(2);
        clickAt(at[0], at[1]);
        frames(kExitFrames);
        EXPECT_EQ(effects(), 1);  // the leave alone
        // Each value is still the one stored by SetUp or this loop, so the click changed nothing.
        EXPECT_EQ(store()->getIntegerForKey("aspectRatioState", -1), 2);
        EXPECT_TRUE(store()->getBoolForKey("enableFiltering", false));
        EXPECT_FALSE(store()->getBoolForKey("fullScreen", true));
        EXPECT_EQ(store()->getIntegerForKey("resolutionWidth", -5), -1);
        EXPECT_FALSE(DisplayManager::getInstance()->isPortrait());
        EXPECT_NE(running<Settings>(), nullptr);
    }
}

}  // namespace
