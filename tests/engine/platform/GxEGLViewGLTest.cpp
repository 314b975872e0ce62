// The view adapter's viewport and scissor boxes as GL holds them: design points scaled into the
// frame, scaled again by the GL view's zoom factor, truncated toward zero.
#include <gtest/gtest.h>

#include "engine/director/GxDirector.h"
#include "engine/platform/linux/GxEGLView.h"
#include "engine/renderer/GxGL.h"
#include "tests/engine/platform/ViewAdapterSupport.h"
#include "tests/support/OffscreenGL.h"

namespace {

using g2d::GxEGLView;

class ViewAdapterGLTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(gl.ok()) << gl.error();
        // 1440 x 900 showing 1280 x 720 under policy 1: viewport (-80, 0, 1600, 900), scale 1.25.
        view.setFrameSize(1440, 900);
        view.setDesignResolutionSize(1280, 720, g2d::kResolutionLargerScale);
    }
    void TearDown() override
    {
        g2d::GxPlatformGLView::setShared(nullptr);
        g2d::GxDirector::sharedDirector()->release();
    }

    vytest::OffscreenGL gl{64, 64};
    GxEGLView view;
};

TEST_F(ViewAdapterGLTest, ViewportIsTheTruncatedBoxInTheFrame)
{
    vytest::FakeGLView glView;
    const struct {
        float zoom;
        float x, y, w, h;
        GLint expected[4];
    } cases[] = {
        {1.0f, 0, 0, 1280, 720, {-80, 0, 1600, 900}},
        // -66.625 truncates toward zero, not down.
        {1.0f, 10.7f, 20.3f, 100.9f, 50.5f, {-66, 25, 126, 63}},
        {2.0f, 10.7f, 20.3f, 100.9f, 50.5f, {-133, 50, 252, 126}},
        {2.0f, 0, 0, 1280, 720, {-160, 0, 3200, 1800}},
    };
    g2d::GxPlatformGLView::setShared(&glView);
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "zoom " << c.zoom << " box " << c.x << ", " << c.y);
        glView.zoom = c.zoom;
        view.setViewPortInPoints(c.x, c.y, c.w, c.h);
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(viewport[i], c.expected[i]) << i;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ViewAdapterGLTest, ScissorBoxAndItsRectangleInDesignPoints)
{
    EXPECT_FALSE(view.isScissorEnabled());
    glEnable(GL_SCISSOR_TEST);
    EXPECT_TRUE(view.isScissorEnabled());
    view.setScissorInPoints(10, 20, 100, 50);
    GLint box[4] = {};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    // (12.5 - 80, 25, 125, 62.5) truncated.
    EXPECT_EQ(box[0], -67);
    EXPECT_EQ(box[1], 25);
    EXPECT_EQ(box[2], 125);
    EXPECT_EQ(box[3], 62);
    // Read back from GL, so the truncation shows.
    const g2d::GxRect rect = view.getScissorRect();
    EXPECT_FLOAT_EQ(rect.origin.x, 10.4f);
    EXPECT_FLOAT_EQ(rect.origin.y, 20);
    EXPECT_FLOAT_EQ(rect.size.width, 100);
    EXPECT_FLOAT_EQ(rect.size.height, 49.6f);

    // The GL view's zoom scales the box but not the rectangle read back.
    vytest::FakeGLView glView;
    glView.zoom = 2.0f;
    g2d::GxPlatformGLView::setShared(&glView);
    view.setScissorInPoints(10, 20, 100, 50);
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(box[0], -135);
    EXPECT_EQ(box[2], 250);
    EXPECT_FLOAT_EQ(view.getScissorRect().size.width, 200);
    glDisable(GL_SCISSOR_TEST);
}

}  // namespace
