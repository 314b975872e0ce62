// Truncated and garbled sprite-sheet and animation lists: whatever the bytes, loading never
// faults; a list cut before its end adds nothing, and entries of the wrong kind are skipped
// while the sound ones around them load.
#include <random>
#include <string>

#include "engine/base/GxArray.h"
#include "engine/sprite_nodes/GxAnimation.h"
#include "engine/sprite_nodes/GxSpriteFrame.h"
#include "tests/engine/sprite_nodes/SpriteTestSupport.h"

using g2d::GxAnimationCache;
using g2d::GxSpriteFrameCache;
using namespace spritetest;

namespace {

class SheetFuzzTest : public SpriteTest {
protected:
    void SetUp() override
    {
        SpriteTest::SetUp();
        writePng("sheet.png", 16, 16);
    }
    static GxSpriteFrameCache* frames() { return GxSpriteFrameCache::sharedSpriteFrameCache(); }
    static GxAnimationCache* animations() { return GxAnimationCache::sharedAnimationCache(); }
    // Loads the text as a sheet and as an animation list into fresh caches.
    void load(const std::string& text)
    {
        GxAnimationCache::purgeSharedAnimationCache();
        GxSpriteFrameCache::purgeSharedSpriteFrameCache();
        const std::string sheet = writeText("fuzz.plist", text);
        frames()->addSpriteFramesWithFile(sheet.c_str());
        animations()->addAnimationsWithFile(sheet.c_str());
    }

    // A sheet of format 3 that also holds animations of format 2 over its own frames.
    std::string sound()
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + key("frames") +
               dict(key("hero") + dict(entry("textureRect", "{{0,0},{4,4}}") + entry("spriteSize", "{4,4}") +
                                       key("aliases") + array(str("player"))) +
                    key("foe") + dict(entry("textureRect", "{{4,0},{4,4}}") + entry("spriteSize", "{4,4}"))) +
               key("metadata") + dict(entry("format", "3") + entry("textureFileName", "sheet.png")) +
               key("properties") + dict(entry("format", "2")) + key("animations") +
               dict(key("walk") + dict(key("frames") + array(dict(entry("spriteframe", "hero") + entry("delayUnits", "1")) +
                                                              dict(entry("spriteframe", "foe") + entry("delayUnits", "2"))) +
                                       entry("delayPerUnit", "0.1"))) +
               "</dict></plist>\n";
    }
};

TEST_F(SheetFuzzTest, SoundListLoadsBothParts)
{
    load(sound());
    EXPECT_NE(frames()->spriteFrameByName("player"), nullptr);
    ASSERT_NE(animations()->animationByName("walk"), nullptr);
    EXPECT_EQ(animations()->animationByName("walk")->getFrames()->count(), 2u);
}

TEST_F(SheetFuzzTest, TruncatedListsAddNothing)
{
    const std::string text = sound();
    const size_t end = text.rfind("</plist>");
    for (size_t cut = 0; cut < end; cut += 7) {
        SCOPED_TRACE(cut);
        load(text.substr(0, cut));
        EXPECT_EQ(frames()->spriteFrameByName("hero"), nullptr);
        EXPECT_EQ(animations()->animationByName("walk"), nullptr);
    }
}

// Fails only under ASan (or on a crash): the garbled lists are loaded and nothing is compared.
TEST_F(SheetFuzzTest, GarbledBytesNeverFaultUnderASan)
{
    const std::string text = sound();
    std::mt19937 random(31);
    const char noise[] = "<>/{}, -0123456789e.xtrue\"";
    for (int round = 0; round < 300; ++round) {
        std::string garbled = text;
        const int changes = 1 + int(random() % 6);
        for (int i = 0; i < changes; ++i)
            garbled[random() % garbled.size()] = noise[random() % (sizeof noise - 1)];
        load(garbled);
    }
}

TEST_F(SheetFuzzTest, EntriesOfTheWrongKindAreSkipped)
{
    const std::string head = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>";
    const std::string meta = key("metadata") + dict(entry("format", "3") + entry("textureFileName", "sheet.png"));
    const std::string good = key("good") + dict(entry("textureRect", "{{0,0},{2,2}}") + entry("spriteSize", "{2,2}"));
    const char* cases[] = {
        // frames that are not a dictionary
        "<key>frames</key><string>hero</string>",
        // descriptions and aliases of the wrong kind, numbers out of range
        "<key>frames</key><dict><key>a</key><array/><key>b</key><dict><key>aliases</key><dict/>"
        "<key>spriteSize</key><string>{1e40,-1e40}</string></dict>GOOD</dict>",
        "<key>frames</key><dict><key>c</key><dict><key>aliases</key><array><dict/><integer>5</integer></array>"
        "<key>textureRect</key><array/></dict>GOOD</dict>",
    };
    for (const char* c : cases) {
        SCOPED_TRACE(c);
        std::string body = c;
        const size_t at = body.find("GOOD");
        if (at != std::string::npos) body.replace(at, 4, good);
        load(head + body + meta + "</dict></plist>");
        EXPECT_EQ(frames()->spriteFrameByName("good") != nullptr, at != std::string::npos);
    }
    // Format 0 with the lowest integer as the untrimmed width.
    load(head + key("frames") + dict(key("wide") + dict(entry("originalWidth", "-2147483648"))) + key("metadata") +
         dict(entry("format", "0") + entry("textureFileName", "sheet.png")) + "</dict></plist>");
    ASSERT_NE(frames()->spriteFrameByName("wide"), nullptr);
    EXPECT_FLOAT_EQ(frames()->spriteFrameByName("wide")->getOriginalSize().width, 2147483648.0f);

    // Animation lists: descriptions, frame lists and frame entries of the wrong kind.
    load(head + key("frames") + dict(good) + meta + key("properties") +
         dict(entry("format", "2") + key("spritesheets") + dict("")) + key("animations") +
         dict(key("a") + str("x") + key("b") + dict(key("frames") + str("good")) + key("c") +
              dict(key("frames") + array(str("good") + dict(entry("spriteframe", "good") + key("notification") + str("n"))))) +
         "</dict></plist>");
    EXPECT_EQ(animations()->animationByName("a"), nullptr);
    EXPECT_EQ(animations()->animationByName("b"), nullptr);
    ASSERT_NE(animations()->animationByName("c"), nullptr);
    EXPECT_EQ(animations()->animationByName("c")->getFrames()->count(), 1u);
}

}  // namespace
