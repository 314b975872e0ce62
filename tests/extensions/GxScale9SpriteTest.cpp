// The nine-slice sprite over textures of known pixels: how the rectangle is cut (thirds, insets,
// rotated frames, the whole texture), where the parts go for a content size, what a re-cut keeps,
// the pixels drawn, and the sprites that cannot be made.
#include <array>
#include <string>

#include "engine/sprite_nodes/GxSpriteBatchNode.h"
#include "engine/sprite_nodes/GxSpriteFrame.h"
#include "extensions/GxScale9Sprite.h"
#include "tests/extensions/WidgetGLSupport.h"

namespace {

using g2d::GxPoint;
using g2d::GxRect;
using g2d::GxSize;
using g2d::GxSprite;
using g2d::extension::GxScale9Sprite;
using widgettest::Rgba;

// Labels passed to SCOPED_TRACE: entry i names the part that partsOf puts at index i, row by row
// from the top-left.
const char* const kPartNames[] = {"top-left",    "top",    "top-right",   "left",  "centre",
                                  "right",       "bottom-left", "bottom", "bottom-right"};

// The nine parts in the order of kPartNames.
std::array<GxSprite*, 9> partsOf(GxScale9Sprite* s)
{
    // Any getter may return null, as it does for a sprite made with no picture, so callers assert
    // each part before they use it.
    return {s->getTopLeft(), s->getTop(),        s->getTopRight(), s->getLeft(),       s->getCentre(),
            s->getRight(),   s->getBottomLeft(), s->getBottom(),   s->getBottomRight()};
}

// Nine colours, one per cell of a 3 x 3 grid (row 0 the top).
Rgba cellColour(int column, int row)
{
    // Red follows the column (40, 140, 240), green follows the row, and blue is 255 only on the
    // diagonal, so all nine cells differ; column 2, row 1 gives {240, 140, 0, 255}.
    return Rgba{uint8_t(40 + 100 * column), uint8_t(40 + 100 * row), uint8_t(column == row ? 255 : 0), 255};
}

class Scale9Test : public widgettest::WidgetGLTest {
protected:
    // A 30 x 30 texture of nine 10 x 10 cells.
    g2d::GxTexture2D* grid()
    {
        // The callback maps texel (x, y) to cell (x / 10, y / 10), so texture rows 0..9 hold row 0
        // and (25, 5) is column 2, row 0.
        return texture(30, 30, [](int x, int y) { return cellColour(x / 10, y / 10); });
    }
    // The frame uses rect as both its texture rectangle and its original size, with a zero offset;
    // the default empty insets make the sprite cut in thirds, and the result is whatever
    // createWithSpriteFrame returns, null included.
    GxScale9Sprite* fromTexture(g2d::GxTexture2D* t, const GxRect& rect, bool rotated = false,
                                const GxRect& insets = GxRect())
    {
        g2d::GxSpriteFrame* frame =
            g2d::GxSpriteFrame::createWithTexture(t, rect, rotated, GxPoint(), rect.size);
        return GxScale9Sprite::createWithSpriteFrame(frame, insets);
    }
    // The rectangle of the texture that a part shows; the tests compare it with the expected cut,
    // in texture coordinates.
    static GxRect rectOf(GxSprite* part)
    {
        return part->displayFrame()->getRect();
    }
    // Lays the parts out, as the next visit does.
    void layOut(GxScale9Sprite* s) { draw(s); }
};

TEST_F(Scale9Test, ZeroInsetsCutTheRectangleInThirds)
{
    // Zero insets on a 30 x 30 rectangle give nine cells of 30 / 3 = 10 on each side.
    GxScale9Sprite* s = fromTexture(grid(), GxRect(0, 0, 30, 30));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getSourceSize().width, 30.0f);
    EXPECT_EQ(s->getPreferredSize().height, 30.0f);
    EXPECT_EQ(s->getAnchorPoint().x, 0.5f);
    // All nine parts are children of one batch node, which is also checked for each part below.
    EXPECT_EQ(s->getBatchNode()->getChildrenCount(), 9u);
    // Texture coordinates grow downward, so the top row starts at y 0 and the bottom-right part at
    // (20, 20).
    const GxPoint origins[] = {{0, 0}, {10, 0}, {20, 0}, {0, 10}, {10, 10}, {20, 10}, {0, 20}, {10, 20}, {20, 20}};
    const std::array<GxSprite*, 9> parts = partsOf(s);
    for (size_t i = 0; i < parts.size(); ++i) {
        SCOPED_TRACE(kPartNames[i]);
        GxSprite* part = parts[i];
        ASSERT_NE(part, nullptr);
        const GxRect r = rectOf(part);
        EXPECT_TRUE(r.equals(GxRect(origins[i].x, origins[i].y, 10, 10)))
            << r.origin.x << ", " << r.origin.y << " " << r.size.width << " x " << r.size.height;
        EXPECT_EQ(part->getParent(), s->getBatchNode());
    }
    // Besides the position checks, these pin down the z-orders and tags that the parts get: centre
    // z 0, tag 0; top tag 1; bottom-left z 2, tag 8.
    EXPECT_EQ(s->getCentre()->getZOrder(), 0);
    EXPECT_EQ(s->getCentre()->getTag(), 0);
    EXPECT_EQ(s->getTop()->getTag(), 1);
    EXPECT_EQ(s->getBottomLeft()->getZOrder(), 2);
    EXPECT_EQ(s->getBottomLeft()->getTag(), 8);
}

TEST_F(Scale9Test, ContentSizePlacesAndScalesTheParts)
{
    struct Placed {
        GxPoint position;
        float scaleX, scaleY;
    };
    struct Case {
        const char* what;
        GxSize size;
        Placed parts[9];  // in the order of kPartNames
    };
    // Positions are in node coordinates with y up, so the top row sits at height - 10. For 100 x
    // 50 the centre spans 100 - 2 * 10 = 80 by 50 - 2 * 10 = 30, hence scales 8 and 3, and the
    // right column starts at 100 - 10 = 90.
    const Case cases[] = {
        {"source size: edge to edge",
         {30, 30},
         {{{0, 20}, 1, 1},
          {{10, 20}, 1, 1},
          {{20, 20}, 1, 1},
          {{0, 10}, 1, 1},
          {{10, 10}, 1, 1},
          {{20, 10}, 1, 1},
          {{0, 0}, 1, 1},
          {{10, 0}, 1, 1},
          {{20, 0}, 1, 1}}},
        {"100 x 50",
         {100, 50},
         {{{0, 40}, 1, 1},
          {{10, 40}, 8, 1},
          {{90, 40}, 1, 1},
          {{0, 10}, 1, 3},
          {{10, 10}, 8, 3},
          {{90, 10}, 1, 3},
          {{0, 0}, 1, 1},
          {{10, 0}, 8, 1},
          {{90, 0}, 1, 1}}},
    };
    GxScale9Sprite* s = fromTexture(grid(), GxRect(0, 0, 30, 30));
    ASSERT_NE(s, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s->setPreferredSize(c.size);
        EXPECT_EQ(s->getPreferredSize().width, c.size.width);
        // Placement happens on the draw, so positions and scales are read only after it.
        layOut(s);
        const std::array<GxSprite*, 9> parts = partsOf(s);
        for (size_t i = 0; i < parts.size(); ++i) {
            SCOPED_TRACE(kPartNames[i]);
            GxSprite* part = parts[i];
            EXPECT_EQ(part->getPosition().x, c.parts[i].position.x);
            EXPECT_EQ(part->getPosition().y, c.parts[i].position.y);
            EXPECT_EQ(part->getScaleX(), c.parts[i].scaleX);
            EXPECT_EQ(part->getScaleY(), c.parts[i].scaleY);
            // Each part keeps its 10-point size and is stretched by scale alone; anchor 0 makes
            // its position its bottom-left corner.
            EXPECT_EQ(part->getContentSize().width, 10.0f);
            EXPECT_EQ(part->getAnchorPoint().x, 0.0f);
        }
    }
}

TEST_F(Scale9Test, PartsDrawInPlace)
{
    GxScale9Sprite* s = fromTexture(grid(), GxRect(0, 0, 30, 30));
    ASSERT_NE(s, nullptr);
    // 60 x 44 centred in the window: x 2..62, y 10..54.
    s->setContentSize(GxSize(60, 44));
    s->setPosition(GxPoint(32, 32));
    draw(s);
    struct Probe {
        int x, y, column, row;
    };
    // Window y grows upward, so row 0 is probed at y 49 (band 44..54). The corners are 10 wide, so
    // the centre covers x 12..52, y 20..44; (13, 22) lies just inside its lower-left corner.
    const Probe probes[] = {
        {7, 49, 0, 0},  {32, 49, 1, 0}, {57, 49, 2, 0}, {7, 32, 0, 1},  {32, 32, 1, 1},
        {57, 32, 2, 1}, {7, 15, 0, 2},  {32, 15, 1, 2}, {57, 15, 2, 2}, {13, 22, 1, 1},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(std::to_string(p.x) + ", " + std::to_string(p.y));
        const Rgba got = pixel(p.x, p.y);
        EXPECT_TRUE(widgettest::near(got, cellColour(p.column, p.row))) << nodetest::str(got);
    }
    // Points left of x 2 and above y 54 lie outside the sprite, and their alpha is 0.
    EXPECT_EQ(pixel(1, 32)[3], 0);
    EXPECT_EQ(pixel(32, 55)[3], 0);
}

TEST_F(Scale9Test, AZeroRectangleTakesTheWholeTexture)
{
    writePlain("plain.png", 24, 12, {255, 255, 255, 255});
    GxScale9Sprite* fromFile = GxScale9Sprite::create("plain.png");
    ASSERT_NE(fromFile, nullptr);
    // An empty rectangle takes the whole 24 x 12 texture, as loading the file does.
    GxScale9Sprite* fromFrame = fromTexture(plain(24, 12, {255, 255, 255, 255}), GxRect());
    ASSERT_NE(fromFrame, nullptr);
    for (GxScale9Sprite* s : {fromFile, fromFrame}) {
        EXPECT_EQ(s->getSourceSize().width, 24.0f);
        EXPECT_EQ(s->getSourceSize().height, 12.0f);
        // Thirds of 24 and 12 are 8 and 4, so the bottom-right cell starts at (16, 8).
        EXPECT_TRUE(rectOf(s->getBottomRight()).equals(GxRect(16, 8, 8, 4)));
    }
}

TEST_F(Scale9Test, InsetsRecutAndAllZeroReturnsToThirds)
{
    GxScale9Sprite* s = fromTexture(grid(), GxRect(0, 0, 30, 30));
    ASSERT_NE(s, nullptr);
    // The size is set before the insets so that the check after the re-cut shows it was kept.
    s->setContentSize(GxSize(90, 60));
    GxSprite* before = s->getCentre();
    s->setInsetLeft(4);
    s->setInsetTop(6);
    s->setInsetRight(2);
    s->setInsetBottom(8);
    // A re-cut makes new part sprites; pointers taken before it no longer name the current parts.
    EXPECT_NE(s->getCentre(), before);
    // The cap rectangle is (left, top, 30 - 4 - 2, 30 - 6 - 8) = (4, 6, 24, 16).
    EXPECT_TRUE(s->getCapInsets().equals(GxRect(4, 6, 24, 16)));
    EXPECT_TRUE(rectOf(s->getTopLeft()).equals(GxRect(0, 0, 4, 6)));
    EXPECT_TRUE(rectOf(s->getCentre()).equals(GxRect(4, 6, 24, 16)));
    // The bottom-right part starts at (30 - 2, 30 - 8) = (28, 22) and spans the right and bottom
    // insets, 2 x 8.
    EXPECT_TRUE(rectOf(s->getBottomRight()).equals(GxRect(28, 22, 2, 8)));
    // The content size set before stays.
    EXPECT_EQ(s->getContentSize().width, 90.0f);
    // Calls each setter through a member pointer; all four at zero leave an empty cap rectangle,
    // which cuts in thirds again.
    for (auto set : {&GxScale9Sprite::setInsetLeft, &GxScale9Sprite::setInsetTop, &GxScale9Sprite::setInsetRight,
                     &GxScale9Sprite::setInsetBottom})
        (s->*set)(0);
    EXPECT_TRUE(s->getCapInsets().equals(GxRect()));
    EXPECT_TRUE(rectOf(s->getCentre()).equals(GxRect(10, 10, 10, 10)));
    EXPECT_TRUE(rectOf(s->getTopRight()).equals(GxRect(20, 0, 10, 10)));
}

TEST_F(Scale9Test, ARecutKeepsOpacityAndColour)
{
    GxScale9Sprite* s = fromTexture(grid(), GxRect(0, 0, 30, 30));
    ASSERT_NE(s, nullptr);
    // Opacity and colour are set before setInsetLeft(3) re-cuts, so the checks show that the new
    // parts inherit them (green 0 from the red colour).
    s->setOpacity(100);
    s->setColor({255, 0, 0});
    s->setInsetLeft(3);
    EXPECT_EQ(s->getOpacity(), 100);
    for (GxSprite* part : partsOf(s)) {
        EXPECT_EQ(part->getOpacity(), 100);
        EXPECT_EQ(part->getColor().g, 0);
    }
    // A sprite cut once starts opaque and white.
    GxScale9Sprite* fresh = fromTexture(grid(), GxRect(0, 0, 30, 30));
    // A single cut leaves the parts at full opacity, so the 100 above comes from the re-cut and
    // not from a default.
    EXPECT_EQ(fresh->getCentre()->getOpacity(), 255);
}

TEST_F(Scale9Test, ARotatedFrameIsCutInTheTurnedRectangle)
{
    // Shown 30 x 12, stored turned at (2, 4) in the texture; thirds of 10 x 4.
    const GxRect r(2, 4, 30, 12);
    // A plain white 64 x 64 texture: only the rectangles matter here, not the pixels.
    GxScale9Sprite* s = fromTexture(plain(64, 64, {255, 255, 255, 255}), r, true);
    ASSERT_NE(s, nullptr);
    // Cut bounds in the shown, unturned 30 x 12 frame, row by row from the top.
    const GxRect bounds[] = {{0, 0, 10, 4}, {10, 0, 10, 4}, {20, 0, 10, 4}, {0, 4, 10, 4},  {10, 4, 10, 4},
                             {20, 4, 10, 4}, {0, 8, 10, 4}, {10, 8, 10, 4}, {20, 8, 10, 4}};
    const std::array<GxSprite*, 9> parts = partsOf(s);
    for (size_t i = 0; i < parts.size(); ++i) {
        SCOPED_TRACE(kPartNames[i]);
        GxSprite* part = parts[i];
        EXPECT_TRUE(part->isTextureRectRotated());
        const GxRect got = rectOf(part);
        // (x, y) of a bound goes to (r.x + r.height - y, r.y + x); the box of the turned bound.
        EXPECT_NEAR(got.origin.x, r.origin.x + r.size.height - bounds[i].origin.y - bounds[i].size.height, 1e-4);
        EXPECT_NEAR(got.origin.y, r.origin.y + bounds[i].origin.x, 1e-4);
        EXPECT_EQ(got.size.width, bounds[i].size.width);
        EXPECT_EQ(got.size.height, bounds[i].size.height);
    }
    // Inset values of a turned rectangle are turned too.
    s->setInsetLeft(5);
    s->setInsetBottom(1);
    // The origin comes out as (bottom, left) = (1, 5), while the size stays 30 - 5 by 12 - 1.
    EXPECT_TRUE(s->getCapInsets().equals(GxRect(1, 5, 25, 11)));
}

TEST_F(Scale9Test, SpritesWithoutAPictureAreRefused)
{
    // A missing file, a missing frame name and a null frame each give null instead of a sprite.
    EXPECT_EQ(GxScale9Sprite::create("missing.png"), nullptr);
    EXPECT_EQ(GxScale9Sprite::create("missing.png", GxRect(0, 0, 4, 4)), nullptr);
    EXPECT_EQ(GxScale9Sprite::createWithSpriteFrame(nullptr), nullptr);
    EXPECT_EQ(GxScale9Sprite::createWithSpriteFrameName("missing.png"), nullptr);
    // The empty sprite has no parts and still takes sizes.
    GxScale9Sprite* empty = GxScale9Sprite::create();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getCentre(), nullptr);
    // Sizing, setting insets and drawing all run on the empty sprite, and its content size follows
    // the preferred size.
    empty->setPreferredSize(GxSize(20, 10));
    empty->setCapInsets(GxRect(1, 1, 1, 1));
    draw(empty);
    EXPECT_EQ(empty->getContentSize().width, 20.0f);
}

}  // namespace
