// The atlas node on a 64 x 64 offscreen window: the item grid taken from the texture, the
// colour kept apart from its premultiplied form, the blend function chosen by the texture, and
// the tinted draw through the colour uniform.
#include <array>
#include <cstring>
#include <vector>

#include "engine/renderer/GxGLProgram.h"
#include "engine/renderer/GxTexture2D.h"
#include "engine/renderer/GxTextureAtlas.h"
#include "engine/scene/GxAtlasNode.h"
#include "tests/engine/renderer/textures/GLFixture.h"

namespace {

using g2d::GxAtlasNode;

// A white texture of the given size whose alpha flag a test chooses.
class WhiteTexture : public g2d::GxTexture2D {
public:
    WhiteTexture(unsigned int width, unsigned int height, bool premultiplied)
    {
        const std::vector<uint8_t> pixels(4u * width * height, 255);
        ok = initWithData(pixels.data(), g2d::kGxTexture2DPixelFormat_RGBA8888, width, height,
                          g2d::GxSize(static_cast<float>(width), static_cast<float>(height)));
        m_bHasPremultipliedAlpha = premultiplied;
    }
    bool ok = false;
};

class AtlasNodeTest : public gltest::GLTest {
protected:
    // A node over a new texture (the node keeps it through its atlas).
    static GxAtlasNode* node(unsigned int width, unsigned int height, bool premultiplied, unsigned int items = 4)
    {
        auto* texture = new WhiteTexture(width, height, premultiplied);
        EXPECT_TRUE(texture->ok);
        auto* n = new GxAtlasNode();
        EXPECT_TRUE(n->initWithTexture(texture, 16, 16, items));
        texture->release();
        n->autorelease();
        return n;
    }
    static void expectColor(const g2d::gxColor3B& got, int r, int g, int b)
    {
        EXPECT_EQ(got.r, r);
        EXPECT_EQ(got.g, g);
        EXPECT_EQ(got.b, b);
    }
    static void expectBlend(GxAtlasNode* n, GLenum src, GLenum dst)
    {
        EXPECT_EQ(n->getBlendFunc().src, src);
        EXPECT_EQ(n->getBlendFunc().dst, dst);
    }
};

TEST_F(AtlasNodeTest, ItemsPerRowAndColumnAreTruncated)
{
    struct Case {
        unsigned int width, height, perRow, perColumn;
    };
    for (const Case& c : {Case{256, 64, 16, 4}, Case{250, 64, 15, 4}, Case{15, 70, 0, 4}}) {
        SCOPED_TRACE(c.width);
        GxAtlasNode* n = node(c.width, c.height, false, 7);
        EXPECT_EQ(n->getItemsPerRow(), c.perRow);
        EXPECT_EQ(n->getItemsPerColumn(), c.perColumn);
        EXPECT_EQ(n->getItemWidth(), 16u);
        EXPECT_EQ(n->getQuadsToDraw(), 7u);
        EXPECT_EQ(n->getTextureAtlas()->getCapacity(), 7u);
    }
    // Items of width 0 make no grid instead of dividing by zero.
    auto* texture = new WhiteTexture(8, 8, false);
    auto* n = new GxAtlasNode();
    ASSERT_TRUE(n->initWithTexture(texture, 0, 0, 1));
    EXPECT_EQ(n->getItemsPerRow(), 0u);
    EXPECT_EQ(n->getItemsPerColumn(), 0u);
    n->release();
    texture->release();
}

TEST_F(AtlasNodeTest, PremultipliedAlphaKeepsTheColourApart)
{
    struct Case {
        const char* what;
        bool premultiplied;
        int shown[3];  // displayed colour after setColor (200, 100, 50) and setOpacity (128)
        GLenum src;
    };
    const Case cases[] = {
        {"premultiplied", true, {100, 50, 25}, GL_ONE},
        {"straight alpha", false, {200, 100, 50}, GL_SRC_ALPHA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GxAtlasNode* n = node(64, 64, c.premultiplied);
        EXPECT_EQ(n->isOpacityModifyRGB(), c.premultiplied);
        expectBlend(n, c.src, GL_ONE_MINUS_SRC_ALPHA);
        n->setColor({200, 100, 50});
        n->setOpacity(128);
        expectColor(n->getDisplayedColor(), c.shown[0], c.shown[1], c.shown[2]);
        expectColor(n->getColor(), 200, 100, 50);
        EXPECT_EQ(n->getDisplayedOpacity(), 128);

        // Premultiplication off: the colour as set becomes the real colour again.
        n->setOpacityModifyRGB(false);
        EXPECT_FALSE(n->isOpacityModifyRGB());
        expectColor(n->getColor(), 200, 100, 50);
        expectColor(n->getDisplayedColor(), 200, 100, 50);
    }
}

TEST_F(AtlasNodeTest, UpdateAtlasValuesChangesNothing)
{
    GxAtlasNode* n = node(64, 64, true, 3);
    n->setColor({10, 20, 30});
    g2d::GxTextureAtlas* atlas = n->getTextureAtlas();
    n->updateAtlasValues();
    EXPECT_EQ(n->getTextureAtlas(), atlas);
    EXPECT_EQ(atlas->getTotalQuads(), 0u);
    EXPECT_EQ(n->getQuadsToDraw(), 3u);
    expectColor(n->getColor(), 10, 20, 30);
    // Nothing to draw: no draw call.
    const uint32_t draws = g2d::g_drawCallCount;
    n->setQuadsToDraw(0);
    n->visit();
    EXPECT_EQ(g2d::g_drawCallCount, draws);
}

TEST_F(AtlasNodeTest, DrawsItsQuadsTintedThroughTheColourUniform)
{
    GxAtlasNode* n = node(1, 1, false, 2);
    EXPECT_EQ(n->getShaderProgram(),
              g2d::GxShaderCache::sharedShaderCache()->programForKey("ShaderPositionTexture_uColor"));
    EXPECT_GE(n->getUniformColor(), 0);
    // One quad over [0, 16] x [0, 16]; the second slot stays empty and draws nothing.
    g2d::_gxTexturedQuad q;
    std::memset(&q, 0, sizeof q);
    const float xs[4] = {0, 0, 16, 16}, ys[4] = {16, 0, 16, 0};
    g2d::_gxTexturedVertex* corners[4] = {&q.tl, &q.bl, &q.tr, &q.br};
    for (int i = 0; i < 4; ++i) {
        corners[i]->vertices = {xs[i], ys[i], 0};
        corners[i]->colors = {255, 255, 255, 255};
        corners[i]->texCoords = {0.5f, 0.5f};
    }
    n->getTextureAtlas()->updateQuad(&q, 0);
    n->setColor({255, 128, 0});

    const uint32_t draws = g2d::g_drawCallCount;
    n->visit();
    EXPECT_EQ(g2d::g_drawCallCount, draws + 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const std::array<uint8_t, 4> inside = pixel(8, 8);
    EXPECT_EQ(inside[0], 255);
    EXPECT_NEAR(inside[1], 128, 1);
    EXPECT_EQ(inside[2], 0);
    EXPECT_EQ(pixel(24, 8)[3], 0) << "outside the quad";

    // A new colour reaches the uniform on the next draw.
    n->setColor({0, 0, 255});
    n->visit();
    EXPECT_EQ(pixel(8, 8), (std::array<uint8_t, 4>{0, 0, 255, 255}));
}

TEST_F(AtlasNodeTest, AMissingTileImageGivesNoNode)
{
    EXPECT_EQ(GxAtlasNode::create("no/such/tiles.png", 16, 16, 4), nullptr);
}

}  // namespace
