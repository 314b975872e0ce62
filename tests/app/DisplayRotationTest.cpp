// The Linux display service turning the screen through RandR. Only the test's own virtual X servers
// are ever asked: every case sets DISPLAY to one of them (or to no usable display) and puts the
// caller's DISPLAY back afterwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/LinuxDisplayService.h"
#include "app/XRandRRotation.h"
#include "game/services/DisplayManager.h"
#include "tests/app/XvfbRun.h"

// Last: Xlib's macros would clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace {

class DisplayRotationTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server_ = new vytest::XvfbServer("1024x768x24"); }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }

    void SetUp() override {
        if (const char* display = std::getenv("DISPLAY")) savedDisplay_.reset(new std::string(display));
        ASSERT_TRUE(server_->running()) << server_->error();
        setenv("DISPLAY", server_->name().c_str(), 1);
    }
    void TearDown() override {
        if (savedDisplay_)
            setenv("DISPLAY", savedDisplay_->c_str(), 1);
        else
            unsetenv("DISPLAY");
    }

    // The rotations the virtual server offers its screen, asked of it directly.
    static unsigned offeredRotations() {
        Display* display = XOpenDisplay(server_->name().c_str());
        if (!display) return 0;
        int eventBase = 0, errorBase = 0;
        Rotation current = 0, offered = 0;
        if (XRRQueryExtension(display, &eventBase, &errorBase))
            offered = XRRRotations(display, DefaultScreen(display), &current);
        XCloseDisplay(display);
        return offered;
    }

    static DisplayService* service() { return LinuxDisplayService::sharedService(); }

    static vytest::XvfbServer* server_;
    std::unique_ptr<std::string> savedDisplay_;
};

vytest::XvfbServer* DisplayRotationTest::server_ = nullptr;

TEST_F(DisplayRotationTest, ReadsEveryOptionWordOfTheManagerAsTheTurnItReportsBack) {
    // The service reports the rotation it was asked for, so the manager's start rotation, turned
    // back into an option word at exit, asks for the same turn again.
    for (int turns = 0; turns < 4; ++turns) {
        SCOPED_TRACE(turns);
        const unsigned rotation = XRandRRotation::rotationOfOptionWord(DisplayManager::rotationOptionWord(turns));
        ASSERT_NE(rotation, 0u);
        EXPECT_EQ(XRandRRotation::degreesOfRotation(rotation), turns * 90);
    }
}

TEST_F(DisplayRotationTest, TheUprightScreenTakesOnlyTheTurnsItOffers) {
    EXPECT_EQ(service()->rotation(0), 0);
    const unsigned offered = offeredRotations();
    ASSERT_NE(offered & RR_Rotate_0, 0u) << "the server offers no upright screen";
    // The turns the server does not offer are refused and leave the screen upright; the upright
    // turn itself is set again.
    for (int turns = 0; turns < 4; ++turns) {
        SCOPED_TRACE(turns);
        const uint32_t word = DisplayManager::rotationOptionWord(turns);
        // The video options ask this before they offer portrait.
        EXPECT_EQ(service()->canRotate(0, word), (offered & XRandRRotation::rotationOfOptionWord(word)) != 0);
        if (turns != 0 && (offered & XRandRRotation::rotationOfOptionWord(word)) != 0) continue;
        if (turns == 0)
            EXPECT_EQ(service()->requestRotation(0, word), 0);
        else
            EXPECT_NE(service()->requestRotation(0, word), 0);
        EXPECT_EQ(service()->rotation(0), 0);
    }
    // Words that ask for no turn are refused whatever the server offers.
    const struct {
        const char* what;
        uint32_t word;
    } kNoTurn[] = {{"no option at all", 0},
                   {"a transform without the set-transform option", 0x300000},
                   {"an option beside set-transform", 0x300401},
                   {"a transform that is no turn (axes swapped only)", 0x100400},
                   {"a transform past the known ones", 0x80000400}};
    for (const auto& c : kNoTurn) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(service()->canRotate(0, c.word));
        EXPECT_NE(service()->requestRotation(0, c.word), 0);
        EXPECT_EQ(service()->rotation(0), 0);
    }
}

TEST_F(DisplayRotationTest, TurnsToEveryOfferedRotationAndBack) {
    const unsigned offered = offeredRotations();
    bool turned = false;
    for (int turns = 1; turns < 4; ++turns) {
        const uint32_t word = DisplayManager::rotationOptionWord(turns);
        if ((offered & XRandRRotation::rotationOfOptionWord(word)) == 0) continue;
        SCOPED_TRACE(turns);
        turned = true;
        EXPECT_EQ(service()->requestRotation(0, word), 0);
        EXPECT_EQ(service()->rotation(0), turns * 90);
        EXPECT_EQ(service()->requestRotation(0, DisplayManager::rotationOptionWord(0)), 0);
        EXPECT_EQ(service()->rotation(0), 0);
    }
    if (!turned) GTEST_SKIP() << "the virtual server offers no rotation beyond upright";
}

TEST_F(DisplayRotationTest, WithoutAnXDisplayOrRandRNothingIsTurned) {
    vytest::XvfbServer withoutRandR("1024x768x24", "RANDR");
    ASSERT_TRUE(withoutRandR.running()) << withoutRandR.error();
    const std::string withoutRandRName = withoutRandR.name();
    const struct {
        const char* what;
        const char* display;  // nullptr: DISPLAY unset
    } kCases[] = {{"DISPLAY unset", nullptr},
                  {"DISPLAY empty", ""},
                  {"DISPLAY naming no display", "no-display-here"},
                  {"a server without RandR", withoutRandRName.c_str()}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        if (c.display)
            setenv("DISPLAY", c.display, 1);
        else
            unsetenv("DISPLAY");
        EXPECT_EQ(service()->rotation(0), 0);
        for (int turns = 0; turns < 4; ++turns) {
            EXPECT_FALSE(service()->canRotate(0, DisplayManager::rotationOptionWord(turns))) << turns;
            EXPECT_NE(service()->requestRotation(0, DisplayManager::rotationOptionWord(turns)), 0) << turns;
        }
    }
}

}  // namespace
