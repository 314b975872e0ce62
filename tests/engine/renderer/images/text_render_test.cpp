// Text rendered into premultiplied RGBA bitmaps: measuring, alignment inside a box, wrapping at a
// width, font-family fallback and repeatability.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/platform/linux/GxImageText.h"
#include "engine/renderer/GxImage.h"
#include "tests/support/TestSupport.h"

using g2d::GxImage;

namespace {

struct Rendered {
    bool ok = false;
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    // Bounds of the pixels with any ink (alpha > 0); -1 when none.
    int inkTop = -1, inkBottom = -1, inkLeft = -1, inkRight = -1;
};

Rendered render(const char* text, int width, int height, int align, const char* font = "DejaVu Sans", int size = 12) {
    Rendered r;
    GxImage* image = new GxImage();
    r.ok = image->initWithString(text, width, height, static_cast<g2d::GxImageTextAlign>(align), font, size);
    if (r.ok) {
        r.width = image->getWidth();
        r.height = image->getHeight();
        r.rgba.assign(image->getData(), image->getData() + static_cast<size_t>(r.width) * r.height * 4);
        EXPECT_TRUE(image->hasAlpha());
        EXPECT_TRUE(image->isPremultipliedAlpha());
        for (int y = 0; y < r.height; ++y)
            for (int x = 0; x < r.width; ++x)
                if (r.rgba[(static_cast<size_t>(y) * r.width + x) * 4 + 3]) {
                    if (r.inkTop < 0) r.inkTop = y;
                    r.inkBottom = y;
                    if (r.inkLeft < 0 || x < r.inkLeft) r.inkLeft = x;
                    if (x > r.inkRight) r.inkRight = x;
                }
    }
    image->release();
    return r;
}

TEST(TextRender, EmptyTextFailsAndKeepsThePreviousPicture) {
    GxImage* image = new GxImage();
    ASSERT_TRUE(image->initWithString("A", 0, 0, g2d::kGxAlignCenter, "DejaVu Sans", 12));
    const unsigned char* before = image->getData();
    EXPECT_FALSE(image->initWithString("", 0, 0, g2d::kGxAlignCenter, "DejaVu Sans", 12));
    EXPECT_FALSE(image->initWithString("", 100, 20, g2d::kGxAlignCenter, "DejaVu Sans", 12));
    EXPECT_FALSE(image->initWithString(nullptr, 0, 0, g2d::kGxAlignCenter, "DejaVu Sans", 12));
    EXPECT_EQ(image->getData(), before);
    image->release();
}

TEST(TextRender, ZeroBoxTakesTheMeasuredSizeAndColoursArePremultipliedWhite) {
    Rendered ok = render("OK", 0, 0, 0x33);
    ASSERT_TRUE(ok.ok);
    EXPECT_GT(ok.width, 10);
    EXPECT_GT(ok.height, 8);
    // The ink fills the measured box (a glyph's side bearing is a pixel or two).
    EXPECT_LE(ok.inkLeft, 2);
    EXPECT_GE(ok.inkRight, ok.width - 3);
    // A box with only its width given takes the measured height.
    Rendered wide = render("OK", 100, 0, 0x33);
    ASSERT_TRUE(wide.ok);
    EXPECT_EQ(wide.width, 100);
    EXPECT_EQ(wide.height, ok.height);
    for (size_t i = 0; i < ok.rgba.size(); i += 4) {
        ASSERT_EQ(ok.rgba[i], ok.rgba[i + 3]);
        ASSERT_EQ(ok.rgba[i + 1], ok.rgba[i + 3]);
        ASSERT_EQ(ok.rgba[i + 2], ok.rgba[i + 3]);
    }
}

TEST(TextRender, AlignmentPlacesTheTextInsideTheBox) {
    const Rendered measured = render("OK", 0, 0, 0x11);
    ASSERT_TRUE(measured.ok);
    const int lineHeight = measured.height;
    ASSERT_LT(lineHeight, 50);
    // Rows of the text's line box, counted from the top, for each vertical code in a 100 x 50 box.
    struct Case {
        int align;
        int firstRow;
        int horizontal;  // 1 left, 2 right, 3 centre
    } cases[] = {
        {0x11, 50 - lineHeight, 1},        // top: the text's rectangle starts at y = 0 upward
        {0x21, 0, 1},                      // bottom
        {0x31, (50 - lineHeight) / 2, 1},  // centre
        {0x12, 50 - lineHeight, 2},
        {0x23, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.align);
        Rendered r = render("OK", 100, 50, c.align);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.width, 100);
        EXPECT_EQ(r.height, 50);
        // The ink sits inside the line box at the same place as in the measured bitmap.
        EXPECT_NEAR(r.inkTop, c.firstRow + measured.inkTop, 1);
        EXPECT_NEAR(r.inkBottom, c.firstRow + measured.inkBottom, 1);
        const int inkWidth = measured.inkRight - measured.inkLeft;
        const int expectedLeft = c.horizontal == 1   ? measured.inkLeft
                                 : c.horizontal == 2 ? 100 - measured.width + measured.inkLeft
                                                     : 50 - inkWidth / 2;
        EXPECT_NEAR(r.inkLeft, expectedLeft, 2);
    }
}

TEST(TextRender, WrapsAtTheRequestedWidth) {
    const char* text = "ABCDEFGHIJKLMNOP";
    const Rendered oneLine = render(text, 0, 0, 0x11);
    ASSERT_TRUE(oneLine.ok);
    ASSERT_GT(oneLine.width, 80);
    const Rendered wrapped = render(text, 40, 0, 0x11);
    ASSERT_TRUE(wrapped.ok);
    EXPECT_EQ(wrapped.width, 40);
    // Lines as high as the single line, at least as many as the width needs.
    EXPECT_EQ(wrapped.height % oneLine.height, 0);
    EXPECT_GE(wrapped.height / oneLine.height, (oneLine.width + 39) / 40);
    // Every line carries ink.
    for (int line = 0; line < wrapped.height / oneLine.height; ++line) {
        bool ink = false;
        for (int y = line * oneLine.height; y < (line + 1) * oneLine.height && !ink; ++y)
            for (int x = 0; x < wrapped.width && !ink; ++x) ink = wrapped.rgba[(static_cast<size_t>(y) * 40 + x) * 4 + 3] != 0;
        EXPECT_TRUE(ink) << "line " << line;
    }
    // A text narrower than the width is not wrapped.
    const Rendered narrow = render("AB", 40, 0, 0x11);
    EXPECT_EQ(narrow.height, oneLine.height);
}

TEST(TextRender, UnknownFamilyFallsBackToArial) {
    const Rendered arial = render("Fallback", 0, 0, 0x33, "Arial");
    const Rendered unknown = render("Fallback", 0, 0, 0x33, "No Such Family Anywhere");
    const Rendered none = render("Fallback", 0, 0, 0x33, nullptr);
    const Rendered serif = render("Fallback", 0, 0, 0x33, "DejaVu Serif");
    ASSERT_TRUE(arial.ok);
    ASSERT_TRUE(unknown.ok);
    ASSERT_TRUE(none.ok);
    ASSERT_TRUE(serif.ok);
    EXPECT_EQ(unknown.rgba, arial.rgba);
    EXPECT_EQ(none.rgba, arial.rgba);
    // An existing family is used as it is.
    EXPECT_NE(serif.rgba, arial.rgba);
}

// A font file that cannot be loaded falls back to Arial and says so, once per file. A named pipe
// (no program writes to it: a font library's open of it would wait for ever) or a folder in the
// font's place is refused as not a file, a link to a pipe too.
TEST(TextRender, FontFileThatCannotBeLoadedIsNamedOnceAndFallsBack) {
    vytest::TempDir dir;
    const std::string junk(200, 'x');
    ASSERT_TRUE(vytest::writeFile(dir.file("broken.ttf"), junk.data(), junk.size()));
    ASSERT_EQ(mkfifo(dir.file("pipe.ttf").c_str(), 0600), 0);
    ASSERT_EQ(symlink(dir.file("pipe.ttf").c_str(), dir.file("link.ttf").c_str()), 0);
    ASSERT_EQ(mkdir(dir.file("folder.ttf").c_str(), 0700), 0);
    const Rendered arial = render("Fallback", 0, 0, 0x33, "Arial");
    ASSERT_TRUE(arial.ok);
    const struct {
        std::string file;
        const char* reason;
    } cases[] = {
        {dir.file("missing.ttf"), "no such file"},
        {dir.file("broken.ttf"), "not a font that can be read"},
        {dir.file("pipe.ttf"), "not a regular file"},
        {dir.file("link.ttf"), "not a regular file"},
        {dir.file("folder.ttf"), "Is a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        vytest::StderrCapture first;
        const Rendered r = render("Fallback", 0, 0, 0x33, c.file.c_str());
        EXPECT_EQ(first.take(), "G2d: font file \"" + c.file + "\" not loaded: " + c.reason + "; Arial is used instead\n");
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.rgba, arial.rgba);
        vytest::StderrCapture again;
        EXPECT_TRUE(render("Fallback", 0, 0, 0x33, c.file.c_str()).ok);
        EXPECT_TRUE(render("Other", 20, 0, 0x11, c.file.c_str()).ok);
        EXPECT_EQ(again.take(), "");
    }
}

// A font file is opened once and FreeType reads it through that open: its own open of the name
// after the check would find whatever was put there in between (a named pipe waits for ever), so
// a second open of the file is the fault. The text comes out as in the same face found by family.
TEST(TextRender, AFontFileIsOpenedOnceAndReadThroughThatOpen) {
    vytest::TempDir dir;
    const std::string font = dir.file("mono.ttf");
    const std::vector<uint8_t> bytes = vytest::readFile("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
    ASSERT_FALSE(bytes.empty());
    ASSERT_TRUE(vytest::writeFile(font, bytes.data(), bytes.size()));
    const Rendered family = render("Wide Text", 0, 0, 0x33, "DejaVu Sans Mono", 20);
    ASSERT_TRUE(family.ok);
    vytest::OpenCounter counter(font);
    const Rendered file = render("Wide Text", 0, 0, 0x33, font.c_str(), 20);
    ASSERT_TRUE(file.ok);
    EXPECT_EQ(file.rgba, family.rgba);
    EXPECT_EQ(counter.opens(), 1);
}

// Wrapping by character, as the rule states it: the whole rebuilt text measured again after
// every character (the quadratic reference the linear wrapping must agree with).
std::vector<uint32_t> wrapByRemeasuring(const std::vector<uint32_t>& text, int width,
                                        const std::function<float(uint32_t)>& advance) {
    auto widest = [&](const std::vector<uint32_t>& t) {
        float best = 0.0f, line = 0.0f;
        for (size_t i = 0; i < t.size(); ++i) {
            if (t[i] == '\n' || t[i] == '\r') {
                best = std::max(best, line);
                line = 0.0f;
                if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n') ++i;
            } else {
                line += advance(t[i]);
            }
        }
        return std::max(best, line);
    };
    if (width == 0 || !(widest(text) > static_cast<float>(width))) return text;
    std::vector<uint32_t> rebuilt;
    for (uint32_t c : text) {
        rebuilt.push_back(c);
        if (static_cast<int>(widest(rebuilt)) > width) rebuilt.insert(rebuilt.end() - 1, {'\r', '\n'});
    }
    return rebuilt;
}

std::vector<uint32_t> codePoints(const std::u32string& s) { return std::vector<uint32_t>(s.begin(), s.end()); }

TEST(TextRender, WrappingBreaksWhereRemeasuringTheWholeTextWould) {
    // Uneven advances, fractions included, so that truncation and summing order both matter.
    auto advance = [](uint32_t c) -> float {
        switch (c) {
            case 'i': return 2.5f;
            case 'W': return 11.75f;
            case 'm': return 9.6f;
            case ' ': return 3.3f;
            case 0x1F600: return 13.0f;
            default: return 7.0f;
        }
    };
    const struct {
        const char* what;
        std::u32string text;
        int width;
    } cases[] = {
        {"even letters", U"ABCDEFGHIJKLMNOP", 25},
        {"uneven letters", U"iiiiWmmi Wimmiii WWi mmmm iiiiiiiiiiii", 30},
        {"fractions truncated at the edge", U"mmmmmmmmmmmmmmmm", 28},
        {"float width just over", U"iiiiiiiiiiiiiiiii", 42},
        {"narrower than the width", U"ABC", 40},
        {"own line breaks of every kind", U"ABCDEF\nGHIJKLMNO\r\nPQ\rRSTUVWXYZ\n\nAB", 20},
        {"break right at a wrap", U"ABCD\nEFGH\r\nIJKL", 14},
        {"a character wider than the width", U"AWAAAAAA\nAAA", 10},
        {"every character wider", U"WWWW", 5},
        {"negative width", U"ABC\nD", -5},
        {"zero width", U"ABCDEFGHIJKLMNOP", 0},
        {"empty", U"", 10},
        {"outside the basic plane", U"A\U0001F600\U0001F600B\U0001F600", 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint32_t> text = codePoints(c.text);
        EXPECT_EQ(g2d::wrapTextByCharacter(text, c.width, advance), wrapByRemeasuring(text, c.width, advance));
    }
    // One long line at width 100, as a fuzzed label had it: breaks still agree.
    std::u32string longLine;
    for (int i = 0; i < 600; ++i) longLine += U"Wim e "[i % 6];
    const std::vector<uint32_t> text = codePoints(longLine);
    const std::vector<uint32_t> wrapped = g2d::wrapTextByCharacter(text, 100, advance);
    EXPECT_EQ(wrapped, wrapByRemeasuring(text, 100, advance));
    EXPECT_GT(wrapped.size(), text.size() + 2 * 20);
}

TEST(TextRender, SameTextRendersToTheSamePixels) {
    const Rendered first = render("Repeat 123\nline two", 120, 60, 0x33);
    const Rendered second = render("Repeat 123\nline two", 120, 60, 0x33);
    ASSERT_TRUE(first.ok);
    EXPECT_EQ(first.rgba, second.rgba);
    EXPECT_NE(first.inkTop, -1);
}

}  // namespace
