// The bitmap-font label as layout tables: glyph sprites, their tags and pen positions, line
// heights, kerning, wrapping and alignment, and one label drawn into the offscreen context.
#include <sys/stat.h>

#include <string>

#include "engine/base/GxArray.h"
#include "engine/label_nodes/GxLabelBMFont.h"
#include "engine/sprite_nodes/GxSprite.h"
#include "tests/engine/label_nodes/LabelTestSupport.h"

namespace {

using g2d::GxLabelBMFont;
using g2d::GxSprite;

// Glyphs in a 64 x 32 white image, line height 20: X, Y 10 wide advancing 10, Z 12 wide
// advancing 10, W 30 wide, space 0 wide advancing 5; Z is kerned -3 after Y.
const char* const kFont =
    "info face=\"Test\" size=20 bold=0 italic=0 padding=0,0,0,0 spacing=1,1\n"
    "common lineHeight=20 base=16 scaleW=64 scaleH=32 pages=1 packed=0\n"
    "page id=0 file=\"glyphs.png\"\n"
    "chars count=5\n"
    "char id=88 x=0 y=0 width=10 height=20 xoffset=0 yoffset=0 xadvance=10 page=0 chnl=15\n"
    "char id=89 x=10 y=0 width=10 height=20 xoffset=0 yoffset=0 xadvance=10 page=0 chnl=15\n"
    "char id=90 x=20 y=0 width=12 height=20 xoffset=0 yoffset=0 xadvance=10 page=0 chnl=15\n"
    "char id=87 x=32 y=0 width=30 height=20 xoffset=0 yoffset=0 xadvance=30 page=0 chnl=15\n"
    "char id=32 x=62 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=5 page=0 chnl=15\n"
    "kernings count=1\n"
    "kerning first=89 second=90 amount=-3\n";

struct Glyph {
    int tag;
    float x, y;  // position in points
};

class LabelBMFontTest : public labeltest::LabelTest {
protected:
    void SetUp() override
    {
        labeltest::LabelTest::SetUp();
        writeWhitePng("glyphs.png", 64, 32);
        write("test.fnt", kFont);
    }
    GxLabelBMFont* label(const char* text)
    {
        GxLabelBMFont* l = GxLabelBMFont::createWithFntFile(text, "test.fnt");
        EXPECT_NE(l, nullptr);
        return l;
    }
    static GxSprite* glyph(GxLabelBMFont* l, int tag) { return dynamic_cast<GxSprite*>(l->getChildByTag(tag)); }
    // The visible glyphs are exactly these.
    static void expectGlyphs(GxLabelBMFont* l, const std::vector<Glyph>& glyphs)
    {
        unsigned visible = 0;
        for (unsigned i = 0; i < l->getChildrenCount(); ++i)
            visible += static_cast<g2d::GxNode*>(l->getChildren()->objectAtIndex(i))->isVisible() ? 1 : 0;
        EXPECT_EQ(visible, glyphs.size());
        for (const Glyph& g : glyphs) {
            SCOPED_TRACE(testing::Message() << "tag " << g.tag);
            GxSprite* s = glyph(l, g.tag);
            ASSERT_NE(s, nullptr);
            EXPECT_TRUE(s->isVisible());
            EXPECT_FLOAT_EQ(s->getPosition().x, g.x);
            EXPECT_FLOAT_EQ(s->getPosition().y, g.y);
        }
    }
};

TEST_F(LabelBMFontTest, LinesPensKerningAndContentSize)
{
    struct Case {
        const char* text;
        float width, height;
        std::vector<Glyph> glyphs;
    };
    // Pen x + x offset + half the glyph width (+ kerning); pen y + line height - y offset - half
    // the glyph height. Z follows Y across the line feed, so it is kerned against it.
    const Case cases[] = {
        {"XY\nZ", 22, 40, {{0, 5, 30}, {1, 15, 30}, {3, 3, 10}}},
        {"XY\n", 20, 20, {{0, 5, 10}, {1, 15, 10}}},
        {"\nXY", 20, 40, {{1, 5, 10}, {2, 15, 10}}},
        // An undefined character leaves a gap in the tags and no advance.
        {"X?Y", 20, 20, {{0, 5, 10}, {2, 15, 10}}},
        // A last glyph 12 wide advancing 10 widens the label by 2.
        {"Z", 12, 20, {{0, 6, 10}}},
        {"YZ", 19, 20, {{0, 5, 10}, {1, 13, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        GxLabelBMFont* l = label(c.text);
        ASSERT_NE(l, nullptr);
        EXPECT_FLOAT_EQ(l->getContentSize().width, c.width);
        EXPECT_FLOAT_EQ(l->getContentSize().height, c.height);
        expectGlyphs(l, c.glyphs);
        EXPECT_STREQ(l->getString(), c.text);
    }
}

TEST_F(LabelBMFontTest, PositionsAreInPointsAtContentScaleTwo)
{
    g2d::GxDirector::sharedDirector()->setContentScaleFactor(2.0f);
    GxLabelBMFont* l = label("XY\nZ");
    ASSERT_NE(l, nullptr);
    EXPECT_FLOAT_EQ(l->getContentSize().width, 11);
    EXPECT_FLOAT_EQ(l->getContentSize().height, 20);
    expectGlyphs(l, {{0, 2.5f, 15}, {1, 7.5f, 15}, {3, 1.5f, 5}});
    EXPECT_FLOAT_EQ(glyph(l, 0)->getContentSize().width, 5);
}

TEST_F(LabelBMFontTest, WidthWrapsWholeWordsAndAlignmentShiftsLines)
{
    struct Case {
        const char* text;
        float width;
        int alignment;
        std::vector<Glyph> glyphs;
    };
    const Case cases[] = {
        // No width: never broken; alignment 0 never shifts.
        {"XX YY", 0, 0, {{0, 5, 10}, {1, 15, 10}, {2, 20, 20}, {3, 30, 10}, {4, 40, 10}}},
        {"XX YY", -1, 0, {{0, 5, 10}, {1, 15, 10}, {2, 20, 20}, {3, 30, 10}, {4, 40, 10}}},
        // The second word passes 25 points: it moves whole; the space is dropped.
        {"XX YY", 25, 0, {{0, 5, 30}, {1, 15, 30}, {3, 5, 10}, {4, 15, 10}}},
        // A line feed ends the line it is in; the next line starts with Z.
        {"XY\nZ", 100, 0, {{0, 5, 30}, {1, 15, 30}, {3, 3, 10}}},
        // A word longer than the width stays on its first line.
        {"XXXXX", 25, 0, {{0, 5, 10}, {1, 15, 10}, {2, 25, 10}, {3, 35, 10}, {4, 45, 10}}},
        // Right and centre: the short second line moves by 10 and 5.
        {"XX\nX", 0, 2, {{0, 5, 30}, {1, 15, 30}, {3, 15, 10}}},
        {"XX\nX", 0, 1, {{0, 5, 30}, {1, 15, 30}, {3, 10, 10}}},
        {"XX\nX", -1, 0, {{0, 5, 30}, {1, 15, 30}, {3, 5, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " width " << c.width << " alignment " << c.alignment);
        GxLabelBMFont* l = GxLabelBMFont::create(c.text, "test.fnt", c.width, c.alignment, g2d::GxPointZero);
        ASSERT_NE(l, nullptr);
        expectGlyphs(l, c.glyphs);
        EXPECT_STREQ(l->getString(), c.text) << "the text as set, not the wrapped one";
    }
}

// A glyph wider than the width, with line break without space, used to be broken before for
// ever; it now stands alone on its line and the next glyph starts a new one.
TEST_F(LabelBMFontTest, GlyphWiderThanTheWidthStandsAloneWithLineBreakWithoutSpace)
{
    struct Case {
        const char* text;
        std::vector<Glyph> glyphs;
    };
    const Case cases[] = {
        {"WX", {{0, 15, 30}, {2, 5, 10}}},
        {"XW", {{0, 5, 30}, {2, 15, 10}}},
        {"XXX", {{0, 5, 30}, {1, 15, 30}, {3, 5, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        GxLabelBMFont* l = label("");
        ASSERT_NE(l, nullptr);
        l->setWidth(25);
        l->setLineBreakWithoutSpace(true);
        l->setString(c.text);
        expectGlyphs(l, c.glyphs);
    }
}

TEST_F(LabelBMFontTest, EmptyTextHidesGlyphsAndKeepsTheSize)
{
    GxLabelBMFont* l = label("XYZ");
    ASSERT_NE(l, nullptr);
    const g2d::GxSize size = l->getContentSize();
    l->setString("");
    expectGlyphs(l, {});
    EXPECT_EQ(l->getChildrenCount(), 3u) << "sprites are kept for later texts";
    EXPECT_FLOAT_EQ(l->getContentSize().width, size.width);
    EXPECT_FLOAT_EQ(l->getContentSize().height, size.height);
    EXPECT_STREQ(l->getString(), "");
    l->setString("Y");
    expectGlyphs(l, {{0, 5, 10}});
    EXPECT_EQ(l->getChildrenCount(), 3u);
}

TEST_F(LabelBMFontTest, SameAnchorDoesNoLayoutWhileScaleAlwaysDoes)
{
    GxLabelBMFont* l = label("X");
    ASSERT_NE(l, nullptr);
    GxSprite* x = glyph(l, 0);
    ASSERT_NE(x, nullptr);
    x->setPosition(g2d::GxPoint(50, 50));
    l->setAnchorPoint(g2d::GxPoint(0.5f, 0.5f));
    EXPECT_FLOAT_EQ(x->getPosition().x, 50) << "the same anchor point lays nothing out";
    l->setScale(1.0f);
    EXPECT_FLOAT_EQ(x->getPosition().x, 5) << "a scale lays the text out again";
    x->setPosition(g2d::GxPoint(50, 50));
    l->setAnchorPoint(g2d::GxPoint(0, 0));
    EXPECT_FLOAT_EQ(x->getPosition().x, 5);
}

TEST_F(LabelBMFontTest, MissingDescriptionOrImageFailsCreation)
{
    EXPECT_EQ(GxLabelBMFont::createWithFntFile("X", "missing.fnt"), nullptr);
    write("noimage.fnt", "page id=0 file=\"nothing.png\"\nchar id=88 x=0 y=0 width=1 height=1 xoffset=0 "
                         "yoffset=0 xadvance=1\n");
    EXPECT_EQ(GxLabelBMFont::createWithFntFile("X", "noimage.fnt"), nullptr);
    // Without a file: an empty label.
    GxLabelBMFont* empty = new GxLabelBMFont();
    EXPECT_TRUE(empty->init());
    empty->setString("XY");
    EXPECT_EQ(empty->getChildrenCount(), 0u);
    empty->release();
}

// A missing description or glyph image is named with its reason once, however many labels ask.
TEST_F(LabelBMFontTest, MissingDescriptionOrImageIsNamedOnce)
{
    write("noimage.fnt", "page id=0 file=\"nothing.png\"\nchar id=88 x=0 y=0 width=1 height=1 xoffset=0 "
                         "yoffset=0 xadvance=1\n");
    ASSERT_EQ(::mkdir(dir.file("folder.fnt").c_str(), 0755), 0);
    // Named by full path: the memory of what was said lasts as long as the process.
    const struct {
        std::string fnt;
        std::string line;
    } cases[] = {
        {dir.file("missing.fnt"), "G2d: bitmap font \"" + dir.file("missing.fnt") + "\" not loaded: no such file\n"},
        {dir.file("folder.fnt"), "G2d: bitmap font \"" + dir.file("folder.fnt") + "\" not loaded: cannot be read\n"},
        {dir.file("noimage.fnt"), "G2d: image \"" + dir.file("nothing.png") + "\" not loaded: no such file\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fnt);
        vytest::StderrCapture first;
        EXPECT_EQ(GxLabelBMFont::createWithFntFile("X", c.fnt.c_str()), nullptr);
        EXPECT_EQ(first.take(), c.line);
        vytest::StderrCapture again;
        EXPECT_EQ(GxLabelBMFont::createWithFntFile("XY", c.fnt.c_str()), nullptr);
        g2d::FNTConfigRemoveCache();
        EXPECT_EQ(GxLabelBMFont::createWithFntFile("X", c.fnt.c_str()), nullptr);
        EXPECT_EQ(again.take(), "");
    }
}

TEST_F(LabelBMFontTest, AbsurdGlyphsLayOutWithoutFault)
{
    write("absurd.fnt",
          "common lineHeight=2147483647\npage id=0 file=\"glyphs.png\"\n"
          "char id=88 x=-1e38 y=3e38 width=3e38 height=-3e38 xoffset=-32768 yoffset=32767 xadvance=32767\n"
          "char id=89 x=nan y=inf width=0 height=0 xoffset=0 yoffset=0 xadvance=-32768\n"
          "kerning first=88 second=89 amount=2147483647\nkerning first=89 second=88 amount=-2147483648\n");
    GxLabelBMFont* l = GxLabelBMFont::create("XYXY\nYX\n\nXY X", "absurd.fnt", 10, 2, g2d::GxPointZero);
    ASSERT_NE(l, nullptr);
    l->setLineBreakWithoutSpace(true);
    l->setAlignment(1);
    l->setAnchorPoint(g2d::GxPoint(0, 0));
    l->visit();
}

TEST_F(LabelBMFontTest, DrawnGlyphsLeaveInkWhereTheLayoutPutsThem)
{
    // X at 0..10, the space's 5 points and Y at 15..25; the label's bottom left at (2, 2).
    GxLabelBMFont* l = label("X Y");
    ASSERT_NE(l, nullptr);
    l->setAnchorPoint(g2d::GxPoint(0, 0));
    l->setPosition(g2d::GxPoint(2, 2));
    l->visit();
    EXPECT_GT(pixel(7, 12)[3], 0) << "X";
    EXPECT_EQ(pixel(14, 12)[3], 0) << "the gap of the space";
    EXPECT_GT(pixel(22, 12)[3], 0) << "Y";
    EXPECT_EQ(pixel(30, 12)[3], 0) << "after the text";
    EXPECT_EQ(pixel(7, 25)[3], 0) << "above the line";
}

}  // namespace
