/*
 * Keeps one shared, lazily built store of animations keyed by name, and fills it from
 * property-list dictionaries. A loaded dictionary first has its listed sprite sheets added to the
 * shared sprite-frame cache. Its "animations" entries are then read by the parser for format 1 or
 * 2, which looks every frame up in that cache by name. Each parser builds animation frames into an
 * array, wraps them in a GxAnimation and stores it through addAnimation, so a later entry with the
 * same name replaces an earlier one.
 */
#include "engine/sprite_nodes/GxAnimationCache.h"

#include <cstdlib>
#include <string>

#include "engine/base/GxArray.h"
#include "engine/base/GxDictionary.h"
#include "engine/base/GxFileUtils.h"
#include "engine/base/GxString.h"
#include "engine/sprite_nodes/GxAnimation.h"
#include "engine/sprite_nodes/GxAnimationFrame.h"
#include "engine/sprite_nodes/GxSheetValues.h"
#include "engine/sprite_nodes/GxSpriteFrame.h"
#include "engine/sprite_nodes/GxSpriteFrameCache.h"

namespace g2d {

namespace {

// Owned by this file: made on first request and released by purgeSharedAnimationCache.
GxAnimationCache* s_sharedAnimationCache = nullptr;

using sheet::text;
using sheet::valueOf;

// Each (name, description) whose description is a dictionary.
template <typename Fn>
void forEachDescription(GxDictionary* animations, Fn fn)
{
    // Entries whose value is not a dictionary are skipped without stopping the walk.
    for (GxDictElement* element = animations->getFirstElement(); element; element = element->next()) {
        if (GxDictionary* description = dynamic_cast<GxDictionary*>(element->getObject()))
            fn(element->getStrKey(), description);
    }
}

}  // namespace

GxAnimationCache::GxAnimationCache() : m_pAnimations(nullptr) {}

GxAnimationCache::~GxAnimationCache()
{
    if (m_pAnimations)
        m_pAnimations->release();
}

// The result of init is not checked; init as written always succeeds.
GxAnimationCache* GxAnimationCache::sharedAnimationCache()
{
    if (!s_sharedAnimationCache) {
        s_sharedAnimationCache = new GxAnimationCache();
        s_sharedAnimationCache->init();
    }
    return s_sharedAnimationCache;
}

// Resetting the pointer makes the next sharedAnimationCache call build an empty cache instead of
// returning the released one.
void GxAnimationCache::purgeSharedAnimationCache()
{
    if (s_sharedAnimationCache) {
        s_sharedAnimationCache->release();
        s_sharedAnimationCache = nullptr;
    }
}

bool GxAnimationCache::init()
{
    // Must run before any add or lookup, since those dereference this dictionary without a null
    // check.
    m_pAnimations = new GxDictionary();
    return true;
}

void GxAnimationCache::addAnimation(GxAnimation* animation, const char* name)
{
    // A null animation or name is ignored, so nothing is stored under a missing key.
    if (!animation || !name)
        return;
    m_pAnimations->setObject(animation, std::string(name));
}

GxAnimation* GxAnimationCache::animationByName(const char* name)
{
    if (!name)
        return nullptr;
    // The cast relies on addAnimation being the only way entries get in.
    return static_cast<GxAnimation*>(m_pAnimations->objectForKey(std::string(name)));
}

void GxAnimationCache::addAnimationsWithFile(const char* plist)
{
    if (!plist)
        return;
    // The plist name is resolved to a full path before loading; a null dictionary from the load is
    // ignored by the next call.
    const std::string path = GxFileUtils::sharedFileUtils()->fullPathForFilename(plist);
    addAnimationsWithDictionary(GxDictionary::createWithContentsOfFile(path.c_str()));
}

void GxAnimationCache::addAnimationsWithDictionary(GxDictionary* dictionary)
{
    if (!dictionary)
        return;
    // Without an "animations" dictionary nothing is loaded, not even the sprite sheets listed
    // under "properties".
    GxDictionary* animations = valueOf<GxDictionary>(dictionary, "animations");
    if (!animations)
        return;
    // With no "properties" dictionary the list is read as format 1.
    int version = 1;
    if (GxDictionary* properties = valueOf<GxDictionary>(dictionary, "properties")) {
        // A missing or non-text "format" reads as empty text, which atoi turns into 0, so neither
        // parser runs. "2" gives version 2.
        version = std::atoi(text(properties, "format"));
        // Sheets are added before parsing because both parsers resolve frames by name in the
        // shared sprite-frame cache.
        if (GxArray* sheets = valueOf<GxArray>(properties, "spritesheets")) {
            GxSpriteFrameCache* frames = GxSpriteFrameCache::sharedSpriteFrameCache();
            for (uint32_t i = 0; i < sheets->count(); ++i) {
                // Entries that are not text are skipped.
                if (GxString* sheet = dynamic_cast<GxString*>(sheets->objectAtIndex(i)))
                    frames->addSpriteFramesWithFile(sheet->getCString());
            }
        }
    }
    // Any other version number loads no animations, though the sheets above stay loaded.
    if (version == 1)
        parseVersion1(animations);
    else if (version == 2)
        parseVersion2(animations);
}

void GxAnimationCache::parseVersion1(GxDictionary* animations)
{
    GxSpriteFrameCache* frameCache = GxSpriteFrameCache::sharedSpriteFrameCache();
    // Format 1: each description has a "frames" list of sprite-frame names and one "delay" in
    // seconds.
    forEachDescription(animations, [this, frameCache](const char* name, GxDictionary* description) {
        GxArray* names = valueOf<GxArray>(description, "frames");
        if (!names)
            return;
        // Every frame gets one delay unit, so the delay is the time per frame: 4 frames with delay
        // "0.1" last 4 × 1 × 0.1 = 0.4 seconds.
        const float delay = static_cast<float>(std::atof(text(description, "delay")));
        GxArray* frames = GxArray::createWithCapacity(names->count());
        for (uint32_t i = 0; i < names->count(); ++i) {
            GxString* frameName = dynamic_cast<GxString*>(names->objectAtIndex(i));
            // Names that are not text, or that the frame cache does not hold, are dropped. The
            // remaining frames keep their order.
            GxSpriteFrame* spriteFrame = frameName ? frameCache->spriteFrameByName(frameName->getCString()) : nullptr;
            if (!spriteFrame)
                continue;
            GxAnimationFrame* frame = new GxAnimationFrame();
            frame->initWithSpriteFrame(spriteFrame, 1.0f, nullptr);
            frames->addObject(frame);
            // Gives up the reference taken by new once the frame is in the array.
            frame->release();
        }
        // A description with no resolvable frames adds nothing, so a previous animation of that
        // name stays.
        if (frames->count() == 0)
            return;
        // Format 1 always plays once.
        addAnimation(GxAnimation::create(frames, delay, 1), name);
    });
}

void GxAnimationCache::parseVersion2(GxDictionary* animations)
{
    GxSpriteFrameCache* frameCache = GxSpriteFrameCache::sharedSpriteFrameCache();
    forEachDescription(animations, [this, frameCache](const char* name, GxDictionary* description) {
        const std::string loopsText = text(description, "loops");
        // An absent "loops" means 1, while "0" gives 0.
        const uint32_t loops = loopsText.empty() ? 1u : static_cast<uint32_t>(std::atoi(loopsText.c_str()));
        GxString* restoreText = valueOf<GxString>(description, "restoreOriginalFrame");
        // False unless a text value is present and reads as true.
        const bool restore = restoreText && restoreText->boolValue();
        GxArray* frameList = valueOf<GxArray>(description, "frames");
        // A description without a "frames" list is skipped entirely, even if its other keys are
        // valid.
        if (!frameList)
            return;

        GxArray* frames = GxArray::createWithCapacity(frameList->count());
        for (uint32_t i = 0; i < frameList->count(); ++i) {
            GxDictionary* entry = dynamic_cast<GxDictionary*>(frameList->objectAtIndex(i));
            if (!entry)
                continue;
            // Entries that are not dictionaries, or whose "spriteframe" name the cache does not
            // hold, are dropped.
            GxSpriteFrame* spriteFrame = frameCache->spriteFrameByName(text(entry, "spriteframe"));
            if (!spriteFrame)
                continue;
            // An absent "delayUnits" reads as 0, so that frame adds nothing to the duration.
            const float delayUnits = static_cast<float>(std::atof(text(entry, "delayUnits")));
            GxAnimationFrame* frame = new GxAnimationFrame();
            // The frame's "notification" dictionary, if any, becomes its user info; other kinds
            // read as null.
            frame->initWithSpriteFrame(spriteFrame, delayUnits, valueOf<GxDictionary>(entry, "notification"));
            frames->addObject(frame);
            frame->release();
        }

        // Units and seconds combine in the animation: frames of 1, 2 and 1 units with delayPerUnit
        // 0.05 give 4 × 0.05 = 0.2 seconds.
        const float delayPerUnit = static_cast<float>(std::atof(text(description, "delayPerUnit")));
        GxAnimation* animation = new GxAnimation();
        // Unlike format 1, the animation is built and added even when no frame survived.
        animation->initWithAnimationFrames(frames, delayPerUnit, loops);
        animation->setRestoreOriginalFrame(restore);
        addAnimation(animation, name);
        // addAnimation retains the animation, so this drops only the reference from new.
        animation->release();
    });
}

}  // namespace g2d
