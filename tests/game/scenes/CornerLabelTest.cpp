// The menus with the corner picture ("mini_slide") missing from the resources: each corner button
// is its label, drawn inside the window once the opening moves are over, and a click on the text
// does what the button does.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/base/GxArray.h"
#include "engine/base/GxUserDefault.h"
#include "engine/scene/GxScene.h"
#include "game/options/Settings.h"
#include "game/scenes/AppDelegate.h"
#include "game/scenes/GameSelect2.h"
#include "game/scenes/MainMenu.h"
#include "game/scenes/SelectMode.h"
#include "game/scenes/SocialMenu.h"
#include "game/services/JoystickSystem.h"
#include "game/services/SceneHelper.h"
#include "game/services/StringsLoader.h"
#include "platform/Folders.h"
#include "tests/game/support/FakeJoystickSystem.h"
#include "tests/game/support/SceneHarness.h"

namespace {

using g2d::GxUserDefault;

const int kSocialMarker = 4999;
const int kMainMenuMarker = 4998;
const int kExitFrames = 35;

// SetUp registers these two functions as the scene creators, so a request for either scene yields
// a scene carrying its own tag instead of the real menu.
g2d::GxScene* socialRequested() { return gametest::sceneMarkedWith(kSocialMarker); }
g2d::GxScene* mainMenuRequested() { return gametest::sceneMarkedWith(kMainMenuMarker); }

// Links every entry of the folder into the copy but those the filter drops.
template <class Keep>
bool linkEntries(const std::string& from, const std::string& to, Keep keep) {
    // A folder that cannot be opened fails at once with nothing linked.
    DIR* dir = opendir(from.c_str());
    if (!dir) return false;
    bool ok = true;
    // Because of the &&, symlink is no longer called once one link has failed; the loop still
    // reads the rest of the entries and the result stays false.
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        // readdir also lists "." and "..", which would link the folder to itself or to its parent.
        if (name == "." || name == ".." || !keep(name)) continue;
        ok = ok && symlink((from + "/" + name).c_str(), (to + "/" + name).c_str()) == 0;
    }
    closedir(dir);
    return ok;
}

class CornerLabelTest : public gametest::SceneHarness {
protected:
    void SetUp() override {
        SceneHarness::SetUp();
        // A fatal failure in the harness's own setup leaves nothing to build on, so the rest is
        // skipped.
        if (HasFatalFailure()) return;
        // The stand-in resources without the corner picture (its red sibling stays).
        const std::string built = VY_BINARY_DIR "/test-resources";
        // Every entry except "menus" is linked whole; "menus" becomes a real folder below so that
        // its entries can be filtered one by one.
        ASSERT_TRUE(linkEntries(built, copy_.path(), [](const std::string& n) { return n != "menus"; }));
        ASSERT_TRUE(vy::makeFolders(copy_.path() + "/menus"));
        ASSERT_TRUE(linkEntries(built + "/menus", copy_.path() + "/menus",
                                [](const std::string& n) { return n.rfind("mini_slide.", 0) != 0; }));
        // From here on resources are read from the copy.
        resources_ = std::make_unique<gametest::ResourceFolder>(copy_.path());
        SceneHelper helper;
        // The copy really lacks the picture: the helper finds no sprite for it, so the menus must
        // fall back to their labels.
        ASSERT_EQ(helper.createMenuSprite("mini_slide"), nullptr);

        // Language 1 is stored and its strings loaded, so text() returns the same captions the
        // menus draw and findByText can match them.
        GxUserDefault::sharedUserDefault()->setIntegerForKey("language", 1);
        StringsLoader::getInstance()->loadLanguage(1);
        GxUserDefault::sharedUserDefault()->setIntegerForKey("gameTag", 1);
        // Creators are routed to the marker scenes, and the fake pads are installed so that no
        // real joystick is read.
        SceneHelper::setSceneCreator(&SocialMenu::createScene, &socialRequested);
        SceneHelper::setSceneCreator(SceneId::MainMenu, &mainMenuRequested);
        JoystickSystem::install(&pads_);
    }
    void TearDown() override {
        // Everything SetUp installed is undone in reverse order; the resource folder is released
        // only after the harness has torn the scene down.
        JoystickSystem::install(nullptr);
        SceneHelper::setSceneCreator(SceneId::MainMenu, nullptr);
        SceneHelper::setSceneCreator(&SocialMenu::createScene, nullptr);
        SceneHarness::TearDown();
        resources_.reset();
    }
    void start(g2d::GxScene* scene = MainMenu::createScene()) {
        run(scene);
        // Until the opening moves, and those their ends start, are over.
        frames(kExitFrames);
        // The second wait covers the moves that start only when the first ones end.
        for (int i = 0; i < 2; i++) stall(1.5);
    }
    static std::string text(const char* key) { return StringsLoader::getInstance()->getText(key); }

    // The label's box in window points.
    struct Box {
        float left, bottom, right, top;
    };
    static Box windowBox(g2d::GxNode* label) {
        const g2d::GxSize size = label->getContentSize();
        // The box starts inverted, so the first transformed corner sets all four sides.
        Box box{1e9f, 1e9f, -1e9f, -1e9f};
        // Only two opposite corners are transformed; taking the min and max keeps the box ordered
        // even if the transform flips an axis.
        for (const g2d::GxPoint corner : {g2d::GxPoint(0, 0), g2d::GxPoint(size.width, size.height)}) {
            const g2d::GxPoint p = label->convertToWorldSpace(corner);
            box.left = std::min(box.left, p.x), box.right = std::max(box.right, p.x);
            box.bottom = std::min(box.bottom, p.y), box.top = std::max(box.top, p.y);
        }
        return box;
    }
    // White text drawn inside the box.
    int whitePixels(const Box& box) const {
        int n = 0;
        // The int conversion truncates the box's edges, so the pixel row or column at a fractional
        // edge may be left out.
        for (int y = int(box.bottom); y < int(box.top); y++)
            for (int x = int(box.left); x < int(box.right); x++) {
                const auto p = pixel(x, y);
                // A pixel counts as white when each of its first three channels is above 200.
                n += p[0] > 200 && p[1] > 200 && p[2] > 200;
            }
        return n;
    }
    // Shows the corner's label inside the window and clicks its text a quarter in from its
    // outer end, away from its centre.
    void clickCorner(const std::string& caption) {
        g2d::GxNode* label = findByText(caption);
        ASSERT_NE(label, nullptr) << caption;
        const Box box = windowBox(label);
        EXPECT_GT(box.right - box.left, 20.0f);
        EXPECT_GT(box.top - box.bottom, 5.0f);
        // Flush with an edge, give or take rounding.
        EXPECT_GE(box.left, -0.5f);
        EXPECT_GE(box.bottom, -0.5f);
        EXPECT_LE(box.right, kWidth + 0.5f);
        EXPECT_LE(box.top, kHeight + 0.5f);
        EXPECT_GT(whitePixels(box), 0) << caption << " is not drawn";
        // The outer end is the side nearer the window edge. For example, a label from x = 0 to x =
        // 100 in a window wider than 200 lies on the left, so the click lands at x = 25, halfway
        // up the box.
        const bool leftSide = box.left < kWidth / 2;
        const float w = box.right - box.left;
        clickAt(leftSide ? box.left + w / 4 : box.right - w / 4, (box.bottom + box.top) / 2);
    }

    gametest::FakeJoystickSystem pads_;
    vytest::TempDir copy_;
    std::unique_ptr<gametest::ResourceFolder> resources_;
};

TEST_F(CornerLabelTest, EachCornerIsItsLabelAndAClickOnTheTextActs) {
    const struct {
        const char* caption;  // text, or localised key
        bool localised;
        int choice;
        int marker;  // 0: the game select follows
    } cases[] = {
        {"back_button", true, 0, 0},
        {"social_button", true, 2, kSocialMarker},
        {"GAME CENTER ", false, 10, kSocialMarker},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        // Each case starts the main menu afresh, because the previous case left it.
        start();
        clickCorner(c.localised ? text(c.caption) : c.caption);
        EXPECT_EQ(GxUserDefault::sharedUserDefault()->getIntegerForKey("mainMenuChoice", -1), c.choice);
        frames(kExitFrames);
        if (c.marker) {
            EXPECT_NE(findByTag(c.marker), nullptr);
        } else {
            ASSERT_NE(runningScene(), nullptr);
            EXPECT_NE(dynamic_cast<GameSelect2*>(runningScene()->getChildren()->objectAtIndex(0)), nullptr);
        }
    }
}

TEST_F(CornerLabelTest, TheQuitLabelsEndTheProgram) {
    // EXPECT_EXIT runs the click in a child process, so the parent survives the exit and can go on
    // to the second menu.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    AppDelegate app;
    start();
    EXPECT_EXIT(clickCorner(text("quit_game_button")), testing::ExitedWithCode(0), "");
    start(GameSelect2::createScene());
    EXPECT_EXIT(clickCorner(text("quit_game_button")), testing::ExitedWithCode(0), "");
}

TEST_F(CornerLabelTest, TheOtherMenusBackLabelsReturnToTheMainMenu) {
    const struct {
        const char* scene;
        g2d::GxScene* (*create)();
    } cases[] = {
        {"mode selection", &SelectMode::createScene},
        {"social menu", &SocialMenu::createScene},
        {"settings", &Settings::createScene},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        start(c.create());
        clickCorner(text("back_button"));
        frames(kExitFrames);
        // A further wait after the leaving frames, before the main menu's marker is looked for.
        stall(1.5);
        EXPECT_NE(findByTag(kMainMenuMarker), nullptr);
    }
}

}  // namespace
