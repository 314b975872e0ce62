// The process-wide store of named sprite frames. It reads sprite-sheet property lists (formats 0
// to 3: one texture and a dictionary of frame descriptions), resolves alias names and remembers
// the lists it has loaded (by the name as passed), so a second load of one costs nothing. The
// frame loaded first under a name stays. Main thread only.
#pragma once

#include <set>
#include <string>

#include "engine/base/GxObject.h"

namespace g2d {

class GxDictionary;
class GxSpriteFrame;
class GxTexture2D;

class GxSpriteFrameCache : public GxObject {
public:
    GxSpriteFrameCache();
    ~GxSpriteFrameCache() override;

    static GxSpriteFrameCache* sharedSpriteFrameCache();
    // Releases the shared cache; the next request makes an empty one.
    static void purgeSharedSpriteFrameCache();

    bool init();

    // The sheet's texture is the metadata's "textureFileName" (relative to the list's folder),
    // else the list's name with its extension replaced by ".png". Without a texture nothing is
    // added and the list is not remembered.
    void addSpriteFramesWithFile(const char* plist);
    // Sheet dictionaries without "frames", or of a format other than 0 to 3, add nothing.
    void addSpriteFramesWithDictionary(GxDictionary* dictionary, GxTexture2D* texture);
    // The frame of the name or of the alias, else null. No reference is given.
    GxSpriteFrame* spriteFrameByName(const char* name);
    // Drops every frame that only the cache holds; when any went, every sheet may be loaded
    // again. Aliases stay.
    void removeUnusedSpriteFrames();

private:
    GxDictionary* m_pSpriteFrames;         // name -> GxSpriteFrame
    GxDictionary* m_pSpriteFramesAliases;  // alias -> GxString of the frame name
    std::set<std::string> m_loadedFileNames;
};

}  // namespace g2d
