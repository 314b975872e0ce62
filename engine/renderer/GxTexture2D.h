// One GL 2D texture and what the engine needs to draw it: pixel format, size in pixels, the
// content size (the part holding the picture), its texture-coordinate extents, the alpha flag and
// the program drawInRect uses. Main thread only, with the GL context current.
#pragma once

#include <cstdint>

#include "engine/base/GxGeometry.h"
#include "engine/base/GxObject.h"
#include "engine/renderer/GxGL.h"

namespace g2d {

class GxGLProgram;
class GxImage;

enum GxTexturePixelFormat {
    kGxTexture2DPixelFormat_RGBA8888 = 0,
    kGxTexture2DPixelFormat_RGB888 = 1,
    kGxTexture2DPixelFormat_RGB565 = 2,
    kGxTexture2DPixelFormat_A8 = 3,
    kGxTexture2DPixelFormat_I8 = 4,
    kGxTexture2DPixelFormat_AI88 = 5,
    kGxTexture2DPixelFormat_RGBA4444 = 6,
    kGxTexture2DPixelFormat_RGB5A1 = 7,
    kGxTexture2DPixelFormat_PVRTC4 = 8,
    kGxTexture2DPixelFormat_PVRTC2 = 9,
    kGxTexture2DPixelFormat_Default = kGxTexture2DPixelFormat_RGBA8888,
};

// Minifying filter, magnifying filter, wrap S, wrap T.
struct GxTexParams {
    GLuint minFilter;
    GLuint magFilter;
    GLuint wrapS;
    GLuint wrapT;
};

class GxTexture2D : public GxObject {
public:
    GxTexture2D();
    ~GxTexture2D() override;

    virtual GxTexturePixelFormat getPixelFormat() { return m_ePixelFormat; }
    virtual uint32_t getPixelsWide() { return m_uPixelsWide; }
    virtual uint32_t getPixelsHigh() { return m_uPixelsHigh; }
    virtual GLuint getName() { return m_uName; }
    virtual float getMaxS() { return m_fMaxS; }
    virtual void setMaxS(float maxS) { m_fMaxS = maxS; }
    virtual float getMaxT() { return m_fMaxT; }
    virtual void setMaxT(float maxT) { m_fMaxT = maxT; }
    // In points: the content size in pixels over the director's content scale factor.
    virtual GxSize getContentSize();
    virtual GxGLProgram* getShaderProgram() { return m_pShaderProgram; }
    virtual void setShaderProgram(GxGLProgram* program);

    const GxSize& getContentSizeInPixels() const { return m_tContentSize; }
    bool hasPremultipliedAlpha() const { return m_bHasPremultipliedAlpha; }
    bool hasMipmaps() const { return m_bHasMipmaps; }

    // False, with no GL texture made, for a size larger than the maximum texture size (said in a
    // line), or silently when no GL context is current. The same holds for the initialisers below.
    bool initWithData(const void* data, GxTexturePixelFormat pixelFormat, unsigned int pixelsWide,
                      unsigned int pixelsHigh, const GxSize& contentSize);
    // False for null or an image larger than the maximum texture size; then no GL texture is made.
    bool initWithImage(GxImage* image);
    // hAlignment 0 left, 1 centre, 2 right; vAlignment 0 top, 1 centre, 2 bottom.
    bool initWithString(const char* text, const char* fontName, const GxSize& dimensions, int hAlignment,
                        int vAlignment, float fontSize);
    bool initWithPVRFile(const char* path);

    // The whole content into the rectangle; the first data row lands on the top edge.
    void drawInRect(const GxRect& rect);

    void setTexParameters(const GxTexParams& params);
    void setAliasTexParameters();
    void setAntiAliasTexParameters();

    static void setDefaultAlphaPixelFormat(GxTexturePixelFormat format);
    static GxTexturePixelFormat defaultAlphaPixelFormat();
    static void setPVRPremultipliedAlpha(bool premultiplied);
    static bool getPVRPremultipliedAlpha();

    // GL_UNPACK_ALIGNMENT for an upload: 4 only when the rule of the engine allows it (RGBA8888,
    // or both sides powers of two) and each row really is a whole number of 32-bit words.
    static int unpackAlignmentFor(GxTexturePixelFormat format, unsigned int pixelsWide, unsigned int pixelsHigh);

protected:
    GxTexturePixelFormat m_ePixelFormat;
    uint32_t m_uPixelsWide;
    uint32_t m_uPixelsHigh;
    GLuint m_uName;
    float m_fMaxS;
    float m_fMaxT;
    GxSize m_tContentSize;
    bool m_bHasPremultipliedAlpha;
    bool m_bHasMipmaps;
    GxGLProgram* m_pShaderProgram;
};

}  // namespace g2d
