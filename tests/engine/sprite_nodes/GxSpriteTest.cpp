// Sprites: quads and texture coordinates (flips, frames turned in the sheet, trim offsets), blend
// and vertex colours from the texture's alpha, creation that refuses what it cannot show, the
// flip actions, and a standalone sprite drawn into the offscreen context.
#include <array>
#include <vector>

#include "engine/actions/GxFlipX.h"
#include "engine/actions/GxFlipY.h"
#include "engine/sprite_nodes/GxSprite.h"
#include "engine/sprite_nodes/GxSpriteBatchNode.h"
#include "engine/sprite_nodes/GxSpriteFrame.h"
#include "tests/engine/sprite_nodes/SpriteTestSupport.h"

using g2d::GxPoint;
using g2d::GxRect;
using g2d::GxSize;
using g2d::GxSprite;
using g2d::GxSpriteFrame;
using namespace spritetest;

namespace {

// u, v of the corners in the order TL, BL, TR, BR.
using UV = std::array<float, 8>;
UV uvOf(const g2d::_gxTexturedQuad& q)
{
    return {q.tl.texCoords.u, q.tl.texCoords.v, q.bl.texCoords.u, q.bl.texCoords.v,
            q.tr.texCoords.u, q.tr.texCoords.v, q.br.texCoords.u, q.br.texCoords.v};
}
// x, y of the corners in the order TL, BL, TR, BR.
using XY = std::array<float, 8>;
XY xyOf(const g2d::_gxTexturedQuad& q)
{
    return {q.tl.vertices.x, q.tl.vertices.y, q.bl.vertices.x, q.bl.vertices.y,
            q.tr.vertices.x, q.tr.vertices.y, q.br.vertices.x, q.br.vertices.y};
}
void expectNear(const std::array<float, 8>& got, const std::array<float, 8>& want)
{
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(got[i], want[i], 1e-6f) << "element " << i;
}

TEST_F(SpriteTest, TextureCoordinatesFollowFlipsAndRotation)
{
    // 64 x 32 pixels; the rect (8, 4, 16, 8).
    g2d::GxTexture2D* tex = plainTexture(64, 32);
    const float l = 8 / 64.f, r = 24 / 64.f, t = 4 / 32.f, b = 12 / 32.f;
    // Turned: the width runs along v, the height along u.
    const float rl = 8 / 64.f, rr = 16 / 64.f, rt = 4 / 32.f, rb = 20 / 32.f;
    struct Case {
        bool rotated, flipX, flipY;
        UV uv;
    } cases[] = {
        {false, false, false, {l, t, l, b, r, t, r, b}},
        {false, true, false, {r, t, r, b, l, t, l, b}},
        {false, false, true, {l, b, l, t, r, b, r, t}},
        {false, true, true, {r, b, r, t, l, b, l, t}},
        {true, false, false, {rr, rt, rl, rt, rr, rb, rl, rb}},
        {true, true, false, {rr, rb, rl, rb, rr, rt, rl, rt}},
        {true, false, true, {rl, rt, rr, rt, rl, rb, rr, rb}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rotated " << c.rotated << " flipX " << c.flipX << " flipY " << c.flipY);
        GxSprite* s = new GxSprite();
        ASSERT_TRUE(s->initWithTextureRectRotated(tex, GxRect(8, 4, 16, 8), c.rotated));
        s->setFlipX(c.flipX);
        s->setFlipX(c.flipX);  // the second call changes nothing
        s->setFlipY(c.flipY);
        expectNear(uvOf(s->getQuad()), c.uv);
        // Flipping back restores the unflipped coordinates.
        s->setFlipX(false);
        s->setFlipY(false);
        expectNear(uvOf(s->getQuad()), c.rotated ? cases[4].uv : cases[0].uv);
        s->release();
    }
    // Rectangles are in points: at content scale 2 the same texels take half the numbers.
    g2d::GxDirector::sharedDirector()->setContentScaleFactor(2.0f);
    GxSprite* hd = new GxSprite();
    ASSERT_TRUE(hd->initWithTextureRect(tex, GxRect(4, 2, 8, 4)));
    expectNear(uvOf(hd->getQuad()), cases[0].uv);
    hd->release();
}

TEST_F(SpriteTest, TrimOffsetPlacesTheQuadAndFlipXNegatesIt)
{
    g2d::GxTexture2D* tex = plainTexture(128, 128);
    GxSpriteFrame* trimmed =
        GxSpriteFrame::createWithTexture(tex, GxRect(0, 0, 60, 40), false, GxPoint(5, -3), GxSize(100, 100));
    GxSprite* s = GxSprite::createWithSpriteFrame(trimmed);
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(s->getContentSize().width, 100);
    expectNear(xyOf(s->getQuad()), {25, 67, 25, 27, 85, 67, 85, 27});
    s->setFlipX(true);
    expectNear(xyOf(s->getQuad()), {15, 67, 15, 27, 75, 67, 75, 27});
    s->setFlipY(true);
    expectNear(xyOf(s->getQuad()), {15, 73, 15, 33, 75, 73, 75, 33});

    GxSpriteFrame* whole = GxSpriteFrame::createWithTexture(tex, GxRect(0, 0, 60, 40), false, GxPoint(), GxSize(60, 40));
    GxSprite* u = GxSprite::createWithSpriteFrame(whole);
    expectNear(xyOf(u->getQuad()), {0, 40, 0, 0, 60, 40, 60, 0});
    EXPECT_TRUE(u->isFrameDisplayed(whole));
    EXPECT_FALSE(u->isFrameDisplayed(trimmed));
    // The frame a sprite reports shows the same thing.
    EXPECT_TRUE(s->isFrameDisplayed(s->displayFrame()));
}

TEST_F(SpriteTest, BlendAndVertexColoursFollowTheTexturesAlpha)
{
    struct Case {
        bool premultiplied;
        GLenum src;
        std::array<uint8_t, 4> colour;
    } cases[] = {
        {true, GL_ONE, {100, 50, 25, 128}},
        {false, GL_SRC_ALPHA, {200, 100, 50, 128}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.premultiplied);
        GxSprite* s = GxSprite::createWithTexture(plainTexture(4, 4, c.premultiplied));
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getBlendFunc().src, c.src);
        EXPECT_EQ(s->getBlendFunc().dst, static_cast<GLenum>(GL_ONE_MINUS_SRC_ALPHA));
        EXPECT_EQ(s->isOpacityModifyRGB(), c.premultiplied);
        s->setColor({200, 100, 50});
        s->setOpacity(128);
        const g2d::_gxTexturedQuad q = s->getQuad();
        for (const g2d::_gxTexturedVertex* v : {&q.tl, &q.bl, &q.tr, &q.br}) {
            EXPECT_EQ(v->colors.r, c.colour[0]);
            EXPECT_EQ(v->colors.g, c.colour[1]);
            EXPECT_EQ(v->colors.b, c.colour[2]);
            EXPECT_EQ(v->colors.a, c.colour[3]);
        }
    }
    // Without texture: premultiplying blend, a white quad of no size.
    GxSprite* bare = new GxSprite();
    ASSERT_TRUE(bare->init());
    EXPECT_EQ(bare->getBlendFunc().src, static_cast<GLenum>(GL_ONE));
    EXPECT_TRUE(bare->isOpacityModifyRGB());
    EXPECT_EQ(bare->getQuad().tr.colors.g, 255);
    EXPECT_FLOAT_EQ(bare->getQuad().tr.vertices.x, 0);
    bare->release();
}

TEST_F(SpriteTest, SetTextureRecomputesNothingWhenBatchedOrUnchanged)
{
    g2d::GxTexture2D* plain = plainTexture(8, 8, false);
    g2d::GxTexture2D* premultiplied = plainTexture(8, 8, true);
    const g2d::_gxBlendFunc custom = {GL_ZERO, GL_ONE};

    GxSprite* alone = GxSprite::createWithTexture(plain);
    alone->setBlendFunc(custom);
    alone->setTexture(plain);
    EXPECT_EQ(alone->getBlendFunc().src, custom.src);

    g2d::GxSpriteBatchNode* batch = g2d::GxSpriteBatchNode::createWithTexture(plain, 0);
    GxSprite* batched = GxSprite::createWithTexture(plain);
    batch->addChild(batched);
    batched->setBlendFunc(custom);
    batched->setTexture(premultiplied);
    EXPECT_EQ(batched->getTexture(), plain);
    EXPECT_EQ(batched->getBlendFunc().src, custom.src);
    EXPECT_FALSE(batched->isOpacityModifyRGB());

    // Standalone with another texture, the blend follows it.
    alone->setTexture(premultiplied);
    EXPECT_EQ(alone->getBlendFunc().src, static_cast<GLenum>(GL_ONE));
}

TEST_F(SpriteTest, CreationRefusesWhatItCannotShowAndResolvesAliases)
{
    EXPECT_EQ(GxSprite::createWithTexture(nullptr), nullptr);
    EXPECT_EQ(GxSprite::createWithFile(dir.file("missing.png").c_str()), nullptr);
    EXPECT_EQ(GxSprite::createWithSpriteFrame(nullptr), nullptr);
    EXPECT_EQ(GxSprite::createWithSpriteFrameName("unknown"), nullptr);
    GxSprite* s = new GxSprite();
    EXPECT_FALSE(s->initWithSpriteFrameName("unknown"));
    s->release();

    writePng("sheet.png", 32, 32);
    writePlist("sheet.plist", key("frames") +
                                  dict(key("hero") + dict(entry("textureRect", "{{2,4},{8,6}}") +
                                                          entry("spriteSize", "{8,6}") +
                                                          entry("spriteSourceSize", "{8,6}") +
                                                          key("aliases") + array(str("player")))) +
                                  key("metadata") + dict(entry("format", "3") + entry("textureFileName", "sheet.png")));
    g2d::GxSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(dir.file("sheet.plist").c_str());
    GxSprite* byAlias = GxSprite::createWithSpriteFrameName("player");
    ASSERT_NE(byAlias, nullptr);
    EXPECT_TRUE(byAlias->isFrameDisplayed(g2d::GxSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("hero")));

    GxSprite* fromFile = GxSprite::createWithFile(dir.file("sheet.png").c_str());
    ASSERT_NE(fromFile, nullptr);
    EXPECT_FLOAT_EQ(fromFile->getContentSize().width, 32);
}

TEST_F(SpriteTest, FlipActionsFlipASpriteTarget)
{
    GxSprite* s = GxSprite::createWithTexture(plainTexture(16, 16));
    const UV plain = uvOf(s->getQuad());
    g2d::GxFlipX* flipX = g2d::GxFlipX::create(true);
    flipX->startWithTarget(s);
    flipX->update(1.0f);
    const UV flipped = uvOf(s->getQuad());
    EXPECT_FLOAT_EQ(flipped[0], plain[4]);  // top-left u is the old top-right u
    g2d::GxFlipY* flipY = g2d::GxFlipY::create(true);
    flipY->startWithTarget(s);
    flipY->update(1.0f);
    EXPECT_FLOAT_EQ(uvOf(s->getQuad())[1], plain[3]);  // top-left v is the old bottom-left v
}

// A 8 x 8 texture of four quadrants: red top left, green top right, blue bottom left, white
// bottom right, drawn 4 times larger around the window's centre.
class SpriteDrawTest : public SpriteTest {
protected:
    GxSprite* quadrantSprite(bool rotated)
    {
        g2d::GxTexture2D* tex = texture(8, 8, [](int x, int y) {
            if (y < 4) return x < 4 ? Rgba{255, 0, 0, 255} : Rgba{0, 255, 0, 255};
            return x < 4 ? Rgba{0, 0, 255, 255} : Rgba{255, 255, 255, 255};
        });
        GxSprite* s = new GxSprite();
        EXPECT_TRUE(s->initWithTextureRectRotated(tex, GxRect(0, 0, 8, 8), rotated));
        s->autorelease();
        s->setPosition(GxPoint(32, 32));
        s->setScale(4);
        return s;
    }
    // The colours at the upper left, upper right, lower left and lower right of the sprite.
    static std::array<Rgba, 4> corners()
    {
        return {pixel(24, 40), pixel(40, 40), pixel(24, 24), pixel(40, 24)};
    }
};

TEST_F(SpriteDrawTest, StandaloneSpriteShowsItsPictureFlippedAndTurned)
{
    const Rgba red = {255, 0, 0, 255}, green = {0, 255, 0, 255}, blue = {0, 0, 255, 255},
               white = {255, 255, 255, 255};
    struct Case {
        const char* what;
        bool rotated, flipX, flipY;
        std::array<Rgba, 4> expected;
    } cases[] = {
        {"plain", false, false, false, {red, green, blue, white}},
        {"flip x", false, true, false, {green, red, white, blue}},
        {"flip y", false, false, true, {blue, white, red, green}},
        // Stored turned in the texture: its top-left texel ends at the sprite's lower left.
        {"turned", true, false, false, {green, white, red, blue}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        glClear(GL_COLOR_BUFFER_BIT);
        GxSprite* s = quadrantSprite(c.rotated);
        s->setFlipX(c.flipX);
        s->setFlipY(c.flipY);
        const uint32_t before = g2d::g_drawCallCount;
        s->visit();
        EXPECT_EQ(g2d::g_drawCallCount - before, 1u);
        EXPECT_EQ(corners(), c.expected);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    // Outside the sprite nothing is drawn.
    EXPECT_EQ(pixel(4, 4)[3], 0);
}

}  // namespace
