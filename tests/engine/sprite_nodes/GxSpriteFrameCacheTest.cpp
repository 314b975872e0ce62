// Sprite frames and the sprite-frame cache: the four sheet formats, aliases, lists loaded once
// by name, the first sheet's frame kept, points from pixels, and the texture a sheet names or is
// named after.
#include <sys/stat.h>

#include <string>
#include <vector>

#include "engine/base/GxFileUtils.h"
#include "engine/renderer/GxTextureCache.h"
#include "engine/sprite_nodes/GxSpriteFrame.h"
#include "tests/engine/sprite_nodes/SpriteTestSupport.h"

using g2d::GxRect;
using g2d::GxSpriteFrame;
using g2d::GxSpriteFrameCache;
using namespace spritetest;

namespace {

class SpriteFrameCacheTest : public SpriteTest {
protected:
    static GxSpriteFrameCache* cache() { return GxSpriteFrameCache::sharedSpriteFrameCache(); }
    static GxSpriteFrame* frame(const char* name) { return cache()->spriteFrameByName(name); }
    // A sheet of the format with the frames given as (name, description body).
    std::string sheet(const std::string& file, int format, const std::string& frames,
                      const std::string& texture = "sheet.png")
    {
        return writePlist(file, key("frames") + dict(frames) + key("metadata") +
                                    dict(entry("format", std::to_string(format)) +
                                         entry("textureFileName", texture)));
    }
};

void expectRect(const GxRect& r, float x, float y, float w, float h)
{
    EXPECT_FLOAT_EQ(r.origin.x, x);
    EXPECT_FLOAT_EQ(r.origin.y, y);
    EXPECT_FLOAT_EQ(r.size.width, w);
    EXPECT_FLOAT_EQ(r.size.height, h);
}

TEST_F(SpriteFrameCacheTest, EachFormatGivesRectRotationOffsetAndUntrimmedSize)
{
    writePng("sheet.png");
    struct Case {
        int format;
        const char* description;
        GxRect rect;
        bool rotated;
        float offsetX, offsetY, width, height;
    } cases[] = {
        {0,
         "<key>x</key><real>3</real><key>y</key><integer>5</integer><key>width</key><real>7.5</real>"
         "<key>height</key><integer>9</integer><key>offsetX</key><real>1.5</real>"
         "<key>offsetY</key><real>-2</real><key>originalWidth</key><integer>-64</integer>"
         "<key>originalHeight</key><integer>32</integer><key>rotated</key><true/>",
         GxRect(3, 5, 7.5f, 9), false, 1.5f, -2, 64, 32},
        {1, "<key>frame</key><string>{{1,2},{3,4}}</string><key>rotated</key><true/>"
            "<key>offset</key><string>{0.5,-1}</string><key>sourceSize</key><string>{8,6}</string>",
         GxRect(1, 2, 3, 4), false, 0.5f, -1, 8, 6},
        {2, "<key>frame</key><string>{{1,2},{3,4}}</string><key>rotated</key><true/>"
            "<key>offset</key><string>{0.5,-1}</string><key>sourceSize</key><string>{8,6}</string>",
         GxRect(1, 2, 3, 4), true, 0.5f, -1, 8, 6},
        {3, "<key>textureRect</key><string>{{2,4},{99,99}}</string><key>spriteSize</key><string>{10,20}</string>"
            "<key>spriteOffset</key><string>{-3,4}</string><key>spriteSourceSize</key><string>{12,24}</string>"
            "<key>textureRotated</key><true/>",
         GxRect(2, 4, 10, 20), true, -3, 4, 12, 24},
        // Malformed texts give zero values; the frame is still added.
        {2, "<key>frame</key><string>{{1,2},{3}}</string><key>offset</key><string>junk</string>",
         GxRect(0, 0, 0, 0), false, 0, 0, 0, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const std::string name = "f" + std::to_string(n);
        cache()->addSpriteFramesWithFile(
            sheet("s" + std::to_string(n++) + ".plist", c.format, key(name) + dict(c.description)).c_str());
        GxSpriteFrame* f = frame(name.c_str());
        ASSERT_NE(f, nullptr);
        expectRect(f->getRect(), c.rect.origin.x, c.rect.origin.y, c.rect.size.width, c.rect.size.height);
        EXPECT_EQ(f->isRotated(), c.rotated);
        EXPECT_FLOAT_EQ(f->getOffset().x, c.offsetX);
        EXPECT_FLOAT_EQ(f->getOffset().y, c.offsetY);
        EXPECT_FLOAT_EQ(f->getOriginalSize().width, c.width);
        EXPECT_FLOAT_EQ(f->getOriginalSize().height, c.height);
        EXPECT_EQ(f->getTexture(), g2d::GxTextureCache::sharedTextureCache()->addImage(dir.file("sheet.png").c_str()));
    }
    // Without metadata the format is 0; a format beyond 3 adds nothing.
    writePlist("noformat.plist", key("frames") + dict(key("nofmt") + dict("<key>width</key><real>4</real>")));
    writePng("noformat.png");
    cache()->addSpriteFramesWithFile(dir.file("noformat.plist").c_str());
    ASSERT_NE(frame("nofmt"), nullptr);
    EXPECT_FLOAT_EQ(frame("nofmt")->getRect().size.width, 4);
    cache()->addSpriteFramesWithFile(sheet("four.plist", 4, key("four") + dict("")).c_str());
    EXPECT_EQ(frame("four"), nullptr);
    EXPECT_EQ(frame("nothing"), nullptr);
}

TEST_F(SpriteFrameCacheTest, AliasesNameTheFrame)
{
    writePng("sheet.png");
    cache()->addSpriteFramesWithFile(
        sheet("a.plist", 3,
              key("hero") + dict(entry("textureRect", "{{1,1},{4,4}}") + entry("spriteSize", "{4,4}") +
                                 key("aliases") + array(str("player") + str("avatar"))))
            .c_str());
    ASSERT_NE(frame("hero"), nullptr);
    EXPECT_EQ(frame("player"), frame("hero"));
    EXPECT_EQ(frame("avatar"), frame("hero"));
}

TEST_F(SpriteFrameCacheTest, ListsLoadOncePerNameAndTheFirstFrameOfANameStays)
{
    writePng("sheet.png");
    const std::string path =
        sheet("once.plist", 2, key("a") + dict(entry("frame", "{{0,0},{1,1}}")));
    cache()->addSpriteFramesWithFile(path.c_str());
    ASSERT_NE(frame("a"), nullptr);

    // The same name is not read again, even after the file changed.
    sheet("once.plist", 2, key("a") + dict(entry("frame", "{{5,5},{2,2}}")) + key("b") + dict(""));
    cache()->addSpriteFramesWithFile(path.c_str());
    EXPECT_EQ(frame("b"), nullptr);
    // Another path to the same file reads it; the frame already named stays as first loaded.
    const std::string other = dir.path() + "/./once.plist";
    cache()->addSpriteFramesWithFile(other.c_str());
    ASSERT_NE(frame("b"), nullptr);
    expectRect(frame("a")->getRect(), 0, 0, 1, 1);

    // Two sheets defining one name: the first sheet's frame stays.
    cache()->addSpriteFramesWithFile(sheet("first.plist", 2, key("hero") + dict(entry("frame", "{{1,1},{3,3}}"))).c_str());
    cache()->addSpriteFramesWithFile(sheet("second.plist", 2, key("hero") + dict(entry("frame", "{{9,9},{7,7}}"))).c_str());
    expectRect(frame("hero")->getRect(), 1, 1, 3, 3);
}

// Frames only the cache holds go; a held frame stays. When any went, the sheets may be loaded
// again; aliases stay and name the frame again once it is back.
TEST_F(SpriteFrameCacheTest, RemoveUnusedDropsFramesOnlyTheCacheHolds)
{
    writePng("sheet.png");
    const std::string path = sheet(
        "world.plist", 3,
        key("hero") + dict(entry("textureRect", "{{1,1},{4,4}}") + entry("spriteSize", "{4,4}") + key("aliases") +
                           array(str("player"))) +
            key("rock") + dict(entry("textureRect", "{{5,1},{2,2}}") + entry("spriteSize", "{2,2}")));
    cache()->addSpriteFramesWithFile(path.c_str());
    GxSpriteFrame* rock = frame("rock");
    ASSERT_NE(rock, nullptr);
    ASSERT_NE(frame("hero"), nullptr);
    rock->retain();

    cache()->removeUnusedSpriteFrames();
    EXPECT_EQ(frame("hero"), nullptr);
    EXPECT_EQ(frame("player"), nullptr);
    EXPECT_EQ(frame("rock"), rock);
    EXPECT_EQ(rock->retainCount(), 2u);

    // Loaded again by the same name: the frame that went comes back, the held one stays.
    cache()->addSpriteFramesWithFile(path.c_str());
    ASSERT_NE(frame("hero"), nullptr);
    EXPECT_EQ(frame("player"), frame("hero"));
    EXPECT_EQ(frame("rock"), rock);

    // Nothing unused: the sheet stays loaded and is not read again.
    frame("hero")->retain();
    cache()->removeUnusedSpriteFrames();
    sheet("world.plist", 2, key("tree") + dict(entry("frame", "{{0,0},{1,1}}")));
    cache()->addSpriteFramesWithFile(path.c_str());
    EXPECT_EQ(frame("tree"), nullptr);
    frame("hero")->release();
    rock->release();
}

TEST_F(SpriteFrameCacheTest, PointsArePixelsOverTheContentScale)
{
    writePng("sheet.png");
    g2d::GxDirector::sharedDirector()->setContentScaleFactor(2.0f);
    cache()->addSpriteFramesWithFile(
        sheet("hd.plist", 2,
              key("hd") + dict(entry("frame", "{{10,20},{30,40}}") + entry("offset", "{4,-6}") +
                               entry("sourceSize", "{50,60}")))
            .c_str());
    GxSpriteFrame* f = frame("hd");
    ASSERT_NE(f, nullptr);
    expectRect(f->getRect(), 5, 10, 15, 20);
    expectRect(f->getRectInPixels(), 10, 20, 30, 40);
    EXPECT_FLOAT_EQ(f->getOffset().x, 2);
    EXPECT_FLOAT_EQ(f->getOffset().y, -3);
    EXPECT_FLOAT_EQ(f->getOriginalSize().width, 25);
    EXPECT_FLOAT_EQ(f->getOriginalSizeInPixels().height, 60);

    // A copy converts the pixels with the factor current at copy time.
    g2d::GxDirector::sharedDirector()->setContentScaleFactor(1.0f);
    GxSpriteFrame* copy = static_cast<GxSpriteFrame*>(f->copy());
    expectRect(copy->getRect(), 10, 20, 30, 40);
    EXPECT_EQ(copy->getTexture(), f->getTexture());
    copy->release();
}

TEST_F(SpriteFrameCacheTest, TextureIsNamedByTheMetadataOrAfterTheList)
{
    g2d::GxFileUtils* files = g2d::GxFileUtils::sharedFileUtils();
    const std::vector<std::string> saved = files->getSearchPaths();
    files->addSearchPath(dir.path().c_str());
    ASSERT_EQ(mkdir(dir.file("ui").c_str(), 0755), 0);
    writePlist("ui/buttons.plist", key("frames") + dict(key("ok") + dict(entry("width", "2"))));

    // No texture: nothing added, and the list is not remembered.
    cache()->addSpriteFramesWithFile("ui/buttons.plist");
    EXPECT_EQ(frame("ok"), nullptr);
    writePng("ui/buttons.png");
    cache()->addSpriteFramesWithFile("ui/buttons.plist");
    ASSERT_NE(frame("ok"), nullptr);
    EXPECT_EQ(frame("ok")->getTexture(), g2d::GxTextureCache::sharedTextureCache()->addImage("ui/buttons.png"));

    // A metadata texture name is relative to the list's folder.
    writePng("ui/art.png", 16, 8);
    writePlist("ui/named.plist", key("frames") + dict(key("named") + dict(entry("width", "2"))) + key("metadata") +
                                     dict(entry("textureFileName", "art.png")));
    cache()->addSpriteFramesWithFile("ui/named.plist");

    // A list named without an extension names its texture with ".png" added: its folder's dot is
    // no extension (a.png, beside that folder, is not its texture).
    ASSERT_EQ(mkdir(dir.file("a.b").c_str(), 0755), 0);
    writePng("a.png", 4, 4);
    writePng("a.b/sheet.png", 24, 8);
    writePlist("a.b/sheet", key("frames") + dict(key("dotted") + dict(entry("width", "2"))));
    cache()->addSpriteFramesWithFile("a.b/sheet");
    files->setSearchPaths(saved);
    ASSERT_NE(frame("named"), nullptr);
    EXPECT_EQ(frame("named")->getTexture()->getPixelsWide(), 16u);
    ASSERT_NE(frame("dotted"), nullptr);
    EXPECT_EQ(frame("dotted")->getTexture()->getPixelsWide(), 24u);
}

}  // namespace
