// Drawing primitives on a 64 x 64 window: colour and point-size settings, the draw count of each
// primitive, and where lines, polygons, circles and curves land.
#include <array>
#include <cmath>

#include "engine/renderer/GxDrawingPrimitives.h"
#include "tests/engine/renderer/textures/GLFixture.h"

using g2d::GxPoint;

namespace {

class PrimitivesTest : public gltest::GLTest {
protected:
    // Lines rasterise a pixel either way of the ideal path: look in the 3 x 3 block around it.
    static bool litNear(int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (pixel(x + dx, y + dy)[3] != 0) return true;
        return false;
    }
    static void clear() { glClear(GL_COLOR_BUFFER_BIT); }
};

TEST_F(PrimitivesTest, ColourAndPointSizeSettings) {
    g2d::drawPrimitiveColor4B(255, 128, 0, 255);
    const g2d::GxColor4F c = g2d::drawPrimitiveCurrentColor();
    EXPECT_FLOAT_EQ(c.r, 1.0f);
    EXPECT_FLOAT_EQ(c.g, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(c.b, 0.0f);
    EXPECT_FLOAT_EQ(c.a, 1.0f);
    g2d::GxDirector::sharedDirector()->setContentScaleFactor(2.0f);
    g2d::drawPrimitivePointSize(3.0f);
    EXPECT_FLOAT_EQ(g2d::drawPrimitiveCurrentPointSize(), 6.0f);
    g2d::drawPrimitivePointSize(1.0f);
}

TEST_F(PrimitivesTest, EachPrimitiveCountsItsDraws) {
    const GxPoint tri[3] = {GxPoint(10, 10), GxPoint(54, 10), GxPoint(32, 54)};
    const g2d::GxColor4F red = {1, 0, 0, 1};
    struct Case {
        const char* what;
        void (*draw)(const GxPoint* tri, const g2d::GxColor4F& red);
        uint32_t draws;
    } cases[] = {
        {"point", [](const GxPoint* t, const g2d::GxColor4F&) { g2d::drawPrimitivePoint(t[0]); }, 1},
        {"points", [](const GxPoint* t, const g2d::GxColor4F&) { g2d::drawPrimitivePoints(t, 3); }, 1},
        {"line", [](const GxPoint* t, const g2d::GxColor4F&) { g2d::drawPrimitiveLine(t[0], t[1]); }, 1},
        {"rect", [](const GxPoint* t, const g2d::GxColor4F&) { g2d::drawPrimitiveRect(t[0], t[2]); }, 4},
        {"solid rect", [](const GxPoint* t, const g2d::GxColor4F& c) { g2d::drawPrimitiveSolidRect(t[0], t[2], c); }, 1},
        {"poly", [](const GxPoint* t, const g2d::GxColor4F&) { g2d::drawPrimitivePoly(t, 3, true); }, 1},
        {"circle", [](const GxPoint* t, const g2d::GxColor4F&) { g2d::drawPrimitiveCircle(t[2], 5, 0, 8, true); }, 1},
        {"quad bezier", [](const GxPoint* t, const g2d::GxColor4F&) { g2d::drawPrimitiveQuadBezier(t[0], t[2], t[1], 8); }, 1},
        {"cubic bezier", [](const GxPoint* t, const g2d::GxColor4F&) { g2d::drawPrimitiveCubicBezier(t[0], t[2], t[2], t[1], 8); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint32_t before = g2d::g_drawCallCount;
        c.draw(tri, red);
        EXPECT_EQ(g2d::g_drawCallCount - before, c.draws);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

TEST_F(PrimitivesTest, RectanglesLandWhereDrawn) {
    g2d::drawPrimitiveColor4B(255, 128, 0, 255);
    g2d::drawPrimitiveRect(GxPoint(8, 8), GxPoint(40, 40));
    EXPECT_TRUE(litNear(24, 8));
    EXPECT_TRUE(litNear(40, 24));
    EXPECT_TRUE(litNear(24, 40));
    EXPECT_TRUE(litNear(8, 24));
    EXPECT_EQ(pixel(24, 24)[3], 0);  // an outline only
    EXPECT_EQ(pixel(50, 50)[3], 0);
    // Lines take the current colour.
    std::array<uint8_t, 4> edge{};
    for (int y = 7; y <= 9; ++y)
        if (pixel(24, y)[3]) edge = pixel(24, y);
    EXPECT_EQ(edge[0], 255);
    EXPECT_NEAR(edge[1], 128, 1);
    EXPECT_EQ(edge[2], 0);

    clear();
    const g2d::GxColor4F blue = {0, 0, 1, 1};
    g2d::drawPrimitiveSolidRect(GxPoint(8, 8), GxPoint(24, 24), blue);
    EXPECT_EQ(pixel(16, 16), (std::array<uint8_t, 4>{0, 0, 255, 255}));
    EXPECT_EQ(pixel(30, 16)[3], 0);
    // The given colour does not become the current one.
    EXPECT_FLOAT_EQ(g2d::drawPrimitiveCurrentColor().r, 1.0f);
}

TEST_F(PrimitivesTest, CircleDrawsItsSegmentsAndTheLineToTheCentre) {
    // Four segments of radius 20 make a diamond through (52, 32), (32, 52), (12, 32), (32, 12).
    g2d::drawPrimitiveColor4B(255, 255, 255, 255);
    g2d::drawPrimitiveCircle(GxPoint(32, 32), 20, 0, 4, false);
    EXPECT_TRUE(litNear(42, 42));
    EXPECT_TRUE(litNear(22, 42));
    EXPECT_TRUE(litNear(22, 22));
    EXPECT_TRUE(litNear(42, 22));  // the closing segment
    EXPECT_FALSE(litNear(42, 32));
    EXPECT_FALSE(litNear(32, 32));
    clear();
    g2d::drawPrimitiveCircle(GxPoint(32, 32), 20, 0, 4, true);
    EXPECT_TRUE(litNear(42, 32));  // from (52, 32) back to the centre
    EXPECT_FALSE(litNear(32, 42));
    // Scales stretch the axes: a scale of 0.5 on x brings the right vertex to (42, 32).
    clear();
    g2d::drawPrimitiveCircle(GxPoint(32, 32), 20, 0, 4, false, 0.5f, 1.0f);
    EXPECT_TRUE(litNear(37, 42));
    EXPECT_FALSE(litNear(42, 42));
}

TEST_F(PrimitivesTest, PolygonsAndCurvesFollowTheirVertices) {
    const GxPoint tri[3] = {GxPoint(10, 10), GxPoint(54, 10), GxPoint(32, 54)};
    g2d::drawPrimitivePoly(tri, 3, true);
    EXPECT_TRUE(litNear(21, 32));  // the closing edge
    clear();
    g2d::drawPrimitivePoly(tri, 3, false);
    EXPECT_TRUE(litNear(43, 32));
    EXPECT_FALSE(litNear(21, 32));
    // Two segments: origin, the point at t = 0.5, destination.
    clear();
    g2d::drawPrimitiveQuadBezier(GxPoint(10, 10), GxPoint(32, 54), GxPoint(54, 10), 2);
    EXPECT_TRUE(litNear(21, 21));
    EXPECT_TRUE(litNear(32, 32));
    EXPECT_TRUE(litNear(43, 21));
    EXPECT_FALSE(litNear(32, 40));
    // A cubic with both controls on the chord is the straight line.
    clear();
    g2d::drawPrimitiveCubicBezier(GxPoint(10, 32), GxPoint(20, 32), GxPoint(40, 32), GxPoint(54, 32), 4);
    EXPECT_TRUE(litNear(15, 32));
    EXPECT_TRUE(litNear(50, 32));
    EXPECT_FALSE(litNear(32, 40));
}

}  // namespace
