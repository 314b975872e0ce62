// A decoded picture in memory: size, bits per component, RGBA pixels (rows top first) and the
// alpha flags. Filled from image files or bytes, from WebP data, or from text rendered by the
// platform layer. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/GxObject.h"

namespace g2d {

// The kind of bytes to decode. Only WebP selects a decoder of its own; JPEG changes the flags.
enum GxImageFormat {
    kGxImageFormatJPEG = 0,
    kGxImageFormatPNG = 1,
    kGxImageFormatTIFF = 2,
    kGxImageFormatWEBP = 3,
    kGxImageFormatRawData = 4,
    kGxImageFormatUnknown = 5,
};

// High nibble vertical (1 top, 2 bottom, 3 centre), low nibble horizontal (1 left, 2 right, 3 centre).
enum GxImageTextAlign {
    kGxAlignCenter = 0x33,
    kGxAlignTop = 0x13,
    kGxAlignTopRight = 0x12,
    kGxAlignRight = 0x32,
    kGxAlignBottomRight = 0x22,
    kGxAlignBottom = 0x23,
    kGxAlignBottomLeft = 0x21,
    kGxAlignLeft = 0x31,
    kGxAlignTopLeft = 0x11,
};

// The largest picture decoded: 64 million pixels (a 256 MB buffer). A damaged or crafted header
// cannot make a decoder ask for more.
const uint64_t kGxImageMaxPixels = uint64_t(1) << 26;

// Decoded pixels and the texture's converted copies come from the C library's allocator (new[]),
// so that the sanitizers watch every one. A full-screen picture (16 MB) is decoded at every game
// start and menu and freed once uploaded: the program pins the allocator's mmap bound
// (vy::pinLargeBlockBound), so that such a buffer has pages of its own, given back when freed.
// Null for 0 bytes or when the memory cannot be had.
unsigned char* allocatePixelMemory(size_t bytes);
// Frees a buffer of allocatePixelMemory; bytes is the size it was asked for. Null is ignored.
void freePixelMemory(unsigned char* data, size_t bytes);

// What the platform decoder and text renderer hand back; the buffer passes to the image.
struct GxImageInfo {
    uint32_t height = 0;
    uint32_t width = 0;
    int32_t bitsPerComponent = 0;
    bool hasAlpha = false;
    bool isPremultipliedAlpha = false;
    unsigned char* data = nullptr;
    // The size data was asked for from allocatePixelMemory (the decoders); 0 when data comes from
    // new[] (the text renderer).
    size_t pixelBytes = 0;
    // On entry to renderTextWithPlatform: the largest side accepted; a larger bitmap is refused
    // before it is allocated.
    uint32_t maxSide = 0xffff;
};

// Held by a picture lookup while it tries optional variants (aspect suffixes, extensions) before
// the picture it needs: a variant file that does not exist is not a failed load and says nothing.
// A file that exists but cannot be read or decoded is still reported. Per thread; scopes nest.
class GxOptionalPictureScope {
public:
    GxOptionalPictureScope();
    ~GxOptionalPictureScope();
    GxOptionalPictureScope(const GxOptionalPictureScope&) = delete;
    GxOptionalPictureScope& operator=(const GxOptionalPictureScope&) = delete;
    static bool active();
};

class GxImage : public GxObject {
public:
    GxImage();
    ~GxImage() override;

    virtual uint16_t getWidth() { return m_nWidth; }
    virtual uint16_t getHeight() { return m_nHeight; }
    virtual int32_t getBitsPerComponent() { return m_nBitsPerComponent; }

    unsigned char* getData() { return m_pData; }
    bool hasAlpha() const { return m_bHasAlpha; }
    bool isPremultipliedAlpha() const { return m_bPreMulti; }

    bool initWithImageFile(const char* path, GxImageFormat format = kGxImageFormatPNG);
    // Reads the file at exactly that path (nothing resolved) and decodes it. A file that cannot
    // be read or decoded is named in one log line with the reason, once per path.
    bool initWithFileAtPath(const std::string& path, GxImageFormat format);
    // width, height and bitsPerComponent are not used (callers pass 0, 0 and 8).
    bool initWithImageData(const void* data, int length, GxImageFormat format = kGxImageFormatUnknown,
                           int width = 0, int height = 0, int bitsPerComponent = 8);
    bool initWithWebpData(const void* data, int length);
    // White text, premultiplied RGBA; a width or height of 0 takes the measured size. A picture
    // with a side over maxSide is refused, with a log line, before it is allocated.
    bool initWithString(const char* text, int width = 0, int height = 0,
                        GxImageTextAlign align = kGxAlignCenter, const char* fontName = nullptr,
                        int size = 0, uint32_t maxSide = 0xffff);

protected:
    // Frees the pixels held and takes data (from allocatePixelMemory when pixelBytes is not 0,
    // from new[] otherwise).
    void setPixels(unsigned char* data, size_t pixelBytes);

    uint16_t m_nWidth;
    uint16_t m_nHeight;
    int32_t m_nBitsPerComponent;
    unsigned char* m_pData;
    size_t m_nPixelBytes;
    bool m_bHasAlpha;
    bool m_bPreMulti;
};

// The platform's two operations: decoding the first image of PNG, JPEG or TIFF bytes into RGBA,
// and rendering text into a premultiplied RGBA bitmap. info's width and height are the requested
// box on entry to renderTextWithPlatform. color is three bytes or null (white).
bool decodeImageWithPlatform(const void* data, long length, GxImageInfo* info);
bool renderTextWithPlatform(const char* text, int align, const char* fontName, int size, GxImageInfo* info,
                            const unsigned char* color);
// True when the file system reports the path (any kind of file).
bool pathExists(const char* path);

}  // namespace g2d
