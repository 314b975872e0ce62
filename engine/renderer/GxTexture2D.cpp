/*
 * Builds GL 2D textures from raw pixels, decoded images, rendered text or PVR files, then draws
 * and reconfigures them. initWithString renders text into a GxImage and hands it to initWithImage.
 * initWithImage converts the pixels to the chosen format when needed and passes them to
 * initWithData, the only place here that creates a GL texture and uploads to it. initWithPVRFile
 * instead takes over a texture that GxTexturePVR has already made. Two file-level settings, the
 * default format for images with alpha and the premultiplied flag for PVR files, are read during
 * init, so changing them affects only textures made afterwards.
 */
#include "engine/renderer/GxTexture2D.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/base/GxEngineLog.h"
#include "engine/director/GxConfiguration.h"
#include "engine/director/GxDirector.h"
#include "engine/renderer/GxGLFunctions.h"
#include "engine/renderer/GxGLProgram.h"
#include "engine/renderer/GxGLStateCache.h"
#include "engine/renderer/GxImage.h"
#include "engine/renderer/GxShaderCache.h"
#include "engine/renderer/GxTexturePVR.h"

namespace g2d {

namespace {

// The format initWithImage picks for images with alpha; set through setDefaultAlphaPixelFormat.
GxTexturePixelFormat g_defaultAlphaPixelFormat = kGxTexture2DPixelFormat_Default;
// Copied into each texture that initWithPVRFile loads.
bool g_PVRHaveAlphaPremultiplied = false;

struct UploadFormat {
    GLenum format;
    GLenum type;
    unsigned int bytesPerPixel;  // as GL reads the upload
};

// Indexed by the GxTexturePixelFormat value, so the order must match the enum from RGBA8888 (0) to
// RGB5A1 (7). The PVRTC formats have no entry. The format given to GL is also used as the internal
// format.
const UploadFormat kUploadFormats[8] = {
    {GL_RGBA, GL_UNSIGNED_BYTE, 4},
    {GL_RGB, GL_UNSIGNED_BYTE, 3},
    {GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2},
    {GL_ALPHA, GL_UNSIGNED_BYTE, 1},
    {GL_LUMINANCE, GL_UNSIGNED_BYTE, 1},
    {GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 2},
    {GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 2},
    {GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, 2},
};

// Guards every index into kUploadFormats.
bool isUploadFormat(GxTexturePixelFormat format) { return format >= 0 && format <= kGxTexture2DPixelFormat_RGB5A1; }

}  // namespace

GxTexture2D::GxTexture2D()
    : m_ePixelFormat(kGxTexture2DPixelFormat_Default),
      m_uPixelsWide(0),
      m_uPixelsHigh(0),
      m_uName(0),
      m_fMaxS(0.0f),
      m_fMaxT(0.0f),
      m_tContentSize(),
      m_bHasPremultipliedAlpha(false),
      m_bHasMipmaps(false),
      m_pShaderProgram(nullptr) {}

GxTexture2D::~GxTexture2D() {
    if (m_pShaderProgram) m_pShaderProgram->release();
    if (m_uName) glStateDeleteTexture(m_uName);
}

// Example: 200 pixels wide at a scale factor of 2 gives 100 points.
GxSize GxTexture2D::getContentSize() {
    const float scale = GxDirector::sharedDirector()->getContentScaleFactor();
    return GxSize(m_tContentSize.width / scale, m_tContentSize.height / scale);
}

// Retaining before releasing keeps the program alive when the same one is set again; passing null
// clears it.
void GxTexture2D::setShaderProgram(GxGLProgram* program) {
    if (program) program->retain();
    if (m_pShaderProgram) m_pShaderProgram->release();
    m_pShaderProgram = program;
}

// Examples: A8 at 2x2 passes the engine rule, but its 2-byte rows give 1. RGBA8888 3 wide has
// 12-byte rows, so 4. RGB565 at 6x8 fails the rule, so 1. A format with no upload entry counts as
// 0-byte rows, so it gets 4 whenever the rule allows.
int GxTexture2D::unpackAlignmentFor(GxTexturePixelFormat format, unsigned int pixelsWide, unsigned int pixelsHigh) {
    const bool engineRule = format == kGxTexture2DPixelFormat_RGBA8888 ||
                            (gxNextPowerOfTwo(pixelsWide) == pixelsWide && gxNextPowerOfTwo(pixelsHigh) == pixelsHigh);
    if (!engineRule) return 1;
    // With 4, GL reads each row padded to a multiple of 4 bytes: a 2-pixel-wide A8 or RGB888
    // texture would be read past the end of its data.
    const uint64_t rowBytes = isUploadFormat(format) ? uint64_t(pixelsWide) * kUploadFormats[format].bytesPerPixel : 0;
    return rowBytes % 4 == 0 ? 4 : 1;
}

bool GxTexture2D::initWithData(const void* data, GxTexturePixelFormat pixelFormat, unsigned int pixelsWide,
                               unsigned int pixelsHigh, const GxSize& contentSize) {
    // The size check comes before any GL object exists, so a refusal leaves m_uName at zero.
    if (!glContextIsCurrent()) return false;
    if (!GxConfiguration::sharedConfiguration()->fitsMaxTextureSize(pixelsWide, pixelsHigh)) return false;
    // Must be set before glTexImage2D, which reads rows with the alignment in force at that call.
    glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignmentFor(pixelFormat, pixelsWide, pixelsHigh));
    glGenTextures(1, &m_uName);
    glStateBindTexture2D(m_uName);
    // Every fresh texture starts with linear filtering and edge clamping; setTexParameters and the
    // alias calls change these later.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Only formats 0 to 7 go through glTexImage2D. For any other value the name is generated and
    // bound, but no image is given.
    if (isUploadFormat(pixelFormat)) {
        const UploadFormat& f = kUploadFormats[pixelFormat];
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(f.format), static_cast<GLsizei>(pixelsWide),
                     static_cast<GLsizei>(pixelsHigh), 0, f.format, f.type, data);
    }
    m_tContentSize = contentSize;
    m_uPixelsWide = pixelsWide;
    m_uPixelsHigh = pixelsHigh;
    m_ePixelFormat = pixelFormat;
    // The used fraction of the texture: a 100x50 picture in a 128x64 texture gives 0.78125 for
    // both.
    m_fMaxS = contentSize.width / static_cast<float>(pixelsWide);
    m_fMaxT = contentSize.height / static_cast<float>(pixelsHigh);
    // Reset here; initWithImage sets the real flag after this call returns.
    m_bHasPremultipliedAlpha = false;
    m_bHasMipmaps = false;
    setShaderProgram(GxShaderCache::sharedShaderCache()->programForKey(kGxShader_PositionTexture));
    return true;
}

bool GxTexture2D::initWithImage(GxImage* image) {
    if (!image || !glContextIsCurrent()) return false;
    const unsigned int width = image->getWidth(), height = image->getHeight();
    if (!GxConfiguration::sharedConfiguration()->fitsMaxTextureSize(width, height)) return false;
    const unsigned char* data = image->getData();
    if (!data) return false;
    const bool hasAlpha = image->hasAlpha();
    // The multiply is done in size_t, not in unsigned int.
    const size_t count = static_cast<size_t>(width) * height;

    // An alpha image takes the default alpha format when a conversion for it exists. An opaque
    // image takes RGB888 for 8-bit components, else RGB565.
    GxTexturePixelFormat format;
    if (hasAlpha) {
        format = g_defaultAlphaPixelFormat;
        // No conversion exists into the other formats: those images go up as RGBA8888.
        if (format != kGxTexture2DPixelFormat_RGBA8888 && format != kGxTexture2DPixelFormat_RGB888 &&
            format != kGxTexture2DPixelFormat_RGB565 && format != kGxTexture2DPixelFormat_RGBA4444 &&
            format != kGxTexture2DPixelFormat_RGB5A1 && format != kGxTexture2DPixelFormat_A8)
            format = kGxTexture2DPixelFormat_RGBA8888;
    } else {
        format = image->getBitsPerComponent() >= 8 ? kGxTexture2DPixelFormat_RGB888 : kGxTexture2DPixelFormat_RGB565;
    }

    // The converted copy is as large as the picture's pixels and as short-lived: held in the same
    // kind of buffer (see allocatePixelMemory).
    unsigned char* converted = nullptr;
    size_t convertedBytes = 0;
    // The source is read as 4 bytes per pixel (RGBA) with alpha and 3 (RGB) without.
    const unsigned int inStep = hasAlpha ? 4 : 3;
    // Each channel keeps its top bits. For RGB565, r 255, g 128, b 0 gives 31<<11 | 32<<5 | 0 =
    // 0xFC00. In RGB5A1 the alpha bit is set for any alpha of 128 or more. Opaque sources count as
    // alpha 255.
    if (format == kGxTexture2DPixelFormat_RGB565 || format == kGxTexture2DPixelFormat_RGBA4444 ||
        format == kGxTexture2DPixelFormat_RGB5A1) {
        convertedBytes = count * 2;
        converted = allocatePixelMemory(convertedBytes);
        if (!converted) return false;
        uint16_t* out = reinterpret_cast<uint16_t*>(converted);
        for (size_t i = 0; i < count; ++i) {
            const unsigned char* p = data + i * inStep;
            const unsigned r = p[0], g = p[1], b = p[2], a = hasAlpha ? p[3] : 255;
            if (format == kGxTexture2DPixelFormat_RGB565)
                out[i] = static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
            else if (format == kGxTexture2DPixelFormat_RGBA4444)
                out[i] = static_cast<uint16_t>((r >> 4) << 12 | (g >> 4) << 8 | (b >> 4) << 4 | (a >> 4));
            else
                out[i] = static_cast<uint16_t>((r >> 3) << 11 | (g >> 3) << 6 | (b >> 3) << 1 | (a >> 7));
        }
    } else if (format == kGxTexture2DPixelFormat_A8 && hasAlpha) {
        convertedBytes = count;
        converted = allocatePixelMemory(convertedBytes);
        if (!converted) return false;
        for (size_t i = 0; i < count; ++i) converted[i] = data[i * 4 + 3];
    } else if (format == kGxTexture2DPixelFormat_RGB888 && hasAlpha) {
        // Alpha is dropped: 4 bytes in, 3 out. RGBA8888 with alpha and RGB888 without need no copy
        // and go up as they are.
        convertedBytes = count * 3;
        converted = allocatePixelMemory(convertedBytes);
        if (!converted) return false;
        for (size_t i = 0; i < count; ++i) {
            converted[i * 3] = data[i * 4];
            converted[i * 3 + 1] = data[i * 4 + 1];
            converted[i * 3 + 2] = data[i * 4 + 2];
        }
    }

    initWithData(converted ? converted : data, format, width, height,
                 GxSize(static_cast<float>(width), static_cast<float>(height)));
    // The copy is only needed during the upload. When no copy was made, null and 0 are passed.
    freePixelMemory(converted, convertedBytes);
    // Must come after initWithData, which resets the flag to false.
    m_bHasPremultipliedAlpha = image->isPremultipliedAlpha();
    return true;
}

bool GxTexture2D::initWithString(const char* text, const char* fontName, const GxSize& dimensions, int hAlignment,
                                 int vAlignment, float fontSize) {
    if (!glContextIsCurrent()) return false;
    int align;
    // Left gives 1, centre 3 and any other value 2. Combined with the vertical code, centre and
    // centre give 0x33.
    const int horizontal = hAlignment == 0 ? 1 : hAlignment == 1 ? 3 : 2;
    if (vAlignment == 0) align = 0x10 | horizontal;
    else if (vAlignment == 1) align = 0x30 | horizontal;
    else if (vAlignment == 2) align = 0x20 | horizontal;
    else return false;
    // Sizes are truncated to int, which is defined only inside int's range: what GL could never
    // hold is refused here, and a box side below -1 acts as -1 does.
    if (!std::isfinite(fontSize) || !(fontSize > 0.0f)) {
        engineLog("text picture refused: the font size %g is not a finite positive number", fontSize);
        return false;
    }
    if (!std::isfinite(dimensions.width) || !std::isfinite(dimensions.height)) {
        engineLog("text picture refused: the box %g x %g is not finite", dimensions.width, dimensions.height);
        return false;
    }
    const int maxSize = GxConfiguration::sharedConfiguration()->getMaxTextureSize();
    const float largest = std::max(fontSize, std::max(dimensions.width, dimensions.height));
    // With a maximum of 2048, a size of 2048.9 passes and truncates to 2048, while 2049 is
    // refused. A font size below 1 passes and truncates to 0.
    if (largest >= maxSize + 1.0f) {
        engineLog("text picture refused: %s %g is larger than the maximum texture size %d",
                  largest == fontSize ? "the font size" : "the box side", largest, maxSize);
        return false;
    }
    GxImage* image = new GxImage();
    bool ok = image->initWithString(text, static_cast<int>(std::max(dimensions.width, -1.0f)),
                                    static_cast<int>(std::max(dimensions.height, -1.0f)),
                                    static_cast<GxImageTextAlign>(align), fontName, static_cast<int>(fontSize),
                                    static_cast<uint32_t>(std::max(maxSize, 0)));
    // The image is released on every path; once the upload is done the texture needs none of its
    // bytes.
    if (ok) ok = initWithImage(image);
    image->release();
    return ok;
}

bool GxTexture2D::initWithPVRFile(const char* path) {
    if (!glContextIsCurrent()) return false;
    GxTexturePVR* pvr = new GxTexturePVR();
    if (!pvr->initWithContentsOfFile(path)) return false;  // it has released itself
    // The GL name now belongs to this texture, whose destructor deletes it.
    pvr->setRetainName(true);
    m_uName = pvr->getName();
    // A PVR picture fills its texture, so the coordinates run to 1 and the content size equals the
    // pixel size.
    m_fMaxS = 1.0f;
    m_fMaxT = 1.0f;
    m_uPixelsWide = pvr->getWidth();
    m_uPixelsHigh = pvr->getHeight();
    m_tContentSize = GxSize(static_cast<float>(m_uPixelsWide), static_cast<float>(m_uPixelsHigh));
    m_bHasPremultipliedAlpha = g_PVRHaveAlphaPremultiplied;
    m_ePixelFormat = pvr->getFormat();
    // With more than one level, the alias and anti-alias setters choose mipmap filters.
    m_bHasMipmaps = pvr->getNumberOfMipmaps() > 1;
    pvr->release();
    return true;
}

void GxTexture2D::drawInRect(const GxRect& rect) {
    // The strip goes bottom-left, bottom-right, top-left, top-right. The top edge (y + h) takes t
    // = 0, the first data row, and the bottom edge takes maxT.
    const GLfloat coordinates[] = {0.0f, m_fMaxT, m_fMaxS, m_fMaxT, 0.0f, 0.0f, m_fMaxS, 0.0f};
    const GLfloat x = rect.origin.x, y = rect.origin.y;
    const GLfloat w = rect.size.width, h = rect.size.height;
    const GLfloat vertices[] = {x, y, x + w, y, x, y + h, x + w, y + h};
    glStateEnableVertexAttribs(kGxVertexAttribFlag_Position | kGxVertexAttribFlag_TexCoords);
    // With no program set, the draw uses whichever program is current.
    if (m_pShaderProgram) {
        m_pShaderProgram->use();
        m_pShaderProgram->setUniformsForBuiltins();
    }
    glStateBindTexture2D(m_uName);
    glVertexAttribPointer(kGxVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, vertices);
    glVertexAttribPointer(kGxVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, 0, coordinates);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

// Binding comes first because glTexParameteri acts on the bound texture; the values reach GL
// unchecked.
void GxTexture2D::setTexParameters(const GxTexParams& params) {
    glStateBindTexture2D(m_uName);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(params.minFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(params.magFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(params.wrapS));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(params.wrapT));
}

void GxTexture2D::setAliasTexParameters() {
    glStateBindTexture2D(m_uName);
    // A mipmap filter on a single-level texture leaves it incomplete in GL, so the mipmap kind is
    // used only when mipmaps exist.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, m_bHasMipmaps ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

void GxTexture2D::setAntiAliasTexParameters() {
    glStateBindTexture2D(m_uName);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, m_bHasMipmaps ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

// These settings reach only textures initialised afterwards.
void GxTexture2D::setDefaultAlphaPixelFormat(GxTexturePixelFormat format) { g_defaultAlphaPixelFormat = format; }
GxTexturePixelFormat GxTexture2D::defaultAlphaPixelFormat() { return g_defaultAlphaPixelFormat; }
void GxTexture2D::setPVRPremultipliedAlpha(bool premultiplied) { g_PVRHaveAlphaPremultiplied = premultiplied; }
bool GxTexture2D::getPVRPremultipliedAlpha() { return g_PVRHaveAlphaPremultiplied; }

}  // namespace g2d
