// What the picture lookups say: the aspect variants tried before the picture found, and a missing
// roll-over picture, are optional and say nothing; a required picture found under no name is
// named once; a variant file that is there but damaged is still reported.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Emulator/config/ScreenInfo.h"
#include "engine/menu_nodes/GxMenuItemSprite.h"
#include "engine/renderer/GxImage.h"
#include "engine/sprite_nodes/GxSprite.h"
#include "game/services/SceneHelper.h"
#include "tests/engine/renderer/images/ImageFixtures.h"
#include "tests/engine/renderer/textures/GLFixture.h"
#include "tests/game/support/ResourceFolder.h"

namespace {

// Each test gets a GL context from GLTest, a 1280 x 800 landscape screen, a resource folder to
// write pictures into, and a SceneHelper that looks them up.
class PictureLookupTest : public gltest::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        // The screen size decides which aspect variant is tried first; on 1280 x 800 that is the
        // "_16_10" file, as the damaged-variant test relies on.
        ScreenInfo::getInstance()->setLandscapeSize(1280, 800);
    }
    // Writes an opaque white PNG that is width pixels wide and 8 tall; the width is what shows
    // later which file a lookup actually loaded.
    void writePicture(const std::string& relative, int width) {
        imgtest::Picture p;
        p.width = width;
        p.height = 8;
        // Four bytes per pixel (RGBA), all set to 255; for example width 16 gives 16 * 8 * 4 = 512
        // bytes.
        p.rgba.assign(size_t(width) * 8 * 4, 255);
        const std::vector<uint8_t> bytes = imgtest::encodePNG(p, true);
        resources.write(relative, std::string(bytes.begin(), bytes.end()));
    }
    // Counts occurrences of what in text; the search resumes one character past each hit, so
    // overlapping matches are counted too.
    static size_t count(const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }

    gametest::ResourceFolder resources;
    SceneHelper helper;
};

TEST_F(PictureLookupTest, OptionalVariantsSayNothing) {
    // Only the plain names: every aspect variant before them is missing.
    writePicture("menus/plain_bar.png", 16);
    writePicture("backgrounds/plain_back.png", 32);
    writePicture("images/plain_logo.png", 24);
    // Captures all output for the whole series of lookups, which must stay silent even though
    // every aspect variant and the "_roll" picture are missing.
    vytest::AllOutputCapture cap;
    EXPECT_NE(helper.createRolloverMenuItem("plain_bar", nullptr, nullptr), nullptr);  // and no "_roll" picture
    EXPECT_NE(helper.createMenuItem("plain_bar", nullptr, nullptr), nullptr);
    EXPECT_NE(helper.createBackground("plain_back", nullptr), nullptr);
    EXPECT_NE(helper.createImageSprite("plain_logo"), nullptr);
    g2d::GxImage* image = helper.loadBackgroundImage("plain_back");
    ASSERT_NE(image, nullptr);
    // The loaded image is returned to the caller, who releases it.
    image->release();
    EXPECT_EQ(cap.take(), "");
}

TEST_F(PictureLookupTest, AMissingRequiredPictureIsNamedOnce) {
    const struct {
        const char* relative;
        std::function<bool(SceneHelper&)> lookup;  // true when the lookup came back empty
    } cases[] = {
        {"menus/lost_slide", [](SceneHelper& h) { return h.createRolloverMenuItem("lost_slide", nullptr, nullptr) == nullptr; }},
        {"menus/lost_corner", [](SceneHelper& h) { return h.createMenuSprite("lost_corner") == nullptr; }},
        {"backgrounds/lost_back", [](SceneHelper& h) { return h.createBackground("lost_back", nullptr) == nullptr; }},
        {"splashes/lost_splash", [](SceneHelper& h) { return h.createSplash("lost_splash") == nullptr; }},
        {"images/lost_cloud", [](SceneHelper& h) { return h.createImageSprite("lost_cloud") == nullptr; }},
    };
    // Each case gets its own capture, so the counts below cover only that case's two lookups.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.relative);
        vytest::AllOutputCapture cap;
        EXPECT_TRUE(c.lookup(helper));
        // One newline in total over both calls shows the second lookup added no message.
        EXPECT_TRUE(c.lookup(helper));  // a scene built again says nothing new
        const std::string out = cap.take();
        EXPECT_EQ(count(out, "\n"), 1u) << out;
        EXPECT_EQ(count(out, std::string("required picture \"") + c.relative + "\" cannot be loaded"), 1u) << out;
        // A missing aspect variant's own "no such file" message must not appear next to the
        // required-picture message.
        EXPECT_EQ(out.find("not loaded: no such file"), std::string::npos) << out;
    }
}

TEST_F(PictureLookupTest, ADamagedVariantIsReportedAndTheNextOneUsed) {
    // On this screen the "_16_10" file is tried first; it exists but holds text, not picture data,
    // so decoding it fails.
    resources.write("menus/damaged_16_10.png", "not a picture");
    writePicture("menus/damaged.png", 40);
    vytest::AllOutputCapture cap;
    g2d::GxSprite* sprite = helper.createMenuSprite("damaged");
    const std::string out = cap.take();
    ASSERT_NE(sprite, nullptr);
    // A width of 40 proves the plain picture was used after the damaged variant was rejected.
    EXPECT_EQ(sprite->getContentSize().width, 40);
    EXPECT_NE(out.find("damaged_16_10.png\" not loaded: not a picture that can be decoded"), std::string::npos) << out;
    // Only the damaged file is reported; absent variants stay silent.
    EXPECT_EQ(out.find("no such file"), std::string::npos) << out;
}

}  // namespace
