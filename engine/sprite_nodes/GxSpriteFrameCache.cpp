/*
 * A shared, lazily created cache of sprite frames read from property-list sheets.
 * addSpriteFramesWithFile loads a sheet's dictionary and finds its texture, either from the
 * metadata or from the list's own name. It hands both to addSpriteFramesWithDictionary, which
 * builds one frame per entry according to the sheet format (0 to 3) and records format-3 aliases.
 * spriteFrameByName looks a name up directly, then through the aliases. The set of loaded file
 * names stops a sheet from being read twice until removeUnusedSpriteFrames drops frames.
 */
#include "engine/sprite_nodes/GxSpriteFrameCache.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/base/GxArray.h"
#include "engine/base/GxDictElement.h"
#include "engine/base/GxDictionary.h"
#include "engine/base/GxFileUtils.h"
#include "engine/base/GxGeometry.h"
#include "engine/base/GxString.h"
#include "engine/renderer/GxTexture2D.h"
#include "engine/renderer/GxTextureCache.h"
#include "engine/sprite_nodes/GxSheetValues.h"
#include "engine/sprite_nodes/GxSpriteFrame.h"

namespace g2d {

namespace {

// The single shared instance: sharedSpriteFrameCache creates it and purgeSharedSpriteFrameCache
// releases it.
GxSpriteFrameCache* s_sharedSpriteFrameCache = nullptr;

using sheet::text;

float floatOf(GxDictionary* d, const char* key)
{
    return static_cast<float>(std::atof(text(d, key)));
}

// Integer, then its absolute value; taken in 64 bits so that the lowest int has one.
float absIntOf(GxDictionary* d, const char* key)
{
    // "-64" gives 64, and text that atoi cannot read gives 0.
    return static_cast<float>(std::llabs(static_cast<long long>(std::atoi(text(d, key)))));
}

bool boolOf(GxDictionary* d, const char* key)
{
    // A missing key, or a value that is not a string, reads as false.
    GxString* value = dynamic_cast<GxString*>(d->objectForKey(std::string(key)));
    return value && value->boolValue();
}

}  // namespace

GxSpriteFrameCache::GxSpriteFrameCache() : m_pSpriteFrames(nullptr), m_pSpriteFramesAliases(nullptr) {}

GxSpriteFrameCache::~GxSpriteFrameCache()
{
    if (m_pSpriteFrames)
        m_pSpriteFrames->release();
    if (m_pSpriteFramesAliases)
        m_pSpriteFramesAliases->release();
}

GxSpriteFrameCache* GxSpriteFrameCache::sharedSpriteFrameCache()
{
    if (!s_sharedSpriteFrameCache) {
        s_sharedSpriteFrameCache = new GxSpriteFrameCache();
        s_sharedSpriteFrameCache->init();
    }
    return s_sharedSpriteFrameCache;
}

void GxSpriteFrameCache::purgeSharedSpriteFrameCache()
{
    if (s_sharedSpriteFrameCache) {
        s_sharedSpriteFrameCache->release();
        s_sharedSpriteFrameCache = nullptr;
    }
}

bool GxSpriteFrameCache::init()
{
    m_pSpriteFrames = new GxDictionary();
    m_pSpriteFramesAliases = new GxDictionary();
    m_loadedFileNames.clear();
    return true;
}

void GxSpriteFrameCache::addSpriteFramesWithFile(const char* plist)
{
    // A null name, or one already loaded, returns at once.
    if (!plist || m_loadedFileNames.count(plist))
        return;
    GxFileUtils* files = GxFileUtils::sharedFileUtils();
    const std::string fullPath = files->fullPathForFilename(plist);
    // The dictionary arrives retained and is released at the end of this method.
    GxDictionary* dictionary = GxDictionary::createWithContentsOfFileRetained(fullPath.c_str());
    if (!dictionary)
        return;

    std::string texturePath;
    if (GxDictionary* metadata = dynamic_cast<GxDictionary*>(dictionary->objectForKey(std::string("metadata"))))
        texturePath = text(metadata, "textureFileName");
    if (!texturePath.empty()) {
        // A texture name from the metadata is resolved relative to the list file.
        texturePath = files->fullPathFromRelativeFile(texturePath.c_str(), plist);
    } else {
        // Named after the list: everything from the last "." of its own name replaced (a name
        // without one gets the extension appended; a folder's dot is no extension).
        texturePath = plist;
        // "sheets/hero.plist" gives "sheets/hero.png", and "a.b/hero" gives "a.b/hero.png" because
        // its dot lies before the file name.
        const std::string::size_type dot = texturePath.rfind('.');
        if (dot != std::string::npos && dot >= fileNameStart(texturePath))
            texturePath.erase(dot);
        texturePath += ".png";
    }

    // A sheet is recorded as loaded only when its texture loads, so a failed sheet can be tried
    // again.
    if (GxTexture2D* texture = GxTextureCache::sharedTextureCache()->addImage(texturePath.c_str())) {
        addSpriteFramesWithDictionary(dictionary, texture);
        m_loadedFileNames.insert(plist);
    }
    dictionary->release();
}

void GxSpriteFrameCache::addSpriteFramesWithDictionary(GxDictionary* dictionary, GxTexture2D* texture)
{
    if (!dictionary)
        return;
    GxDictionary* frames = dynamic_cast<GxDictionary*>(dictionary->objectForKey(std::string("frames")));
    // The frames must be keyed by strings; otherwise the sheet is ignored.
    if (!frames || frames->getKeyType() != GxDictionary::kGxDictStr)
        return;
    // Without metadata or a format entry, the sheet is read as format 0.
    int format = 0;
    if (GxDictionary* metadata = dynamic_cast<GxDictionary*>(dictionary->objectForKey(std::string("metadata"))))
        format = std::atoi(text(metadata, "format"));
    // A format outside 0 to 3 skips the whole sheet.
    if (format < 0 || format > 3)
        return;

    for (GxDictElement* element = frames->getFirstElement(); element; element = element->next()) {
        const std::string name = element->getStrKey();
        GxDictionary* description = dynamic_cast<GxDictionary*>(element->getObject());
        // A name already in the cache keeps its first frame; a later sheet cannot replace it.
        if (!description || m_pSpriteFrames->objectForKey(name))
            continue;

        GxRect rect;
        GxPoint offset;
        GxSize originalSize;
        bool rotated = false;
        // Format 0 stores each number under its own key, and the original size is read as a
        // non-negative whole number.
        if (format == 0) {
            rect = GxRect(floatOf(description, "x"), floatOf(description, "y"), floatOf(description, "width"),
                          floatOf(description, "height"));
            offset = GxPoint(floatOf(description, "offsetX"), floatOf(description, "offsetY"));
            originalSize = GxSize(absIntOf(description, "originalWidth"), absIntOf(description, "originalHeight"));
        } else if (format == 1 || format == 2) {
            // Formats 1 and 2 give the rect, offset and size as strings; only format 2 reads the
            // rotated flag.
            rect = GxRectFromString(text(description, "frame"));
            rotated = format == 2 && boolOf(description, "rotated");
            offset = GxPointFromString(text(description, "offset"));
            originalSize = GxSizeFromString(text(description, "sourceSize"));
        } else {
            // Format 3 holds the trimmed size in spriteSize and only the origin in textureRect,
            // and it may list aliases.
            const GxSize spriteSize = GxSizeFromString(text(description, "spriteSize"));
            offset = GxPointFromString(text(description, "spriteOffset"));
            originalSize = GxSizeFromString(text(description, "spriteSourceSize"));
            const GxRect textureRect = GxRectFromString(text(description, "textureRect"));
            rect = GxRect(textureRect.origin.x, textureRect.origin.y, spriteSize.width, spriteSize.height);
            rotated = boolOf(description, "textureRotated");
            if (GxArray* aliases = dynamic_cast<GxArray*>(description->objectForKey(std::string("aliases")))) {
                // One name object serves every alias of this frame; the local reference is dropped
                // after the loop.
                GxString* frameName = new GxString(name);
                for (uint32_t i = 0; i < aliases->count(); ++i) {
                    if (GxString* alias = dynamic_cast<GxString*>(aliases->objectAtIndex(i)))
                        m_pSpriteFramesAliases->setObject(frameName, alias->getString());
                }
                frameName->release();
            }
        }

        // The creation reference is released once the frame is stored.
        GxSpriteFrame* frame = new GxSpriteFrame();
        frame->initWithTexture(texture, rect, rotated, offset, originalSize);
        m_pSpriteFrames->setObject(frame, name);
        frame->release();
    }
}

void GxSpriteFrameCache::removeUnusedSpriteFrames()
{
    // Collected first: removing an entry while walking the dictionary would lose the walk.
    std::vector<GxDictElement*> unused;
    // A retain count of 1 means only the cache holds the frame.
    for (GxDictElement* e = m_pSpriteFrames->getFirstElement(); e; e = e->next())
        if (e->getObject()->retainCount() == 1)
            unused.push_back(e);
    // Frames are removed only after the walk ends. If any were removed, every loaded name is
    // forgotten, not only those of the affected sheets.
    for (GxDictElement* e : unused)
        m_pSpriteFrames->removeObjectForElement(e);
    // A sheet that lost frames must be read again to get them back.
    if (!unused.empty())
        m_loadedFileNames.clear();
}

GxSpriteFrame* GxSpriteFrameCache::spriteFrameByName(const char* name)
{
    // A null name gives null.
    if (!name)
        return nullptr;
    const std::string key(name);
    if (GxSpriteFrame* frame = static_cast<GxSpriteFrame*>(m_pSpriteFrames->objectForKey(key)))
        return frame;
    // An alias maps to the real frame name, which is looked up again; an alias whose frame has
    // been removed yields null.
    if (GxString* frameName = static_cast<GxString*>(m_pSpriteFramesAliases->objectForKey(key)))
        return static_cast<GxSpriteFrame*>(m_pSpriteFrames->objectForKey(frameName->getString()));
    return nullptr;
}

}  // namespace g2d
