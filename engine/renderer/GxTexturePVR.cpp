/*
 * Loads PVR files into a GL texture. initWithContentsOfFile reads the file, inflating CCZ or gzip
 * wrappers, then tries the version 2 parser and, if that refuses, the version 3 parser. Each
 * parser maps the header's pixel format to a row of kPixelFormats and records mip levels as
 * pointers into the read bytes through addLevel, which checks bounds and size. createGLTexture
 * uploads those levels while the bytes are alive, after which the bytes are freed and the pointers
 * cleared.
 */
#include "engine/renderer/GxTexturePVR.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/base/GxFileUtils.h"
#include "engine/base/ZipUtils.h"
#include "engine/director/GxConfiguration.h"
#include "engine/renderer/GxGLStateCache.h"

namespace g2d {

namespace {

enum PVRRow { kBGRA8888, kRGBA8888, kRGBA4444, kRGBA5551, kRGB565, kRGB888, kA8, kI8, kAI88 };

const GxPVRPixelFormatInfo kPixelFormats[] = {
    {GL_RGBA, GL_BGRA, GL_UNSIGNED_BYTE, 32, kGxTexture2DPixelFormat_RGBA8888},
    {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 32, kGxTexture2DPixelFormat_RGBA8888},
    {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 16, kGxTexture2DPixelFormat_RGBA4444},
    {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, 16, kGxTexture2DPixelFormat_RGB5A1},
    {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 16, kGxTexture2DPixelFormat_RGB565},
    {GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, 24, kGxTexture2DPixelFormat_RGB888},
    {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 8, kGxTexture2DPixelFormat_A8},
    {GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, 8, kGxTexture2DPixelFormat_I8},
    {GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 16, kGxTexture2DPixelFormat_AI88},
};

struct V2Type {
    uint32_t type;
    PVRRow row;
};
// Maps version 2 type codes (the low byte of the flags word) to table rows; a code not listed is
// refused.
const V2Type kV2Types[] = {
    {0x10, kRGBA4444}, {0x11, kRGBA5551}, {0x12, kRGBA8888}, {0x13, kRGB565}, {0x15, kRGB888},
    {0x16, kI8},       {0x17, kAI88},     {0x1A, kBGRA8888}, {0x1B, kA8},
};

// The eight bytes of the format field in file order, read as one little-endian value.
constexpr uint64_t fourCC8(char c0, char c1, char c2, char c3, uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
    // Each character fills one low byte and each bit count one high byte. For "rgba" 8,8,8,8 the
    // letters sit in bytes 0 to 3 and the value 8 in bytes 4 to 7, matching what le64 reads at
    // offset 8.
    return uint64_t(uint8_t(c0)) | uint64_t(uint8_t(c1)) << 8 | uint64_t(uint8_t(c2)) << 16 |
           uint64_t(uint8_t(c3)) << 24 | uint64_t(b0) << 32 | uint64_t(b1) << 40 | uint64_t(b2) << 48 |
           uint64_t(b3) << 56;
}
struct V3Format {
    uint64_t format;
    PVRRow row;
};
const V3Format kV3Formats[] = {
    {fourCC8('b', 'g', 'r', 'a', 8, 8, 8, 8), kBGRA8888}, {fourCC8('r', 'g', 'b', 'a', 8, 8, 8, 8), kRGBA8888},
    {fourCC8('r', 'g', 'b', 'a', 4, 4, 4, 4), kRGBA4444}, {fourCC8('r', 'g', 'b', 'a', 5, 5, 5, 1), kRGBA5551},
    {fourCC8('r', 'g', 'b', 0, 5, 6, 5, 0), kRGB565},     {fourCC8('r', 'g', 'b', 0, 8, 8, 8, 0), kRGB888},
    {fourCC8('a', 0, 0, 0, 8, 0, 0, 0), kA8},             {fourCC8('l', 0, 0, 0, 8, 0, 0, 0), kI8},
    {fourCC8('l', 'a', 0, 0, 8, 8, 0, 0), kAI88},
};

const unsigned int kHeaderLength = 52;

uint32_t le32(const unsigned char* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint64_t le64(const unsigned char* p) { return uint64_t(le32(p)) | uint64_t(le32(p + 4)) << 32; }
bool isPowerOfTwo(uint32_t v) { return v && (v & (v - 1)) == 0; }

// Bytes of width x height pixels. Sides of up to 2^32 - 1 make a product that wraps even in 64
// bits once multiplied by the pixel size: such a size saturates, and no data can hold it.
uint64_t pixelBytes(uint32_t width, uint32_t height, uint32_t bitsPerPixel) {
    const uint64_t pixels = uint64_t(width) * height;  // below 2^64
    const uint64_t bytesPerPixel = bitsPerPixel / 8;   // every row of the table is whole bytes
    // For example, 4 x 4 pixels at 32 bits is 16 pixels times 4 bytes, which is 64.
    if (bytesPerPixel && pixels > UINT64_MAX / bytesPerPixel) return UINT64_MAX;
    return pixels * bytesPerPixel;
}
uint32_t half(uint32_t v) { return std::max<uint32_t>(v >> 1, 1); }

}  // namespace

GxTexturePVR::GxTexturePVR() { reset(); }

GxTexturePVR::~GxTexturePVR() {
    // With retain-name set, the GL texture is not deleted here and outlives this object.
    if (m_uName && !m_bRetainName) glStateDeleteTexture(m_uName);
}

void GxTexturePVR::reset() {
    std::memset(m_asMipmaps, 0, sizeof m_asMipmaps);
    m_uNumberOfMipmaps = 0;
    m_uWidth = m_uHeight = 0;
    m_uName = 0;
    m_bRetainName = false;
    m_eFormat = kGxTexture2DPixelFormat_RGBA8888;
    m_pPixelFormatInfo = nullptr;
}

bool GxTexturePVR::addLevel(const unsigned char* data, uint64_t dataEnd, uint64_t offset, uint64_t length,
                            uint32_t width, uint32_t height) {
    if (m_uNumberOfMipmaps >= kGxPVRMipmapMax) return false;
    // The upload reads width x height pixels of the level: they must all be there.
    const uint64_t needed = pixelBytes(width, height, m_pPixelFormatInfo->bpp);
    // Written as a subtraction so offset + length cannot overflow. Length then stays within
    // dataEnd, which fits 32 bits, so the cast below keeps it whole.
    if (offset > dataEnd || length > dataEnd - offset || length < needed) return false;
    m_asMipmaps[m_uNumberOfMipmaps].address = data + offset;
    m_asMipmaps[m_uNumberOfMipmaps].len = static_cast<uint32_t>(length);
    ++m_uNumberOfMipmaps;
    return true;
}

bool GxTexturePVR::unpackPVRv2Data(const unsigned char* data, unsigned int len) {
    // The "PVR!" tag at offset 44 marks version 2; a file without it goes on to the version 3
    // parser.
    if (!data || len < kHeaderLength || std::memcmp(data + 44, "PVR!", 4) != 0) return false;
    const uint32_t height = le32(data + 4), width = le32(data + 8);
    const uint32_t type = le32(data + 16) & 0xff;
    const uint32_t dataLength = le32(data + 20);
    GxConfiguration* configuration = GxConfiguration::sharedConfiguration();
    if (!configuration->supportsNPOT() && (!isPowerOfTwo(width) || !isPowerOfTwo(height))) return false;
    const V2Type* match = nullptr;
    for (const V2Type& t : kV2Types)
        if (t.type == type) match = &t;
    if (!match) return false;
    if (width == 0 || height == 0) return false;
    m_pPixelFormatInfo = &kPixelFormats[match->row];
    m_eFormat = m_pPixelFormatInfo->pixelFormat;
    m_uWidth = width;
    m_uHeight = height;
    m_uNumberOfMipmaps = 0;

    // The header's data length must lie inside the bytes read.
    const uint64_t end = uint64_t(kHeaderLength) + dataLength;
    if (end > len) return false;
    uint32_t w = width, h = height;
    uint64_t offset = 0;
    // Levels follow one another from the data start. For 4 x 4 RGB565: 32 bytes, then 2 x 2 takes
    // 8, then 1 x 1 is sized as 2 x 2, so 8 more, 48 in all.
    while (offset < dataLength) {
        // The BGRA check sits inside the loop, so it applies only when there is data.
        if (match->row == kBGRA8888 && !configuration->supportsBGRA8888()) return false;
        // More levels than a texture can hold: the rest of the data is not used.
        if (m_uNumberOfMipmaps == kGxPVRMipmapMax) break;
        const uint64_t size = pixelBytes(std::max<uint32_t>(w, 2), std::max<uint32_t>(h, 2), m_pPixelFormatInfo->bpp);
        const uint64_t length = std::min<uint64_t>(size, dataLength - offset);
        if (!addLevel(data, end, kHeaderLength + offset, length, w, h)) return false;
        offset += length;
        w = half(w);
        h = half(h);
    }
    return m_uNumberOfMipmaps > 0;
}

bool GxTexturePVR::unpackPVRv3Data(const unsigned char* data, unsigned int len) {
    if (!data || len < kHeaderLength) return false;
    if (data[0] != 'P' || data[1] != 'V' || data[2] != 'R' || data[3] != 3) return false;
    const uint64_t format = le64(data + 8);
    const V3Format* match = nullptr;
    for (const V3Format& f : kV3Formats)
        if (f.format == format) match = &f;
    // Only the nine layouts in kV3Formats are accepted.
    if (!match) return false;
    m_pPixelFormatInfo = &kPixelFormats[match->row];
    m_eFormat = m_pPixelFormatInfo->pixelFormat;
    const uint32_t height = le32(data + 24), width = le32(data + 28);
    const uint32_t mipmaps = le32(data + 44), metadataLength = le32(data + 48);
    if (width == 0 || height == 0) return false;
    m_uWidth = width;
    m_uHeight = height;
    m_uNumberOfMipmaps = 0;
    // The header's mip count is capped at 16. A count of 0 leaves the loop empty, and the file is
    // refused.
    const uint32_t levels = std::min(mipmaps, kGxPVRMipmapMax);
    GxConfiguration* configuration = GxConfiguration::sharedConfiguration();
    // Metadata sits between the header and the pixels; a metadata length past the end refuses the
    // file.
    uint64_t offset = uint64_t(kHeaderLength) + metadataLength;
    if (offset > len) return false;
    uint32_t w = width, h = height;
    for (uint32_t i = 0; i < levels; ++i) {
        if (match->row == kBGRA8888 && !configuration->supportsBGRA8888()) return false;
        const uint64_t size = pixelBytes(std::max<uint32_t>(w, 2), std::max<uint32_t>(h, 2), m_pPixelFormatInfo->bpp);
        // Bounded by the whole buffer, so a last level may be cut to the bytes that remain.
        // addLevel still refuses it if that is fewer than the real pixels of w x h.
        const uint64_t length = std::min<uint64_t>(size, len - offset);
        if (!addLevel(data, len, offset, length, w, h)) return false;
        offset += length;
        w = half(w);
        h = half(h);
    }
    // A file without levels has nothing to show.
    return m_uNumberOfMipmaps > 0;
}

bool GxTexturePVR::createGLTexture() {
    if (m_uNumberOfMipmaps == 0 || !m_pPixelFormatInfo) return false;
    if (!GxConfiguration::sharedConfiguration()->fitsMaxTextureSize(m_uWidth, m_uHeight)) return false;
    uint32_t w = m_uWidth, h = m_uHeight;
    // A name from an earlier call is deleted first, so a second call does not leave a texture
    // behind.
    if (m_uName) glStateDeleteTexture(m_uName);
    // Rows are packed with no padding, as the levels were sized: a 3-pixel RGB888 row is 9 bytes,
    // not 12.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glGenTextures(1, &m_uName);
    glStateBindTexture2D(m_uName);
    // A mipmapped minifying filter with only level 0 uploaded would leave the texture incomplete
    // in GL, so one level uses plain linear filtering.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, m_uNumberOfMipmaps == 1 ? GL_LINEAR : GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Earlier errors belong to someone else.
    while (glGetError() != GL_NO_ERROR) {
    }
    for (uint32_t i = 0; i < m_uNumberOfMipmaps; ++i) {
        glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), static_cast<GLint>(m_pPixelFormatInfo->internalFormat),
                     static_cast<GLsizei>(w), static_cast<GLsizei>(h), 0, m_pPixelFormatInfo->glFormat,
                     m_pPixelFormatInfo->type, m_asMipmaps[i].address);
        w = half(w);
        h = half(h);
        if (glGetError() != GL_NO_ERROR) return false;
    }
    return true;
}

bool GxTexturePVR::initWithContentsOfFile(const char* path) {
    if (!path) {
        release();
        return false;
    }
    // The container is told by the file's own name, not the folders above it.
    const std::string lower = lowerCasedFileName(path);
    unsigned char* data = nullptr;
    long length = 0;
    // ".ccz" is tested before ".gz", and both before the raw read, as substring tests on the
    // lower-cased file name.
    if (lower.find(".ccz") != std::string::npos) {
        length = inflateCCZFile(path, &data);
    } else if (lower.find(".gz") != std::string::npos) {
        length = inflateGZipFile(path, &data);
    } else {
        unsigned long size = 0;
        data = GxFileUtils::sharedFileUtils()->getFileData(path, "rb", &size);
        // Sizes beyond 32 bits are clamped to the parsers' length type, and a failed read gives
        // -1.
        length = data ? static_cast<long>(std::min<unsigned long>(size, 0xffffffffUL)) : -1;
    }
    if (length < 0 || !data) {
        delete[] data;
        release();
        return false;
    }
    reset();
    const unsigned int len = static_cast<unsigned int>(length);
    bool ok = false;
    // The same bytes are reparsed as version 3 when version 2 refuses them, and only a parsed file
    // is uploaded.
    if (unpackPVRv2Data(data, len) || unpackPVRv3Data(data, len)) ok = createGLTexture();
    // glTexImage2D has already copied the pixels, so the buffer can go.
    delete[] data;
    // The level addresses pointed into the freed bytes.
    std::memset(m_asMipmaps, 0, sizeof m_asMipmaps);
    if (!ok) {
        release();
        return false;
    }
    return true;
}

}  // namespace g2d
