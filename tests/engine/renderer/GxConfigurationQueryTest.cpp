// The GL configuration's query: with no extension string, afresh after a purge, the substring
// rule of the extension test, and the limits Mesa reports.
#include <gtest/gtest.h>

#include "engine/director/GxConfiguration.h"
#include "engine/renderer/GxGL.h"
#include "tests/support/OffscreenGL.h"

namespace g2d {
struct GxConfigurationTestAccess {
    static void setExtensions(GxConfiguration* c, const char* extensions) { c->m_pGlExtensions = extensions; }
    static const char* extensions(GxConfiguration* c) { return c->m_pGlExtensions; }
    static int maxTextureUnits(GxConfiguration* c) { return c->m_nMaxTextureUnits; }
    static bool discardFramebuffer(GxConfiguration* c) { return c->m_bSupportsDiscardFramebuffer; }
    static bool vertexArrayObjects(GxConfiguration* c) { return c->m_bSupportsShareableVAO; }
};
}  // namespace g2d

namespace {

using g2d::GxConfiguration;
using Access = g2d::GxConfigurationTestAccess;

class ConfigurationQueryTest : public ::testing::Test {
protected:
    void SetUp() override { GxConfiguration::purgeConfiguration(); }
    void TearDown() override { GxConfiguration::purgeConfiguration(); }
};

// Without a current context GL answers every query with null or leaves the value alone: the query
// still completes and every extension test answers false.
TEST_F(ConfigurationQueryTest, NullExtensionStringAnswersFalseEverywhere)
{
    ASSERT_EQ(glGetString(GL_EXTENSIONS), nullptr);
    GxConfiguration* config = GxConfiguration::sharedConfiguration();
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(Access::extensions(config), nullptr);
    for (const char* name : {"GL_", "GL_IMG_texture_compression_pvrtc", "GL_QCOM", "vertex_array_object", ""})
        EXPECT_FALSE(config->checkForGLExtension(name)) << name;
    EXPECT_FALSE(config->supportsPVRTC());
    EXPECT_FALSE(config->supportsBGRA8888());
    EXPECT_FALSE(Access::discardFramebuffer(config));
    EXPECT_FALSE(Access::vertexArrayObjects(config));
    EXPECT_TRUE(config->supportsNPOT());
    EXPECT_EQ(config->getMaxTextureSize(), 0);
    EXPECT_EQ(Access::maxTextureUnits(config), 0);
}

TEST_F(ConfigurationQueryTest, ExtensionTestIsAPlainSubstringSearch)
{
    const struct {
        const char* extensions;
        const char* name;
        bool found;
    } cases[] = {
        {"GL_ARB_multitexture GL_QCOM_tiled_rendering", "GL_QCOM", true},  // prefix of a longer name
        {"GL_ARB_multitextureGL_QCOMx", "GL_QCOM", true},                 // anywhere, no word bounds
        {"GL_QCOM", "GL_QCOM", true},
        {"GL_ARB_vertex_array_object", "vertex_array_object", true},     // the tail of a name
        {"GL_APPLE_vertex_array_object ", "vertex_array_object", true},
        {"GL_ARB_multitexture", "GL_QCOM", false},
        {"GL_QCO", "GL_QCOM", false},
        {"gl_qcom_tiled", "GL_QCOM", false},  // case matters
        {"", "GL_QCOM", false},
    };
    GxConfiguration config;
    for (const auto& c : cases) {
        Access::setExtensions(&config, c.extensions);
        EXPECT_EQ(config.checkForGLExtension(c.name), c.found) << c.extensions << " / " << c.name;
    }
}

TEST_F(ConfigurationQueryTest, PurgeMakesTheNextUseQueryAfresh)
{
    // First query without a context: nothing known.
    GxConfiguration* blind = GxConfiguration::sharedConfiguration();
    EXPECT_EQ(blind->getMaxTextureSize(), 0);
    {
        vytest::OffscreenGL gl(16, 16);
        ASSERT_TRUE(gl.ok()) << gl.error();
        // Kept until purged, even with a context now current.
        EXPECT_EQ(GxConfiguration::sharedConfiguration()->getMaxTextureSize(), 0);
        GxConfiguration::purgeConfiguration();
        GxConfiguration* fresh = GxConfiguration::sharedConfiguration();
        GLint maxSize = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
        EXPECT_GT(maxSize, 0);
        EXPECT_EQ(fresh->getMaxTextureSize(), maxSize);
        EXPECT_TRUE(fresh->checkForGLExtension("GL_ARB_"));
    }
    GxConfiguration::purgeConfiguration();
    EXPECT_EQ(GxConfiguration::sharedConfiguration()->getMaxTextureSize(), 0);
}

TEST_F(ConfigurationQueryTest, MesaLimitsAreReadForReal)
{
    vytest::OffscreenGL gl(16, 16);
    ASSERT_TRUE(gl.ok()) << gl.error();
    GxConfiguration* config = GxConfiguration::sharedConfiguration();
    GLint maxSize = 0, maxUnits = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &maxUnits);
    EXPECT_EQ(config->getMaxTextureSize(), maxSize);
    EXPECT_GE(maxSize, 2048);
    EXPECT_EQ(Access::maxTextureUnits(config), maxUnits);
    EXPECT_GE(maxUnits, 8);
    // The driver's own string, not a copy.
    EXPECT_EQ(Access::extensions(config), reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)));
    EXPECT_TRUE(Access::vertexArrayObjects(config));  // GL_ARB_vertex_array_object
    EXPECT_FALSE(Access::discardFramebuffer(config));
    EXPECT_FALSE(config->supportsPVRTC());
    EXPECT_TRUE(config->supportsNPOT());
}

}  // namespace
