// The bitmap-font description reader: which keys of which lines fill the configuration, line
// endings, the shared cache keyed by the name as passed, and descriptions that are truncated,
// random or absurd (these must never fault, and a line missing a key it needs is skipped).
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/base/GxAutoreleasePool.h"
#include "engine/base/GxFileUtils.h"
#include "engine/base/GxPoolManager.h"
#include "engine/label_nodes/GxBMFontConfiguration.h"
#include "tests/support/TestSupport.h"

namespace {

using g2d::GxBMFontConfiguration;

// Runs of several spaces separate the pairs, so the reader must split on any number of spaces.
// This line describes glyph 65 at (2,4), 10 by 12, with offsets -1 and 3 and advance 9.
const char* const kCharLine =
    "char id=65   x=2     y=4     width=10    height=12    xoffset=-1    yoffset=3     xadvance=9     page=0  "
    "chnl=15";

class BMFontConfigurationTest : public ::testing::Test {
protected:
    // Relative names such as "a.fnt" resolve inside this test's temporary folder.
    void SetUp() override { g2d::GxFileUtils::sharedFileUtils()->setSearchPaths({dir.path()}); }
    // Clears the shared cache, the current pool, the search paths and the cached file lookups, so
    // nothing from this folder carries into the next test.
    void TearDown() override
    {
        g2d::FNTConfigRemoveCache();
        g2d::GxPoolManager::sharedPoolManager()->getCurrentPool()->clear();
        g2d::GxFileUtils::sharedFileUtils()->setSearchPaths({});
        g2d::GxFileUtils::sharedFileUtils()->purgeCachedEntries();
    }
    std::string write(const std::string& name, const std::string& body)
    {
        // A full path inside the temporary folder. A name with a subfolder needs that folder to
        // exist first.
        const std::string path = dir.file(name);
        EXPECT_TRUE(vytest::writeFile(path, body.data(), body.size()));
        return path;
    }
    // A configuration read from a description with the given text, or null.
    GxBMFontConfiguration* parse(const std::string& body)
    {
        // Every call overwrites the same t.fnt and reads it through create rather than the shared
        // cache, so each call sees the new text.
        const std::string path = write("t.fnt", body);
        return GxBMFontConfiguration::create(path.c_str());
    }

    vytest::TempDir dir;
};

TEST_F(BMFontConfigurationTest, CharacterLineWithRunsOfSpacesGivesTheGlyph)
{
    // LF, CRLF, and a last line without an ending.
    for (const char* last : {"\n", "\r\n", ""}) {
        // When the last line has no ending, the count line still needs one, so LF is used for it.
        // Otherwise both lines use the same ending.
        const std::string ending = *last ? last : "\n";
        // The ending characters themselves would not print readably, so the trace shows their
        // count.
        SCOPED_TRACE(testing::Message() << "last line's ending size " << std::string(last).size());
        GxBMFontConfiguration* c = parse("chars count=1" + ending + kCharLine + last);
        ASSERT_NE(c, nullptr);
        const g2d::_BMFontDef* d = c->glyph(65);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->charID, 65u);
        EXPECT_FLOAT_EQ(d->rect.origin.x, 2);
        EXPECT_FLOAT_EQ(d->rect.origin.y, 4);
        EXPECT_FLOAT_EQ(d->rect.size.width, 10);
        EXPECT_FLOAT_EQ(d->rect.size.height, 12);
        EXPECT_EQ(d->xOffset, -1);
        EXPECT_EQ(d->yOffset, 3);
        EXPECT_EQ(d->xAdvance, 9);
        // The count line is not a character line.
        EXPECT_EQ(*c->getCharacterSet(), (std::set<uint32_t>{65}));
    }
}

TEST_F(BMFontConfigurationTest, KerningInfoAndCommonLines)
{
    // The same description with LF and with CRLF endings must give the same values.
    for (const char* eol : {"\n", "\r\n"}) {
        const std::string e(eol);
        GxBMFontConfiguration* c = parse(
            "info face=\"Sans\" size=32 bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 "
            "padding=1,2,3,4 spacing=5,6" + e +
            "common lineHeight=20 base=16 scaleW=256 scaleH=128 pages=1 packed=0" + e +
            "kernings count=1" + e +
            "kerning first=65  second=86  amount=-2" + e);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->getCommonHeight(), 20);
        // The four padding numbers fill top, right, bottom and left in that order.
        EXPECT_EQ(c->getPadding().top, 1);
        EXPECT_EQ(c->getPadding().right, 2);
        EXPECT_EQ(c->getPadding().bottom, 3);
        EXPECT_EQ(c->getPadding().left, 4);
        // 65 * 65536 + 86 = 4259926.
        EXPECT_EQ(g2d::bmFontKerningKey(65, 86), 4259926u);
        EXPECT_EQ(c->kerningAmount(4259926u), -2);
        // The key is ordered: the pair (86, 65) was never declared, so its amount is 0.
        EXPECT_EQ(c->kerningAmount(g2d::bmFontKerningKey(86, 65)), 0);
        // Neither a kernings count line nor a kerning line adds to the character set.
        EXPECT_TRUE(c->getCharacterSet()->empty());
    }
}

TEST_F(BMFontConfigurationTest, PageFileIsResolvedInTheDescriptionsFolder)
{
    // The page file is resolved against the folder of the description as named, giving
    // "fonts/font.png". The CRLF after the quoted name must not end up in it.
    std::filesystem::create_directories(dir.file("fonts"));
    write("fonts/big.fnt", "page id=0 file=\"font.png\"\r\n");
    GxBMFontConfiguration* c = GxBMFontConfiguration::create("fonts/big.fnt");
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c->getAtlasName(), "fonts/font.png");
    // Through an absolute name the folder is absolute too; a later page line wins.
    c = parse("page id=0 file=\"a.png\"\npage id=1 file=\"b.png\"\n");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(std::string(c->getAtlasName()), dir.file("b.png"));
}

TEST_F(BMFontConfigurationTest, SharedCacheReadsEachNameOnce)
{
    write("a.fnt", "common lineHeight=10\n");
    GxBMFontConfiguration* first = g2d::FNTConfigLoadFile("a.fnt");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getCommonHeight(), 10);

    write("a.fnt", "common lineHeight=11\n");
    // The cache is keyed by the name string, so rewriting the file changes neither the pointer nor
    // the values.
    EXPECT_EQ(g2d::FNTConfigLoadFile("a.fnt"), first) << "the same name is not read again";
    EXPECT_EQ(first->getCommonHeight(), 10);

    // "./a.fnt" is a different key even though it names the same file.
    GxBMFontConfiguration* dotted = g2d::FNTConfigLoadFile("./a.fnt");
    ASSERT_NE(dotted, nullptr);
    EXPECT_NE(dotted, first);
    EXPECT_EQ(dotted->getCommonHeight(), 11) << "another spelling of the name reads the file again";

    // The extra hold keeps first alive after the cache drops it and the pool is cleared.
    first->retain();  // as a label would
    g2d::FNTConfigRemoveCache();
    g2d::GxPoolManager::sharedPoolManager()->getCurrentPool()->clear();
    write("a.fnt", "common lineHeight=12\n");
    GxBMFontConfiguration* again = g2d::FNTConfigLoadFile("a.fnt");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getCommonHeight(), 12);
    EXPECT_EQ(first->getCommonHeight(), 10) << "a configuration held elsewhere outlives the cache";
    first->release();

    // A name that resolves to no file, and a null name, both give null rather than an entry.
    EXPECT_EQ(g2d::FNTConfigLoadFile("missing.fnt"), nullptr);
    EXPECT_EQ(g2d::FNTConfigLoadFile(nullptr), nullptr);
}

TEST_F(BMFontConfigurationTest, LinesMissingAKeyAreSkipped)
{
    struct Case {
        const char* line;
        bool glyph;
    };
    // The cases are: a complete line; a line missing xadvance; a line missing id; a space after
    // "=" that leaves x empty; a non-numeric id; a trailing CR that must be stripped; and a
    // keyword whose case does not match.
    const Case cases[] = {
        {"char id=66 x=1 y=1 width=1 height=1 xoffset=0 yoffset=0 xadvance=1", true},
        {"char id=66 x=1 y=1 width=1 height=1 xoffset=0 yoffset=0", false},
        {"char x=1 y=1 width=1 height=1 xoffset=0 yoffset=0 xadvance=1", false},
        {"char id=66 x= 1 y=1 width=1 height=1 xoffset=0 yoffset=0 xadvance=1", false},
        {"char id=abc x=1 y=1 width=1 height=1 xoffset=0 yoffset=0 xadvance=1", false},
        {"char id=66 x=1 y=1 width=1 height=1 xoffset=0 yoffset=0 xadvance=1\r", true},
        {"Char id=66 x=1 y=1 width=1 height=1 xoffset=0 yoffset=0 xadvance=1", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.line);
        // Each case is followed by a kerning line without `second` and a common line with an empty
        // lineHeight. Both must be skipped, so hasKerning is false and the height stays 0.
        GxBMFontConfiguration* c = parse(std::string(k.line) + "\nkerning first=1 amount=3\ncommon lineHeight=\n");
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->glyph(66) != nullptr, k.glyph);
        EXPECT_EQ(c->getCharacterSet()->count(66), k.glyph ? 1u : 0u);
        EXPECT_FALSE(c->hasKerning());
        EXPECT_EQ(c->getCommonHeight(), 0);
    }
}

TEST_F(BMFontConfigurationTest, AbsurdValuesKeepTheirLowBits)
{
    GxBMFontConfiguration* c = parse(
        "char id=4294967361 x=1e39 y=-5 width=99999999999999999999 height=nan xoffset=70000 yoffset=-40000 "
        "xadvance=99999999999999999999999\n"
        "kerning first=-1 second=-65536 amount=4294967295\n"
        "common lineHeight=-2147483649\n");
    ASSERT_NE(c, nullptr);
    // 4294967361 keeps only its low 32 bits, giving 65.
    const g2d::_BMFontDef* d = c->glyph(65);  // 2^32 + 65
    ASSERT_NE(d, nullptr);
    // 70000 keeps its low 16 bits as a signed value, 4464. -40000 likewise becomes 25536.
    EXPECT_EQ(d->xOffset, static_cast<int16_t>(70000 - 65536));
    EXPECT_EQ(d->yOffset, static_cast<int16_t>(-40000 + 65536));
    EXPECT_EQ(c->kerningAmount(g2d::bmFontKerningKey(0xffffffffu, 0)), -1);
    // -2147483649 + 2^32 = 2147483647.
    EXPECT_EQ(c->getCommonHeight(), 2147483647);
}

TEST_F(BMFontConfigurationTest, TruncatedAndRandomDescriptionsNeverFault)
{
    const std::string good =
        "info face=\"Sans\" size=32 padding=1,2,3,4 spacing=1,1\r\n"
        "common lineHeight=32 base=26 scaleW=256 scaleH=256 pages=1 packed=0\r\n"
        "page id=0 file=\"sans.png\"\r\n"
        "chars count=2\r\n"
        "char id=65 x=0 y=0 width=20 height=24 xoffset=0 yoffset=4 xadvance=18 page=0 chnl=15\r\n"
        "char id=66 x=20 y=0 width=18 height=24 xoffset=1 yoffset=4 xadvance=17 page=0 chnl=15\r\n"
        "kernings count=1\r\n"
        "kerning first=65 second=66 amount=-1\r\n";
    // Every prefix is tried, from empty to whole, including cuts inside a key, a value or a CRLF.
    // Each id in the character set must still have its glyph.
    for (size_t cut = 0; cut <= good.size(); ++cut) {
        GxBMFontConfiguration* c = parse(good.substr(0, cut));
        ASSERT_NE(c, nullptr) << cut;
        for (uint32_t id : *c->getCharacterSet())
            EXPECT_NE(c->glyph(id), nullptr);
    }
    // Random bytes, random mixes of the keys, and lines of the known kinds with garbled values.
    const char* const pieces[] = {"info face", "common lineHeight", "page id", "chars c", "char", "kerning first",
                                  " id=", " x=", " y=", " width=", " height=", " xoffset=", " yoffset=",
                                  " xadvance=", " first=", " second=", " amount=", "padding=", "lineHeight=",
                                  "=", "\"", ",", "-", "99999999999999999999", "-2147483648", "4294967295",
                                  "1e40", "nan", "0x10", " ", "\r", "\n", "\t"};
    // A fixed seed makes every run feed the same 600 texts.
    std::mt19937 rng(12345);
    for (int round = 0; round < 600; ++round) {
        std::string text;
        const int n = static_cast<int>(rng() % 60);
        for (int i = 0; i < n; ++i) {
            // One piece in four is a single random byte, which may be NUL or above 127.
            if (rng() % 4 == 0)
                text += static_cast<char>(rng() % 256);
            else
                text += pieces[rng() % (sizeof(pieces) / sizeof(pieces[0]))];
            // One piece in three is followed by a signed number: the difference of two 32-bit
            // draws.
            if (rng() % 3 == 0)
                text += std::to_string(static_cast<long long>(rng()) - static_cast<long long>(rng()));
        }
        GxBMFontConfiguration* c = parse(text);
        ASSERT_NE(c, nullptr);
        (void)c->getAtlasName();
        // Frees the configurations that create has left in the pool, so 600 rounds do not pile
        // them up.
        if (round % 100 == 0)
            g2d::GxPoolManager::sharedPoolManager()->getCurrentPool()->clear();
    }
}

}  // namespace
