// Colour and gradient layers on a 64 x 64 offscreen window: corner positions and colours after
// init, colour, opacity and size changes, the gradient's corner interpolation, and what the
// draws leave in the frame buffer.
#include <array>
#include <cmath>
#include <functional>

#include "engine/renderer/GxGLProgram.h"
#include "engine/scene/GxLayerColor.h"
#include "engine/scene/GxLayerGradient.h"
#include "tests/engine/renderer/textures/GLFixture.h"

namespace {

using g2d::gxc4;
using g2d::gxColor4F;
using g2d::GxLayerColor;
using g2d::GxLayerGradient;
using g2d::GxPoint;

using Corners = std::array<gxColor4F, 4>;

// The helpers read the layer's four corners in the order (0, 0), (w, 0), (0, h), (w, h), y
// pointing up.
class LayerColorTest : public gltest::GLTest {
protected:
    // Colours are bytes divided by 255, so a tight default tolerance is enough; the gradient cases
    // pass a looser one.
    static void expectCorners(GxLayerColor* layer, const Corners& want, float tolerance = 1e-6f)
    {
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(k);
            const gxColor4F& got = layer->getSquareColors()[k];
            EXPECT_NEAR(got.r, want[k].r, tolerance);
            EXPECT_NEAR(got.g, want[k].g, tolerance);
            EXPECT_NEAR(got.b, want[k].b, tolerance);
            EXPECT_NEAR(got.a, want[k].a, tolerance);
        }
    }
    static void expectVertices(GxLayerColor* layer, float width, float height)
    {
        const float want[4][2] = {{0, 0}, {width, 0}, {0, height}, {width, height}};
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(layer->getSquareVertices()[k].x, want[k][0]) << k;
            EXPECT_EQ(layer->getSquareVertices()[k].y, want[k][1]) << k;
        }
        // The content size must follow the corner positions.
        EXPECT_EQ(layer->getContentSize().width, width);
        EXPECT_EQ(layer->getContentSize().height, height);
    }
    static Corners all(float r, float g, float b, float a) { return {{{r, g, b, a}, {r, g, b, a}, {r, g, b, a}, {r, g, b, a}}}; }
};

TEST_F(LayerColorTest, CreatedWithColourAndSize)
{
    GxLayerColor* layer = GxLayerColor::create(gxc4(255, 0, 0, 128), 100, 50);
    ASSERT_NE(layer, nullptr);
    expectVertices(layer, 100, 50);
    // The alpha byte 128 becomes 128 / 255 and also sets the layer's opacity to 128.
    expectCorners(layer, all(1, 0, 0, 128 / 255.0f));
    EXPECT_EQ(layer->getBlendFunc().src, static_cast<GLenum>(GL_SRC_ALPHA));
    EXPECT_EQ(layer->getBlendFunc().dst, static_cast<GLenum>(GL_ONE_MINUS_SRC_ALPHA));
    EXPECT_EQ(layer->getShaderProgram(), g2d::GxShaderCache::sharedShaderCache()->programForKey("ShaderPositionColor"));
    EXPECT_EQ(layer->getOpacity(), 128);
    // With opacity not modifying RGB the corner colour stays (1, 0, 0) instead of being scaled by
    // alpha.
    EXPECT_FALSE(layer->isOpacityModifyRGB());

    // Without arguments: transparent black over the window; with a colour only: window-sized.
    GxLayerColor* plain = GxLayerColor::create();
    ASSERT_NE(plain, nullptr);
    expectVertices(plain, gltest::kWindow, gltest::kWindow);
    expectCorners(plain, all(0, 0, 0, 0));
    GxLayerColor* green = GxLayerColor::create(gxc4(0, 255, 0, 255));
    ASSERT_NE(green, nullptr);
    expectVertices(green, gltest::kWindow, gltest::kWindow);
    expectCorners(green, all(0, 1, 0, 1));
}

TEST_F(LayerColorTest, ColourOpacityAndSizeChanges)
{
    struct Case {
        const char* what;
        std::function<void(GxLayerColor*)> change;
        Corners corners;
        float width, height;
    };
    // Cases that leave the opacity alone keep the alpha 128 / 255 given at create.
    const float half = 128 / 255.0f;
    const Case cases[] = {
        {"opacity changes every corner", [](GxLayerColor* l) { l->setOpacity(64); }, all(1, 0, 0, 64 / 255.0f), 100, 50},
        {"colour changes every corner", [](GxLayerColor* l) { l->setColor({0, 51, 255}); }, all(0, 0.2f, 1, half), 100, 50},
        {"changeWidth moves corners 1 and 3", [](GxLayerColor* l) { l->changeWidth(30); }, all(1, 0, 0, half), 30, 50},
        {"changeHeight moves corners 2 and 3", [](GxLayerColor* l) { l->changeHeight(20); }, all(1, 0, 0, half), 100, 20},
        {"both", [](GxLayerColor* l) { l->changeWidthAndHeight(7, 9); }, all(1, 0, 0, half), 7, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new layer so that changes never build on each other.
        GxLayerColor* layer = GxLayerColor::create(gxc4(255, 0, 0, 128), 100, 50);
        c.change(layer);
        expectCorners(layer, c.corners);
        expectVertices(layer, c.width, c.height);
    }
}

TEST_F(LayerColorTest, AHalfTransparentRedLayerBlendsOverBlack)
{
    GxLayerColor* layer = GxLayerColor::create(gxc4(255, 0, 0, 128), 32, 16);
    const uint32_t draws = g2d::g_drawCallCount;
    layer->visit();
    EXPECT_EQ(g2d::g_drawCallCount, draws + 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // Both points lie inside the 32 x 16 layer, near opposite corners.
    for (auto [x, y] : {std::pair{1, 1}, std::pair{30, 14}}) {
        const std::array<uint8_t, 4> p = pixel(x, y);
        // Half-transparent red over black gives 255 × 128 / 255 = 128 for red, with green and blue
        // 0.
        EXPECT_NEAR(p[0], 128, 1) << x << "," << y;
        EXPECT_EQ(p[1], 0);
        EXPECT_EQ(p[2], 0);
    }
    // x = 40 lies past the width 32 and y = 20 above the height 16.
    EXPECT_EQ(pixel(40, 8)[0], 0) << "right of the layer";
    EXPECT_EQ(pixel(8, 20)[0], 0) << "above the layer";
}

TEST_F(LayerColorTest, GradientCornersFollowTheVector)
{
    const float c = std::sqrt(2.0f);
    // Both are 0.5 ± 1 / (2√2); 1 / 2.828 ≈ 0.354 gives 0.854 and 0.146.
    const float hi = (c + 1) / (2 * c), lo = (c - 1) / (2 * c);  // about 0.854 and 0.146
    struct Case {
        const char* what;
        GxPoint vector;
        bool compressed;
        float factor[4];  // share of the start colour at (0, 0), (w, 0), (0, h), (w, h)
    };
    // The vector points from the start colour towards the end: down puts white at the top corners
    // 2 and 3, right at the left corners 0 and 2, and (1, 1) at corner 0, with corners 1 and 2
    // halfway; without compression the shares stay between 0.146 and 0.854.
    const Case cases[] = {
        {"down, compressed: white top, black bottom", {0, -1}, true, {0, 0, 1, 1}},
        {"down, spread", {0, -1}, false, {lo, lo, hi, hi}},
        {"right, compressed: white left, black right", {1, 0}, true, {1, 0, 1, 0}},
        {"diagonal, compressed", {1, 1}, true, {1, 0.5f, 0.5f, 0}},
        {"a longer vector points the same way", {0, -7}, true, {0, 0, 1, 1}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Start white and end black make each channel equal the start colour's share, and both
        // opaque give alpha 1 everywhere.
        GxLayerGradient* layer = GxLayerGradient::create(gxc4(255, 255, 255, 255), gxc4(0, 0, 0, 255));
        ASSERT_NE(layer, nullptr);
        layer->setVector(k.vector);
        layer->setCompressedInterpolation(k.compressed);
        Corners want;
        for (int i = 0; i < 4; ++i)
            want[i] = {k.factor[i], k.factor[i], k.factor[i], 1};
        expectCorners(layer, want, 1e-5f);
    }
}

TEST_F(LayerColorTest, GradientOpacitiesAndTheSolidFill)
{
    // Start 255 and end 0 under a displayed opacity of 128.
    GxLayerGradient* fading = GxLayerGradient::create(gxc4(255, 0, 0, 255), gxc4(0, 0, 255, 0));
    fading->setOpacity(128);
    const float top = 128 / 255.0f;
    // The top corners get the start red at 255 × 128 / 255, so alpha 128 / 255; the bottom corners
    // get the end blue at alpha 0.
    expectCorners(fading, {{{0, 0, 1, 0}, {0, 0, 1, 0}, {1, 0, 0, top}, {1, 0, 0, top}}}, 1e-6f);
    // The getters give the start and end opacities as set, not scaled by the layer's opacity.
    EXPECT_EQ(fading->getStartOpacity(), 255);
    EXPECT_EQ(fading->getEndOpacity(), 0);
    EXPECT_EQ(fading->getStartColor().r, 255);
    EXPECT_EQ(fading->getEndColor().b, 255);
    expectVertices(fading, gltest::kWindow, gltest::kWindow);

    // A zero vector: the layer's own colour and opacity everywhere, start and end ignored.
    fading->setVector(GxPoint(0, 0));
    // With a zero vector only the layer's own colour and opacity count, so later start and end
    // changes leave the corners as they are.
    expectCorners(fading, all(1, 0, 0, top));
    fading->setEndColor({0, 255, 0});
    fading->setStartOpacity(10);
    expectCorners(fading, all(1, 0, 0, top));

    // The default: opaque black to opaque black, downwards, compressed.
    GxLayerGradient* plain = GxLayerGradient::create();
    ASSERT_NE(plain, nullptr);
    // The default vector (0, -1) puts the start colour at the top.
    EXPECT_EQ(plain->getVector().y, -1.0f);
    EXPECT_TRUE(plain->isCompressedInterpolation());
    expectCorners(plain, all(0, 0, 0, 1));
}

TEST_F(LayerColorTest, AGradientDrawsFromWhiteAtTheTopToBlackAtTheBottom)
{
    GxLayerGradient* layer = GxLayerGradient::create(gxc4(255, 255, 255, 255), gxc4(0, 0, 0, 255));
    const uint32_t draws = g2d::g_drawCallCount;
    layer->visit();
    EXPECT_EQ(g2d::g_drawCallCount, draws + 1);
    // y = kWindow − 1 is the top row and y = 0 the bottom, so y = 32 on the 64-pixel window lies
    // about halfway, near 128.
    const int top = pixel(32, gltest::kWindow - 1)[0], middle = pixel(32, 32)[0], bottom = pixel(32, 0)[0];
    EXPECT_GE(top, 250);
    EXPECT_NEAR(middle, 128, 4);
    EXPECT_LE(bottom, 5);
    // The vector is vertical, so x = 0 must match x = 32 on the same row.
    EXPECT_EQ(pixel(0, 32)[0], middle) << "no change across";
}

}  // namespace
