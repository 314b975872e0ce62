// The GL configuration on Mesa and the director values the renderer reads.
#include <gtest/gtest.h>

#include "engine/director/GxConfiguration.h"
#include "engine/director/GxDirector.h"
#include "engine/renderer/GxGL.h"
#include "tests/support/OffscreenGL.h"

namespace {

TEST(GxConfigurationTest, QueriesGLOnceAndAgainAfterPurge) {
    // The context is made current before the first sharedConfiguration call, since the limits
    // compared below come from that first query.
    vytest::OffscreenGL gl(16, 16);
    ASSERT_TRUE(gl.ok()) << gl.error();
    g2d::GxConfiguration* config = g2d::GxConfiguration::sharedConfiguration();
    // The same object both times until a purge.
    EXPECT_EQ(config, g2d::GxConfiguration::sharedConfiguration());
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    EXPECT_EQ(config->getMaxTextureSize(), maxSize);
    EXPECT_GE(config->getMaxTextureSize(), 2048);
    EXPECT_TRUE(config->supportsNPOT());
    EXPECT_FALSE(config->supportsPVRTC());
    // Desktop GL has BGRA uploads in its core, under any extension names.
    EXPECT_TRUE(config->supportsBGRA8888());
    // Plain substring search: a fragment of a name matches too.
    EXPECT_TRUE(config->checkForGLExtension("GL_ARB_vertex_array_object"));
    // A fragment of a name matches, since the search is by substring.
    EXPECT_TRUE(config->checkForGLExtension("vertex_array_obj"));
    EXPECT_FALSE(config->checkForGLExtension("GL_QCOM"));
    // A null name answers false.
    EXPECT_FALSE(config->checkForGLExtension(nullptr));

    g2d::GxConfiguration::purgeConfiguration();
    g2d::GxConfiguration* fresh = g2d::GxConfiguration::sharedConfiguration();
    ASSERT_NE(fresh, nullptr);
    // The purged configuration is rebuilt on next use and, with the same context still current,
    // reads the same limit.
    EXPECT_EQ(fresh->getMaxTextureSize(), maxSize);
    // Purged again so later tests start with no configuration.
    g2d::GxConfiguration::purgeConfiguration();
}

TEST(GxConfigurationTest, DesktopVersionsFromTheVersionString) {
    const struct {
        const char* version;
        bool atLeast12;
    } cases[] = {
        {"4.5 (Compatibility Profile) Mesa 22.3.6", true},
        {"1.2 Mesa", true},
        {"1.10", true},
        {"2.0", true},
        {"1.1 Mesa 3.0", false},
        {"OpenGL ES 3.2 Mesa 22.3.6", false},
        {"OpenGL ES-CM 1.1", false},
        {"", false},
        {nullptr, false},
    };
    // The minor number compares as a number: "1.10" counts as at least 1.2 because 10 is at least
    // 2; ES version strings, the empty string and null all answer false.
    for (const auto& c : cases)
        EXPECT_EQ(g2d::GxConfiguration::isDesktopGLVersionAtLeast(c.version, 1, 2), c.atLeast12)
            << (c.version ? c.version : "null");
}

TEST(GxConfigurationTest, NoExtensionStringAnswersFalse) {
    // Default-constructed and never queried: with no extension string every extension test is
    // false, and the size is 0.
    g2d::GxConfiguration config;  // never queried
    EXPECT_FALSE(config.checkForGLExtension("GL_"));
    EXPECT_EQ(config.getMaxTextureSize(), 0);
}

TEST(GxDirectorTest, DefaultsAndZEye) {
    g2d::GxDirector director;
    EXPECT_TRUE(director.init());
    EXPECT_EQ(director.getContentScaleFactor(), 1.0f);
    EXPECT_EQ(director.getTotalFrames(), 0u);
    EXPECT_DOUBLE_EQ(director.getAnimationInterval(), 1.0 / 60);
    EXPECT_EQ(director.getProjection(), g2d::kGxDirectorProjection3D);
    director.setContentScaleFactor(2);
    // The window size is still 0, so scaling by 2 still gives 0 pixels.
    EXPECT_EQ(director.getWinSizeInPixels().width, 0.0f);
    EXPECT_EQ(g2d::GxDirector::sharedDirector(), g2d::GxDirector::sharedDirector());
}

}  // namespace
