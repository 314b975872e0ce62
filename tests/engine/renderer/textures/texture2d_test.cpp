// Textures on a real context: unpack alignment, pixel-format conversions of images, the size
// limit, content size in points, text textures and drawing into a rectangle.
#include <EGL/egl.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/director/GxConfiguration.h"
#include "engine/renderer/GxGLProgram.h"
#include "engine/renderer/GxImage.h"
#include "engine/renderer/GxTexture2D.h"
#include "engine/renderer/GxTextureCache.h"
#include "tests/engine/renderer/images/ImageFixtures.h"
#include "tests/engine/renderer/textures/GLFixture.h"
#include "tests/support/TestSupport.h"

using g2d::GxSize;
using g2d::GxTexture2D;

namespace {

// An image whose pixels are set directly (the decoders are tested elsewhere).
class RawImage : public g2d::GxImage {
public:
    // Sides are stored as uint16_t, so callers must keep them at 65535 or below; the oversize test
    // asserts this of GL's limit. The data is copied, and rgba only needs as many bytes as the
    // sides imply.
    RawImage(int w, int h, const std::vector<uint8_t>& rgba, bool premultiplied = true) {
        m_nWidth = static_cast<uint16_t>(w);
        m_nHeight = static_cast<uint16_t>(h);
        m_nBitsPerComponent = 8;
        m_bHasAlpha = true;
        m_bPreMulti = premultiplied;
        m_pData = new unsigned char[rgba.size()];
        std::memcpy(m_pData, rgba.data(), rgba.size());
    }
};

// Reports the unpack alignment left by the most recent upload, which is how the test sees what
// initWithData chose.
GLint boundUnpackAlignment() {
    GLint v = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &v);
    return v;
}

// The texture's level 0 read back as 16-bit values (for the 16-bit formats).
std::vector<uint16_t> readShorts(GxTexture2D* t, GLenum format, GLenum type) {
    // One 16-bit value per pixel, so format and type must pack each pixel into 16 bits.
    std::vector<uint16_t> out(t->getPixelsWide() * t->getPixelsHigh());
    glBindTexture(GL_TEXTURE_2D, t->getName());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, format, type, out.data());
    g2d::glStateInvalidate();
    return out;
}

class Texture2DTest : public gltest::GLTest {};

TEST_F(Texture2DTest, UnpackAlignmentIsFourOnlyForWholeWordRows) {
    struct Case {
        g2d::GxTexturePixelFormat format;
        unsigned w, h;
        int alignment;
    } cases[] = {
        {g2d::kGxTexture2DPixelFormat_RGB565, 320, 240, 1},   // sides not powers of two
        {g2d::kGxTexture2DPixelFormat_RGB565, 512, 256, 4},
        {g2d::kGxTexture2DPixelFormat_RGBA8888, 3, 5, 4},     // 32-bit rows are always whole words
        {g2d::kGxTexture2DPixelFormat_A8, 2, 2, 1},           // powers of two, but 2-byte rows
        {g2d::kGxTexture2DPixelFormat_RGB888, 2, 4, 1},       // 6-byte rows
        {g2d::kGxTexture2DPixelFormat_RGB888, 4, 4, 4},       // 12-byte rows
        {g2d::kGxTexture2DPixelFormat_AI88, 1, 1, 1},
        {g2d::kGxTexture2DPixelFormat_I8, 8, 2, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.format << " " << c.w << "x" << c.h);
        // Four bytes per pixel is enough for any format in the table, whatever its size.
        std::vector<uint8_t> pixels(c.w * c.h * 4, 0x55);
        GxTexture2D* t = new GxTexture2D();
        ASSERT_TRUE(t->initWithData(pixels.data(), c.format, c.w, c.h, GxSize(c.w, c.h)));
        // The table's expectations: 4 for 512-wide RGB565 (1024-byte rows), 12-byte RGB888 rows,
        // 8-byte I8 rows and RGBA8888 of any size; 1 for 2- and 6-byte rows and for 320-wide
        // RGB565, even though its 640-byte rows are whole words.
        EXPECT_EQ(boundUnpackAlignment(), c.alignment);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        t->release();
    }
}

TEST_F(Texture2DTest, DataInitialiserSetsExtentsAndProgram) {
    std::vector<uint8_t> pixels(512 * 256 * 2, 0);
    GxTexture2D* t = new GxTexture2D();
    ASSERT_TRUE(t->initWithData(pixels.data(), g2d::kGxTexture2DPixelFormat_RGB565, 512, 256, GxSize(320, 240)));
    EXPECT_NE(t->getName(), 0u);
    // The texture coordinate limits are content over pixels: 320 / 512 = 0.625 and 240 / 256 =
    // 0.9375.
    EXPECT_FLOAT_EQ(t->getMaxS(), 0.625f);
    EXPECT_FLOAT_EQ(t->getMaxT(), 0.9375f);
    ASSERT_NE(t->getShaderProgram(), nullptr);
    EXPECT_EQ(t->getShaderProgram(), g2d::GxShaderCache::sharedShaderCache()->programForKey("ShaderPositionTexture"));
    EXPECT_FALSE(t->hasPremultipliedAlpha());
    // A compressed format gets a name and no image.
    GxTexture2D* pvrtc = new GxTexture2D();
    // PVRTC4 data goes through the same initialiser and still gets a GL name.
    ASSERT_TRUE(pvrtc->initWithData(pixels.data(), g2d::kGxTexture2DPixelFormat_PVRTC4, 8, 8, GxSize(8, 8)));
    EXPECT_NE(pvrtc->getName(), 0u);
    pvrtc->release();
    t->release();
}

TEST_F(Texture2DTest, ContentSizeIsInPointsAtTheDirectorsScale) {
    std::vector<uint8_t> pixels(256 * 128 * 4, 0);
    GxTexture2D* t = new GxTexture2D();
    ASSERT_TRUE(t->initWithData(pixels.data(), g2d::kGxTexture2DPixelFormat_RGBA8888, 256, 128, GxSize(200, 100)));
    // The scale is set after init, so getContentSize divides by the director's scale when called:
    // 200 / 2 = 100 and 100 / 2 = 50, while the pixel size stays 200.
    g2d::GxDirector::sharedDirector()->setContentScaleFactor(2.0f);
    EXPECT_FLOAT_EQ(t->getContentSize().width, 100.0f);
    EXPECT_FLOAT_EQ(t->getContentSize().height, 50.0f);
    EXPECT_FLOAT_EQ(t->getContentSizeInPixels().width, 200.0f);
    t->release();
}

TEST_F(Texture2DTest, ImagesConvertToTheDefaultAlphaFormat) {
    // Worked packing of FF 80 10 C0: RGBA4444 keeps the top nibbles (F, 8, 1, C). RGB5A1 gives
    // 11111 10000 00010 with alpha bit 1, which is 0xFC05. RGB565 gives 11111 100000 00010, which
    // is 0xFC02.
    const std::vector<uint8_t> pixel = {0xFF, 0x80, 0x10, 0xC0};
    struct Case {
        g2d::GxTexturePixelFormat format;
        GLenum glFormat, glType;
        uint16_t expected;
    } shorts[] = {
        {g2d::kGxTexture2DPixelFormat_RGBA4444, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 0xF81C},
        {g2d::kGxTexture2DPixelFormat_RGB5A1, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, 0xFC05},
        {g2d::kGxTexture2DPixelFormat_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 0xFC02},
    };
    for (const Case& c : shorts) {
        SCOPED_TRACE(c.format);
        // The default alpha format is static, so it is put back to RGBA8888 further down before
        // other tests run.
        GxTexture2D::setDefaultAlphaPixelFormat(c.format);
        RawImage* image = new RawImage(1, 1, pixel);
        GxTexture2D* t = new GxTexture2D();
        ASSERT_TRUE(t->initWithImage(image));
        EXPECT_EQ(t->getPixelFormat(), c.format);
        EXPECT_EQ(readShorts(t, c.glFormat, c.glType)[0], c.expected);
        t->release();
        image->release();
    }
    // A8 keeps the alpha; RGB888 drops it.
    GxTexture2D::setDefaultAlphaPixelFormat(g2d::kGxTexture2DPixelFormat_A8);
    RawImage* image = new RawImage(1, 1, pixel);
    GxTexture2D* a8 = new GxTexture2D();
    ASSERT_TRUE(a8->initWithImage(image));
    uint8_t alpha = 0;
    glBindTexture(GL_TEXTURE_2D, a8->getName());
    glGetTexImage(GL_TEXTURE_2D, 0, GL_ALPHA, GL_UNSIGNED_BYTE, &alpha);
    // A8 keeps only the alpha byte, 0xC0, unchanged.
    EXPECT_EQ(alpha, 0xC0);
    GxTexture2D::setDefaultAlphaPixelFormat(g2d::kGxTexture2DPixelFormat_RGB888);
    GxTexture2D* rgb = new GxTexture2D();
    ASSERT_TRUE(rgb->initWithImage(image));
    uint8_t bytes[4] = {};
    glBindTexture(GL_TEXTURE_2D, rgb->getName());
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes);
    // RGB888 stores no alpha, so 0xFF is read back; the colour bytes come back as they were given.
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), (std::vector<uint8_t>{0xFF, 0x80, 0x10, 0xFF}));
    g2d::glStateInvalidate();
    GxTexture2D::setDefaultAlphaPixelFormat(g2d::kGxTexture2DPixelFormat_RGBA8888);
    rgb->release();
    a8->release();
    // RGBA8888 uploads the image as it is and carries its premultiplied flag.
    GxTexture2D* rgba = new GxTexture2D();
    // The same image is reused, so the RGBA8888 upload sees the premultiplied flag RawImage set by
    // default.
    ASSERT_TRUE(rgba->initWithImage(image));
    EXPECT_EQ(rgba->getPixelFormat(), g2d::kGxTexture2DPixelFormat_RGBA8888);
    EXPECT_TRUE(rgba->hasPremultipliedAlpha());
    EXPECT_FLOAT_EQ(rgba->getMaxS(), 1.0f);
    rgba->release();
    image->release();
}

// Anything larger than GL can hold is refused before GL sees it, with a log line: images, raw
// pixels and compressed formats alike.
TEST_F(Texture2DTest, OversizeTexturesAreRefusedWithoutAGLTexture) {
    const int max = g2d::GxConfiguration::sharedConfiguration()->getMaxTextureSize();
    ASSERT_GT(max, 0);
    // Keeping max below 0xffff lets over fit RawImage's 16-bit sides.
    ASSERT_LT(max, 0xffff);
    const unsigned over = static_cast<unsigned>(max) + 1;
    // over * 4 bytes covers both an over x 1 and a 1 x over RGBA image from one buffer.
    std::vector<uint8_t> pixels(static_cast<size_t>(over) * 4, 0);
    RawImage* wide = new RawImage(static_cast<int>(over), 1, pixels);
    RawImage* high = new RawImage(1, static_cast<int>(over), pixels);
    const struct {
        const char* what;
        std::function<bool(GxTexture2D*)> init;
        unsigned w, h;
    } cases[] = {
        {"wide image", [&](GxTexture2D* t) { return t->initWithImage(wide); }, over, 1},
        {"high image", [&](GxTexture2D* t) { return t->initWithImage(high); }, 1, over},
        {"wide RGBA8888 data",
         [&](GxTexture2D* t) {
             return t->initWithData(pixels.data(), g2d::kGxTexture2DPixelFormat_RGBA8888, over, 1, GxSize(1, 1));
         },
         over, 1},
        {"high compressed data",
         [&](GxTexture2D* t) {
             return t->initWithData(pixels.data(), g2d::kGxTexture2DPixelFormat_PVRTC4, 4, over, GxSize(1, 1));
         },
         4, over},
        {"huge data",
         [&](GxTexture2D* t) {
             // The 2^30 x 2^30 A8 case passes only over * 4 bytes, so it has to be refused on its
             // sides before any data is read.
             return t->initWithData(pixels.data(), g2d::kGxTexture2DPixelFormat_A8, 1u << 30, 1u << 30, GxSize(1, 1));
         },
         1u << 30, 1u << 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GLuint before = 0;
        glGenTextures(1, &before);
        GxTexture2D* t = new GxTexture2D();
        vytest::StderrCapture out;
        EXPECT_FALSE(c.init(t));
        char line[128];
        // Each case's own w and h go into the expected line, so the message must name the actual
        // sides.
        std::snprintf(line, sizeof line, "Texture of %u x %u pixels refused: the maximum texture size is %d\n", c.w, c.h, max);
        EXPECT_EQ(out.take(), line);
        EXPECT_EQ(t->getName(), 0u);
        // No GL name was taken in between.
        GLuint after = 0;
        glGenTextures(1, &after);
        EXPECT_EQ(after, before + 1);
        glDeleteTextures(1, &before);
        glDeleteTextures(1, &after);
        t->release();
    }
    GxTexture2D* t = new GxTexture2D();
    // A null image must be refused rather than dereferenced.
    EXPECT_FALSE(t->initWithImage(nullptr));
    t->release();
    wide->release();
    high->release();
}

// The rectangle runs from y 8 to y 40; red, the first data row, must land near 40 and blue near 8.
TEST_F(Texture2DTest, DrawInRectPutsTheFirstDataRowAtTheTopEdge) {
    // Two rows: red first, blue second.
    const std::vector<uint8_t> data = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    GxTexture2D* t = new GxTexture2D();
    ASSERT_TRUE(t->initWithData(data.data(), g2d::kGxTexture2DPixelFormat_RGBA8888, 2, 2, GxSize(2, 2)));
    // Nearest filtering keeps the two rows from blending, so the sampled pixels are pure red and
    // pure blue.
    t->setAliasTexParameters();
    t->drawInRect(g2d::GxRect(8, 8, 32, 32));
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(pixel(24, 36), (std::array<uint8_t, 4>{255, 0, 0, 255}));  // near the top edge (y + h)
    EXPECT_EQ(pixel(24, 12), (std::array<uint8_t, 4>{0, 0, 255, 255}));  // near the bottom edge
    EXPECT_EQ(pixel(4, 4), (std::array<uint8_t, 4>{0, 0, 0, 0}));        // outside
    EXPECT_EQ(pixel(44, 24), (std::array<uint8_t, 4>{0, 0, 0, 0}));
    t->release();
}

TEST_F(Texture2DTest, StringTextureRendersAndRefusesBadAlignment) {
    GxTexture2D* t = new GxTexture2D();
    // A 40.9 x 20.2 box becomes 40 x 20 pixels, and text is expected with premultiplied alpha.
    ASSERT_TRUE(t->initWithString("Hi", "DejaVu Sans", GxSize(40.9f, 20.2f), 1, 1, 12.7f));
    EXPECT_EQ(t->getPixelsWide(), 40u);
    EXPECT_EQ(t->getPixelsHigh(), 20u);
    EXPECT_TRUE(t->hasPremultipliedAlpha());
    t->release();
    GxTexture2D* bad = new GxTexture2D();
    // Alignment arguments (0, 3) and an empty string are both refused, and the object never gets a
    // GL name.
    EXPECT_FALSE(bad->initWithString("Hi", "DejaVu Sans", GxSize(40, 20), 0, 3, 12));
    EXPECT_FALSE(bad->initWithString("", "DejaVu Sans", GxSize(40, 20), 0, 0, 12));
    EXPECT_EQ(bad->getName(), 0u);
    bad->release();
}

// Text sizes that no texture could take are refused with a line before any picture is
// allocated (a 12-point "A" in a 65535 x 65535 box would ask for 17 GB), and no size is converted
// to int outside int's range.
TEST_F(Texture2DTest, TextPicturesNoTextureCouldTakeAreRefusedWithALine) {
    const int max = g2d::GxConfiguration::sharedConfiguration()->getMaxTextureSize();
    ASSERT_GT(max, 0);
    // Below 60000, the 65535 box case is sure to exceed the limit.
    ASSERT_LT(max, 60000);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::string tooLarge = " is larger than the maximum texture size " + std::to_string(max) + "\n";
    const struct {
        const char* what;
        const char* text;
        GxSize box;
        float size;
        // Cases: non-finite, negative or zero font sizes; a font size and box sides too large to
        // convert to int; non-finite boxes; a box wider than the limit; text measured too wide; a
        // box of more pixels than a picture may hold (67108864 = 2^26).
        std::string line;  // the whole line, or its start when it ends in "..."
    } cases[] = {
        {"not-a-number size", "A", GxSize(0, 0), nan,
         "G2d: text picture refused: the font size nan is not a finite positive number\n"},
        {"infinite size", "A", GxSize(0, 0), inf,
         "G2d: text picture refused: the font size inf is not a finite positive number\n"},
        {"negative size", "A", GxSize(0, 0), -12,
         "G2d: text picture refused: the font size -12 is not a finite positive number\n"},
        {"zero size", "A", GxSize(0, 0), 0,
         "G2d: text picture refused: the font size 0 is not a finite positive number\n"},
        {"size beyond int", "A", GxSize(0, 0), 1e30f, "G2d: text picture refused: the font size 1e+30" + tooLarge},
        {"not-a-number box", "A", GxSize(nan, 10), 12, "G2d: text picture refused: the box nan x 10 is not finite\n"},
        {"infinite box", "A", GxSize(10, -inf), 12, "G2d: text picture refused: the box 10 x -inf is not finite\n"},
        {"box of 65535 x 65535", "A", GxSize(65535, 65535), 12, "G2d: text picture refused: the box side 65535" + tooLarge},
        {"box beyond int", "A", GxSize(3e9f, 0), 12, "G2d: text picture refused: the box side 3e+09" + tooLarge},
        // Sizes a texture takes, but a picture too wide once measured, and one of too many pixels.
        {"5141-point text on two lines", "Two lines\nof text", GxSize(0, 0), 5141, "G2d: text picture of ..."},
        {"box of more pixels than a picture has", "A", GxSize(max, max), 12,
         "G2d: text picture of " + std::to_string(max) + " x " + std::to_string(max) +
             " pixels refused: more than 67108864 pixels\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GxTexture2D* t = new GxTexture2D();
        vytest::StderrCapture out;
        EXPECT_FALSE(t->initWithString(c.text, "DejaVu Sans", c.box, 0, 0, c.size));
        const std::string said = out.take();
        // A line ending in "..." gives only a prefix; the rest of what is printed is checked for
        // the largest-side clause.
        if (c.line.size() > 3 && c.line.compare(c.line.size() - 3, 3, "...") == 0) {
            EXPECT_EQ(said.compare(0, c.line.size() - 3, c.line, 0, c.line.size() - 3), 0) << said;
            EXPECT_NE(said.find(" pixels refused: the largest side allowed is " + std::to_string(max) + "\n"),
                      std::string::npos)
                << said;
        } else {
            EXPECT_EQ(said, c.line);
        }
        EXPECT_EQ(t->getName(), 0u);
        t->release();
    }
    // Right at the limits a text picture is still made.
    GxTexture2D* fits = new GxTexture2D();
    // A box exactly max wide is accepted, and the picture keeps that width.
    EXPECT_TRUE(fits->initWithString("A", "DejaVu Sans", GxSize(max, 16), 0, 0, 12));
    EXPECT_EQ(fits->getPixelsWide(), static_cast<uint32_t>(max));
    fits->release();
}

// Gives up the test's GL context while it lives, as a process that boots boards without a
// window has none.
class NoCurrentContext {
public:
    // Saves the current display, surfaces and context, then unbinds them; the destructor binds
    // them again, so the fixture's context returns when the object leaves scope.
    NoCurrentContext()
        : display_(eglGetCurrentDisplay()),
          draw_(eglGetCurrentSurface(EGL_DRAW)),
          read_(eglGetCurrentSurface(EGL_READ)),
          context_(eglGetCurrentContext()) {
        EXPECT_TRUE(eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT));
    }
    ~NoCurrentContext() { eglMakeCurrent(display_, draw_, read_, context_); }

private:
    EGLDisplay display_;
    EGLSurface draw_, read_;
    EGLContext context_;
};

// Without a GL context nothing is uploaded and nothing is said, whether GL's limits were read
// with a context or (reading 0) without one; with the context back the same loads succeed.
TEST_F(Texture2DTest, WithoutAContextNothingIsUploadedAndNothingSaid) {
    vytest::TempDir dir;
    imgtest::Picture picture;
    picture.width = 512;
    picture.height = 128;
    picture.rgba.assign(512 * 128 * 4, 0x80);
    const std::vector<uint8_t> png = imgtest::encodePNG(picture, true);
    ASSERT_TRUE(vytest::writeFile(dir.file("controls.png"), png.data(), png.size()));
    RawImage* image = new RawImage(512, 128, picture.rgba);
    // Covers four upload routes: raw data, an image, text and the texture cache reading a PNG;
    // each should fail or succeed together.
    auto loads = [&](bool expected) {
        GxTexture2D* t = new GxTexture2D();
        EXPECT_EQ(t->initWithData(picture.rgba.data(), g2d::kGxTexture2DPixelFormat_RGBA8888, 512, 128,
                                  GxSize(512, 128)), expected);
        t->release();
        t = new GxTexture2D();
        EXPECT_EQ(t->initWithImage(image), expected);
        EXPECT_EQ(t->getName() != 0, expected);
        t->release();
        t = new GxTexture2D();
        EXPECT_EQ(t->initWithString("Score", "DejaVu Sans", GxSize(0, 0), 1, 0, 24), expected);
        t->release();
        EXPECT_EQ(g2d::GxTextureCache::sharedTextureCache()->addImage(dir.file("controls.png").c_str()) != nullptr,
                  expected);
    };
    // The configuration is purged first, so on one pass GL's limits are first read without a
    // context and on the other with one.
    for (bool limitsReadWithoutContext : {true, false}) {
        SCOPED_TRACE(limitsReadWithoutContext ? "limits read without a context" : "limits read with the context");
        g2d::GxConfiguration::purgeConfiguration();
        if (!limitsReadWithoutContext) ASSERT_GT(g2d::GxConfiguration::sharedConfiguration()->getMaxTextureSize(), 0);
        {
            NoCurrentContext none;
            // A null version string confirms that no context is current.
            ASSERT_EQ(glGetString(GL_VERSION), nullptr);
            if (limitsReadWithoutContext) g2d::GxConfiguration::sharedConfiguration();
            vytest::StderrCapture out;
            loads(false);
            // Failing loads must print nothing, whichever way the limits were read.
            EXPECT_EQ(out.take(), "");
        }
        // Purged again, so the limits are re-read with the context back before the loads that must
        // succeed.
        g2d::GxConfiguration::purgeConfiguration();
        loads(true);
        // Emptying the cache makes the next pass's addImage read the file again instead of
        // returning the cached texture.
        g2d::GxTextureCache::purgeSharedTextureCache();
    }
    image->release();
}

TEST_F(Texture2DTest, AliasParametersFollowMipmaps) {
    std::vector<uint8_t> pixels(16, 0);
    GxTexture2D* t = new GxTexture2D();
    ASSERT_TRUE(t->initWithData(pixels.data(), g2d::kGxTexture2DPixelFormat_RGBA8888, 2, 2, GxSize(2, 2)));
    // Without mipmaps, alias gives GL_NEAREST and anti-alias GL_LINEAR; both are read from the
    // texture left bound.
    t->setAliasTexParameters();
    GLint minFilter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    EXPECT_EQ(minFilter, GL_NEAREST);
    t->setAntiAliasTexParameters();
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    EXPECT_EQ(minFilter, GL_LINEAR);
    // The fourth value is the one read back as wrap T.
    t->setTexParameters({GL_NEAREST, GL_LINEAR, GL_REPEAT, GL_MIRRORED_REPEAT});
    GLint wrapT = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
    EXPECT_EQ(wrapT, GL_MIRRORED_REPEAT);
    t->release();
}

}  // namespace
