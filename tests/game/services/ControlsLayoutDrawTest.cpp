// A controls layout item drawn into the offscreen window: the state's source rectangle of its
// texture lands in the item's rectangle, counted from the top of the runner's view.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "Emulator/config/AppConfig.h"
#include "game/services/ControlsLayout.h"
#include "game/services/ZelGxTexture2D.h"
#include "tests/engine/renderer/images/ImageFixtures.h"
#include "tests/engine/renderer/textures/GLFixture.h"
#include "tests/game/support/ResourceFolder.h"

namespace {

using Rgba = std::array<uint8_t, 4>;
const Rgba kRed{255, 0, 0, 255};
const Rgba kGreen{0, 255, 0, 255};
const Rgba kNothing{0, 0, 0, 0};

// The window is 64 high in landscape; a portrait height that differs shows which one was used.
int viewHeight(bool landscapeLayout) { return landscapeLayout ? gltest::kWindow : 40; }

class ControlsLayoutDrawTest : public gltest::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        ControlsLayout::setTextureFunctions(loadLayoutTexture, releaseLayoutTexture);
        ControlsLayout::setViewHeightSource(viewHeight);
        AppConfig::getInstance()->setLandscapeLayout(1);
        // 8 x 8: the left half red, the right half green.
        imgtest::Picture p;
        p.width = p.height = 8;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                const Rgba& c = x < 4 ? kRed : kGreen;
                p.rgba.insert(p.rgba.end(), c.begin(), c.end());
            }
        const std::vector<uint8_t> png = imgtest::encodePNG(p, true);
        resources.write("controls.png", std::string(png.begin(), png.end()));
        // "fire" at (8, 8) from the top left, 16 square: its default look is the green half, its
        // pressed look the red half. "bomb" has only a pressed look.
        resources.write("layout_draw.xml",
                        "<layout>\n"
                        "<item name=\"fire\" locked=\"no\">\n"
                        "<state name=\"default\"><srcFile><![CDATA[controls.png]]></srcFile>"
                        "<srcRect x=\"4\" y=\"0\" w=\"4\" h=\"8\" /></state>\n"
                        "<state name=\"pressed\"><srcFile><![CDATA[controls.png]]></srcFile>"
                        "<srcRect x=\"0\" y=\"0\" w=\"4\" h=\"8\" /></state>\n"
                        "<dstRect x=\"8\" y=\"8\" w=\"16\" h=\"16\" />\n"
                        "</item>\n"
                        "<item name=\"bomb\" locked=\"no\">\n"
                        "<state name=\"pressed\"><srcFile><![CDATA[controls.png]]></srcFile>"
                        "<srcRect x=\"0\" y=\"0\" w=\"4\" h=\"8\" /></state>\n"
                        "<dstRect x=\"40\" y=\"40\" w=\"16\" h=\"16\" />\n"
                        "</item>\n"
                        "</layout>\n");
        ASSERT_TRUE(layout.load("layout_draw.xml", false));
        ASSERT_TRUE(layout.texturesLoaded());
    }
    void TearDown() override {
        layout.unloadTextures();
        ControlsLayout::setViewHeightSource(nullptr);
        AppConfig::getInstance()->setLandscapeLayout(0);
        GLTest::TearDown();
    }
    static void clear() {
        glClear(GL_COLOR_BUFFER_BIT);
    }

    gametest::ResourceFolder resources;
    ControlsLayout layout;
};

TEST_F(ControlsLayoutDrawTest, AnItemIsDrawnInItsStateOrElseItsDefaultState) {
    const struct {
        const char* item;
        const char* state;
        Rgba fireCentre, bombCentre;
    } cases[] = {
        {"fire", "default", kGreen, kNothing},
        {"fire", "pressed", kRed, kNothing},
        {"fire", "held", kGreen, kNothing},  // no such state: the default one
        {"bomb", "pressed", kNothing, kRed},
        {"bomb", "default", kNothing, kNothing},  // neither the state nor a default
        {"shield", "default", kNothing, kNothing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " " + c.state);
        clear();
        layout.drawItem(c.item, c.state);
        // y counts from the top of the 64-high view: "fire" covers GL rows 40 to 56.
        EXPECT_EQ(pixel(16, 48), c.fireCentre);
        EXPECT_EQ(pixel(48, 16), c.bombCentre);
        // Nothing where the rectangle would lie unflipped.
        EXPECT_EQ(pixel(16, 16), kNothing);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

TEST_F(ControlsLayoutDrawTest, APortraitLayoutIsFlippedInThePortraitHeight) {
    AppConfig::getInstance()->setLandscapeLayout(0);
    clear();
    layout.drawItem("fire", "default");
    // 40 high: GL rows 16 to 32.
    EXPECT_EQ(pixel(16, 24), kGreen);
    EXPECT_EQ(pixel(16, 48), kNothing);
}

TEST_F(ControlsLayoutDrawTest, NothingIsDrawnWithoutTextures) {
    layout.unloadTextures();
    clear();
    layout.drawItem("fire", "default");
    EXPECT_EQ(pixel(16, 48), kNothing);
}

}  // namespace
