// The controls layouts' default texture functions: a PNG file of the resource folders becomes a
// layout texture; a missing or undecodable file gives none; a texture shared by two layouts
// stays drawable until its last user lets it go.
#include <cstdlib>

#include "engine/base/GxFileUtils.h"
#include "game/services/ControlsLayout.h"
#include "game/services/ZelGxTexture2D.h"
#include "tests/engine/renderer/images/ImageFixtures.h"
#include "tests/engine/renderer/textures/GLFixture.h"
#include "tests/support/TestSupport.h"

namespace {

// Layout textures are named relative to the resource folders: the test's folder is the one the
// layout files are read from and the one the file utilities search.
class LayoutTextureTest : public gltest::GLTest {
protected:
    void SetUp() override {
        gltest::GLTest::SetUp();
        setenv("VY_RESOURCE_DIR", dir.path().c_str(), 1);
        files = g2d::GxFileUtils::sharedFileUtils();
        saved = files->getSearchPaths();
        files->addSearchPath(dir.path().c_str());
        std::vector<uint8_t> png = imgtest::encodePNG(imgtest::quadrants(6, 4), true);
        ASSERT_TRUE(vytest::writeFile(dir.file("button.png"), png.data(), png.size()));
    }
    void TearDown() override {
        files->setSearchPaths(saved);
        files->purgeCachedEntries();
        unsetenv("VY_RESOURCE_DIR");
        gltest::GLTest::TearDown();
    }
    vytest::TempDir dir;
    g2d::GxFileUtils* files = nullptr;
    std::vector<std::string> saved;
};

TEST_F(LayoutTextureTest, PngFileBecomesALayoutTexture) {
    ASSERT_TRUE(vytest::writeFile(dir.file("junk.png"), "not a picture", 13));

    ZelGxTexture2D* texture = ControlsLayout::loadTexture("button.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelsWide(), 6u);
    EXPECT_EQ(texture->getPixelsHigh(), 4u);
    EXPECT_TRUE(glIsTexture(texture->getName()));
    EXPECT_TRUE(texture->hasPremultipliedAlpha());
    EXPECT_EQ(ControlsLayout::loadTexture("button.png"), texture);  // shared
    const GLuint name = texture->getName();
    ControlsLayout::releaseTexture("button.png");
    EXPECT_TRUE(glIsTexture(name));  // one user left
    ControlsLayout::releaseTexture("button.png");
    EXPECT_FALSE(glIsTexture(name));

    EXPECT_EQ(ControlsLayout::loadTexture("junk.png"), nullptr);
    EXPECT_EQ(ControlsLayout::loadTexture("absent.png"), nullptr);
    // The same file named by its absolute path is not read.
    vytest::StdoutCapture out;
    EXPECT_EQ(ControlsLayout::loadTexture(dir.file("button.png")), nullptr);
    EXPECT_NE(out.take().find(" refused: not inside the resource folders\n"), std::string::npos);
}

// The runner's custom layout starts as a copy of the default one: unloading the default layout
// leaves the custom one drawing with the texture they share.
TEST_F(LayoutTextureTest, SharedTextureDrawsUntilItsLastLayoutUnloads) {
    const std::string xml =
        "<layout><item name=\"fire\" locked=\"no\"><state name=\"default\">"
        "<srcFile><![CDATA[button.png]]></srcFile><srcRect x=\"0\" y=\"0\" w=\"6\" h=\"4\" /></state>"
        "<dstRect x=\"0\" y=\"0\" w=\"32\" h=\"32\" /></item></layout>";
    ASSERT_TRUE(vytest::writeFile(dir.file("layout.xml"), xml.data(), xml.size()));
    vytest::StdoutCapture out;
    ControlsLayout defaults;
    ASSERT_TRUE(defaults.load("layout.xml", false));
    ControlsLayout custom(defaults);
    defaults.unloadTextures();

    ZelGxTexture2D* texture = custom.items().at("fire").states.at("default").texture;
    ASSERT_NE(texture, nullptr);
    ASSERT_TRUE(glIsTexture(texture->getName()));
    texture->setAliasTexParameters();
    texture->drawInRect(g2d::GxRect(8, 8, 32, 32));
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(pixel(12, 36), (std::array<uint8_t, 4>{255, 0, 0, 255}));  // the red top-left quadrant
    EXPECT_EQ(pixel(36, 12), (std::array<uint8_t, 4>{0, 0, 0, 0}));      // the clear bottom-right one

    const GLuint name = texture->getName();
    custom.unloadTextures();
    EXPECT_FALSE(glIsTexture(name));
    EXPECT_EQ(out.take(),
              "Layout textures loaded\nLayout textures unloaded\nReleasing button.png\nLayout textures unloaded\n");
}

}  // namespace
