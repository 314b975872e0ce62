// Animations and the animation cache: the two list formats with frames missing from the
// sprite-frame cache, loops and the restore flag, sheets loaded from "properties", replacement
// under one name, durations, copies, and a sprite showing a frame of a cached animation.
#include <string>

#include "engine/base/GxArray.h"
#include "engine/base/GxDictionary.h"
#include "engine/base/GxString.h"
#include "engine/sprite_nodes/GxAnimation.h"
#include "engine/sprite_nodes/GxAnimationFrame.h"
#include "engine/sprite_nodes/GxSprite.h"
#include "engine/sprite_nodes/GxSpriteFrame.h"
#include "tests/engine/sprite_nodes/SpriteTestSupport.h"

using g2d::GxAnimation;
using g2d::GxAnimationCache;
using g2d::GxAnimationFrame;
using g2d::GxArray;
using g2d::GxSpriteFrame;
using namespace spritetest;

namespace {

// Fixture for the animation tests: its helpers write sheets and animation lists as plist text
// under the test's folder, then load them through the shared caches.
class AnimationTest : public SpriteTest {
protected:
    static GxAnimationCache* cache() { return GxAnimationCache::sharedAnimationCache(); }
    // Returns whatever the shared sprite-frame cache holds under the name, or null once the name
    // is gone, as after a purge.
    static GxSpriteFrame* frame(const char* name)
    {
        return g2d::GxSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(name);
    }
    // A sheet "sheet.plist" with the frames a, b and c (4 x 4 each, side by side).
    std::string writeSheet()
    {
        // The texture is 16 x 4 pixels so three 4 x 4 frames fit in a row: frame i starts at x = 4
        // * i, giving a at 0, b at 4 and c at 8.
        writePng("sheet.png", 16, 4);
        std::string frames;
        const char* names[] = {"a", "b", "c"};
        for (int i = 0; i < 3; ++i)
            frames += key(names[i]) + dict(entry("frame", "{{" + std::to_string(4 * i) + ",0},{4,4}}") +
                                           entry("sourceSize", "{4,4}"));
        // Returns the written path, which loadSheet hands to the frame cache and the properties
        // test puts into its spritesheets array.
        return writePlist("sheet.plist", key("frames") + dict(frames) + key("metadata") +
                                             dict(entry("format", "2") + entry("textureFileName", "sheet.png")));
    }
    // Must run before loadAnimations wherever a test expects frames to be found, since animations
    // keep only names already in the sprite-frame cache.
    void loadSheet() { g2d::GxSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(writeSheet().c_str()); }
    // Every call rewrites the same anims.plist, so a second load in one test reads the new body.
    void loadAnimations(const std::string& body)
    {
        cache()->addAnimationsWithFile(writePlist("anims.plist", body).c_str());
    }
    // Wraps each name as a string element of one array: the frame list of the first format.
    static std::string names(std::initializer_list<const char*> list)
    {
        std::string out;
        for (const char* n : list) out += str(n);
        return array(out);
    }
    // One frame entry of the second format; extra adds keys such as a notification dictionary.
    static std::string v2frame(const char* name, const char* units, const std::string& extra = "")
    {
        return dict(entry("spriteframe", name) + entry("delayUnits", units) + extra);
    }
};

TEST_F(AnimationTest, FormatOneKeepsTheCachedFramesOnly)
{
    loadSheet();
    // Of walk's names only b is cached; none has no cached frame and noframes has no frames key,
    // so neither is added.
    loadAnimations(key("animations") +
                   dict(key("walk") + dict(key("frames") + names({"x", "b", "y"}) + entry("delay", "0.25")) +
                        key("none") + dict(key("frames") + names({"x", "y"}) + entry("delay", "0.5")) +
                        key("noframes") + dict(entry("delay", "0.5"))));
    GxAnimation* walk = cache()->animationByName("walk");
    ASSERT_NE(walk, nullptr);
    ASSERT_EQ(walk->getFrames()->count(), 1u);
    GxAnimationFrame* only = static_cast<GxAnimationFrame*>(walk->getFrames()->objectAtIndex(0));
    // The first format gives every frame one delay unit, so walk lasts 1 unit x 0.25 s = 0.25 s.
    EXPECT_FLOAT_EQ(only->getDelayUnits(), 1);
    EXPECT_EQ(only->getUserInfo(), nullptr);
    // The animation holds its own copy of the sprite frame.
    EXPECT_NE(only->getSpriteFrame(), frame("b"));
    EXPECT_TRUE(only->getSpriteFrame()->getRect().equals(frame("b")->getRect()));
    EXPECT_FLOAT_EQ(walk->getDuration(), 0.25f);
    EXPECT_EQ(walk->getLoops(), 1u);
    EXPECT_FALSE(walk->getRestoreOriginalFrame());
    EXPECT_EQ(cache()->animationByName("none"), nullptr);
    EXPECT_EQ(cache()->animationByName("noframes"), nullptr);
}

TEST_F(AnimationTest, FormatTwoReadsLoopsRestoreAndUserInfo)
{
    loadSheet();
    const std::string props = key("properties") + dict(entry("format", "2"));
    // Unlike the first format, empty is kept though none of its frames is cached; skipped has no
    // frames key and is dropped.
    loadAnimations(
        props + key("animations") +
        dict(key("once") + dict(key("frames") + array(v2frame("a", "2", key("notification") + dict(entry("hit", "yes"))) +
                                                      v2frame("x", "5") + v2frame("c", "0.5")) +
                                entry("delayPerUnit", "0.1") + entry("restoreOriginalFrame", "true")) +
             key("still") + dict(key("frames") + array(v2frame("a", "1")) + entry("loops", "0")) +
             key("empty") + dict(key("frames") + array(v2frame("x", "1") + v2frame("y", "2")) + entry("loops", "")) +
             key("skipped") + dict(entry("loops", "3"))));
    GxAnimation* once = cache()->animationByName("once");
    ASSERT_NE(once, nullptr);
    EXPECT_EQ(once->getLoops(), 1u);
    EXPECT_TRUE(once->getRestoreOriginalFrame());
    ASSERT_EQ(once->getFrames()->count(), 2u);
    // The kept frames a (2 units) and c (0.5 units) add to 2.5; the 5 units of the missing x count
    // for nothing.
    EXPECT_FLOAT_EQ(once->getTotalDelayUnits(), 2.5f);
    GxAnimationFrame* first = static_cast<GxAnimationFrame*>(once->getFrames()->objectAtIndex(0));
    ASSERT_NE(first->getUserInfo(), nullptr);
    EXPECT_EQ(first->getUserInfo()->valueForKey("hit")->getString(), "yes");
    ASSERT_NE(cache()->animationByName("still"), nullptr);
    EXPECT_EQ(cache()->animationByName("still")->getLoops(), 0u);
    GxAnimation* empty = cache()->animationByName("empty");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getFrames()->count(), 0u);
    EXPECT_FLOAT_EQ(empty->getTotalDelayUnits(), 0);
    // An empty loops text reads as 1, while still's "0" is kept as 0.
    EXPECT_EQ(empty->getLoops(), 1u);
    EXPECT_EQ(cache()->animationByName("skipped"), nullptr);
}

TEST_F(AnimationTest, PropertiesWithoutFormatLoadTheSheetsOnly)
{
    const std::string sheet = writeSheet();
    // The properties dictionary has no format key, so its sheets are loaded but the animations
    // under the first format are not read.
    loadAnimations(key("properties") + dict(key("spritesheets") + array(str(sheet))) + key("animations") +
                   dict(key("walk") + dict(key("frames") + names({"a"}) + entry("delay", "1"))));
    EXPECT_NE(frame("a"), nullptr);
    EXPECT_EQ(cache()->animationByName("walk"), nullptr);
    // Without "animations" nothing is read, not even the sheets.
    g2d::GxSpriteFrameCache::purgeSharedSpriteFrameCache();
    // The purge above means frame a could only come back from this second list.
    loadAnimations(key("properties") + dict(entry("format", "1") + key("spritesheets") + array(str(sheet))));
    EXPECT_EQ(frame("a"), nullptr);
}

TEST_F(AnimationTest, DurationsReplacementAndCopies)
{
    loadSheet();
    GxArray* frames = GxArray::create();
    // Units 1, 2 and 0.5 add to 3.5; with 0.1 s per unit the duration is 3.5 x 0.1 = 0.35 s.
    for (float units : {1.0f, 2.0f, 0.5f}) {
        GxAnimationFrame* f = new GxAnimationFrame();
        f->initWithSpriteFrame(frame("a"), units, nullptr);
        frames->addObject(f);
        // The array now holds each frame, so this release leaves the array as its owner.
        f->release();
    }
    GxAnimation* animation = GxAnimation::create(frames, 0.1f, 2);
    ASSERT_NE(animation, nullptr);
    EXPECT_FLOAT_EQ(animation->getTotalDelayUnits(), 3.5f);
    EXPECT_FLOAT_EQ(animation->getDuration(), 0.35f);
    // Later changes of the array passed in do not reach the animation.
    frames->removeLastObject();
    EXPECT_EQ(animation->getFrames()->count(), 3u);
    // A null frame array makes create fail and return null.
    EXPECT_EQ(GxAnimation::create(nullptr, 0.1f, 1), nullptr);

    animation->setRestoreOriginalFrame(true);
    // copy hands back a reference the test owns, given up at the end, and the copy holds its own
    // frame objects.
    GxAnimation* copy = static_cast<GxAnimation*>(animation->copy());
    EXPECT_TRUE(copy->getRestoreOriginalFrame());
    EXPECT_EQ(copy->getLoops(), 2u);
    EXPECT_FLOAT_EQ(copy->getTotalDelayUnits(), 3.5f);
    EXPECT_NE(copy->getFrames()->objectAtIndex(0), animation->getFrames()->objectAtIndex(0));

    cache()->addAnimation(animation, "run");
    // A second animation under one name replaces the first, and the cache lets the first go.
    cache()->addAnimation(copy, "run");
    EXPECT_EQ(cache()->animationByName("run"), copy);
    EXPECT_EQ(animation->retainCount(), 1u);  // only the pool's reference is left
    copy->release();
}

TEST_F(AnimationTest, SpriteShowsAFrameOfACachedAnimation)
{
    loadSheet();
    loadAnimations(key("animations") +
                   dict(key("walk") + dict(key("frames") + names({"a", "c"}) + entry("delay", "0.1"))));
    g2d::GxSprite* s = g2d::GxSprite::createWithSpriteFrameName("a");
    ASSERT_NE(s, nullptr);
    // Index 1 of walk's frames a and c selects c.
    s->setDisplayFrameWithAnimationName("walk", 1);
    EXPECT_TRUE(s->isFrameDisplayed(frame("c")));
    // Unknown names and indices beyond the frames change nothing.
    s->setDisplayFrameWithAnimationName("walk", 2);
    s->setDisplayFrameWithAnimationName("fly", 0);
    EXPECT_TRUE(s->isFrameDisplayed(frame("c")));
}

}  // namespace
