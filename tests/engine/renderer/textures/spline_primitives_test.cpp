// Spline drawing on a 64 x 64 window: one draw per curve, where the vertices land (the point
// before the first is the last control point, and each point takes 1 / count of the curve), and
// the Catmull-Rom curve as the cardinal spline of tension 0.5.
#include "engine/actions/GxPointArray.h"
#include "engine/renderer/GxDrawingPrimitives.h"
#include "tests/engine/renderer/textures/GLFixture.h"

using g2d::GxPoint;
using g2d::GxPointArray;

namespace {

class SplinePrimitivesTest : public gltest::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        g2d::drawPrimitiveColor4B(255, 255, 255, 255);
    }
    static bool litNear(int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (pixel(x + dx, y + dy)[3] != 0) return true;
        return false;
    }
    static GxPointArray* points(std::initializer_list<GxPoint> list) {
        GxPointArray* a = GxPointArray::create(4);
        for (const GxPoint& p : list) a->addControlPoint(p);
        return a;
    }
    static void clear() { glClear(GL_COLOR_BUFFER_BIT); }
};

TEST_F(SplinePrimitivesTest, EachCurveIsOneDraw) {
    struct Case {
        const char* what;
        void (*draw)(GxPointArray*);
        uint32_t draws;
    } cases[] = {
        {"cardinal", [](GxPointArray* a) { g2d::drawPrimitiveCardinalSpline(a, 0.2f, 16); }, 1},
        {"catmull-rom", [](GxPointArray* a) { g2d::drawPrimitiveCatmullRom(a, 16); }, 1},
        {"empty array", [](GxPointArray*) { g2d::drawPrimitiveCatmullRom(GxPointArray::create(0), 16); }, 0},
        {"no segments", [](GxPointArray* a) { g2d::drawPrimitiveCatmullRom(a, 0); }, 0},
    };
    GxPointArray* a = points({{8, 8}, {56, 8}, {56, 56}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint32_t before = g2d::g_drawCallCount;
        c.draw(a);
        EXPECT_EQ(g2d::g_drawCallCount - before, c.draws);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

TEST_F(SplinePrimitivesTest, CatmullRomThroughTwoPointsEndsOnTheSecond) {
    // Four segments, five vertices: (10, 32), one between, then (54, 32) three times.
    g2d::drawPrimitiveCatmullRom(points({{10, 32}, {54, 32}}), 4);
    EXPECT_TRUE(litNear(10, 32));
    EXPECT_TRUE(litNear(32, 32));
    EXPECT_TRUE(litNear(53, 32));
    EXPECT_FALSE(litNear(32, 40));
    EXPECT_FALSE(litNear(32, 24));
}

TEST_F(SplinePrimitivesTest, FirstSegmentTakesTheLastPointAsItsOuterPoint) {
    // Three points, six segments, tension 0: each point takes a third of the curve. Vertex 1
    // (d = 1/6, segment 0 at its middle) is (29, 2) with the last point (56, 56) before the first;
    // with the first point there it would be (32, 5). Vertex 2 is (56, 8), vertices 4 to 6 the
    // last point.
    g2d::drawPrimitiveCardinalSpline(points({{8, 8}, {56, 8}, {56, 56}}), 0.0f, 6);
    EXPECT_TRUE(litNear(29, 2));
    EXPECT_FALSE(litNear(32, 5));
    EXPECT_TRUE(litNear(56, 8));
    EXPECT_TRUE(litNear(56, 56));
    EXPECT_FALSE(litNear(32, 32));
}

TEST_F(SplinePrimitivesTest, CatmullRomIsTheCardinalSplineOfTensionOneHalf) {
    GxPointArray* a = points({{4, 4}, {20, 50}, {40, 10}, {60, 60}});
    g2d::drawPrimitiveCatmullRom(a, 24);
    const std::vector<uint8_t> catmull = gltest::context().readPixels();
    clear();
    g2d::drawPrimitiveCardinalSpline(a, 0.5f, 24);
    EXPECT_EQ(gltest::context().readPixels(), catmull);
    clear();
    g2d::drawPrimitiveCardinalSpline(a, 1.0f, 24);
    EXPECT_NE(gltest::context().readPixels(), catmull);
}

}  // namespace
