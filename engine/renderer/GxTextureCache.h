// The process-wide store of textures made from image files, keyed by the resolved full path
// (case kept). A file is decoded and uploaded once while its texture stays cached. Main thread only.
#pragma once

#include "engine/base/GxObject.h"

namespace g2d {

class GxDictionary;
class GxTexture2D;

class GxTextureCache : public GxObject {
public:
    GxTextureCache();
    ~GxTextureCache() override;

    static GxTextureCache* sharedTextureCache();
    static void purgeSharedTextureCache();

    // The cache owns the returned texture; a caller that keeps it retains it. Null on failure.
    GxTexture2D* addImage(const char* fileName);
    GxTexture2D* addPVRImage(const char* path);
    // Drops every texture that only the cache holds.
    void removeUnusedTextures();
    // Drops every entry holding that texture; null does nothing.
    void removeTexture(GxTexture2D* texture);
    // The texture stored under a full path, or null.
    GxTexture2D* textureForKey(const char* key);

private:
    GxDictionary* m_pTextures;
};

}  // namespace g2d
