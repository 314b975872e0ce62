// Textures stored in the PVR container, versions 2 ("PVR!") and 3, plain or wrapped in CCZ or
// gzip: the header is parsed, the data cut into mip levels and uploaded into one GL texture.
// Only uncompressed pixel formats are accepted. Main thread only, with the GL context current.
#pragma once

#include <cstdint>

#include "engine/base/GxObject.h"
#include "engine/renderer/GxGL.h"
#include "engine/renderer/GxTexture2D.h"

namespace g2d {

struct GxPVRPixelFormatInfo {
    GLenum internalFormat;
    GLenum glFormat;
    GLenum type;
    uint32_t bpp;
    GxTexturePixelFormat pixelFormat;
};

struct GxPVRMipmap {
    const unsigned char* address;
    uint32_t len;
};

const uint32_t kGxPVRMipmapMax = 16;

class GxTexturePVR : public GxObject {
public:
    GxTexturePVR();
    ~GxTexturePVR() override;

    // On failure the object releases itself: its creator must not release it again.
    bool initWithContentsOfFile(const char* path);

    void setRetainName(bool retainName) { m_bRetainName = retainName; }
    GLuint getName() const { return m_uName; }
    uint32_t getWidth() const { return m_uWidth; }
    uint32_t getHeight() const { return m_uHeight; }
    GxTexturePixelFormat getFormat() const { return m_eFormat; }
    uint32_t getNumberOfMipmaps() const { return m_uNumberOfMipmaps; }
    const GxPVRMipmap& getMipmap(uint32_t level) const { return m_asMipmaps[level]; }
    const GxPVRPixelFormatInfo* getPixelFormatInfo() const { return m_pPixelFormatInfo; }

    // Parse the bytes into levels (pointing into data); false for anything not accepted. Every
    // level lies inside the bytes and holds at least the pixels of its size.
    bool unpackPVRv2Data(const unsigned char* data, unsigned int len);
    bool unpackPVRv3Data(const unsigned char* data, unsigned int len);
    bool createGLTexture();

protected:
    GxPVRMipmap m_asMipmaps[kGxPVRMipmapMax];
    uint32_t m_uNumberOfMipmaps;
    uint32_t m_uWidth;
    uint32_t m_uHeight;
    GLuint m_uName;
    bool m_bRetainName;
    GxTexturePixelFormat m_eFormat;
    const GxPVRPixelFormatInfo* m_pPixelFormatInfo;

private:
    void reset();
    // Records a level at offset of data; false when it runs past the end or is too short.
    bool addLevel(const unsigned char* data, uint64_t dataEnd, uint64_t offset, uint64_t length, uint32_t width,
                  uint32_t height);
};

}  // namespace g2d
