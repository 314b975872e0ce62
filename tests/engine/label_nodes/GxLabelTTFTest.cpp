// The TrueType label: which parameters reach the text renderer and when a new texture is made,
// sizes in points at content scale 1 and 2, font fallbacks, and one label drawn offscreen.
#include <filesystem>
#include <string>

#include "engine/label_nodes/GxLabelTTF.h"
#include "engine/renderer/GxImage.h"
#include "engine/renderer/GxTexture2D.h"
#include "tests/engine/label_nodes/LabelTestSupport.h"

namespace {

using g2d::GxLabelTTF;

// Expected sizes are never written as numbers: each test asks the text renderer for the same
// string, font and size through rendered and compares with that, so the checks hold wherever this
// family resolves.
const char* const kFont = "DejaVu Sans";

// The bitmap size the text renderer gives (pixels).
g2d::GxSize rendered(const char* text, const char* font, int size, int w = 0, int h = 0, int align = 0x11)
{
    // A standalone image runs the same renderer the label uses; a width and height of 0 let the
    // bitmap fit the text, while a box makes the renderer fill that box.
    g2d::GxImage* image = new g2d::GxImage();
    const bool ok = image->initWithString(text, w, h, static_cast<g2d::GxImageTextAlign>(align), font, size);
    EXPECT_TRUE(ok) << text;
    // The size is copied out before release, because the image may be gone once it is released.
    const g2d::GxSize bitmap(image->getWidth(), image->getHeight());
    image->release();
    return bitmap;
}

void expectSize(const g2d::GxSize& got, float w, float h)
{
    EXPECT_FLOAT_EQ(got.width, w);
    EXPECT_FLOAT_EQ(got.height, h);
}

using LabelTTFTest = labeltest::LabelTest;

TEST_F(LabelTTFTest, CreateCentresInitAlignsLeftAndTheTextureFitsTheText)
{
    GxLabelTTF* centred = GxLabelTTF::create("Options", kFont, 24);
    ASSERT_NE(centred, nullptr);
    // create gives horizontal alignment 1 while initWithString below gives 0; both leave vertical
    // alignment 0 and zero dimensions, so the texture is sized to the text.
    EXPECT_EQ(centred->getHorizontalAlignment(), 1);
    EXPECT_EQ(centred->getVerticalAlignment(), 0);
    expectSize(centred->getDimensions(), 0, 0);
    EXPECT_STREQ(centred->getFontName(), kFont);
    EXPECT_FLOAT_EQ(centred->getFontSize(), 24);
    EXPECT_STREQ(centred->getString(), "Options");
    const g2d::GxSize text = rendered("Options", kFont, 24);
    // A zero width from a font that failed to render would make the size checks below pass for
    // nothing.
    ASSERT_GT(text.width, 0);
    expectSize(centred->getContentSize(), text.width, text.height);
    // At content scale 1 the texture's content size equals the node's content size.
    expectSize(centred->getTexture()->getContentSize(), text.width, text.height);

    GxLabelTTF* left = new GxLabelTTF();
    ASSERT_TRUE(left->initWithString("Options", kFont, 24));
    EXPECT_EQ(left->getHorizontalAlignment(), 0);
    EXPECT_EQ(left->getVerticalAlignment(), 0);
    expectSize(left->getContentSize(), text.width, text.height);
    // This label was made with new and is released by hand; the created ones are not released
    // here.
    left->release();

    GxLabelTTF* plain = new GxLabelTTF();
    ASSERT_TRUE(plain->init());
    // A bare init gives a label with no text and the defaults Helvetica at 12.
    EXPECT_STREQ(plain->getFontName(), "Helvetica");
    EXPECT_FLOAT_EQ(plain->getFontSize(), 12);
    EXPECT_EQ(plain->getHorizontalAlignment(), 0);
    expectSize(plain->getContentSize(), 0, 0);
    plain->release();
}

TEST_F(LabelTTFTest, UnchangedValuesRenderNothing)
{
    GxLabelTTF* l = GxLabelTTF::create("Score", kFont, 20);
    ASSERT_NE(l, nullptr);
    g2d::GxTexture2D* first = l->getTexture();
    // Each setter gets the value the label already has, so none of them should make a new texture.
    l->setString("Score");
    l->setFontSize(20);
    l->setFontName(kFont);
    l->setDimensions(g2d::GxSizeZero);
    l->setHorizontalAlignment(1);
    l->setVerticalAlignment(0);
    EXPECT_EQ(l->getTexture(), first) << "the same values render nothing";
    // A real change of size renders again, giving a new texture sized for 30.
    l->setFontSize(30);
    g2d::GxTexture2D* second = l->getTexture();
    EXPECT_NE(second, first);
    const g2d::GxSize text = rendered("Score", kFont, 30);
    expectSize(l->getContentSize(), text.width, text.height);
    l->setString("Hi");
    EXPECT_NE(l->getTexture(), second);
}

// While the text is empty every setter only stores its value; the first non-empty text then
// renders with all of them at once.
TEST_F(LabelTTFTest, EmptyLabelStoresParametersAndRendersAtTheNextText)
{
    GxLabelTTF* l = GxLabelTTF::create("", kFont, 12);
    ASSERT_NE(l, nullptr);
    expectSize(l->getContentSize(), 0, 0);
    g2d::GxTexture2D* empty = l->getTexture();
    l->setFontSize(30);
    l->setFontName("Liberation Serif");
    l->setDimensions(g2d::GxSize(100, 0));
    l->setHorizontalAlignment(2);
    l->setVerticalAlignment(1);
    EXPECT_EQ(l->getTexture(), empty) << "nothing rendered while the text is empty";
    EXPECT_FLOAT_EQ(l->getFontSize(), 30);
    EXPECT_STREQ(l->getFontName(), "Liberation Serif");
    expectSize(l->getDimensions(), 100, 0);
    EXPECT_EQ(l->getHorizontalAlignment(), 2);
    EXPECT_EQ(l->getVerticalAlignment(), 1);

    l->setString("Hi");
    // The expected bitmap uses the stored font, size, 100-wide box and the alignments set above,
    // so the content width is the box width and only the height comes from the text.
    const g2d::GxSize text = rendered("Hi", "Liberation Serif", 30, 100, 0, 0x32);
    expectSize(l->getContentSize(), 100, text.height);
    // The height must differ from the one at the old font and size, or this check could not tell
    // the new parameters from the ones given at create.
    EXPECT_NE(text.height, rendered("Hi", kFont, 12).height);

    // An empty text on a non-empty label: an empty texture and a zero size.
    l->setString("");
    expectSize(l->getContentSize(), 0, 0);
    EXPECT_STREQ(l->getString(), "");
}

TEST_F(LabelTTFTest, ContentScaleTwoRasterisesInPixelsAndMeasuresInPoints)
{
    g2d::GxDirector::sharedDirector()->setContentScaleFactor(2.0f);
    GxLabelTTF* l = GxLabelTTF::create("Go", kFont, 12);
    ASSERT_NE(l, nullptr);
    // At scale 2 a 12-point label is rasterised at 24 pixels and measured in points: a bitmap 30
    // pixels wide, for example, gives a texture 30 pixels wide and a content width of 15.
    const g2d::GxSize px = rendered("Go", kFont, 24);
    EXPECT_EQ(l->getTexture()->getPixelsWide(), static_cast<uint32_t>(px.width));
    expectSize(l->getContentSize(), px.width / 2, px.height / 2);

    GxLabelTTF* boxed = GxLabelTTF::createWithDimensions("Go", kFont, 12, g2d::GxSize(100, 20), 0);
    ASSERT_NE(boxed, nullptr);
    // A 100 x 20 point box becomes 200 x 40 pixels at scale 2.
    const g2d::GxSize box = rendered("Go", kFont, 24, 200, 40);
    // The box's own height must come back, or the pixel checks below would measure the text and
    // not the box.
    ASSERT_FLOAT_EQ(box.height, 40) << "a 24-pixel text fits a 40-pixel box";
    EXPECT_EQ(boxed->getTexture()->getPixelsWide(), 200u);
    EXPECT_EQ(boxed->getTexture()->getPixelsHigh(), 40u);
    expectSize(boxed->getContentSize(), 100, 20);
}

TEST_F(LabelTTFTest, MissingFamiliesFallBackAndTtfNamesAreFontFiles)
{
    // An unknown family is expected to render with the same metrics as Arial.
    const g2d::GxSize arial = rendered("Wide Text", "Arial", 20);
    GxLabelTTF* missing = GxLabelTTF::create("Wide Text", "No Such Family Anywhere", 20);
    ASSERT_NE(missing, nullptr);
    expectSize(missing->getContentSize(), arial.width, arial.height);

    // A font file beside the program's resources, under a name no family has.
    const std::string source = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
    // The test stops here if the system font is absent rather than failing at the copy.
    ASSERT_TRUE(std::filesystem::exists(source));
    // The temporary folder is on the search paths set in SetUp, so the name "mono.ttf" resolves to
    // this copy.
    std::filesystem::copy_file(source, dir.file("mono.ttf"));
    const g2d::GxSize mono = rendered("Wide Text", "DejaVu Sans Mono", 20);
    // If the two fonts measured the same, the file case could not be told apart from the fallback.
    ASSERT_NE(mono.width, arial.width);
    GxLabelTTF* file = GxLabelTTF::create("Wide Text", "mono.ttf", 20);
    ASSERT_NE(file, nullptr);
    expectSize(file->getContentSize(), mono.width, mono.height);

    // A .ttf name with no file behind it falls back like an unknown family.
    GxLabelTTF* noFile = GxLabelTTF::create("Wide Text", "absent.ttf", 20);
    ASSERT_NE(noFile, nullptr);
    expectSize(noFile->getContentSize(), arial.width, arial.height);
}

TEST_F(LabelTTFTest, DrawnTextLeavesInkInsideItsBox)
{
    GxLabelTTF* l = GxLabelTTF::create("HH", kFont, 20);
    ASSERT_NE(l, nullptr);
    // With anchor (0, 0) the position is the label's lower-left corner, so the text box runs from
    // (4, 4).
    l->setAnchorPoint(g2d::GxPoint(0, 0));
    l->setPosition(g2d::GxPoint(4, 4));
    l->visit();
    const int w = static_cast<int>(l->getContentSize().width);
    const int h = static_cast<int>(l->getContentSize().height);
    // The 8 leaves a 4-pixel margin on both sides inside the window.
    ASSERT_LT(w + 8, gltest::kWindow);
    int inside = 0;
    int outside = 0;
    for (int y = 0; y < gltest::kWindow; ++y)
        for (int x = 0; x < gltest::kWindow; ++x) {
            const bool in = x >= 4 && x < 4 + w && y >= 4 && y < 4 + h;
            // Any pixel with non-zero alpha counts as ink; y counts upwards from the bottom, like
            // the position.
            if (pixel(x, y)[3] > 0)
                (in ? inside : outside) += 1;
        }
    EXPECT_GT(inside, 20);
    // No ink outside the box shows that the content size covers everything drawn.
    EXPECT_EQ(outside, 0);
}

}  // namespace
