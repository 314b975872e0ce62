// Decoding PNG, JPEG, TIFF and WebP bytes into RGBA images with the flags each format gets, the
// "@2x" file naming rule, and clean failure on corrupt and truncated files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <png.h>

#include "engine/renderer/GxImage.h"
#include "tests/engine/renderer/images/ImageFixtures.h"
#include "tests/support/TestSupport.h"

using g2d::GxImage;
using imgtest::Picture;

namespace {

struct Rgba {
    int r, g, b, a;
};

Rgba pixelAt(GxImage* image, int x, int y) {
    const unsigned char* p = image->getData() + (static_cast<size_t>(y) * image->getWidth() + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

void expectNear(const Rgba& got, const Rgba& want, int tolerance, const char* what) {
    EXPECT_NEAR(got.r, want.r, tolerance) << what;
    EXPECT_NEAR(got.g, want.g, tolerance) << what;
    EXPECT_NEAR(got.b, want.b, tolerance) << what;
    EXPECT_NEAR(got.a, want.a, tolerance) << what;
}

struct FormatCase {
    const char* name;
    g2d::GxImageFormat format;
    bool premultiplied;
    int tolerance;
    // Expected centre pixel of each quadrant: red, half green, blue, transparent white.
    Rgba quadrant[4];
    bool checkTransparentColour;
};

std::vector<uint8_t> encode(const std::string& name, const Picture& picture, const vytest::TempDir& dir) {
    if (name == "PNG") return imgtest::encodePNG(picture, true);
    if (name == "JPEG") return imgtest::encodeJPEG(picture);
    if (name == "TIFF") return imgtest::encodeTIFF(picture, true, dir.file("fixture.tif"));
    return imgtest::encodeWebP(picture);
}

const FormatCase kFormats[] = {
    // Platform-decoded pictures come back premultiplied.
    {"PNG", g2d::kGxImageFormatPNG, true, 1, {{255, 0, 0, 255}, {0, 128, 0, 128}, {0, 0, 255, 255}, {0, 0, 0, 0}}, true},
    {"TIFF", g2d::kGxImageFormatTIFF, true, 1, {{255, 0, 0, 255}, {0, 128, 0, 128}, {0, 0, 255, 255}, {0, 0, 0, 0}}, true},
    // JPEG has no alpha: every pixel opaque, and the image is flagged not premultiplied.
    {"JPEG", g2d::kGxImageFormatJPEG, false, 6, {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}}, true},
    // WebP keeps straight (not premultiplied) colours.
    {"WebP", g2d::kGxImageFormatWEBP, false, 0, {{255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 255}, {0, 0, 0, 0}}, false},
};

TEST(ImageDecode, EachFormatDecodesToRgbaWithItsFlags) {
    vytest::TempDir dir;
    const Picture picture = imgtest::quadrants(16, 8);
    for (const FormatCase& c : kFormats) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = encode(c.name, picture, dir);
        ASSERT_FALSE(bytes.empty());
        GxImage* image = new GxImage();
        ASSERT_TRUE(image->initWithImageData(bytes.data(), static_cast<int>(bytes.size()), c.format, 0, 0, 8));
        EXPECT_EQ(image->getWidth(), 16);
        EXPECT_EQ(image->getHeight(), 8);
        EXPECT_EQ(image->getBitsPerComponent(), 8);
        EXPECT_TRUE(image->hasAlpha());
        EXPECT_EQ(image->isPremultipliedAlpha(), c.premultiplied);
        // Rows top first: the red quadrant is the top-left one.
        expectNear(pixelAt(image, 4, 2), c.quadrant[0], c.tolerance, "top left");
        expectNear(pixelAt(image, 12, 2), c.quadrant[1], c.tolerance, "top right");
        expectNear(pixelAt(image, 4, 6), c.quadrant[2], c.tolerance, "bottom left");
        if (c.checkTransparentColour) expectNear(pixelAt(image, 12, 6), c.quadrant[3], c.tolerance, "bottom right");
        else EXPECT_EQ(pixelAt(image, 12, 6).a, 0);
        image->release();
    }
}

TEST(ImageDecode, OpaqueFilesComeOutWithFullAlpha) {
    vytest::TempDir dir;
    Picture one;
    one.width = one.height = 1;
    one.rgba = {255, 0, 0, 255};
    std::vector<uint8_t> png = imgtest::encodePNG(one, false);
    GxImage* image = new GxImage();
    ASSERT_TRUE(image->initWithImageData(png.data(), static_cast<int>(png.size()), g2d::kGxImageFormatPNG));
    ASSERT_EQ(image->getWidth(), 1);
    ASSERT_EQ(image->getHeight(), 1);
    EXPECT_EQ(std::vector<uint8_t>(image->getData(), image->getData() + 4), (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_TRUE(image->hasAlpha());
    EXPECT_TRUE(image->isPremultipliedAlpha());

    Picture picture = imgtest::quadrants(4, 4);
    std::vector<uint8_t> tif = imgtest::encodeTIFF(picture, false, dir.file("rgb.tif"));
    ASSERT_TRUE(image->initWithImageData(tif.data(), static_cast<int>(tif.size()), g2d::kGxImageFormatTIFF));
    expectNear(pixelAt(image, 3, 0), {0, 255, 0, 255}, 0, "opaque TIFF");
    image->release();
}

TEST(ImageDecode, PngLayoutsAllBecomeEightBitRgba) {
    struct Case {
        const char* what;
        int colorType, bitDepth;
        std::vector<uint8_t> row;  // one pixel
        std::vector<uint8_t> palette;
        Rgba expected;
        int bits;
    } cases[] = {
        {"16-bit RGB", PNG_COLOR_TYPE_RGB, 16, {0x80, 0x80, 0xff, 0xff, 0, 0}, {}, {128, 255, 0, 255}, 16},
        {"grey", PNG_COLOR_TYPE_GRAY, 8, {100}, {}, {100, 100, 100, 255}, 8},
        {"grey and alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, {200, 128}, {}, {100, 100, 100, 128}, 8},
        {"palette", PNG_COLOR_TYPE_PALETTE, 8, {1}, {0, 0, 0, 10, 20, 30}, {10, 20, 30, 255}, 8},
        {"1-bit grey", PNG_COLOR_TYPE_GRAY, 1, {0x80}, {}, {255, 255, 255, 255}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> png = imgtest::encodePNGRaw(1, 1, c.colorType, c.bitDepth, c.row, c.palette);
        GxImage* image = new GxImage();
        ASSERT_TRUE(image->initWithImageData(png.data(), static_cast<int>(png.size()), g2d::kGxImageFormatPNG));
        expectNear(pixelAt(image, 0, 0), c.expected, 1, c.what);
        EXPECT_EQ(image->getBitsPerComponent(), c.bits);
        image->release();
    }
    // Interlaced pictures come out whole and in order.
    const Picture picture = imgtest::quadrants(9, 7);
    std::vector<uint8_t> png = imgtest::encodePNGRaw(9, 7, PNG_COLOR_TYPE_RGB_ALPHA, 8, picture.rgba, {}, true);
    GxImage* image = new GxImage();
    ASSERT_TRUE(image->initWithImageData(png.data(), static_cast<int>(png.size()), g2d::kGxImageFormatPNG));
    expectNear(pixelAt(image, 1, 1), {255, 0, 0, 255}, 0, "interlaced top left");
    expectNear(pixelAt(image, 8, 6), {0, 0, 0, 0}, 0, "interlaced bottom right");
    expectNear(pixelAt(image, 1, 6), {0, 0, 255, 255}, 0, "interlaced bottom left");
    image->release();
}

TEST(ImageDecode, GreyAndCmykJpegsBecomeRgb) {
    // Grey 100; CMYK stored inverted as the Adobe marker says: red is C 0, M 255, Y 255, K 0.
    struct Case {
        const char* what;
        int components;
        std::vector<uint8_t> pixel;
        Rgba expected;
    } cases[] = {
        {"grey", 1, {100}, {100, 100, 100, 255}},
        {"CMYK red", 4, {255, 0, 0, 255}, {255, 0, 0, 255}},
        {"CMYK half black", 4, {255, 255, 255, 128}, {128, 128, 128, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes;
        for (int i = 0; i < 64; ++i) bytes.insert(bytes.end(), c.pixel.begin(), c.pixel.end());
        std::vector<uint8_t> jpeg = imgtest::encodeJPEGComponents(8, 8, c.components, bytes);
        GxImage* image = new GxImage();
        ASSERT_TRUE(image->initWithImageData(jpeg.data(), static_cast<int>(jpeg.size()), g2d::kGxImageFormatJPEG));
        expectNear(pixelAt(image, 3, 3), c.expected, 3, c.what);
        image->release();
    }
}

TEST(ImageDecode, FlagsFollowTheRequestedFormatNotTheBytes) {
    const Picture picture = imgtest::quadrants(8, 8);
    std::vector<uint8_t> jpeg = imgtest::encodeJPEG(picture);
    std::vector<uint8_t> png = imgtest::encodePNG(picture, true);
    GxImage* image = new GxImage();
    // JPEG bytes asked for as PNG keep the premultiplied flag of platform decoding.
    ASSERT_TRUE(image->initWithImageData(jpeg.data(), static_cast<int>(jpeg.size()), g2d::kGxImageFormatPNG));
    EXPECT_TRUE(image->isPremultipliedAlpha());
    // PNG bytes asked for as JPEG are flagged not premultiplied.
    ASSERT_TRUE(image->initWithImageData(png.data(), static_cast<int>(png.size()), g2d::kGxImageFormatJPEG));
    EXPECT_FALSE(image->isPremultipliedAlpha());
    // WebP has a decoder of its own: PNG bytes given as WebP fail, WebP bytes given as PNG fail.
    std::vector<uint8_t> webp = imgtest::encodeWebP(picture);
    EXPECT_FALSE(image->initWithImageData(png.data(), static_cast<int>(png.size()), g2d::kGxImageFormatWEBP));
    EXPECT_FALSE(image->initWithImageData(webp.data(), static_cast<int>(webp.size()), g2d::kGxImageFormatPNG));
    image->release();
}

TEST(ImageDecode, EmptyInputAndRawPixelsAreRefused) {
    const Picture picture = imgtest::quadrants(2, 2);
    std::vector<uint8_t> png = imgtest::encodePNG(picture, true);
    GxImage* image = new GxImage();
    EXPECT_FALSE(image->initWithImageData(nullptr, 100, g2d::kGxImageFormatPNG));
    EXPECT_FALSE(image->initWithImageData(png.data(), 0, g2d::kGxImageFormatPNG));
    EXPECT_FALSE(image->initWithImageData(png.data(), -1, g2d::kGxImageFormatWEBP));
    EXPECT_FALSE(image->initWithImageData(picture.rgba.data(), static_cast<int>(picture.rgba.size()),
                                          g2d::kGxImageFormatRawData));
    EXPECT_EQ(image->getData(), nullptr);
    EXPECT_EQ(image->getWidth(), 0);
    image->release();
}

// Damaged copies of a good file: each must fail and leave the image's previous picture in place.
struct Damage {
    const char* format;
    const char* what;
    std::vector<uint8_t> (*make)(const std::vector<uint8_t>& good);
};

std::vector<uint8_t> half(const std::vector<uint8_t>& good) { return {good.begin(), good.begin() + good.size() / 2}; }
std::vector<uint8_t> headerOnly(const std::vector<uint8_t>& good) { return {good.begin(), good.begin() + 40}; }
std::vector<uint8_t> lastByteCut(const std::vector<uint8_t>& good) { return {good.begin(), good.end() - 1}; }
// PNG: the end chunk and the last data chunk's checksum are gone.
std::vector<uint8_t> lastDataChecksumCut(const std::vector<uint8_t>& good) { return {good.begin(), good.end() - 16}; }
std::vector<uint8_t> flipMiddle(const std::vector<uint8_t>& good) {
    std::vector<uint8_t> bad = good;
    bad[bad.size() / 2] ^= 0x5a;
    return bad;
}
// JPEG: the start-of-frame segment says 0 components.
std::vector<uint8_t> jpegNoComponents(const std::vector<uint8_t>& good) {
    std::vector<uint8_t> bad = good;
    for (size_t i = 0; i + 9 < bad.size(); ++i)
        if (bad[i] == 0xff && bad[i + 1] == 0xc0) {
            bad[i + 9] = 0;
            break;
        }
    return bad;
}
// TIFF: the first directory's offset points past the end of the file.
std::vector<uint8_t> tiffDirectoryPastEnd(const std::vector<uint8_t>& good) {
    std::vector<uint8_t> bad = good;
    bad[4] = 0xf0;
    bad[5] = 0xff;
    bad[6] = 0xff;
    bad[7] = 0x0f;
    return bad;
}
// TIFF: strips' offsets moved past the end (the directory itself stays readable).
std::vector<uint8_t> truncateTiffData(const std::vector<uint8_t>& good) {
    // libtiff writes the pixel strips before the directory; dropping the first bytes after the
    // header loses pixel data while the directory offset now points into the wrong place.
    std::vector<uint8_t> bad = good;
    bad.erase(bad.begin() + 8, bad.begin() + 8 + 64);
    return bad;
}

const Damage kDamage[] = {
    {"PNG", "cut in half", half},
    {"PNG", "header only", headerOnly},
    {"PNG", "last data checksum cut", lastDataChecksumCut},
    {"PNG", "flipped byte", flipMiddle},
    {"JPEG", "cut in half", half},
    {"JPEG", "header only", headerOnly},
    {"JPEG", "zero components", jpegNoComponents},
    {"TIFF", "cut in half", half},
    {"TIFF", "header only", headerOnly},
    {"TIFF", "directory past end", tiffDirectoryPastEnd},
    {"TIFF", "strip data lost", truncateTiffData},
    {"WebP", "cut in half", half},
    {"WebP", "header only", headerOnly},
    {"WebP", "last byte cut", lastByteCut},
};

TEST(ImageDecode, DamagedFilesFailAndKeepThePreviousPicture) {
    vytest::TempDir dir;
    const Picture picture = imgtest::quadrants(64, 48);
    const Picture previous = imgtest::quadrants(3, 5);
    const std::vector<uint8_t> previousPng = imgtest::encodePNG(previous, true);
    for (const Damage& d : kDamage) {
        SCOPED_TRACE(std::string(d.format) + ": " + d.what);
        const bool webp = std::string(d.format) == "WebP";
        std::vector<uint8_t> good = encode(d.format, picture, dir);
        std::vector<uint8_t> bad = d.make(good);
        GxImage* image = new GxImage();
        ASSERT_TRUE(image->initWithImageData(previousPng.data(), static_cast<int>(previousPng.size()), g2d::kGxImageFormatPNG));
        const unsigned char* before = image->getData();
        const g2d::GxImageFormat format = webp ? g2d::kGxImageFormatWEBP : g2d::kGxImageFormatUnknown;
        EXPECT_FALSE(image->initWithImageData(bad.data(), static_cast<int>(bad.size()), format));
        if (webp) {
            // The WebP path drops the old data when its decode fails, and leaves the image empty:
            // no size without pixels.
            EXPECT_EQ(image->getData(), nullptr);
            EXPECT_EQ(image->getWidth(), 0);
            EXPECT_EQ(image->getHeight(), 0);
        } else {
            EXPECT_EQ(image->getData(), before);
            EXPECT_EQ(image->getWidth(), 3);
            EXPECT_EQ(image->getHeight(), 5);
        }
        image->release();
    }
}

// The double-resolution name is made within the file's own name: a folder's "@2x" or dot says
// nothing of the file below it.
TEST(ImageDecode, DoubleResolutionNameIsReadWhenTheFileIsMissing) {
    vytest::TempDir dir;
    auto writePng = [](const std::string& path, int width) {
        std::vector<uint8_t> png = imgtest::encodePNG(imgtest::quadrants(width, 2), true);
        ASSERT_TRUE(vytest::writeFile(path, png.data(), png.size()));
    };
    writePng(dir.file("only2x@2x.png"), 4);
    writePng(dir.file("both.png"), 6);
    writePng(dir.file("both@2x.png"), 8);
    for (const char* folder : {"v@2x", "a.b", "a@2x.b", "pack@2x.v1"})
        ASSERT_EQ(::mkdir(dir.file(folder).c_str(), 0755), 0) << folder;
    writePng(dir.file("v@2x/hi@2x.png"), 12);
    writePng(dir.file("a@2x.b/pic"), 14);
    writePng(dir.file("pack@2x.v1/noext"), 10);

    struct Case {
        const char* request;
        bool ok;
        int width;
        const char* read;  // the file read, named in the refusal
    } cases[] = {
        {"only2x.png", true, 4, "only2x@2x.png"},           // missing: read as only2x@2x.png
        {"both.png", true, 6, "both.png"},                  // present: read unchanged
        {"missing@2x.png", false, 0, "missing@2x.png"},     // already double resolution: not renamed again
        {"nodot", false, 0, "nodot"},                       // no "." at all: unchanged, and missing
        {"v@2x/hi.png", true, 12, "v@2x/hi@2x.png"},        // the folder's "@2x" is not the file's
        {"a.b/pic", false, 0, "a.b/pic"},                   // the folder's dot is no extension
        {"pack.v1/noext", false, 0, "pack.v1/noext"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        GxImage* image = new GxImage();
        vytest::StderrCapture capture;
        EXPECT_EQ(image->initWithImageFile(dir.file(c.request).c_str(), g2d::kGxImageFormatPNG), c.ok);
        const std::string log = capture.take();
        if (c.ok) {
            EXPECT_EQ(image->getWidth(), c.width);
            EXPECT_EQ(log, "");
        } else {
            EXPECT_EQ(log, "G2d: image \"" + dir.file(c.read) + "\" not loaded: no such file\n");
        }
        image->release();
    }
}

}  // namespace
