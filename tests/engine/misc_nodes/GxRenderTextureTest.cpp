// Render texture: the texture's size with and without non-power-of-two support, begin and end
// (viewport, frame buffer, matrix stacks), drawing that accumulates over passes, the flipped
// sprite that shows the picture upright, a visit that draws only the sprite, and creation that
// fails where GL cannot draw into the texture.
#include <string>

#include "engine/misc_nodes/GxRenderTexture.h"
#include "engine/sprite_nodes/GxSprite.h"
#include "tests/engine/misc_nodes/OffscreenNodeFixture.h"

using g2d::GxPoint;
using g2d::GxRenderTexture;
using g2d::GxSprite;
using namespace nodetest;

namespace {

class RenderTextureTest : public OffscreenNodeTest {
protected:
    // A sprite of the texture, centred at (x, y) in points.
    GxSprite* sprite(g2d::GxTexture2D* tex, float x, float y)
    {
        GxSprite* s = GxSprite::createWithTexture(tex);
        EXPECT_NE(s, nullptr);
        s->setPosition(GxPoint(x, y));
        return s;
    }
    // RGBA of the render texture's pixel (x, y), counted from its bottom row.
    static Rgba texel(GxRenderTexture* rt, int x, int y)
    {
        rt->begin();
        const Rgba p = pixel(x, y);
        rt->end();
        return p;
    }
};

TEST_F(RenderTextureTest, TextureSizeWithAndWithoutNonPowerOfTwoSupport)
{
    director->setContentScaleFactor(2.0f);
    const struct {
        bool npot;
        unsigned wide, high;
    } cases[] = {{false, 1024, 1024}, {true, 960, 640}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "non-power-of-two " << c.npot);
        g2d::GxConfigurationTestAccess::setNPOT(g2d::GxConfiguration::sharedConfiguration(), c.npot);
        GxRenderTexture* rt = GxRenderTexture::create(480, 320);
        ASSERT_NE(rt, nullptr);
        EXPECT_EQ(rt->getTexture()->getPixelsWide(), c.wide);
        EXPECT_EQ(rt->getTexture()->getPixelsHigh(), c.high);
        EXPECT_FLOAT_EQ(rt->getTexture()->getContentSizeInPixels().width, 960);
        EXPECT_FLOAT_EQ(rt->getTexture()->getContentSizeInPixels().height, 640);
        // The sprite shows it in points, flipped, blended for premultiplied pixels.
        GxSprite* s = rt->getSprite();
        EXPECT_FLOAT_EQ(s->getContentSize().width, 480);
        EXPECT_FLOAT_EQ(s->getContentSize().height, 320);
        EXPECT_FLOAT_EQ(s->getScaleY(), -1);
        EXPECT_EQ(s->getBlendFunc().src, GLenum(GL_ONE));
        EXPECT_EQ(s->getBlendFunc().dst, GLenum(GL_ONE_MINUS_SRC_ALPHA));
        EXPECT_EQ(s->getParent(), rt);
        EXPECT_EQ(boundFramebuffer(), 0);
    }
}

TEST_F(RenderTextureTest, BeginAndEndSwitchTargetViewportAndMatrices)
{
    GxRenderTexture* rt = GxRenderTexture::create(32, 16);
    ASSERT_NE(rt, nullptr);
    // Marker matrices one level deep on each stack.
    mxMat4 a, b, c, d;
    mxMat4Scaling(&a, 2, 2, 2);
    mxMat4Scaling(&b, 3, 3, 3);
    mxMat4Scaling(&c, 4, 4, 4);
    mxMat4Scaling(&d, 5, 5, 5);
    mxGLMatrixMode(MX_GL_PROJECTION);
    mxGLLoadMatrix(&a);
    mxGLPushMatrix();
    mxGLLoadMatrix(&b);
    mxGLMatrixMode(MX_GL_MODELVIEW);
    mxGLLoadMatrix(&c);
    mxGLPushMatrix();
    mxGLLoadMatrix(&d);

    rt->begin();
    EXPECT_EQ(viewport(), (std::array<GLint, 4>{0, 0, 32, 16}));
    EXPECT_NE(boundFramebuffer(), 0);
    rt->end();
    EXPECT_EQ(viewport(), (std::array<GLint, 4>{0, 0, kWindow, kWindow}));
    EXPECT_EQ(boundFramebuffer(), 0);
    // Model-view current, each stack at its depth before begin.
    mxGLLoadMatrix(&d);
    EXPECT_TRUE(sameMatrix(matrix(MX_GL_PROJECTION), b));
    EXPECT_TRUE(sameMatrix(matrix(MX_GL_MODELVIEW), d));
    mxGLPopMatrix();
    EXPECT_TRUE(sameMatrix(matrix(MX_GL_MODELVIEW), c));
    mxGLMatrixMode(MX_GL_PROJECTION);
    mxGLPopMatrix();
    EXPECT_TRUE(sameMatrix(matrix(MX_GL_PROJECTION), a));
    mxGLMatrixMode(MX_GL_MODELVIEW);
}

TEST_F(RenderTextureTest, PassesAccumulateAndTheSpriteShowsThePictureUpright)
{
    GxRenderTexture* rt = GxRenderTexture::create(32, 32);
    ASSERT_NE(rt, nullptr);
    EXPECT_EQ(texel(rt, 5, 5), (Rgba{0, 0, 0, 0}));  // zero after creation

    // A red top half over a blue bottom half on the left, then a green square on the right in a
    // second pass; points map onto the texture's pixels one to one.
    g2d::GxTexture2D* redOverBlue =
        texture(16, 32, [](int, int y) { return y < 16 ? Rgba{255, 0, 0, 255} : Rgba{0, 0, 255, 255}; });
    GxSprite* left = sprite(redOverBlue, 8, 16);
    rt->begin();
    left->visit();
    rt->end();
    GxSprite* right = sprite(plain(16, 16, {0, 255, 0, 255}), 24, 8);
    rt->begin();
    right->visit();
    rt->end();
    EXPECT_EQ(texel(rt, 4, 28), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(texel(rt, 4, 4), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(texel(rt, 20, 4), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(texel(rt, 20, 28), (Rgba{0, 0, 0, 0}));

    // On screen at (32, 32): the texture covers 16..48, red still on top.
    clearWindow();
    rt->setPosition(GxPoint(32, 32));
    rt->visit();
    EXPECT_EQ(pixel(20, 44), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(pixel(20, 20), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(pixel(36, 20), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(pixel(36, 44), (Rgba{0, 0, 0, 0}));
}

TEST_F(RenderTextureTest, VisitDrawsOnlyTheSprite)
{
    GxRenderTexture* rt = GxRenderTexture::create(16, 16);
    ASSERT_NE(rt, nullptr);
    rt->begin();
    sprite(plain(16, 16, {255, 0, 0, 255}), 8, 8)->visit();
    rt->end();
    // Another child, beside the texture: never drawn by the render texture's visit.
    rt->addChild(sprite(plain(8, 8, {0, 255, 0, 255}), 20, 0));
    rt->setPosition(GxPoint(16, 16));
    clearWindow();
    const uint32_t calls = g2d::g_drawCallCount;
    rt->visit();
    EXPECT_EQ(g2d::g_drawCallCount - calls, 1u);
    EXPECT_EQ(pixel(16, 16), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(pixel(36, 16), (Rgba{0, 0, 0, 0}));
    // Invisible: nothing.
    rt->setVisible(false);
    clearWindow();
    rt->visit();
    EXPECT_EQ(pixel(16, 16), (Rgba{0, 0, 0, 0}));
}

TEST_F(RenderTextureTest, ClearOnlyReachesTheCopyWithTheQcomExtension)
{
    g2d::GxConfigurationTestAccess::setExtensions(g2d::GxConfiguration::sharedConfiguration(),
                                                  "GL_QCOM_tiled_rendering");
    GxRenderTexture* rt = GxRenderTexture::create(16, 16);
    ASSERT_NE(rt, nullptr);
    glClearColor(1, 1, 1, 1);
    rt->begin();
    sprite(plain(8, 8, {255, 0, 0, 255}), 4, 4)->visit();
    rt->end();
    // begin clears the copy (to white here); the texture keeps both drawings.
    rt->begin();
    sprite(plain(8, 8, {0, 255, 0, 255}), 12, 12)->visit();
    rt->end();
    glClearColor(0, 0, 0, 0);
    EXPECT_EQ(texel(rt, 2, 2), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(texel(rt, 14, 14), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(texel(rt, 14, 2), (Rgba{0, 0, 0, 0}));
}

TEST_F(RenderTextureTest, IncompleteFrameBufferFailsTheCreate)
{
    testing::internal::CaptureStderr();
    // No pixels to draw into: GL reports a missing attachment.
    GxRenderTexture* empty = GxRenderTexture::create(0, 0);
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(empty, nullptr);
    EXPECT_NE(out.find("GxRenderTexture: the frame buffer is incomplete"), std::string::npos) << out;
    EXPECT_EQ(boundFramebuffer(), 0);
}

}  // namespace
