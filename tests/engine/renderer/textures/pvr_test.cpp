// PVR containers built by the tests: level cutting of versions 2 and 3, formats, metadata skip,
// the refusal of compressed data, CCZ and gzip routing, and crafted headers that must not make a
// level reach outside the bytes read.
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "engine/director/GxConfiguration.h"
#include "engine/renderer/GxTexture2D.h"
#include "engine/renderer/GxTexturePVR.h"
#include "tests/engine/renderer/textures/GLFixture.h"
#include "tests/engine/renderer/textures/PVRFixtures.h"
#include "tests/support/TestSupport.h"

using g2d::GxTexturePVR;

namespace {

class PVRTest : public gltest::GLTest {};

// Collects each level's len in order from level 0 up to getNumberOfMipmaps() - 1, so a whole level
// list can be checked with one EXPECT_EQ; a texture with no levels gives an empty vector.
std::vector<uint32_t> levelLengths(GxTexturePVR* pvr) {
    std::vector<uint32_t> out;
    for (uint32_t i = 0; i < pvr->getNumberOfMipmaps(); ++i) out.push_back(pvr->getMipmap(i).len);
    return out;
}

TEST_F(PVRTest, Version2CutsLevelsFromTheDataLength) {
    // 4 x 4 RGBA8888 with 84 bytes: 64 + 16 + the 1 x 1 level cut to the 4 bytes left.
    std::vector<uint8_t> file = pvrtest::v2(4, 4, 0x12, 84);
    GxTexturePVR* pvr = new GxTexturePVR();
    // The parser is handed bytes in memory, so no file is read here; the result depends only on
    // the header and the length passed.
    ASSERT_TRUE(pvr->unpackPVRv2Data(file.data(), static_cast<unsigned>(file.size())));
    EXPECT_EQ(levelLengths(pvr), (std::vector<uint32_t>{64, 16, 4}));
    // The level addresses point into the caller's buffer rather than a copy, so file has to
    // outlive pvr; level 0 starts right after the 52-byte header.
    EXPECT_EQ(pvr->getMipmap(0).address, file.data() + 52);
    // Level 2 follows level 0 (64 bytes) and level 1 (16 bytes): 52 + 64 + 16 = 132.
    EXPECT_EQ(pvr->getMipmap(2).address, file.data() + 52 + 80);
    EXPECT_EQ(pvr->getFormat(), g2d::kGxTexture2DPixelFormat_RGBA8888);
    // The v3 parser must turn down a v2 header, so the two parsers never both accept one file.
    EXPECT_FALSE(pvr->unpackPVRv3Data(file.data(), static_cast<unsigned>(file.size())));
    pvr->release();
}

// Level sizes: 8 x 4 x 2 = 64, 4 x 2 x 2 = 16, and 2 x 1 raised to 2 x 2 gives 8; 16 bytes of
// metadata come before level 0.
TEST_F(PVRTest, Version3SkipsMetadataAndReadsTheGivenLevels) {
    // RGB565 8 x 4 with 3 levels: 64, 16 and 8 bytes (2 x 1 counts as 2 x 2).
    std::vector<uint8_t> file = pvrtest::v3(8, 4, pvrtest::kRGB565, 3, 16, 64 + 16 + 8);
    GxTexturePVR* pvr = new GxTexturePVR();
    ASSERT_TRUE(pvr->unpackPVRv3Data(file.data(), static_cast<unsigned>(file.size())));
    // 52 header bytes plus the 16 metadata bytes put level 0 at offset 68.
    EXPECT_EQ(pvr->getMipmap(0).address, file.data() + 68);
    EXPECT_EQ(levelLengths(pvr), (std::vector<uint32_t>{64, 16, 8}));
    EXPECT_EQ(pvr->getFormat(), g2d::kGxTexture2DPixelFormat_RGB565);
    EXPECT_EQ(pvr->getWidth(), 8u);
    EXPECT_EQ(pvr->getHeight(), 4u);
    // Mirror of the v2 test: a v3 header must be refused by the v2 parser.
    EXPECT_FALSE(pvr->unpackPVRv2Data(file.data(), static_cast<unsigned>(file.size())));
    pvr->release();
}

// Each file goes through the path-based loader, and hasMipmaps is expected only for the one case
// with more than one level (a.pvr, 3 levels); b.pvr's 64 bytes hold just the 4 x 4 x 4 level 0.
TEST_F(PVRTest, FilesLoadIntoTexturesWithTheirFormat) {
    vytest::TempDir dir;
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        g2d::GxTexturePixelFormat format;
        bool mipmaps;
    } cases[] = {
        {"a.pvr", pvrtest::v3(8, 4, pvrtest::kRGB565, 3, 16, 88), g2d::kGxTexture2DPixelFormat_RGB565, true},
        {"b.pvr", pvrtest::v2(4, 4, 0x12, 64), g2d::kGxTexture2DPixelFormat_RGBA8888, false},
        {"c.pvr", pvrtest::v3(4, 2, pvrtest::kA8, 1, 0, 8), g2d::kGxTexture2DPixelFormat_A8, false},
        {"d.pvr", pvrtest::v2(2, 2, 0x17, 8), g2d::kGxTexture2DPixelFormat_AI88, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(vytest::writeFile(dir.file(c.name), c.bytes.data(), c.bytes.size()));
        g2d::GxTexture2D* t = new g2d::GxTexture2D();
        // Loads from the written path rather than memory, so the file-reading route is covered as
        // well as the parser.
        ASSERT_TRUE(t->initWithPVRFile(dir.file(c.name).c_str()));
        EXPECT_NE(t->getName(), 0u);
        EXPECT_TRUE(glIsTexture(t->getName()));
        EXPECT_EQ(t->getPixelFormat(), c.format);
        EXPECT_EQ(t->hasMipmaps(), c.mipmaps);
        // Every case has a content width equal to the pixel width, so the whole texture width is
        // used.
        EXPECT_FLOAT_EQ(t->getMaxS(), 1.0f);
        // The min filter is read from whatever is bound to GL_TEXTURE_2D, so this relies on
        // setAliasTexParameters leaving t bound; the mipmapped nearest filter is expected only
        // when the texture has levels.
        t->setAliasTexParameters();
        GLint minFilter = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
        EXPECT_EQ(minFilter, c.mipmaps ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
        // The name is taken before release, because after release it can no longer be read from t;
        // glIsTexture then shows the GL texture went with the object.
        const GLuint name = t->getName();
        t->release();
        EXPECT_FALSE(glIsTexture(name));
    }
    // The first level's texels are the file's bytes (RGB565 read back as shorts).
    std::vector<uint8_t> file = pvrtest::v3(8, 4, pvrtest::kRGB565, 1, 4, 64);
    // One level and 4 metadata bytes place level 0 at 52 + 4 = 56, so bytes 56 to the end are
    // exactly the 8 x 4 x 2 = 64 texel bytes compared below.
    ASSERT_TRUE(vytest::writeFile(dir.file("e.pvr"), file.data(), file.size()));
    g2d::GxTexture2D* t = new g2d::GxTexture2D();
    ASSERT_TRUE(t->initWithPVRFile(dir.file("e.pvr").c_str()));
    std::vector<uint8_t> texels(64);
    glBindTexture(GL_TEXTURE_2D, t->getName());
    // Pack alignment 1 keeps glGetTexImage from padding rows, so texels holds the level's bytes
    // back to back.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, texels.data());
    g2d::glStateInvalidate();
    EXPECT_EQ(texels, std::vector<uint8_t>(file.begin() + 56, file.end()));
    t->release();
}

// Every case is given to both parsers, so neither accepts a compressed or unknown type by mistake.
TEST_F(PVRTest, CompressedAndUnknownFormatsAreRefused) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"v2 PVRTC4", pvrtest::v2(8, 8, 0x19, 32)},
        {"v2 PVRTC2", pvrtest::v2(8, 8, 0x18, 16)},
        {"v2 unknown type", pvrtest::v2(4, 4, 0x14, 64)},
        {"v3 PVRTC", pvrtest::v3(8, 8, pvrtest::kPVRTC4RGBA, 1, 0, 32)},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        GxTexturePVR* pvr = new GxTexturePVR();
        EXPECT_FALSE(pvr->unpackPVRv2Data(c.bytes.data(), static_cast<unsigned>(c.bytes.size())));
        EXPECT_FALSE(pvr->unpackPVRv3Data(c.bytes.data(), static_cast<unsigned>(c.bytes.size())));
        pvr->release();
    }
    // BGRA needs the platform's support.
    const bool bgra = g2d::GxConfiguration::sharedConfiguration()->supportsBGRA8888();
    std::vector<uint8_t> v2bgra = pvrtest::v2(2, 2, 0x1A, 16);
    std::vector<uint8_t> v3bgra = pvrtest::v3(2, 2, pvrtest::kBGRA8888, 1, 0, 16);
    // One object parses both files in turn; the format checked afterwards comes from the v3 parse.
    GxTexturePVR* pvr = new GxTexturePVR();
    EXPECT_EQ(pvr->unpackPVRv2Data(v2bgra.data(), static_cast<unsigned>(v2bgra.size())), bgra);
    EXPECT_EQ(pvr->unpackPVRv3Data(v3bgra.data(), static_cast<unsigned>(v3bgra.size())), bgra);
    if (bgra) {
        // A BGRA file is reported as RGBA8888, so callers see one 32-bit format whichever channel
        // order the file has.
        EXPECT_EQ(pvr->getFormat(), g2d::kGxTexture2DPixelFormat_RGBA8888);
    }
    pvr->release();
}

// BGRA8888 files load on desktop GL: the texels come out with red and blue in their places.
TEST_F(PVRTest, BGRAFilesUploadWithTheirChannelsInPlace) {
    // Unlike the refusal test, this one requires BGRA support and stops if it is missing.
    ASSERT_TRUE(g2d::GxConfiguration::sharedConfiguration()->supportsBGRA8888());
    vytest::TempDir dir;
    // 2 x 2 pixels, each B, G, R, A in the file.
    const std::vector<uint8_t> bgra = {0x10, 0x20, 0x30, 0xFF, 0x00, 0x00, 0xFF, 0x80,
                                       0xFF, 0x00, 0x00, 0x40, 0x01, 0x02, 0x03, 0x04};
    std::vector<uint8_t> v2 = pvrtest::v2(2, 2, 0x1A, 16);
    std::vector<uint8_t> v3 = pvrtest::v3(2, 2, pvrtest::kBGRA8888, 1, 0, 16);
    // Neither file has metadata, so level 0 starts at offset 52 in both.
    std::copy(bgra.begin(), bgra.end(), v2.begin() + 52);
    std::copy(bgra.begin(), bgra.end(), v3.begin() + 52);
    // The pairs hold references, so both files are written from the vectors patched above, not
    // from copies.
    for (const auto& [name, bytes] :
         {std::pair<const char*, const std::vector<uint8_t>&>{"v2.pvr", v2}, {"v3.pvr", v3}}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(vytest::writeFile(dir.file(name), bytes.data(), bytes.size()));
        g2d::GxTexture2D* t = new g2d::GxTexture2D();
        ASSERT_TRUE(t->initWithPVRFile(dir.file(name).c_str()));
        EXPECT_EQ(t->getPixelFormat(), g2d::kGxTexture2DPixelFormat_RGBA8888);
        std::vector<uint8_t> rgba(16);
        glBindTexture(GL_TEXTURE_2D, t->getName());
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // Each pixel should come back with its first and third bytes swapped: 10 20 30 FF becomes
        // 30 20 10 FF.
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        g2d::glStateInvalidate();
        EXPECT_EQ(rgba, (std::vector<uint8_t>{0x30, 0x20, 0x10, 0xFF, 0xFF, 0x00, 0x00, 0x80,
                                              0x00, 0x00, 0xFF, 0x40, 0x03, 0x02, 0x01, 0x04}));
        t->release();
    }
}

TEST_F(PVRTest, CraftedHeadersFailCleanly) {
    // The baseline is 52 + 64 = 116 bytes; several cases below are this file cut short or patched.
    std::vector<uint8_t> good = pvrtest::v3(4, 4, pvrtest::kRGBA8888, 1, 0, 64);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"short header", std::vector<uint8_t>(good.begin(), good.begin() + 51)},
        {"v3 no levels", pvrtest::v3(4, 4, pvrtest::kRGBA8888, 0, 0, 64)},
        {"v3 level data cut", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"v3 metadata past the end", pvrtest::v3(4, 4, pvrtest::kRGBA8888, 1, 0, 64)},
        {"v3 more levels than bytes", pvrtest::v3(4, 4, pvrtest::kRGBA8888, 3, 0, 64)},
        {"v3 huge size", pvrtest::v3(0x10000, 0x10000, pvrtest::kRGBA8888, 1, 0, 64)},
        {"v3 zero width", pvrtest::v3(0, 4, pvrtest::kRGBA8888, 1, 0, 64)},
        {"v2 data length past the end", pvrtest::v2(4, 4, 0x12, 84, 40)},
        {"v2 no data", pvrtest::v2(4, 4, 0x12, 0)},
        {"v2 level shorter than its pixels", pvrtest::v2(4, 4, 0x12, 60)},
        {"bad tag", pvrtest::v2(4, 4, 0x12, 64)},
    };
    // Writes 0xFFFFFF00 into the 32-bit field at offset 48 of case 3, so the metadata declared
    // there reaches far beyond the 116 bytes present.
    pvrtest::put32(cases[3].bytes, 48, 0xFFFFFF00u);
    // Alters byte 47 of an otherwise valid v2 file; that is the only difference between the
    // bad-tag case and a good file.
    cases[10].bytes[47] = '?';
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        GxTexturePVR* pvr = new GxTexturePVR();
        // The || only tries the v3 parser when v2 fails; success by either one fails the case.
        const bool parsed = pvr->unpackPVRv2Data(c.bytes.data(), static_cast<unsigned>(c.bytes.size())) ||
                            pvr->unpackPVRv3Data(c.bytes.data(), static_cast<unsigned>(c.bytes.size()));
        EXPECT_FALSE(parsed);
        pvr->release();
    }
    // More than 16 levels: only 16 are taken, each inside the bytes.
    std::vector<uint8_t> many = pvrtest::v3(1, 1, pvrtest::kA8, 40, 0, 40 * 4);
    GxTexturePVR* pvr = new GxTexturePVR();
    ASSERT_TRUE(pvr->unpackPVRv3Data(many.data(), static_cast<unsigned>(many.size())));
    EXPECT_EQ(pvr->getNumberOfMipmaps(), 16u);
    pvr->release();
    // Missing files fail, and the object has released itself (ASan would catch a second release).
    EXPECT_FALSE((new GxTexturePVR())->initWithContentsOfFile("/nonexistent/dir/x.pvr"));
    EXPECT_FALSE((new GxTexturePVR())->initWithContentsOfFile("/nonexistent/dir/x.pvr.ccz"));
    EXPECT_FALSE((new GxTexturePVR())->initWithContentsOfFile("/nonexistent/dir/x.pvr.gz"));
}

// Sides so large that their byte count wraps even in 64 bits: a 56-byte file used to reach GL
// with a 2^30 x 2^30 texture, which Mesa aborts on. A texture larger than GL's maximum with all
// its data present is refused before GL as well, with a log line.
TEST_F(PVRTest, HugeSidesAreRefusedBeforeGL) {
    vytest::TempDir dir;
    const uint32_t side = 1u << 30;
    std::vector<uint8_t> v2 = pvrtest::v2(side, side, 0x12, 4);
    std::vector<uint8_t> v3 = pvrtest::v3(side, side, pvrtest::kRGBA8888, 1, 0, 4);
    std::vector<uint8_t> v3max = pvrtest::v3(0xFFFFFFFFu, 0xFFFFFFFFu, pvrtest::kRGBA8888, 1, 0, 4);
    // 52 header bytes plus 4 data bytes make the 56-byte file the opening comment mentions.
    ASSERT_EQ(v3.size(), 56u);
    const int max = g2d::GxConfiguration::sharedConfiguration()->getMaxTextureSize();
    ASSERT_GT(max, 0);
    // One pixel past GL's limit; wide.pvr carries over * 2 bytes, more than its one level needs,
    // so it fails only on size.
    const uint32_t over = static_cast<uint32_t>(max) + 1;
    std::vector<uint8_t> wide = pvrtest::v3(over, 1, pvrtest::kA8, 1, 0, size_t(over) * 2);
    // An empty printed string means stderr must stay silent; a non-empty one means the refusal
    // line is expected.
    const struct {
        const char* name;
        const std::vector<uint8_t>& bytes;
        const char* printed;
    } cases[] = {
        {"v2.pvr", v2, ""},
        {"v3.pvr", v3, ""},
        {"v3max.pvr", v3max, ""},
        {"wide.pvr", wide, "refused"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(vytest::writeFile(dir.file(c.name), c.bytes.data(), c.bytes.size()));
        // Names are taken just before and just after the load; if the loader created a GL texture
        // in between, after would not be before + 1.
        GLuint before = 0;
        glGenTextures(1, &before);
        g2d::GxTexture2D* t = new g2d::GxTexture2D();
        vytest::StderrCapture out;
        EXPECT_FALSE(t->initWithPVRFile(dir.file(c.name).c_str()));
        const std::string printed = out.take();
        if (*c.printed) {
            char line[128];
            // Only the wide case prints, so its width over and height 1 are written directly into
            // the expected line.
            std::snprintf(line, sizeof line, "Texture of %u x 1 pixels refused: the maximum texture size is %d\n", over, max);
            EXPECT_EQ(printed, line);
        } else {
            EXPECT_EQ(printed, "");
        }
        EXPECT_EQ(t->getName(), 0u);
        GLuint after = 0;
        glGenTextures(1, &after);
        EXPECT_EQ(after, before + 1);  // no GL texture was made in between
        glDeleteTextures(1, &before);
        glDeleteTextures(1, &after);
        t->release();
    }
}

// Window bits of 15 + 16 make zlib write a gzip wrapper instead of a bare zlib stream. The buffer
// is deflateBound plus 32 bytes, so one deflate call with Z_FINISH can write the whole stream,
// which is then cut to total_out.
std::vector<uint8_t> gzip(const std::vector<uint8_t>& data) {
    z_stream s{};
    deflateInit2(&s, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    std::vector<uint8_t> out(deflateBound(&s, data.size()) + 32);
    s.next_in = const_cast<Bytef*>(data.data());
    s.avail_in = static_cast<uInt>(data.size());
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

// The engine's CCZ container: "CCZ!", compression type 0 (zlib) and version 2 as big-endian
// 16-bit values, a reserved word, the unpacked length (big-endian), then a zlib stream.
std::vector<uint8_t> ccz(const std::vector<uint8_t>& data) {
    // compress rewrites size to the stream's real length, and only that many bytes are appended
    // after the 16-byte header. For a 48-byte input the length field is 00 00 00 30.
    uLongf size = compressBound(data.size());
    std::vector<uint8_t> z(size);
    compress(z.data(), &size, data.data(), data.size());
    std::vector<uint8_t> out = {'C', 'C', 'Z', '!', 0, 0, 0, 2, 0, 0, 0, 0};
    const uint32_t n = static_cast<uint32_t>(data.size());
    out.insert(out.end(), {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
    out.insert(out.end(), z.begin(), z.begin() + size);
    return out;
}

// The container is told by the file's own name: folders named like one (a copy under packs.gz/)
// change nothing.
TEST_F(PVRTest, CompressedContainersAreChosenByName) {
    vytest::TempDir dir;
    // Type 0x13, which the cases below expect to load as RGB565, with 48 data bytes.
    const std::vector<uint8_t> file = pvrtest::v2(4, 4, 0x13, 32 + 8 + 8);
    const std::vector<uint8_t> gz = gzip(file), cc = ccz(file);
    // Folder names mix case and container suffixes, so the loader must look only at the last path
    // component. sheet.PVR.CCZ loading shows the suffix test ignores case.
    for (const char* folder : {"packs.gz", "Packs.CCZ"}) ASSERT_EQ(::mkdir(dir.file(folder).c_str(), 0755), 0);
    const struct Case {
        const char* name;
        const std::vector<uint8_t>& bytes;
        bool ok;
    } cases[] = {
        {"sheet.pvr.gz", gz, true},
        {"sheet.PVR.CCZ", cc, true},
        {"packed.pvr", gz, false},  // packed bytes under a plain name are read as they are: no PVR
        {"packs.gz/sheet.pvr", file, true},
        {"Packs.CCZ/sheet.pvr", file, true},
        {"packs.gz/sheet.pvr.ccz", cc, true},
        {"Packs.CCZ/sheet.pvr.gz", gz, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(vytest::writeFile(dir.file(c.name), c.bytes.data(), c.bytes.size()));
        g2d::GxTexture2D* t = new g2d::GxTexture2D();
        // Only packed.pvr must fail: its gzip bytes, read unpacked, do not form a PVR header.
        EXPECT_EQ(t->initWithPVRFile(dir.file(c.name).c_str()), c.ok);
        if (c.ok) {
            EXPECT_EQ(t->getPixelFormat(), g2d::kGxTexture2DPixelFormat_RGB565);
            EXPECT_EQ(t->getPixelsWide(), 4u);
        }
        t->release();
    }
}

}  // namespace
