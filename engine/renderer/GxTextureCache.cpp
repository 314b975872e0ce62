/*
 * Keeps one shared cache of textures built from image files, held in a dictionary keyed by path,
 * so a file is decoded and uploaded again only when no entry for it exists. addImage resolves the
 * name, returns any cached texture, sends PVR files to addPVRImage and otherwise decodes through
 * GxImage before building a GxTexture2D. The dictionary's references keep the textures alive.
 * removeUnusedTextures and removeTexture drop entries, and purgeSharedTextureCache releases the
 * whole cache so the next sharedTextureCache call builds an empty one.
 */
#include "engine/renderer/GxTextureCache.h"

#include <string>
#include <vector>

#include "engine/base/GxArray.h"
#include "engine/base/GxDictElement.h"
#include "engine/base/GxDictionary.h"
#include "engine/base/GxEngineLog.h"
#include "engine/base/GxFileUtils.h"
#include "engine/renderer/GxGLFunctions.h"
#include "engine/renderer/GxImage.h"
#include "engine/renderer/GxTexture2D.h"

namespace g2d {

namespace {
// Created on first use by sharedTextureCache and set back to null by purgeSharedTextureCache.
GxTextureCache* s_sharedTextureCache = nullptr;
}

GxTextureCache::GxTextureCache() : m_pTextures(new GxDictionary()) {}

GxTextureCache::~GxTextureCache() {
    if (m_pTextures) m_pTextures->release();
}

GxTextureCache* GxTextureCache::sharedTextureCache() {
    if (!s_sharedTextureCache) s_sharedTextureCache = new GxTextureCache();
    return s_sharedTextureCache;
}

void GxTextureCache::purgeSharedTextureCache() {
    if (s_sharedTextureCache) s_sharedTextureCache->release();
    s_sharedTextureCache = nullptr;
}

GxTexture2D* GxTextureCache::textureForKey(const char* key) {
    if (!key) return nullptr;
    return static_cast<GxTexture2D*>(m_pTextures->objectForKey(std::string(key)));
}

GxTexture2D* GxTextureCache::addImage(const char* fileName) {
    if (!fileName) return nullptr;
    const std::string fullPath = GxFileUtils::sharedFileUtils()->fullPathForFilename(fileName);
    // An empty path goes on to the reader, which refuses it with its log line.
    if (GxTexture2D* cached = textureForKey(fullPath.c_str())) return cached;

    // Only for recognising the kind of file, from its own name: the key keeps its case.
    const std::string lower = lowerCasedFileName(fullPath);
    // Checked before the table below, so a name holding ".pvr" anywhere goes to the PVR loader
    // with the resolved path.
    if (lower.find(".pvr") != std::string::npos) return addPVRImage(fullPath.c_str());

    static const struct {
        const char* extension;
        GxImageFormat format;
    } kFormats[] = {{".png", kGxImageFormatPNG},  {".jpg", kGxImageFormatJPEG}, {".jpeg", kGxImageFormatJPEG},
                    {".tif", kGxImageFormatTIFF}, {".tiff", kGxImageFormatTIFF}, {".webp", kGxImageFormatWEBP}};
    GxImageFormat format = kGxImageFormatUnknown;
    // A substring search in table order where the first hit wins: "a.tiff" stops at ".tif", which
    // is still TIFF, and a name with none of these keeps kGxImageFormatUnknown for the reader.
    for (const auto& f : kFormats) {
        if (lower.find(f.extension) != std::string::npos) {
            format = f.format;
            break;
        }
    }

    GxImage* image = new GxImage();
    const bool decoded = image->initWithFileAtPath(fullPath, format);
    GxTexture2D* texture = nullptr;
    if (decoded) {
        texture = new GxTexture2D();
        if (texture->initWithImage(image)) {
            m_pTextures->setObject(texture, fullPath);
            texture->release();  // the cache holds the only reference
        } else {
            texture->release();
            texture = nullptr;
        }
    }
    // The image is released on every path, whether decoding or texture creation succeeded or not.
    image->release();
    return texture;
}

GxTexture2D* GxTextureCache::addPVRImage(const char* path) {
    if (!path) return nullptr;
    // Looked up by the path as passed, the same string used as the key when storing below.
    if (GxTexture2D* cached = textureForKey(path)) return cached;
    // With no GL context nothing can be uploaded, and that is no fault of the file.
    if (!glContextIsCurrent()) return nullptr;
    const std::string fullPath = GxFileUtils::sharedFileUtils()->fullPathForFilename(path);
    GxTexture2D* texture = new GxTexture2D();
    if (!texture->initWithPVRFile(fullPath.c_str())) {
        texture->release();
        engineLogOnce(fullPath, "PVR texture \"%s\" not loaded: %s", fullPath.c_str(),
                      pathExists(fullPath.c_str()) ? "not a texture this platform can load" : "no such file");
        return nullptr;
    }
    m_pTextures->setObject(texture, path);
    texture->autorelease();
    return texture;
}

void GxTextureCache::removeUnusedTextures() {
    if (m_pTextures->count() == 0) return;
    std::vector<GxDictElement*> unused;
    // Entries are only collected here and removed in a second pass, so removal never changes the
    // list being walked. A retain count of 1 is taken as the dictionary's reference alone.
    for (GxDictElement* e = m_pTextures->getFirstElement(); e; e = e->next())
        if (e->getObject()->retainCount() == 1) unused.push_back(e);
    for (GxDictElement* e : unused) m_pTextures->removeObjectForElement(e);
}

void GxTextureCache::removeTexture(GxTexture2D* texture) {
    if (!texture) return;
    // Every key that maps to this texture is gathered, so a texture stored under several paths
    // leaves under all of them.
    GxArray* keys = m_pTextures->allKeysForObject(texture);
    if (keys) m_pTextures->removeObjectsForKeys(keys);
}

}  // namespace g2d
