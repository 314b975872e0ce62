/*
 * Pins the value semantics of the 2D geometry helpers: tolerance-based equality, inclusive
 * rectangle tests, strict string parsers, power-of-two rounding, point and line math, and affine
 * transforms with their GL matrix form. Each test builds its inputs directly and compares results
 * exactly, or within a small bound where trigonometry is involved. The expected numbers are worked
 * out by hand from the inputs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/base/GxAffineTransform.h"
#include "engine/base/GxGeometry.h"
#include "engine/base/GxPointFunctions.h"

using namespace g2d;

namespace {

TEST(Geometry, EqualsUsesAnAbsoluteTolerance) {
    // The 1.1e-7 and 1.2e-7 pairs bound a fixed tolerance between them. The next float after 1000
    // differs by about 6e-5, yet is unequal, so the tolerance does not grow with magnitude.
    struct Case { GxPoint a, b; bool equal; } cases[] = {
        {{1, 1}, {1 + 1e-8f, 1}, true},
        {{0, 0}, {1.2e-7f, 0}, false},
        {{0, 0}, {1.1e-7f, 0}, true},
        {{1000, 0}, {std::nextafter(1000.0f, 2000.0f), 0}, false},
        {{0, 5}, {0, 5.0001f}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a.equals(c.b), c.equal) << c.b.x << "," << c.b.y;
        // Sizes share the points' tolerance, so the same table applies to them.
        EXPECT_EQ(GxSize(c.a.x, c.a.y).equals(GxSize(c.b.x, c.b.y)), c.equal);
    }
    EXPECT_TRUE(GxRect(1, 2, 3, 4).equals(GxRect(1, 2, 3, 4 + 1e-8f)));
    EXPECT_FALSE(GxRect(1, 2, 3, 4).equals(GxRect(1, 2, 3.001f, 4)));
}

TEST(Geometry, RectangleContainsItsEdgesAndTouchingRectanglesIntersect) {
    GxRect r(0, 0, 10, 10);
    struct Case { GxPoint p; bool inside; } cases[] = {
        {{0, 0}, true}, {{10, 10}, true}, {{10, 0}, true}, {{5, 5}, true},
        {{10.001f, 5}, false}, {{-0.001f, 5}, false}, {{5, 10.001f}, false},
        {{NAN, 5}, false}, {{5, NAN}, false},
    };
    // All four edges count as inside. A NaN coordinate fails every comparison, so the point is
    // outside.
    for (const auto& c : cases) EXPECT_EQ(r.containsPoint(c.p), c.inside) << c.p.x << "," << c.p.y;
    // Negative width: maxX below minX, so nothing is inside.
    EXPECT_FALSE(GxRect(5, 0, -2, 10).containsPoint(GxPoint(4, 5)));
    EXPECT_FALSE(GxRect(5, 0, -2, 10).containsPoint(GxPoint(5, 5)));

    // Sharing only the corner (10,10) is enough to intersect.
    EXPECT_TRUE(r.intersectsRect(GxRect(10, 10, 5, 5)));
    EXPECT_TRUE(r.intersectsRect(GxRect(10, 0, 5, 5)));
    EXPECT_FALSE(r.intersectsRect(GxRect(10.5f, 0, 5, 5)));
    EXPECT_FALSE(r.intersectsRect(GxRect(0, -6, 5, 5)));
    EXPECT_EQ(r.getMaxX(), 10.0f);
    // The middle is origin plus half the size: 1 + 3/2 = 2.5, and 1 + 5/2 = 3.5.
    EXPECT_EQ(GxRect(1, 1, 3, 5).getMidX(), 2.5f);
    EXPECT_EQ(GxRect(1, 1, 3, 5).getMidY(), 3.5f);
}

TEST(Geometry, ParsersAcceptAndRejectExactly) {
    struct PointCase { const char* text; float x, y; } points[] = {
        {"{3.5,-2}", 3.5f, -2},
        {"junk{ 7 , 8 }junk", 7, 8},
        {"{1,2,3}", 0, 0},
        {"{1,}", 0, 0},
        {"{,1}", 0, 0},
        {"1,2", 0, 0},
        {"{}", 0, 0},
        {"}1,2{", 0, 0},
        {"", 0, 0},
        {nullptr, 0, 0},
    };
    // Only a single brace pair holding exactly two numbers is accepted, and text around the braces
    // is ignored. Any other shape, as well as empty or null text, gives (0,0).
    for (const auto& c : points) {
        GxPoint p = GxPointFromString(c.text);
        EXPECT_EQ(p.x, c.x) << (c.text ? c.text : "(null)");
        EXPECT_EQ(p.y, c.y) << (c.text ? c.text : "(null)");
    }
    // Nested braces are not a size, so both parts are zero.
    GxSize s = GxSizeFromString("{{1,2}}");
    EXPECT_EQ(s.width, 0.0f);
    EXPECT_EQ(s.height, 0.0f);
    s = GxSizeFromString("{64,32}");
    EXPECT_EQ(s.width, 64.0f);
    EXPECT_EQ(s.height, 32.0f);

    struct RectCase { const char* text; GxRect r; } rects[] = {
        {"{{0,0},{64,32}}", GxRect(0, 0, 64, 32)},
        {"{ {1,2} , {3,4} }", GxRect(1, 2, 3, 4)},
        {"{{-1.5,2},{3,4.25}}", GxRect(-1.5f, 2, 3, 4.25f)},
        {"{{0,0},{64,32}", GxRectZero},
        {"{{0,0}{64,32}}", GxRectZero},
        {"{{0,0,1},{64,32}}", GxRectZero},
        {"{0,0},{64,32}}", GxRectZero},
        {nullptr, GxRectZero},
    };
    // Rect text must be an outer pair of braces around two brace pairs separated by a comma;
    // anything else gives GxRectZero. Fields are compared exactly, not with equals().
    for (const auto& c : rects) {
        GxRect r = GxRectFromString(c.text);
        EXPECT_TRUE(r.origin.x == c.r.origin.x && r.origin.y == c.r.origin.y && r.size.width == c.r.size.width &&
                    r.size.height == c.r.size.height)
            << (c.text ? c.text : "(null)");
    }

    std::vector<std::string> pieces;
    // A lone separator yields two empty pieces, and empty text yields one, so the count of pieces
    // is always one more than the count of separators.
    splitString(",", ",", pieces);
    EXPECT_EQ(pieces, (std::vector<std::string>{"", ""}));
    pieces.clear();
    splitString("", ",", pieces);
    EXPECT_EQ(pieces, (std::vector<std::string>{""}));
}

TEST(Geometry, NextPowerOfTwo) {
    struct Case { uint64_t in, out; } cases[] = {
        {0, 0}, {1, 1}, {2, 2}, {3, 4}, {64, 64}, {65, 128}, {1000, 1024}, {0x80000001ull, 0x100000000ull},
        {0x100000000ull, 0x100000000ull},
    };
    // Zero stays zero, exact powers stay as they are, and the result can pass 32 bits: 0x80000001
    // rounds up to 2^32.
    for (const auto& c : cases) EXPECT_EQ(gxNextPowerOfTwo(c.in), c.out) << c.in;
}

TEST(Geometry, PointAndLineFunctions) {
    // With the bounds reversed, 10 then 0, the value comes back unchanged.
    EXPECT_EQ(clampFloat(5, 10, 0), 5.0f);
    EXPECT_EQ(clampFloat(-1, 0, 10), 0.0f);
    EXPECT_EQ(clampFloat(11, 0, 10), 10.0f);
    EXPECT_EQ(pointDistance(GxPoint(0, 0), GxPoint(3, 4)), 5.0f);
    // (2,1) rotated a quarter turn about (1,1): the offset (1,0) becomes (0,1), giving (1,2).
    GxPoint r = pointRotateByAngle(GxPoint(2, 1), GxPoint(1, 1), float(M_PI / 2));
    EXPECT_NEAR(r.x, 1, 1e-6f);
    EXPECT_NEAR(r.y, 2, 1e-6f);
    EXPECT_TRUE(pointFuzzyEqual(GxPoint(1, 1), GxPoint(1.5f, 0.5f), 0.5f));
    // The tolerance is per axis and inclusive: a y difference of 0.51 exceeds 0.5.
    EXPECT_FALSE(pointFuzzyEqual(GxPoint(1, 1), GxPoint(1.5f, 0.49f), 0.5f));
    EXPECT_NEAR(pointSignedAngle(GxPoint(1, 0), GxPoint(0, 2)), M_PI / 2, 1e-6);
    EXPECT_EQ(pointAngle(GxPoint(1, 0), GxPoint(2, 0)), 0.0f);

    float s = 42, t = 42;
    // Parallel and distinct.
    EXPECT_FALSE(lineIntersectParameters(GxPoint(0, 0), GxPoint(1, 0), GxPoint(0, 1), GxPoint(1, 1), &s, &t));
    // Coincident.
    EXPECT_TRUE(lineIntersectParameters(GxPoint(0, 0), GxPoint(1, 0), GxPoint(2, 0), GxPoint(3, 0), &s, &t));
    // p1 == p2: untouched outputs.
    s = t = 42;
    // A zero-length first line returns false before writing either output.
    EXPECT_FALSE(lineIntersectParameters(GxPoint(1, 1), GxPoint(1, 1), GxPoint(0, 1), GxPoint(1, 0), &s, &t));
    EXPECT_EQ(s, 42.0f);
    EXPECT_EQ(t, 42.0f);
    // Crossing diagonals of a square meet half way along both.
    ASSERT_TRUE(lineIntersectParameters(GxPoint(0, 0), GxPoint(2, 2), GxPoint(0, 2), GxPoint(2, 0), &s, &t));
    // s and t are fractions along each line from its first point; the diagonals meet at (1,1),
    // half way along both.
    EXPECT_EQ(s, 0.5f);
    EXPECT_EQ(t, 0.5f);
    EXPECT_TRUE(segmentsIntersect(GxPoint(0, 0), GxPoint(2, 2), GxPoint(0, 2), GxPoint(2, 0)));
    // The lines still cross at (1,1), but that lies at s = 2, past this short segment's end, so
    // the segments do not meet.
    EXPECT_FALSE(segmentsIntersect(GxPoint(0, 0), GxPoint(0.5f, 0.5f), GxPoint(0, 2), GxPoint(2, 0)));
    GxPoint p = lineIntersectPoint(GxPoint(0, 0), GxPoint(2, 2), GxPoint(0, 2), GxPoint(2, 0));
    EXPECT_EQ(p.x, 1.0f);
    EXPECT_EQ(p.y, 1.0f);
}

TEST(AffineTransform, ConcatOrderInvertAndApply) {
    GxAffineTransform translate = GxAffineTransformTranslate(GxAffineTransformIdentity, 5, 0);
    GxAffineTransform scale = GxAffineTransformScale(GxAffineTransformIdentity, 2, 2);
    GxPoint p = GxPointApplyAffineTransform(GxPointZero, GxAffineTransformConcat(translate, scale));
    EXPECT_EQ(p.x, 10.0f);
    EXPECT_EQ(p.y, 0.0f);
    p = GxPointApplyAffineTransform(GxPointZero, GxAffineTransformConcat(scale, translate));
    EXPECT_EQ(p.x, 5.0f);

    EXPECT_TRUE(GxAffineTransformEqualToTransform(GxAffineTransformInvert(GxAffineTransformIdentity),
                                                  GxAffineTransformIdentity));
    GxAffineTransform inv = GxAffineTransformInvert(GxAffineTransformMake(2, 0, 0, 2, 4, 6));
    // The inverse of scale 2 with offset (4,6) is scale 0.5 with offset −(4,6) × 0.5 = (−2,−3).
    EXPECT_TRUE(GxAffineTransformEqualToTransform(inv, GxAffineTransformMake(0.5f, 0, 0, 0.5f, -2, -3)));

    // A general transform and its inverse cancel.
    GxAffineTransform t = GxAffineTransformRotate(GxAffineTransformMake(1, 0, 0, 1, 3, -7), 0.6f);
    GxPoint q = GxPointApplyAffineTransform(GxPointApplyAffineTransform(GxPoint(11, 13), t),
                                            GxAffineTransformInvert(t));
    EXPECT_NEAR(q.x, 11, 1e-4f);
    EXPECT_NEAR(q.y, 13, 1e-4f);

    // Rotating by 90 degrees turns the unit square into [-1,0]x[0,1].
    GxRect box = GxRectApplyAffineTransform(GxRect(0, 0, 1, 1), GxAffineTransformRotate(GxAffineTransformIdentity,
                                                                                        float(M_PI / 2)));
    // The result is the axis-aligned bounds of the rotated corners, and the square's corner (1,0)
    // maps to (0,1).
    EXPECT_NEAR(box.origin.x, -1, 1e-6f);
    EXPECT_NEAR(box.origin.y, 0, 1e-6f);
    EXPECT_NEAR(box.size.width, 1, 1e-6f);
    EXPECT_NEAR(box.size.height, 1, 1e-6f);
}

TEST(AffineTransform, GLMatrixLayout) {
    float m[16];
    // Prefilled with 9 so that any entry the conversion skips would show.
    for (float& e : m) e = 9;
    affineToGLMatrix(GxAffineTransformMake(1, 2, 3, 4, 5, 6), m);
    // Column-major: a,b fill the first column, c,d the second, and tx,ty the fourth, with identity
    // elsewhere.
    const float expect[16] = {1, 2, 0, 0, 3, 4, 0, 0, 0, 0, 1, 0, 5, 6, 0, 1};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], expect[i]) << i;
    GxAffineTransform back;
    glMatrixToAffine(m, &back);
    EXPECT_TRUE(GxAffineTransformEqualToTransform(back, GxAffineTransformMake(1, 2, 3, 4, 5, 6)));
    affineToGLMatrix(GxAffineTransformIdentity, m);
    // For the identity, i % 5 == 0 picks the diagonal indices 0, 5, 10 and 15.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], (i % 5 == 0) ? 1.0f : 0.0f) << i;
}

}  // namespace
