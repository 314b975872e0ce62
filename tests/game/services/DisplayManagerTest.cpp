/*
 * Checks DisplayManager against a fake display service and a recording view adapter: which display
 * modes it lists, how it sizes and centres the window, how it turns the display for portrait play,
 * and how it enters, leaves and changes full-screen modes. Each fixture case sets the fake's
 * current mode, mode list and rotation, plus the stored fullScreen and tateMode settings, before
 * make() builds a manager. Results are read back from what the fake recorded (window and view
 * frames, window styles, applied modes, rotation requests), from the view adapter and from the
 * user defaults. A manager asks for its starting rotation back when destroyed, so cases that need
 * a clean display destroy it before replacing the fake.
 */
#include "game/services/DisplayManager.h"

#include <gtest/gtest.h>

#include "Emulator/config/AppConfig.h"
#include "Emulator/config/ScreenInfo.h"
#include "engine/base/GxUserDefault.h"
#include "tests/game/support/FakeDisplayService.h"

namespace {

using vytest::FakeDisplayService;
using vytest::mode32;

g2d::GxUserDefault* settings() { return g2d::GxUserDefault::sharedUserDefault(); }

class DisplayManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The landscape and portrait sizes set here are the window sizes the later cases expect:
        // 1024 x 768 normally, 768 x 1024 once the display is turned.
        ScreenInfo::getInstance()->setLandscapeSize(1024, 768);
        ScreenInfo::getInstance()->setPortraitSize(768, 1024);
        // Both stored flags start false in every test, so a case that needs full screen or
        // portrait must set them itself.
        settings()->setBoolForKey("fullScreen", false);
        settings()->setBoolForKey("tateMode", false);
    }
    DisplayManager& make() {
        // The manager keeps pointers to the fixture's service_ and view_, so those members must
        // outlive it; a second make() destroys the previous manager before the new one is built.
        manager_.reset(new DisplayManager(&service_, &view_));
        manager_->setSettleSeconds(0);
        return *manager_;
    }
    // A new display for the next case; the earlier manager restores its rotation first.
    void freshDisplay() {
        // The order matters: the old manager is destroyed while it still points at the old
        // display's state, so its restoring rotation request is made before service_ is
        // overwritten and never shows up in the new case's rotationRequests.
        manager_.reset();
        service_ = FakeDisplayService();
    }
    FakeDisplayService service_;
    vytest::RecordingViewAdapter view_;
    std::unique_ptr<DisplayManager> manager_;
};

TEST(DisplayManagerRules, BitsPerPixelAndUsableModes) {
    const struct {
        const char* encoding;
        int bits;
    } encodings[] = {{"--------RRRRRRRRGGGGGGGGBBBBBBBB", 32}, {"-RRRRRGGGGGBBBBB", 16}, {"PPPPPPPP", 8},
                     {"PPPP", 4}, {"PP", 2}, {"P", 1}, {"RRRRRRRRGGGGGGGGBBBBBBBB", 0}, {"", 0}};
    // A recognised encoding maps to its pixel depth, for example the 16-character one to 16; a
    // 24-character RGB encoding with no padding is not recognised and gives 0.
    for (const auto& e : encodings)
        EXPECT_EQ(DisplayManager::getBitsPerPixel({e.encoding, 800, 600, 60}), e.bits) << e.encoding;

    const struct {
        DisplayModeInfo info;
        bool usable;
    } modes[] = {{{32, 640, 480, 60, 0}, true},  {{32, 639, 480, 60, 0}, false}, {{32, 640, 479, 60, 0}, false},
                 {{32, 480, 640, 60, 0}, true},  {{32, 480, 639, 60, 0}, false}, {{32, 600, 600, 60, 0}, false},
                 {{32, 640, 640, 60, 0}, true},  {{16, 1280, 800, 60, 0}, false}};
    // The table pins down the rule: only 32 bits per pixel, with the longer side at least 640 and
    // the shorter at least 480. So 480 x 640 passes and 600 x 600 fails, and a 16-bit 1280 x 800
    // mode fails even though it is large enough.
    for (const auto& m : modes)
        EXPECT_EQ(DisplayManager::isUsableMode(m.info), m.usable) << m.info.width << "x" << m.info.height << "@"
                                                                  << m.info.bitsPerPixel;
}

TEST(DisplayManagerRules, OptionWordsForQuarterTurns) {
    const uint32_t words[] = {0x400, 0x300400, 0x600400, 0x500400};
    // The words are indexed by quarter turns, so turns 0 to 3 are 0, 90, 180 and 270 degrees; the
    // exit-restore test further down expects the same four words.
    for (int turns = 0; turns < 4; ++turns) EXPECT_EQ(DisplayManager::rotationOptionWord(turns), words[turns]);
}

TEST_F(DisplayManagerTest, ModeListKeepsTheFirstOfEachSizeSortedByWidthThenHeight) {
    const struct {
        const char* name;
        DisplayService::Mode current;
        std::vector<DisplayService::Mode> modes;
        std::vector<DisplayModeInfo> listed;
    } cases[] = {
        {"one size at two rates",
         mode32(1440, 900),
         {mode32(1280, 800, 60), mode32(1280, 800, 60), mode32(1280, 800, 75), mode32(1024, 768, 75)},
         {{32, 1024, 768, 75, 0}, {32, 1280, 800, 60, 0}}},
        {"small and 16-bit modes left out",
         mode32(1440, 900),
         {mode32(320, 240), {"-RRRRRGGGGGBBBBB", 800, 600, 60}, mode32(1280, 1024), mode32(1280, 800)},
         {{32, 1280, 800, 60, 0}, {32, 1280, 1024, 60, 0}}},
        {"portrait display turns landscape modes",
         mode32(900, 1440),
         {mode32(1920, 1200), mode32(1024, 768), mode32(1280, 800)},
         {{32, 768, 1024, 60, 0}, {32, 800, 1280, 60, 0}, {32, 1200, 1920, 60, 0}}},
    };
    // In the first case the second 1280 x 800 entry at 60 Hz and the one at 75 Hz are both dropped
    // because the first of that size is kept, and 1024 x 768 keeps its 75 Hz. On the portrait
    // current mode each size is swapped, so 1024 x 768 is listed as 768 x 1024, and the list is
    // sorted again by width: 768, 800, 1200.
    for (const auto& c : cases) {
        service_.current = c.current;
        service_.modes = c.modes;
        // A new manager for each case is needed because the list is cached by the manager; passing
        // false reuses that cache.
        const std::vector<DisplayModeInfo> listed = make().listDisplayModes(false);
        ASSERT_EQ(listed.size(), c.listed.size()) << c.name;
        for (size_t i = 0; i < listed.size(); ++i) {
            EXPECT_EQ(listed[i].width, c.listed[i].width) << c.name << " #" << i;
            EXPECT_EQ(listed[i].height, c.listed[i].height) << c.name << " #" << i;
            EXPECT_EQ(listed[i].refresh, c.listed[i].refresh) << c.name << " #" << i;
        }
    }
}

TEST_F(DisplayManagerTest, ModeListIsCachedUntilRebuilt) {
    service_.modes = {mode32(1280, 800)};
    DisplayManager& m = make();
    // The mode is added after construction, so only a rebuild (true) sees it, which shows the list
    // is built while make() runs.
    service_.modes.push_back(mode32(1920, 1080));
    EXPECT_EQ(m.listDisplayModes(false).size(), 1u);
    EXPECT_EQ(m.listDisplayModes(true).size(), 2u);
}

TEST_F(DisplayManagerTest, WindowFrameIsCentredBelowTheTitleBar) {
    service_.current = mode32(1440, 900);
    DisplayManager& m = make();
    // On a 1440 x 900 display the window's x is (1440 - 1024) / 2 = 208. The window frame is 22
    // points taller than the view (768 + 22 = 790), which leaves room for the title bar. The view
    // keeps the requested size at x 0 inside the window.
    m.setWindowFrame(1024, 768);
    ASSERT_FALSE(service_.windowFrames.empty());
    const g2d::GxRect f = service_.windowFrames.back();
    EXPECT_EQ(f.origin.x, 208);
    EXPECT_EQ(f.origin.y, 33);
    EXPECT_EQ(f.size.width, 1024);
    EXPECT_EQ(f.size.height, 790);
    const g2d::GxRect v = service_.viewFrames.back();
    EXPECT_EQ(v.origin.x, 0);
    EXPECT_EQ(v.size.width, 1024);
    EXPECT_EQ(v.size.height, 768);
}

TEST_F(DisplayManagerTest, PortraitRequests) {
    const struct {
        const char* name;
        DisplayService::Mode current;
        int turns;
        bool changed;
        std::vector<uint32_t> asked;
        bool storedTate;
    } cases[] = {
        {"one turn while portrait asks nothing", mode32(900, 1440), 1, false, {}, true},
        {"five acts as none on a landscape display", mode32(1440, 900), 5, false, {}, false},
        {"five acts as none on a portrait display", mode32(900, 1440), 5, true, {0x400}, false},
        {"one turn on a landscape display", mode32(1440, 900), 1, true, {0x300400}, true},
        {"three turns on a landscape display", mode32(1440, 900), 3, true, {0x500400}, true},
        {"again on a portrait display", mode32(900, 1440), -1, true, {0x300400}, true},
        {"again on a landscape display", mode32(1440, 900), -1, false, {}, false},
    };
    // Each case starts on a fresh display so the rotation requests recorded are only those made by
    // this case's setTateMode. The turns value 5 behaves like 0: it asks nothing on a landscape
    // display and asks for the unturned word 0x400 on a portrait one. With -1 the result depends
    // on the display: on the portrait one it asks for one turn and stores portrait; on the
    // landscape one it asks nothing.
    for (const auto& c : cases) {
        freshDisplay();
        service_.current = c.current;
        settings()->setBoolForKey("tateMode", !c.storedTate);
        DisplayManager& m = make();
        EXPECT_EQ(m.setTateMode(c.turns), c.changed) << c.name;
        EXPECT_EQ(service_.rotationRequests, c.asked) << c.name;
        EXPECT_EQ(m.isPortrait(), c.storedTate) << c.name;
        EXPECT_EQ(settings()->getBoolForKey("tateMode", !c.storedTate), c.storedTate) << c.name;
    }
}

TEST_F(DisplayManagerTest, TurningRefitsTheViewToTheTurnedWindow) {
    service_.current = mode32(1440, 900);
    DisplayManager& m = make();
    // After one turn the window takes the portrait size from SetUp, so the frame and design size
    // both become 768 x 1024, the view is refitted with the larger-scale policy, and the app
    // configuration no longer reports a landscape screen.
    ASSERT_TRUE(m.setTateMode(1));
    EXPECT_EQ(view_.getFrameSize().width, 768);
    EXPECT_EQ(view_.getFrameSize().height, 1024);
    EXPECT_EQ(view_.design.width, 768);
    EXPECT_EQ(view_.design.height, 1024);
    EXPECT_EQ(view_.lastPolicy, g2d::kResolutionLargerScale);
    EXPECT_EQ(service_.viewFrames.back().size.height, 1024);
    EXPECT_EQ(AppConfig::getInstance()->isLandscapeScreen(), 0);
}

TEST_F(DisplayManagerTest, RefusedRotationChangesNothingButTheStoredChoice) {
    service_.current = mode32(1440, 900);
    service_.refuseRotation = true;
    DisplayManager& m = make();
    // The request reaches the fake and is refused. setTateMode then returns false, no view frame
    // is set, and the stored flag stays false (read with a true default).
    EXPECT_FALSE(m.setTateMode(1));
    EXPECT_EQ(service_.rotationRequests.size(), 1u);
    EXPECT_FALSE(m.isPortrait());
    EXPECT_TRUE(service_.viewFrames.empty());
    EXPECT_FALSE(settings()->getBoolForKey("tateMode", true));
}

TEST_F(DisplayManagerTest, FullScreenWithoutAMatchingModeLeavesATitledWindow) {
    service_.current = mode32(1440, 900);
    // The window size wanted for full screen is the landscape size from SetUp, and no listed mode
    // has it, so entering full screen fails.
    service_.modes = {mode32(1440, 900), mode32(1280, 800)};  // no 1024 x 768
    settings()->setBoolForKey("fullScreen", true);
    DisplayManager& m = make();
    EXPECT_FALSE(m.enterFullScreen());
    EXPECT_FALSE(m.isFullScreenActive());
    ASSERT_FALSE(service_.styles.empty());
    // Style 3 is the titled-window style used when full screen fails, and the window gets its
    // titled height again (768 + 22 = 790). The stored fullScreen flag is cleared so the next
    // start does not try again.
    EXPECT_EQ(service_.styles.back(), 3);
    EXPECT_FALSE(settings()->getBoolForKey("fullScreen", true));
    EXPECT_EQ(service_.windowFrames.back().size.height, 790);
}

TEST_F(DisplayManagerTest, FullScreenSwitchesTheModeAndFillsTheSurface) {
    service_.current = mode32(1440, 900);
    // The only 1024 x 768 mode is at 75 Hz; it is still chosen, and it is the one mode applied.
    service_.modes = {mode32(800, 600), mode32(1024, 768, 75), mode32(1440, 900)};
    settings()->setBoolForKey("fullScreen", true);
    DisplayManager& m = make();
    EXPECT_TRUE(m.enterFullScreen());
    ASSERT_EQ(service_.applied.size(), 1u);
    EXPECT_EQ(service_.applied[0].width, 1024u);
    // In full screen the window takes style 0 and covers the whole mode from the origin, with no
    // title bar height added (768, not 790). The last presentation value is checked as recorded by
    // the fake.
    EXPECT_EQ(service_.styles.back(), 0);
    const g2d::GxRect f = service_.windowFrames.back();
    EXPECT_EQ(f.origin.x, 0);
    EXPECT_EQ(f.origin.y, 0);
    EXPECT_EQ(f.size.height, 768);
    EXPECT_EQ(view_.design.width, 1024);
    EXPECT_EQ(service_.presentations.back(), 37u);
    EXPECT_TRUE(settings()->getBoolForKey("fullScreen", false));
    // Without a new request nothing switches again.
    EXPECT_TRUE(m.enterFullScreen());
    EXPECT_EQ(service_.applied.size(), 1u);
}

TEST_F(DisplayManagerTest, UnusableCurrentModeOnlyChangesTheWindowStyle) {
    // The current mode is 16-bit and so fails isUsableMode. Entering full screen then sets window
    // style 0 and nothing more: no mode is applied and no window frame is set.
    service_.current = {"-RRRRRGGGGGBBBBB", 1440, 900, 60};
    service_.modes = {mode32(1024, 768)};
    settings()->setBoolForKey("fullScreen", true);
    DisplayManager& m = make();
    EXPECT_FALSE(m.enterFullScreen());
    EXPECT_EQ(service_.styles, std::vector<int>{0});
    EXPECT_TRUE(service_.applied.empty());
    EXPECT_TRUE(service_.windowFrames.empty());
}

TEST_F(DisplayManagerTest, ToggleTwiceReturnsToTheSameWindow) {
    service_.current = mode32(1440, 900);
    service_.modes = {mode32(1024, 768), mode32(1440, 900)};
    DisplayManager& m = make();
    // The windowed frames are saved before toggling so that leaving full screen can be compared
    // with them exactly.
    m.setWindowFrame(1024, 768);
    const g2d::GxRect window = service_.windowFrames.back();
    const g2d::GxRect view = service_.viewFrames.back();
    m.toggleFullScreen();
    EXPECT_TRUE(m.isFullScreenActive());
    EXPECT_EQ(service_.windowFrames.back().size.height, 768);
    // Leaving full screen applies the display's starting 1440 x 900 mode again and restores the
    // saved window and view frames. It also clears the stored fullScreen flag.
    m.toggleFullScreen();
    EXPECT_FALSE(m.isFullScreenActive());
    EXPECT_EQ(service_.applied.back().width, 1440u);
    EXPECT_TRUE(service_.windowFrames.back().equals(window));
    EXPECT_TRUE(service_.viewFrames.back().equals(view));
    EXPECT_FALSE(settings()->getBoolForKey("fullScreen", true));
}

TEST_F(DisplayManagerTest, ResolutionChangeResizesTheWindowAndStoresTheSize) {
    service_.current = mode32(1440, 900);
    service_.modes = {mode32(1024, 768), mode32(1280, 800), mode32(1440, 900)};
    DisplayManager& m = make();
    // While windowed, the new size is stored in the defaults and becomes the view and design size.
    // The window is 22 points taller (800 + 22 = 822), and no display mode is applied.
    m.setResolution(1280, 800);
    EXPECT_FALSE(m.isFullScreenActive());
    EXPECT_EQ(settings()->getIntegerForKey("resolutionWidth", 0), 1280);
    EXPECT_EQ(settings()->getIntegerForKey("resolutionHeight", 0), 800);
    EXPECT_EQ(service_.viewFrames.back().size.width, 1280);
    EXPECT_EQ(service_.windowFrames.back().size.height, 822);
    EXPECT_EQ(view_.design.height, 800);
    m.toggleFullScreen();
    // While full screen, a resolution change applies the matching display mode instead and keeps
    // full screen active.
    m.setResolution(1024, 768);
    EXPECT_TRUE(m.isFullScreenActive());
    EXPECT_EQ(service_.applied.back().width, 1024u);
    EXPECT_EQ(view_.design.width, 1024);
}

TEST_F(DisplayManagerTest, StartRotationIsRestoredAtExit) {
    const struct {
        int startDegrees;
        uint32_t word;
    } cases[] = {{0, 0x400}, {90, 0x300400}, {180, 0x600400}, {270, 0x500400}};
    for (const auto& c : cases) {
        freshDisplay();
        service_.rotationDegrees = c.startDegrees;
        make();
        // startRotation() reports the degrees the fake had when the manager was built.
        EXPECT_EQ(manager_->startRotation(), c.startDegrees);
        // The turn moves the display away from its start (to 0 turns if it started rotated, to one
        // turn if not), so the destructor has to ask for the start back.
        manager_->setTateMode(c.startDegrees ? 0 : 1);
        // Earlier requests are cleared so only the one made by the destructor is checked; its word
        // is rotationOptionWord(startDegrees / 90).
        service_.rotationRequests.clear();
        manager_.reset();
        EXPECT_EQ(service_.rotationRequests, std::vector<uint32_t>{c.word}) << c.startDegrees;
    }
}

}  // namespace
