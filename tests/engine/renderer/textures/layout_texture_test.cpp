// The controls layouts' default texture functions: a PNG file becomes a layout texture; a missing
// or undecodable file gives none.
#include "game/services/ControlsLayout.h"
#include "game/services/ZelGxTexture2D.h"
#include "tests/engine/renderer/images/ImageFixtures.h"
#include "tests/engine/renderer/textures/GLFixture.h"
#include "tests/support/TestSupport.h"

namespace {

class LayoutTextureTest : public gltest::GLTest {};

TEST_F(LayoutTextureTest, PngFileBecomesALayoutTexture) {
    vytest::TempDir dir;
    std::vector<uint8_t> png = imgtest::encodePNG(imgtest::quadrants(6, 4), true);
    ASSERT_TRUE(vytest::writeFile(dir.file("button.png"), png.data(), png.size()));
    ASSERT_TRUE(vytest::writeFile(dir.file("junk.png"), "not a picture", 13));

    ZelGxTexture2D* texture = ControlsLayout::loadTexture(dir.file("button.png"));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelsWide(), 6u);
    EXPECT_EQ(texture->getPixelsHigh(), 4u);
    EXPECT_TRUE(glIsTexture(texture->getName()));
    EXPECT_TRUE(texture->hasPremultipliedAlpha());
    EXPECT_EQ(ControlsLayout::loadTexture(dir.file("button.png")), texture);  // shared
    const GLuint name = texture->getName();
    ControlsLayout::releaseTexture(dir.file("button.png"));
    EXPECT_FALSE(glIsTexture(name));

    EXPECT_EQ(ControlsLayout::loadTexture(dir.file("junk.png")), nullptr);
    EXPECT_EQ(ControlsLayout::loadTexture(dir.file("absent.png")), nullptr);
}

}  // namespace
