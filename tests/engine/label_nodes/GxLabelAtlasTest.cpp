// The character-map label: cells picked by byte, quads in points and texture coordinates in
// pixels of the image, the atlas that only grows, and one label drawn offscreen.
#include <string>

#include "engine/label_nodes/GxLabelAtlas.h"
#include "engine/renderer/GxTextureAtlas.h"
#include "tests/engine/label_nodes/LabelTestSupport.h"

namespace {

using g2d::GxLabelAtlas;

class LabelAtlasTest : public labeltest::LabelTest {
protected:
    // A w x h map whose cell `ink` (16 x 24 pixels, 10 to a row) is opaque white, the rest clear.
    std::string writeMap(const std::string& name, int w, int h, int ink = 1)
    {
        imgtest::Picture p;
        p.width = w;
        p.height = h;
        p.rgba.assign(size_t(w) * h * 4, 0);
        for (int y = (ink / 10) * 24; y < (ink / 10 + 1) * 24 && y < h; ++y)
            for (int x = (ink % 10) * 16; x < (ink % 10 + 1) * 16 && x < w; ++x)
                for (int k = 0; k < 4; ++k)
                    p.rgba[(size_t(y) * w + x) * 4 + k] = 255;
        const std::vector<uint8_t> bytes = imgtest::encodePNG(p, true);
        EXPECT_TRUE(vytest::writeFile(dir.file(name), bytes.data(), bytes.size()));
        return name;
    }
    GxLabelAtlas* label(const char* text, const std::string& map)
    {
        auto* l = new GxLabelAtlas();
        EXPECT_TRUE(l->initWithStringAndCharMapFile(text, map.c_str(), 16, 24, '0'));
        l->autorelease();
        return l;
    }
    static const g2d::_gxTexturedQuad& quad(GxLabelAtlas* l, int i) { return l->getTextureAtlas()->getQuads()[i]; }
    // Quad i: its left edge in points and the texture rectangle it shows.
    static void expectQuad(GxLabelAtlas* l, int i, float x, float left, float top, float right, float bottom)
    {
        SCOPED_TRACE(testing::Message() << "quad " << i);
        const g2d::_gxTexturedQuad& q = quad(l, i);
        EXPECT_FLOAT_EQ(q.tl.vertices.x, x);
        EXPECT_FLOAT_EQ(q.tl.vertices.y, 24);
        EXPECT_FLOAT_EQ(q.br.vertices.x, x + 16);
        EXPECT_FLOAT_EQ(q.br.vertices.y, 0);
        EXPECT_FLOAT_EQ(q.tl.texCoords.u, left);
        EXPECT_FLOAT_EQ(q.tl.texCoords.v, top);
        EXPECT_FLOAT_EQ(q.br.texCoords.u, right);
        EXPECT_FLOAT_EQ(q.br.texCoords.v, bottom);
        EXPECT_EQ(q.bl.colors.a, 255);
    }
};

TEST_F(LabelAtlasTest, DigitsPickTheirCells)
{
    GxLabelAtlas* l = label("12", writeMap("digits.png", 160, 48));
    EXPECT_EQ(l->getItemsPerRow(), 10u);
    EXPECT_FLOAT_EQ(l->getContentSize().width, 32);
    EXPECT_FLOAT_EQ(l->getContentSize().height, 24);
    EXPECT_EQ(l->getQuadsToDraw(), 2u);
    expectQuad(l, 0, 0, 0.1f, 0, 0.2f, 0.5f);
    expectQuad(l, 1, 16, 0.2f, 0, 0.3f, 0.5f);
    EXPECT_STREQ(l->getString(), "12");
}

TEST_F(LabelAtlasTest, ContentScaleTwoCutsCellsInPixelsAndPlacesQuadsInPoints)
{
    g2d::GxDirector::sharedDirector()->setContentScaleFactor(2.0f);
    GxLabelAtlas* l = label("12", writeMap("digits@2.png", 320, 96));
    EXPECT_EQ(l->getItemsPerRow(), 10u);
    // Cells of 32 x 48 pixels in a 320 x 96 image.
    expectQuad(l, 0, 0, 0.1f, 0, 0.2f, 0.5f);
    expectQuad(l, 1, 16, 0.2f, 0, 0.3f, 0.5f);
    EXPECT_FLOAT_EQ(l->getContentSize().width, 32);
}

TEST_F(LabelAtlasTest, ShorterTextDrawsFewerQuadsAndKeepsTheCapacity)
{
    GxLabelAtlas* l = label("1234", writeMap("digits.png", 160, 48));
    EXPECT_EQ(l->getTextureAtlas()->getCapacity(), 4u);
    l->setString("9");
    EXPECT_EQ(l->getQuadsToDraw(), 1u);
    EXPECT_EQ(l->getTextureAtlas()->getCapacity(), 4u);
    EXPECT_FLOAT_EQ(l->getContentSize().width, 16);
    expectQuad(l, 0, 0, 0.9f, 0, 1.0f, 0.5f);
    l->setString("123456");
    EXPECT_EQ(l->getTextureAtlas()->getCapacity(), 6u);
    EXPECT_EQ(l->getQuadsToDraw(), 6u);
    expectQuad(l, 5, 80, 0.6f, 0, 0.7f, 0.5f);
}

TEST_F(LabelAtlasTest, MultiByteTextIsDrawnByteByByte)
{
    // "é" is 0xC3 0xA9: 0xC3 - '0' = 147 (row 14, column 7), 0xA9 - '0' = 121 (row 12, column 1).
    GxLabelAtlas* l = label("\xC3\xA9", writeMap("digits.png", 160, 48));
    EXPECT_EQ(l->getQuadsToDraw(), 2u);
    EXPECT_FLOAT_EQ(l->getContentSize().width, 32);
    expectQuad(l, 0, 0, 0.7f, 7.0f, 0.8f, 7.5f);
    expectQuad(l, 1, 16, 0.1f, 6.0f, 0.2f, 6.5f);
    // A byte below the first character wraps around: '/' is cell 255.
    l->setString("/");
    expectQuad(l, 0, 0, 0.5f, 12.5f, 0.6f, 13.0f);
}

// An image narrower than one cell has no whole cell in a row; picking a cell divided by zero.
TEST_F(LabelAtlasTest, MapNarrowerThanACellDrawsWithoutFault)
{
    GxLabelAtlas* l = new GxLabelAtlas();
    ASSERT_TRUE(l->initWithStringAndCharMapFile("12", writeMap("narrow.png", 8, 48).c_str(), 16, 24, '0'));
    EXPECT_EQ(l->getItemsPerRow(), 0u);
    EXPECT_EQ(l->getQuadsToDraw(), 2u);
    l->visit();
    l->release();
    GxLabelAtlas* missing = new GxLabelAtlas();
    EXPECT_FALSE(missing->initWithStringAndCharMapFile("12", "absent.png", 16, 24, '0'));
    missing->release();
}

TEST_F(LabelAtlasTest, DrawnCellsLeaveInkWhereTheirQuadsLie)
{
    // Only cell 1 holds ink: "21" shows it in the second quad, at 16..32 points.
    GxLabelAtlas* l = label("21", writeMap("digits.png", 160, 48));
    l->setPosition(g2d::GxPoint(4, 4));
    l->visit();
    EXPECT_EQ(pixel(12, 16)[3], 0) << "cell 2 is clear";
    EXPECT_EQ(pixel(28, 16)[3], 255) << "cell 1";
    EXPECT_EQ(pixel(40, 16)[3], 0) << "after the text";
}

}  // namespace
