// The director on a real GL context: the viewport it sets through the view adapter, a drawn frame
// (cleared to opaque black, then the scene on top), and the purge letting the next director query
// GL and build its programs afresh.
#include <gtest/gtest.h>

#include "engine/director/GxConfiguration.h"
#include "engine/director/GxDisplayLinkDirector.h"
#include "engine/platform/linux/GxEGLView.h"
#include "engine/renderer/GxGL.h"
#include "engine/renderer/GxGLProgram.h"
#include "engine/renderer/GxGLStateCache.h"
#include "engine/renderer/GxShaderCache.h"
#include "engine/scene/GxScene.h"
#include "tests/support/EngineRecorders.h"
#include "tests/support/OffscreenGL.h"

namespace {

using g2d::GxDirector;

// Each test gets its own offscreen context and a new director whose view adapter has the same
// frame and design size, 96 x 64, so one design point is one pixel.
class DirectorGLTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Nothing below can run without a current context, so a failure here stops the test before
        // the director is touched.
        ASSERT_TRUE(gl.ok()) << gl.error();
        // Releasing the shared director makes the next sharedDirector call build a new one for
        // this test.
        GxDirector::sharedDirector()->release();
        g2d::glStateInvalidate();
        view = new g2d::GxEGLView();
        view->setFrameSize(96, 64);
        // The view is handed to the director before the design size is set, in the same order as
        // the loop tests' attachView.
        GxDirector::sharedDirector()->setOpenGLView(view);
        view->setDesignResolutionSize(96, 64, g2d::kResolutionLargerScale);
    }
    void TearDown() override
    {
        GxDirector* d = GxDirector::sharedDirector();
        // The director does not delete the view adapter on release here, so the test does it
        // first; the shader purge keeps programs from outliving this test's context.
        delete d->getOpenGLView();
        d->release();
        g2d::GxShaderCache::purgeSharedShaderCache();
        g2d::glStateInvalidate();
    }

    vytest::OffscreenGL gl{96, 64};
    g2d::GxEGLView* view = nullptr;
    vytest::EventLog log;
};

TEST_F(DirectorGLTest, AFrameIsClearedToOpaqueBlackBeforeTheSceneDraws)
{
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], 96);
    EXPECT_EQ(viewport[3], 64);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));

    GxDirector* d = GxDirector::sharedDirector();
    // A white clear stands in for leftover drawing; the frame must replace it with black.
    glClearColor(1, 1, 1, 1);  // left behind by earlier drawing
    glClear(GL_COLOR_BUFFER_BIT);
    d->setGLDefaultValues();
    auto* scene = new vytest::RecordingTree<g2d::GxScene>(&log, "A");
    // The scene paints a 16 x 8 box at (8, 4) in design points, green.
    scene->onDraw = [this](vytest::RecordingTree<g2d::GxScene>*) {
        // At one pixel per point the box covers pixels x 8 to 23 and y 4 to 11, so (10, 6) and
        // (23, 11) are inside and (24, 12) is just past both edges.
        view->setScissorInPoints(8, 4, 16, 8);
        glEnable(GL_SCISSOR_TEST);
        glClearColor(0, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // The clear colour goes back to opaque black so later clears in the frame are not green.
        glClearColor(0, 0, 0, 1);
        glDisable(GL_SCISSOR_TEST);
    };
    d->runWithScene(scene);
    scene->release();
    // One pass of the main loop enters the scene, draws it once and swaps.
    d->mainLoop();
    EXPECT_EQ(log.count("A.draw"), 1);
    EXPECT_EQ(gl.pixel(10, 6), (std::array<uint8_t, 4>{0, 255, 0, 255}));
    EXPECT_EQ(gl.pixel(23, 11), (std::array<uint8_t, 4>{0, 255, 0, 255}));
    EXPECT_EQ(gl.pixel(24, 12), (std::array<uint8_t, 4>{0, 0, 0, 255}));
    EXPECT_EQ(gl.pixel(90, 60), (std::array<uint8_t, 4>{0, 0, 0, 255}));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(DirectorGLTest, AfterThePurgeGLIsQueriedAndProgramsAreBuiltAfresh)
{
    GxDirector* d = GxDirector::sharedDirector();
    g2d::GxConfiguration* config = g2d::GxConfiguration::sharedConfiguration();
    EXPECT_GT(config->getMaxTextureSize(), 0);
    g2d::GxShaderCache* shaders = g2d::GxShaderCache::sharedShaderCache();
    g2d::GxGLProgram* program = shaders->programForKey(kGxShader_PositionColor);
    ASSERT_NE(program, nullptr);
    // Ids rather than pointers are compared, since a new object may reuse a freed address.
    const uint32_t programId = program->getObjectId();
    const uint32_t configId = config->getObjectId();
    const uint32_t directorId = d->getObjectId();

    d->end();
    // end only asks; the director is torn down by this loop pass.
    d->mainLoop();  // destroys the director and its view adapter
    EXPECT_EQ(g2d::glStateCache.currentProgram, 0xFFFFFFFFu);

    GxDirector* next = GxDirector::sharedDirector();
    EXPECT_NE(next->getObjectId(), directorId);
    // The old view adapter went with the old director, so the new one starts without a view.
    EXPECT_EQ(next->getOpenGLView(), nullptr);
    g2d::GxConfiguration* fresh = g2d::GxConfiguration::sharedConfiguration();
    EXPECT_NE(fresh->getObjectId(), configId);
    EXPECT_GT(fresh->getMaxTextureSize(), 0);
    g2d::GxGLProgram* rebuilt = g2d::GxShaderCache::sharedShaderCache()->programForKey(kGxShader_PositionColor);
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_NE(rebuilt->getObjectId(), programId);
    EXPECT_NE(rebuilt->getProgram(), 0u);
}

}  // namespace
