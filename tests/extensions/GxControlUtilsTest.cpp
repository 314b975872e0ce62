// The colour conversions and the rectangle union shared by the widgets, as tables.
#include <cmath>

#include <gtest/gtest.h>

#include "extensions/GxControlUtils.h"

namespace {

using g2d::GxRect;
using namespace g2d::extension;

// Hue is in degrees, and saturation and value run from 0 to 1. Black gets hue -1 with saturation
// and value 0.
TEST(ControlUtilsTest, HSVOfPrimariesAndBlack)
{
    struct Case {
        const char* what;
        RGBA rgb;
        HSV hsv;
    };
    // For magenta, red is the largest channel and blue exceeds green, so the hue comes out as -60
    // and 360 is added, giving 300.
    const Case cases[] = {
        {"red", {1, 0, 0, 1}, {0, 1, 1}},
        {"green", {0, 1, 0, 1}, {120, 1, 1}},
        {"blue", {0, 0, 1, 1}, {240, 1, 1}},
        {"magenta wraps from -60", {1, 0, 1, 1}, {300, 1, 1}},
        {"dark yellow", {0.5, 0.5, 0, 1}, {60, 1, 0.5}},
        {"black", {0, 0, 0, 1}, {-1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const HSV hsv = GxControlUtils::HSVfromRGB(c.rgb);
        EXPECT_DOUBLE_EQ(hsv.h, c.hsv.h);
        EXPECT_DOUBLE_EQ(hsv.s, c.hsv.s);
        EXPECT_DOUBLE_EQ(hsv.v, c.hsv.v);
    }
    // A grey has no hue.
    const HSV grey = GxControlUtils::HSVfromRGB({0.5, 0.5, 0.5, 1});
    // NaN never equals itself, so isnan is checked instead of comparing.
    EXPECT_TRUE(std::isnan(grey.h));
    EXPECT_EQ(grey.s, 0.0);
    EXPECT_EQ(grey.v, 0.5);
}

TEST(ControlUtilsTest, RGBOfHuesAndGreys)
{
    struct Case {
        const char* what;
        HSV hsv;
        RGBA rgb;
    };
    // Hues 0 and 360 both give red. With saturation 0 every channel equals the value, whatever the
    // hue is, even NaN or -1.
    const Case cases[] = {
        {"hue 360 is red", {360, 1, 1}, {1, 0, 0, 1}},
        {"hue 0 is red", {0, 1, 1}, {1, 0, 0, 1}},
        {"hue 120", {120, 1, 1}, {0, 1, 0, 1}},
        {"hue 240", {240, 1, 1}, {0, 0, 1, 1}},
        {"hue 300", {300, 1, 1}, {1, 0, 1, 1}},
        {"grey whatever the hue", {200, 0, 0.5}, {0.5, 0.5, 0.5, 1}},
        {"grey of a hue that is not a number", {NAN, 0, 0.5}, {0.5, 0.5, 0.5, 1}},
        {"black", {-1, 0, 0}, {0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RGBA rgb = GxControlUtils::RGBfromHSV(c.hsv);
        EXPECT_NEAR(rgb.r, c.rgb.r, 1e-12);
        EXPECT_NEAR(rgb.g, c.rgb.g, 1e-12);
        EXPECT_NEAR(rgb.b, c.rgb.b, 1e-12);
        // Alpha is always 1 after the conversion.
        EXPECT_EQ(rgb.a, 1.0);
    }
}

TEST(ControlUtilsTest, BytesTruncateAndStayInRange)
{
    struct Case {
        RGBA rgb;
        g2d::gxColor3B bytes;
    };
    // A hue just below 0 gives a channel a little below 0: it stops at 0, never wraps.
    const RGBA belowZero = GxControlUtils::RGBfromHSV({-1, 1, 1});
    // Each channel is multiplied by 255 and truncated: 0.5 gives 127.5, stored as 127, and 0.999
    // gives 254.745, stored as 254. Values past either end stop at 255 or 0.
    const Case cases[] = {
        {{1, 0.5, 0.999, 1}, {255, 127, 254}},
        {belowZero, {255, 0, 0}},
        {{1.5, -2, 0, 1}, {255, 0, 0}},
    };
    for (const Case& c : cases) {
        const g2d::gxColor3B bytes = GxControlUtils::bytesFromRGB(c.rgb);
        EXPECT_EQ(bytes.r, c.bytes.r);
        EXPECT_EQ(bytes.g, c.bytes.g);
        EXPECT_EQ(bytes.b, c.bytes.b);
    }
}

TEST(ControlUtilsTest, UnionHoldsBothRectangles)
{
    struct Case {
        GxRect a, b, result;
    };
    // The third case shows that empty rectangles still count: one of size zero at (20, 30) and one
    // at the origin give a union reaching from (0, 0) to (20, 30).
    const Case cases[] = {
        {{0, 0, 10, 10}, {5, 5, 10, 10}, {0, 0, 15, 15}},
        {{-8, 2, 116, 24}, {0, 4, 100, 20}, {-8, 2, 116, 24}},
        {{20, 30, 0, 0}, {0, 0, 0, 0}, {0, 0, 20, 30}},
        {{-5, -5, 2, 2}, {1, 1, 1, 1}, {-5, -5, 7, 7}},
    };
    for (const Case& c : cases) {
        // In the last case the right edge is the larger of -5 + 2 and 1 + 1, which is 2, so from
        // -5 the width is 7.
        const GxRect r = GxControlUtils::GxRectUnion(c.a, c.b);
        EXPECT_TRUE(r.equals(c.result)) << r.origin.x << ", " << r.origin.y << ", " << r.size.width << " x "
                                        << r.size.height;
    }
}

}  // namespace
