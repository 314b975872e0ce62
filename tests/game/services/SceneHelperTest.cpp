// The scene helper over real textures: the aspect suffix order on files, background scaling,
// the scene factory, fonts by language and label fitting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Emulator/config/ScreenInfo.h"
#include "engine/base/GxUserDefault.h"
#include "engine/label_nodes/GxLabelTTF.h"
#include "engine/menu_nodes/GxMenuItemSprite.h"
#include "engine/renderer/GxImage.h"
#include "engine/scene/GxScene.h"
#include "engine/sprite_nodes/GxSprite.h"
#include "engine/sprite_nodes/GxSpriteFrame.h"
#include "game/services/SceneHelper.h"
#include "tests/engine/renderer/images/ImageFixtures.h"
#include "tests/engine/renderer/textures/GLFixture.h"
#include "tests/game/support/ResourceFolder.h"

namespace {

// The picture files of one name: each file's width tells which one was loaded.
struct Variant {
    // Aspect suffix appended to the base name, such as "_16_10", or "" for the plain file of that
    // name.
    const char* suffix;
    // Either "png" or "jpg"; writePicture picks the encoder from the resulting ".jpg" ending.
    const char* ext;
    // Unique among the files of one base name, so the loaded sprite's content width tells which
    // file won the lookup.
    int width;
};

// Every test here reads pictures written into a ResourceFolder and draws through the GL fixture;
// the "language" setting is pinned to 1 on both ends, so the font and label tests that change it
// cannot leak into another test.
class SceneHelperTest : public gltest::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        g2d::GxUserDefault::sharedUserDefault()->setIntegerForKey("language", 1);
    }
    void TearDown() override {
        g2d::GxUserDefault::sharedUserDefault()->setIntegerForKey("language", 1);
        GLTest::TearDown();
    }
    // Writes a solid white, fully opaque picture of the given size, with every RGBA byte 255,
    // encoded as JPEG only when the path ends in ".jpg" and as PNG otherwise.
    void writePicture(const std::string& relative, int width, int height) {
        imgtest::Picture p;
        p.width = width;
        p.height = height;
        p.rgba.assign(size_t(width) * height * 4, 255);
        // The length check keeps compare inside the string and sends a bare ".jpg", with no name
        // before it, to the PNG branch.
        const bool jpeg = relative.size() > 4 && relative.compare(relative.size() - 4, 4, ".jpg") == 0;
        const std::vector<uint8_t> bytes = jpeg ? imgtest::encodeJPEG(p) : imgtest::encodePNG(p, true);
        resources.write(relative, std::string(bytes.begin(), bytes.end()));
    }
    void writeVariants(const std::string& base, const std::vector<Variant>& variants) {
        // Each picture is 8 pixels tall; for base "menus/all" and {"_16_10", "png", 10} the file
        // is "menus/all_16_10.png", 10 wide.
        for (const Variant& v : variants) writePicture(base + v.suffix + "." + v.ext, v.width, 8);
    }
    // The helper's aspect lookups follow this landscape size, so each case sets it before loading.
    static void screen(int w, int h) { ScreenInfo::getInstance()->setLandscapeSize(w, h); }
    // -1 stands for no sprite, a width no picture here has, so the "missing" case is checked in
    // the same column as the others.
    static float loadedWidth(g2d::GxSprite* sprite) { return sprite ? sprite->getContentSize().width : -1.0f; }

    gametest::ResourceFolder resources;
    SceneHelper helper;
};

// The float ratio decides: 1366/768 is about 1.7786, not 16/9 (about 1.7778), so it orders like
// 1024x768 with _4_3 first, while 1280x720 and 1920x1080 put _16_9 first. The plain "" suffix
// comes last in every case.
TEST(AspectSuffixTest, OrderFollowsTheExactFloatRatio) {
    struct Case {
        int w, h;
        std::vector<std::string> order;
    };
    const Case cases[] = {
        {1280, 800, {"_16_10", "_16_9", "_4_3", ""}},  {1440, 900, {"_16_10", "_16_9", "_4_3", ""}},
        {1920, 1080, {"_16_9", "_16_10", "_4_3", ""}}, {1280, 720, {"_16_9", "_16_10", "_4_3", ""}},
        {1366, 768, {"_4_3", "_16_10", "_16_9", ""}},  {1024, 768, {"_4_3", "_16_10", "_16_9", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        // aspectSuffixOrder fills all four slots, and the test compares them in order.
        const char* order[4];
        aspectSuffixOrder(c.w, c.h, order);
        EXPECT_EQ(std::vector<std::string>(order, order + 4), c.order);
    }
}

// The suffix order is tried first, and png before jpg only within one suffix: "jpgfirst" on
// 1280x800 takes its _16_10 jpg (30) over the _16_9 png, and on 1366x768 the absent _4_3 falls
// through to that same jpg.
TEST_F(SceneHelperTest, PicturesAreLookedUpBySuffixThenPngBeforeJpg) {
    writeVariants("menus/all", {{"_16_10", "png", 10}, {"_16_9", "png", 11}, {"_4_3", "png", 12}, {"", "png", 13}});
    writeVariants("menus/bare", {{"", "png", 20}, {"", "jpg", 21}});
    writeVariants("menus/jpgfirst", {{"_16_10", "jpg", 30}, {"_16_9", "png", 31}});
    // Both extensions exist under _4_3, so the png (41) wins, both on 1366x768, where _4_3 leads,
    // and on 1280x800, where it comes third but still ahead of the plain 42.
    writeVariants("menus/both", {{"_4_3", "jpg", 40}, {"_4_3", "png", 41}, {"", "png", 42}});
    writeVariants("menus/onlyjpg", {{"", "jpg", 50}});
    struct Case {
        int w, h;
        const char* name;
        float width;
    };
    const Case cases[] = {
        {1280, 800, "all", 10},      {1920, 1080, "all", 11},      {1366, 768, "all", 12},      {1280, 800, "bare", 20},
        {1280, 800, "jpgfirst", 30}, {1920, 1080, "jpgfirst", 31}, {1366, 768, "jpgfirst", 30}, {1366, 768, "both", 41},
        {1280, 800, "both", 41},     {1280, 800, "onlyjpg", 50},   {1280, 800, "missing", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " on " + std::to_string(c.w) + "x" + std::to_string(c.h));
        screen(c.w, c.h);
        EXPECT_EQ(loadedWidth(helper.createMenuSprite(c.name)), c.width);
    }
    // Backgrounds follow the same lookup under "backgrounds/": on 1280x800 there is no _16_10, so
    // the _16_9 png (60) is found before the plain jpg (61).
    screen(1280, 800);
    g2d::GxImage* image = nullptr;
    writeVariants("backgrounds/back", {{"_16_9", "png", 60}, {"", "jpg", 61}});
    image = helper.loadBackgroundImage("back");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getWidth(), 60);
    image->release();
    EXPECT_EQ(helper.loadBackgroundImage("missing"), nullptr);
}

// A rollover item takes the name plus "_roll" as its selected picture: "bar" gets bar_roll (65
// wide), "bar_roll" finds no "bar_roll_roll" and has none, and an unknown name yields no item.
TEST_F(SceneHelperTest, MenuItemsTakeTheirRollOverPicture) {
    screen(1280, 800);
    writeVariants("menus/bar", {{"", "png", 64}});
    writeVariants("menus/bar_roll", {{"", "png", 65}});
    g2d::GxMenuItemSprite* rollover = helper.createRolloverMenuItem("bar", nullptr, nullptr);
    ASSERT_NE(rollover, nullptr);
    EXPECT_EQ(rollover->getSelectedImage()->getContentSize().width, 65);
    // The plain item takes no selected picture, even though bar_roll exists.
    g2d::GxMenuItemSprite* plain = helper.createMenuItem("bar", nullptr, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getSelectedImage(), nullptr);
    EXPECT_EQ(helper.createRolloverMenuItem("bar_roll", nullptr, nullptr)->getSelectedImage(), nullptr);
    EXPECT_EQ(helper.createRolloverMenuItem("missing", nullptr, nullptr), nullptr);
}

TEST_F(SceneHelperTest, BackgroundsCoverTheWindowWidthAndKeepAWideOneAtItsHeight) {
    screen(1280, 800);
    // The window is 640x400, half the 1280x800 screen, and the scales below are measured against
    // it.
    g2d::GxDirectorTestAccess::setWinSize(g2d::GxDirector::sharedDirector(), 640, 400);
    struct Case {
        const char* name;
        int w, h;
        float scaleX, scaleY;
    };
    // Worked numbers: the narrow picture, 320 wide, gets 640/320 = 2 across; the tall one, 800
    // high, gets 400/800 = 0.5 down; the wide one, 1280 across, keeps scale 1 rather than 640/1280
    // = 0.5, so it stays wider than the window at the window's height.
    const Case cases[] = {
        {"wide", 1280, 400, 1.0f, 1.0f},   // twice the window's width at its height: the window height
        {"narrow", 320, 400, 2.0f, 1.0f},  // ends at the window width, its height kept to the window
        {"tall", 320, 800, 2.0f, 0.5f},    // narrow and too tall: squeezed to the window
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writePicture(std::string("backgrounds/") + c.name + ".png", c.w, c.h);
        g2d::GxSprite* background = helper.createBackground(c.name, nullptr);
        ASSERT_NE(background, nullptr);
        EXPECT_FLOAT_EQ(background->getScaleX(), c.scaleX);
        EXPECT_FLOAT_EQ(background->getScaleY(), c.scaleY);
        // Every background sits at the window centre, (640/2, 400/2).
        EXPECT_EQ(background->getPosition().x, 320.0f);
        EXPECT_EQ(background->getPosition().y, 200.0f);
    }
    writePicture("splashes/splash.png", 1280, 400);
    g2d::GxSprite* splash = helper.createSplash("splash");
    ASSERT_NE(splash, nullptr);
    // A splash the same 1280x400 size as "wide" is scaled evenly to 640/1280 = 0.5, unlike that
    // background.
    EXPECT_FLOAT_EQ(splash->getScale(), 0.5f);
    EXPECT_EQ(helper.createBackground("missing", nullptr), nullptr);
}

// tileSprite stretches the 16x8 tile to span 100 across, with its frame still starting at x 0;
// scaleToHeight then works from the picture's own height of 8, so 32 gives 4.
TEST_F(SceneHelperTest, TiledSpriteSpansTheRequestedSize) {
    screen(1280, 800);
    writePicture("menus/tile.png", 16, 8);
    g2d::GxSprite* tile = helper.createMenuSprite("tile");
    ASSERT_NE(tile, nullptr);
    helper.tileSprite(tile, g2d::GxSize(100, 8));
    EXPECT_EQ(tile->getContentSize().width, 100.0f);
    EXPECT_EQ(tile->displayFrame()->getRect().origin.x, 0.0f);
    helper.scaleToHeight(tile, 32);
    EXPECT_FLOAT_EQ(tile->getScale(), 4.0f);
    helper.scaleToHeight(tile, 16);  // from the unscaled height, whatever the scale now
    EXPECT_FLOAT_EQ(tile->getScale(), 2.0f);
}

// Shared by every recordingCreator: each one returns this single scene, so results compare by
// pointer, and stores its N here, so the test sees which creator ran.
g2d::GxScene* g_built = nullptr;
int g_requested = 0;
// One function for each N, so creators registered as plain functions can be told apart.
template <int N>
g2d::GxScene* recordingCreator() {
    g_requested = N;
    return g_built;
}

// Each id's number matches the creator registered for it (MainMenu 3, VideoOptions 6, Emu 10),
// except EmuAlt, which shares Emu's creator. Numbers with no entry, such as 5 and 8, make
// createScene print a line and return null without calling any creator.
TEST_F(SceneHelperTest, FactoryBuildsTheTableIdsAndRejectsOtherNumbers) {
    const std::vector<SceneId> ids = {SceneId::Intro,         SceneId::TapToStart,   SceneId::MainMenu,
                                      SceneId::Settings,      SceneId::VideoOptions, SceneId::SelectMode,
                                      SceneId::MissionSelect, SceneId::Emu,          SceneId::EmuAlt};
    SceneHelper::setSceneCreator(SceneId::Intro, recordingCreator<1>);
    SceneHelper::setSceneCreator(SceneId::TapToStart, recordingCreator<2>);
    SceneHelper::setSceneCreator(SceneId::MainMenu, recordingCreator<3>);
    SceneHelper::setSceneCreator(SceneId::Settings, recordingCreator<4>);
    SceneHelper::setSceneCreator(SceneId::VideoOptions, recordingCreator<6>);
    SceneHelper::setSceneCreator(SceneId::SelectMode, recordingCreator<7>);
    SceneHelper::setSceneCreator(SceneId::MissionSelect, recordingCreator<9>);
    SceneHelper::setSceneCreator(SceneId::Emu, recordingCreator<10>);
    SceneHelper::setSceneCreator(SceneId::EmuAlt, recordingCreator<10>);  // the same scene
    g_built = g2d::GxScene::create();
    for (SceneId id : ids) {
        SCOPED_TRACE(int(id));
        g_requested = 0;
        vytest::StdoutCapture out;
        EXPECT_EQ(helper.createScene(id), g_built);
        EXPECT_EQ(g_requested, id == SceneId::EmuAlt ? 10 : int(id));
        EXPECT_EQ(out.take(), "");
    }
    // The scenes other Parts reach through their own create-scene functions have no id here.
    for (int number : {5, 8, 0, 12, -1, 13, 14, 20, 21, 22}) {
        SCOPED_TRACE(number);
        g_requested = 0;
        vytest::StdoutCapture out;
        EXPECT_EQ(helper.createScene(static_cast<SceneId>(number)), nullptr);
        EXPECT_EQ(out.take(), "Cannot create requested scene id=" + std::to_string(number) + "\n");
        EXPECT_EQ(g_requested, 0);
    }
    // Clearing every id leaves MainMenu with no creator, and createScene then builds nothing.
    for (SceneId id : ids) SceneHelper::setSceneCreator(id, nullptr);
    EXPECT_EQ(helper.createScene(SceneId::MainMenu), nullptr);
}

// Any number of scenes without an id may be replaced at once (the tests of a scene replace each
// scene it leads to), each by its own stand-in, and each comes back to its own function.
TEST_F(SceneHelperTest, AnOwnSceneIsBuiltByItsFunctionOrTheOnePutInItsPlace) {
    using Creator = SceneHelper::SceneCreator;
    // Twelve scenes reached through their own function: createOwnScene runs that function until
    // setSceneCreator puts a replacement in its place, and passing nullptr for it brings the own
    // function back.
    const struct {
        Creator own, replacement;
        int own_number, replacement_number;
    } scenes[] = {
        {recordingCreator<21>, recordingCreator<121>, 21, 121}, {recordingCreator<22>, recordingCreator<122>, 22, 122},
        {recordingCreator<23>, recordingCreator<123>, 23, 123}, {recordingCreator<24>, recordingCreator<124>, 24, 124},
        {recordingCreator<25>, recordingCreator<125>, 25, 125}, {recordingCreator<26>, recordingCreator<126>, 26, 126},
        {recordingCreator<27>, recordingCreator<127>, 27, 127}, {recordingCreator<28>, recordingCreator<128>, 28, 128},
        {recordingCreator<29>, recordingCreator<129>, 29, 129}, {recordingCreator<30>, recordingCreator<130>, 30, 130},
        {recordingCreator<31>, recordingCreator<131>, 31, 131}, {recordingCreator<32>, recordingCreator<132>, 32, 132},
    };
    g_built = g2d::GxScene::create();
    // Resets the record first, so a stale number from the previous build cannot pass, then returns
    // the number of the creator that ran.
    auto built = [](Creator own) {
        g_requested = 0;
        EXPECT_EQ(SceneHelper::createOwnScene(own), g_built);
        return g_requested;
    };
    for (const auto& s : scenes) EXPECT_EQ(built(s.own), s.own_number);
    for (const auto& s : scenes) SceneHelper::setSceneCreator(s.own, s.replacement);
    for (const auto& s : scenes) {
        SCOPED_TRACE(s.own_number);
        EXPECT_EQ(built(s.own), s.replacement_number);
    }
    // A scene that was not replaced, and the ids' table, are not affected.
    EXPECT_EQ(built(recordingCreator<40>), 40);
    // Registering by id while the twelve replacements are still in place builds through the id
    // table as before.
    SceneHelper::setSceneCreator(SceneId::MainMenu, recordingCreator<3>);
    EXPECT_EQ(helper.createScene(SceneId::MainMenu), g_built);
    EXPECT_EQ(g_requested, 3);
    SceneHelper::setSceneCreator(SceneId::MainMenu, nullptr);
    for (const auto& s : scenes) SceneHelper::setSceneCreator(s.own, nullptr);
    for (const auto& s : scenes) EXPECT_EQ(built(s.own), s.own_number);
}

// Languages 3, 4, 10 and 11 switch both fonts to Thonburi-Bold; 1 and 7 keep the bundled
// Electrofied font.
TEST_F(SceneHelperTest, FontsFollowTheLanguage) {
    struct Case {
        int language;
        const char* menu;
        const char* text;
    };
    const Case cases[] = {
        {1, "fonts/Electrofied.ttf", "fonts/Electrofied.ttf"},
        {3, "Thonburi-Bold", "Thonburi-Bold"},
        {4, "Thonburi-Bold", "Thonburi-Bold"},
        {10, "Thonburi-Bold", "Thonburi-Bold"},
        {11, "Thonburi-Bold", "Thonburi-Bold"},
        {7, "fonts/Electrofied.ttf", "fonts/Electrofied.ttf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        g2d::GxUserDefault::sharedUserDefault()->setIntegerForKey("language", c.language);
        EXPECT_STREQ(SceneHelper::getMenuFontName(), c.menu);
        EXPECT_STREQ(helper.getTextFontName(), c.text);
    }
    EXPECT_STREQ(helper.getFallbackFontName(), "Thonburi-Bold");
    EXPECT_STREQ(SceneHelper::getEditionFontName(), "electr.ttf");
    EXPECT_FALSE(helper.startsWithIntro());
    // fontSize is 0 until a size is chosen: useLargeFontSize stores 15 in it, and getLabelFontSize
    // returns 19 without changing it.
    EXPECT_EQ(helper.fontSize, 0);
    EXPECT_EQ(helper.useLargeFontSize(), 15);
    EXPECT_EQ(helper.getLabelFontSize(), 19);
    EXPECT_EQ(helper.fontSize, 15);
    EXPECT_EQ(helper.useMediumFontSize(), 11);
    EXPECT_EQ(helper.useSmallFontSize(), 9);
}

// fitLabel replaces the label it is handed with a new one of the same text and font, reached
// through the reference.
TEST_F(SceneHelperTest, FitLabelKeepsAFittingLabelAndShrinksALongOne) {
    const char* font = "DejaVu Sans";
    struct Case {
        int language;
        const char* text;
        float boxWidth;
        float expectedSize;  // < 0: smaller than 19
    };
    // A fitting PLAY is 19 in languages 1 and 10 and 22 in 3, 4 and 11. A box 0.5 wide fits
    // nothing, and the shrinking stops at 1 in language 1 and at 4 in language 3.
    const Case cases[] = {
        {1, "PLAY", 400, 19},       {3, "PLAY", 400, 22},  {4, "PLAY", 400, 22},
        {11, "PLAY", 400, 22},      {10, "PLAY", 400, 19}, {1, "A RATHER LONG MENU CAPTION", 200, -1},
        {1, "NEVER FITS", 0.5f, 1},  // stops at 1 instead of shrinking for ever
        {3, "NEVER FITS", 0.5f, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + std::to_string(c.language));
        g2d::GxUserDefault::sharedUserDefault()->setIntegerForKey("language", c.language);
        g2d::GxLabelTTF* original = g2d::GxLabelTTF::create(c.text, font, 19);
        g2d::GxLabelTTF* label = original;
        // The width limit is boxWidth times 0.85, as the checks below show: 170 for the 200 box.
        helper.fitLabel(label, c.boxWidth, 200, 0.85f, 0.38f);
        ASSERT_NE(label, nullptr);
        EXPECT_NE(label, original);
        EXPECT_STREQ(label->getString(), c.text);
        EXPECT_STREQ(label->getFontName(), font);
        if (c.expectedSize > 0) {
            EXPECT_EQ(label->getFontSize(), c.expectedSize);
        } else {
            EXPECT_LT(label->getFontSize(), 19.0f);
            EXPECT_LE(label->getContentSize().width, c.boxWidth * 0.85f);
            // One size up would not fit.
            g2d::GxLabelTTF* bigger = g2d::GxLabelTTF::create(c.text, font, label->getFontSize() + 1);
            EXPECT_GT(bigger->getContentSize().width, c.boxWidth * 0.85f);
        }
    }
}

}  // namespace
