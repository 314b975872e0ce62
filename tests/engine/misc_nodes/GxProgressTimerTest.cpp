// Radial progress timer: the fan's entries and hit points for a run of percentages, clamping of
// the percentage and the midpoint, a repeated value that rebuilds nothing, texture coordinates
// of a turned sprite rectangle, and a half-full timer drawn into the offscreen context.
#include <vector>

#include "engine/misc_nodes/GxProgressTimer.h"
#include "engine/sprite_nodes/GxSprite.h"
#include "tests/engine/misc_nodes/OffscreenNodeFixture.h"

using g2d::GxPoint;
using g2d::GxProgressTimer;
using g2d::GxSprite;
using namespace nodetest;

namespace {

class ProgressTimerTest : public OffscreenNodeTest {
protected:
    void SetUp() override
    {
        OffscreenNodeTest::SetUp();
        sprite = GxSprite::createWithTexture(quadrants(32, 32));
        ASSERT_NE(sprite, nullptr);
        timer = GxProgressTimer::create(sprite);
        ASSERT_NE(timer, nullptr);
    }
    // The fan's positions in unit coordinates of the 32 x 32 sprite.
    std::vector<GxPoint> unitPositions() const
    {
        std::vector<GxPoint> out;
        const g2d::_gxTexturedVertex2D* v = timer->getVertexData();
        for (int i = 0; v && i < timer->getVertexCount(); ++i)
            out.push_back(GxPoint(v[i].vertices.x / 32, v[i].vertices.y / 32));
        return out;
    }
    GxSprite* sprite = nullptr;
    GxProgressTimer* timer = nullptr;
};

void expectPoints(const std::vector<GxPoint>& got, const std::vector<GxPoint>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-5f) << "entry " << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-5f) << "entry " << i;
    }
}

TEST_F(ProgressTimerTest, FanEntriesAndHitPointsForAPercentageRun)
{
    // A new timer has nothing to draw.
    EXPECT_EQ(timer->getVertexCount(), 0);
    EXPECT_EQ(timer->getVertexData(), nullptr);
    EXPECT_FLOAT_EQ(timer->getMidpoint().x, 0.5f);
    EXPECT_FLOAT_EQ(timer->getBarChangeRate().y, 1.0f);
    const GxPoint mid(0.5f, 0.5f), top(0.5f, 1), tr(1, 1), br(1, 0), bl(0, 0), tl(0, 1);
    const struct {
        float percentage;
        std::vector<GxPoint> fan;  // midpoint, 12 o'clock, corners passed, hit point
    } cases[] = {
        {25, {mid, top, tr, GxPoint(1, 0.5f)}},
        {50, {mid, top, tr, br, GxPoint(0.5f, 0)}},
        {100, {mid, top, tr, br, bl, tl, top}},
        {0, {mid, top, top}},
        {62.5f, {mid, top, tr, br, GxPoint(0, 0)}},
        {75, {mid, top, tr, br, bl, GxPoint(0, 0.5f)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "percentage " << c.percentage);
        timer->setPercentage(c.percentage);
        EXPECT_EQ(timer->getVertexCount(), int(c.fan.size()));
        expectPoints(unitPositions(), c.fan);
        // Texture coordinates follow the same unit points: u = x, v = 1 - y (the sprite's
        // first texture row is its top).
        const g2d::_gxTexturedVertex2D* v = timer->getVertexData();
        for (int i = 0; i < timer->getVertexCount(); ++i) {
            EXPECT_NEAR(v[i].texCoords.u, c.fan[i].x, 1e-5f) << i;
            EXPECT_NEAR(v[i].texCoords.v, 1 - c.fan[i].y, 1e-5f) << i;
        }
    }
}

TEST_F(ProgressTimerTest, PercentageAndMidpointAreClamped)
{
    const struct {
        float set, stored;
    } cases[] = {{150, 100}, {-5, 0}, {42, 42}};
    for (const auto& c : cases) {
        timer->setPercentage(c.set);
        EXPECT_FLOAT_EQ(timer->getPercentage(), c.stored) << c.set;
    }
    timer->setMidpoint(GxPoint(2, -1));
    EXPECT_FLOAT_EQ(timer->getMidpoint().x, 1);
    EXPECT_FLOAT_EQ(timer->getMidpoint().y, 0);
    // The bar change rate is stored as given.
    timer->setBarChangeRate(GxPoint(3, -2));
    EXPECT_FLOAT_EQ(timer->getBarChangeRate().x, 3);
    EXPECT_FLOAT_EQ(timer->getBarChangeRate().y, -2);
}

TEST_F(ProgressTimerTest, AnEqualPercentageRebuildsNothing)
{
    timer->setPercentage(100);
    EXPECT_EQ(timer->getVertexData()[0].colors.g, 255);
    // The fan takes the sprite's colour only when it is rebuilt.
    sprite->setColor(g2d::gxColor3B{255, 0, 255});
    timer->setPercentage(100);
    EXPECT_EQ(timer->getVertexData()[0].colors.g, 255);
    timer->setPercentage(99);
    EXPECT_EQ(timer->getVertexData()[0].colors.g, 0);
    EXPECT_EQ(timer->getVertexData()[6].colors.r, 255);
    // A new sprite drops the fan until the next change.
    GxSprite* other = GxSprite::createWithTexture(plain(16, 8, {1, 2, 3, 255}));
    timer->setSprite(other);
    EXPECT_EQ(timer->getVertexCount(), 0);
    EXPECT_FLOAT_EQ(timer->getContentSize().width, 16);
    EXPECT_FLOAT_EQ(timer->getContentSize().height, 8);
}

TEST_F(ProgressTimerTest, TurnedSpriteRectangleSwapsTextureCoordinates)
{
    GxSprite* turned = new GxSprite();
    ASSERT_TRUE(turned->initWithTextureRectRotated(quadrants(32, 32), g2d::GxRect(0, 0, 16, 8), true));
    timer->setSprite(turned);
    turned->release();
    timer->setPercentage(50);  // entries: mid, top, (1, 1), (1, 0), hit (0.5, 0)
    const g2d::_gxTexturedQuad q = turned->getQuad();
    const GxPoint unit[] = {{0.5f, 0.5f}, {0.5f, 1}, {1, 1}, {1, 0}, {0.5f, 0}};
    const g2d::_gxTexturedVertex2D* v = timer->getVertexData();
    ASSERT_EQ(timer->getVertexCount(), 5);
    for (int i = 0; i < 5; ++i) {
        // x runs along v and y along u in a turned rectangle.
        const float a = unit[i].y, b = unit[i].x;
        EXPECT_NEAR(v[i].texCoords.u, q.bl.texCoords.u * (1 - a) + q.tr.texCoords.u * a, 1e-6f) << i;
        EXPECT_NEAR(v[i].texCoords.v, q.bl.texCoords.v * (1 - b) + q.tr.texCoords.v * b, 1e-6f) << i;
        // Positions are not swapped.
        EXPECT_NEAR(v[i].vertices.x, q.bl.vertices.x * (1 - unit[i].x) + q.tr.vertices.x * unit[i].x, 1e-5f)
            << i;
    }
    // (1, 0) and (0, 1) differ, so a missing swap shows.
    EXPECT_NE(v[3].texCoords.u, q.bl.texCoords.u * 0 + q.tr.texCoords.u * 1);
}

TEST_F(ProgressTimerTest, HalfFullTimerShowsTheRightHalfOfItsSprite)
{
    timer->setPosition(GxPoint(32, 32));  // the sprite's 32 x 32 points at 16..48
    clearWindow();
    timer->visit();
    EXPECT_EQ(pixel(30, 30), (Rgba{0, 0, 0, 0}));  // nothing before the first percentage
    timer->setPercentage(50);
    clearWindow();
    const uint32_t calls = g2d::g_drawCallCount;
    timer->visit();
    EXPECT_EQ(g2d::g_drawCallCount - calls, 1u);
    // Right half: green above, white below; left half empty.
    EXPECT_EQ(pixel(40, 44), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(pixel(40, 20), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(pixel(34, 33), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(pixel(24, 44), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(pixel(24, 20), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(pixel(50, 32), (Rgba{0, 0, 0, 0}));
}

}  // namespace
