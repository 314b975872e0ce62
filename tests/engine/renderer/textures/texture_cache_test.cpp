// The texture cache: one texture per resolved file, decoded once; the file kind recognised from
// the lower-cased name while the key keeps its case; unused textures dropped, held ones kept.
#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/GxFileUtils.h"
#include "engine/director/GxConfiguration.h"
#include "engine/renderer/GxImage.h"
#include "engine/renderer/GxTexture2D.h"
#include "engine/renderer/GxTextureCache.h"
#include "tests/engine/renderer/images/ImageFixtures.h"
#include "tests/engine/renderer/textures/GLFixture.h"
#include "tests/engine/renderer/textures/PVRFixtures.h"
#include "tests/support/TestSupport.h"

using g2d::GxTexture2D;
using g2d::GxTextureCache;

namespace {

class TextureCacheTest : public gltest::GLTest {
protected:
    void write(const std::string& name, const std::vector<uint8_t>& bytes) {
        ASSERT_TRUE(vytest::writeFile(dir.file(name), bytes.data(), bytes.size()));
    }
    GxTexture2D* add(const std::string& name) { return cache()->addImage(dir.file(name).c_str()); }
    static GxTextureCache* cache() { return GxTextureCache::sharedTextureCache(); }

    vytest::TempDir dir;
    imgtest::Picture picture = imgtest::quadrants(8, 4);
};

TEST_F(TextureCacheTest, SameFileGivesTheSameTextureDecodedOnce) {
    write("menu.png", imgtest::encodePNG(picture, true));
    GxTexture2D* first = add("menu.png");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->retainCount(), 1u);
    EXPECT_EQ(first->getPixelsWide(), 8u);
    // The file is not read again: the second request finds the texture even without it.
    ASSERT_EQ(std::remove(dir.file("menu.png").c_str()), 0);
    EXPECT_EQ(add("menu.png"), first);
    EXPECT_EQ(cache()->textureForKey(dir.file("menu.png").c_str()), first);
    // A missing or undecodable file gives null and stores nothing.
    write("broken.png", std::vector<uint8_t>(40, 0x42));
    EXPECT_EQ(add("broken.png"), nullptr);
    EXPECT_EQ(add("nothing-here.png"), nullptr);
    EXPECT_EQ(cache()->textureForKey(dir.file("broken.png").c_str()), nullptr);
}

TEST_F(TextureCacheTest, NamesResolvingToOneFileShareOneTexture) {
    write("shared.png", imgtest::encodePNG(picture, true));
    g2d::GxFileUtils* files = g2d::GxFileUtils::sharedFileUtils();
    const std::vector<std::string> saved = files->getSearchPaths();
    files->addSearchPath(dir.path().c_str());
    const std::string resolved = files->fullPathForFilename("shared.png");
    GxTexture2D* byName = cache()->addImage("shared.png");
    GxTexture2D* byPath = cache()->addImage(resolved.c_str());
    files->setSearchPaths(saved);
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byPath, byName);
    EXPECT_EQ(cache()->textureForKey(resolved.c_str()), byName);
    EXPECT_EQ(cache()->addImage(""), nullptr);
}

TEST_F(TextureCacheTest, KindIsReadFromTheLowerCasedNameAndTheKeyKeepsItsCase) {
    write("MENU.PNG", imgtest::encodePNG(picture, true));
    write("PHOTO.JPG", imgtest::encodeJPEG(picture));
    write("photo.png.jpg", imgtest::encodeJPEG(picture));
    write("Pic.WebP", imgtest::encodeWebP(picture));
    struct Case {
        const char* name;
        bool premultiplied;
    } cases[] = {
        {"MENU.PNG", true},
        {"PHOTO.JPG", false},
        {"photo.png.jpg", true},  // ".png" is tested first
        {"Pic.WebP", false},      // decoded by the WebP reader
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GxTexture2D* t = add(c.name);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->hasPremultipliedAlpha(), c.premultiplied);
        EXPECT_EQ(cache()->textureForKey(dir.file(c.name).c_str()), t);
    }
    EXPECT_EQ(cache()->textureForKey(dir.file("menu.png").c_str()), nullptr);
}

// The kind is read from the file's own name: a copy of the program under a folder named like a
// picture (games.pvr/, shots.png/) loads each picture with its own reader.
TEST_F(TextureCacheTest, FoldersNamedLikeAPictureSayNothingOfItsKind) {
    for (const char* folder : {"games.pvr", "Shots.PNG", "art.jpg", "scans.tif"})
        ASSERT_EQ(::mkdir(dir.file(folder).c_str(), 0755), 0);
    const std::vector<uint8_t> png = imgtest::encodePNG(picture, true), jpeg = imgtest::encodeJPEG(picture),
                               webp = imgtest::encodeWebP(picture), pvr = pvrtest::v2(4, 4, 0x13, 48);
    const struct Case {
        const char* name;
        const std::vector<uint8_t>& bytes;
        bool premultiplied;
        bool pvr;
    } cases[] = {
        {"games.pvr/menu.png", png, true, false},
        {"games.pvr/photo.jpg", jpeg, false, false},
        {"Shots.PNG/photo.jpg", jpeg, false, false},
        {"Shots.PNG/pic.webp", webp, false, false},
        {"art.jpg/pic.webp", webp, false, false},
        {"scans.tif/pic.webp", webp, false, false},
        {"Shots.PNG/sheet.pvr", pvr, false, true},
        {"games.pvr/photo.png.jpg", jpeg, true, false},  // the name's own rule still holds
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(c.name, c.bytes);
        GxTexture2D* t = add(c.name);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->getPixelsWide(), c.pvr ? 4u : 8u);
        EXPECT_EQ(t->getPixelFormat() == g2d::kGxTexture2DPixelFormat_RGB565, c.pvr);
        EXPECT_EQ(t->hasPremultipliedAlpha(), c.premultiplied);
        EXPECT_EQ(cache()->textureForKey(dir.file(c.name).c_str()), t);
    }
}

TEST_F(TextureCacheTest, NamesWithPvrTakeThePvrReader) {
    std::vector<uint8_t> pvr = pvrtest::v2(4, 4, 0x13, 48);
    write("sheet.pvr", pvr);
    write("sheet.pvr.png", pvr);  // ".pvr" anywhere wins over ".png"
    for (const char* name : {"sheet.pvr", "sheet.pvr.png"}) {
        SCOPED_TRACE(name);
        GxTexture2D* t = add(name);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->getPixelFormat(), g2d::kGxTexture2DPixelFormat_RGB565);
        EXPECT_EQ(add(name), t);
    }
    // The PVR branch hands its creation reference to the pool: after the drain only the cache holds it.
    drainPool();
    EXPECT_EQ(add("sheet.pvr")->retainCount(), 1u);
    write("bad.pvr", std::vector<uint8_t>(60, 1));
    EXPECT_EQ(add("bad.pvr"), nullptr);
}

TEST_F(TextureCacheTest, RemoveUnusedKeepsHeldTextures) {
    write("held.png", imgtest::encodePNG(picture, true));
    write("loose.png", imgtest::encodePNG(picture, true));
    GxTexture2D* held = add("held.png");
    GxTexture2D* loose = add("loose.png");
    ASSERT_NE(held, nullptr);
    ASSERT_NE(loose, nullptr);
    held->retain();
    const GLuint looseName = loose->getName();
    cache()->removeUnusedTextures();
    EXPECT_EQ(cache()->textureForKey(dir.file("held.png").c_str()), held);
    EXPECT_EQ(cache()->textureForKey(dir.file("loose.png").c_str()), nullptr);
    EXPECT_FALSE(glIsTexture(looseName));
    // removeTexture drops the entry; the holder keeps its texture.
    cache()->removeTexture(nullptr);
    cache()->removeTexture(held);
    EXPECT_EQ(cache()->textureForKey(dir.file("held.png").c_str()), nullptr);
    EXPECT_EQ(held->retainCount(), 1u);
    EXPECT_TRUE(glIsTexture(held->getName()));
    held->release();
    // Asked again, the file is decoded again into a new texture.
    EXPECT_NE(add("loose.png"), nullptr);
}

// An image that cannot be had says which file and why, once per file however often it is asked
// for (a scene rebuilt every frame asks every frame); the results stay null and false.
TEST_F(TextureCacheTest, FailedLoadsNameTheFileAndTheReasonOnce) {
    write("broken.png", std::vector<uint8_t>(40, 0x42));
    write("broken.pvr", std::vector<uint8_t>(60, 1));
    ASSERT_EQ(::mkdir(dir.file("folder.png").c_str(), 0755), 0);
    const std::string missing = dir.file("missing.png");
    const struct {
        const char* what;
        std::function<bool()> load;  // true when something was loaded
        std::string line;
    } cases[] = {
        {"missing file", [&] { return add("missing.png") != nullptr; },
         "G2d: image \"" + missing + "\" not loaded: no such file\n"},
        {"undecodable file", [&] { return add("broken.png") != nullptr; },
         "G2d: image \"" + dir.file("broken.png") + "\" not loaded: not a picture that can be decoded\n"},
        {"folder", [&] { return add("folder.png") != nullptr; },
         "G2d: image \"" + dir.file("folder.png") + "\" not loaded: cannot be read\n"},
        {"missing PVR file", [&] { return add("missing.pvr") != nullptr; },
         "G2d: PVR texture \"" + dir.file("missing.pvr") + "\" not loaded: no such file\n"},
        {"damaged PVR file", [&] { return add("broken.pvr") != nullptr; },
         "G2d: PVR texture \"" + dir.file("broken.pvr") + "\" not loaded: not a texture this platform can load\n"},
        // An image read directly: a missing name is looked for at double resolution, and that
        // is the file named.
        {"missing file read as an image",
         [&] {
             g2d::GxImage* image = new g2d::GxImage();
             const bool ok = image->initWithImageFile(dir.file("absent.png").c_str(), g2d::kGxImageFormatPNG);
             image->release();
             return ok;
         },
         "G2d: image \"" + dir.file("absent@2x.png") + "\" not loaded: no such file\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        vytest::StderrCapture first;
        EXPECT_FALSE(c.load());
        EXPECT_EQ(first.take(), c.line);
        vytest::StderrCapture again;
        EXPECT_FALSE(c.load());
        EXPECT_FALSE(c.load());
        EXPECT_EQ(again.take(), "");
    }
    // The image reader and the cache share the memory of what was said.
    vytest::StderrCapture shared;
    EXPECT_EQ(add("absent@2x.png"), nullptr);
    EXPECT_EQ(shared.take(), "");
}

TEST_F(TextureCacheTest, OversizeImageIsNotStored) {
    const int max = g2d::GxConfiguration::sharedConfiguration()->getMaxTextureSize();
    ASSERT_LT(max, 0xffff);
    imgtest::Picture wide;
    wide.width = max + 1;
    wide.height = 1;
    wide.rgba.assign(static_cast<size_t>(wide.width) * 4, 0x80);
    write("wide.png", imgtest::encodePNG(wide, true));
    EXPECT_EQ(add("wide.png"), nullptr);
    EXPECT_EQ(cache()->textureForKey(dir.file("wide.png").c_str()), nullptr);
}

}  // namespace
