/*
 * Loads pictures into GxImage and tracks optional lookups. A file load resolves the path, tries a
 * double-resolution name when the file is missing, reads the bytes and passes them to
 * initWithImageData. That method sends WebP to libwebp and the other formats to the platform
 * decoder. Every successful path hands its buffer to setPixels, which frees the previous one, so
 * an image holds at most one buffer. GxOptionalPictureScope keeps a per-thread depth count that
 * silences the report for files that do not exist.
 */
#include "engine/renderer/GxImage.h"

#include <cstring>
#include <new>
#include <string>

#include <webp/decode.h>

#include "engine/base/GxEngineLog.h"
#include "engine/base/GxFileUtils.h"

namespace g2d {

namespace {
// Kept per thread, so a scope on one thread does not silence loads on another. Each scope adds one
// and its destructor takes it off again.
thread_local int t_optionalPictureDepth = 0;
}  // namespace

GxOptionalPictureScope::GxOptionalPictureScope() { ++t_optionalPictureDepth; }
GxOptionalPictureScope::~GxOptionalPictureScope() { --t_optionalPictureDepth; }
bool GxOptionalPictureScope::active() { return t_optionalPictureDepth > 0; }

// With nothrow, a failed allocation gives null rather than throwing.
unsigned char* allocatePixelMemory(size_t bytes) {
    if (bytes == 0) return nullptr;
    return new (std::nothrow) unsigned char[bytes];
}

void freePixelMemory(unsigned char* data, size_t bytes) { delete[] data; }

GxImage::GxImage()
    : m_nWidth(0),
      m_nHeight(0),
      m_nBitsPerComponent(0),
      m_pData(nullptr),
      m_nPixelBytes(0),
      m_bHasAlpha(false),
      m_bPreMulti(false) {}

GxImage::~GxImage() { setPixels(nullptr, 0); }

void GxImage::setPixels(unsigned char* data, size_t pixelBytes) {
    // Frees the current buffer in the way it was obtained, then takes data; null leaves no pixels
    // and a byte count of 0.
    if (m_nPixelBytes) freePixelMemory(m_pData, m_nPixelBytes);
    else delete[] m_pData;
    m_pData = data;
    m_nPixelBytes = data ? pixelBytes : 0;
}

bool GxImage::initWithImageFile(const char* path, GxImageFormat format) {
    if (!path) return false;
    std::string fullPath = GxFileUtils::sharedFileUtils()->fullPathForFilename(path);
    // A missing file is looked for under its double-resolution name: "@2x" before the extension
    // of the file's own name, unless that name already has it (a folder's dots and marks say
    // nothing of the file; a name without a dot stays as it is).
    const size_t name = fileNameStart(fullPath);
    if (!pathExists(fullPath.c_str()) && fullPath.find("@2x", name) == std::string::npos) {
        const size_t dot = fullPath.rfind('.');
        if (dot != std::string::npos && dot >= name) fullPath.insert(dot, "@2x");
    }
    return initWithFileAtPath(fullPath, format);
}

bool GxImage::initWithFileAtPath(const std::string& path, GxImageFormat format) {
    unsigned long size = 0;
    unsigned char* bytes = GxFileUtils::sharedFileUtils()->getFileData(path.c_str(), "rb", &size);
    const char* reason = nullptr;
    // A failed read is reported as either a missing file or one that exists but cannot be read.
    // Only a missing file under an optional scope returns without a log line. Files longer than
    // the largest int are refused because initWithImageData takes an int length.
    if (!bytes) {
        const bool exists = !path.empty() && pathExists(path.c_str());
        if (!exists && GxOptionalPictureScope::active()) return false;
        reason = path.empty() ? "no file name" : exists ? "cannot be read" : "no such file";
    }
    else if (size > 0x7fffffffUL) reason = "too large";
    else if (!initWithImageData(bytes, static_cast<int>(size), format, 0, 0, 8)) reason = "not a picture that can be decoded";
    // The file bytes are freed on every path before the report.
    delete[] bytes;
    if (reason) engineLogOnce(path, "image \"%s\" not loaded: %s", path.c_str(), reason);
    return !reason;
}

bool GxImage::initWithImageData(const void* data, int length, GxImageFormat format, int, int, int) {
    // Null or empty input fails at once and leaves the current picture untouched.
    if (!data || length <= 0) return false;
    if (format == kGxImageFormatWEBP) return initWithWebpData(data, length);
    GxImageInfo info;
    // Nothing has been changed yet when the decode fails.
    if (!decodeImageWithPlatform(data, length, &info)) return false;
    setPixels(info.data, info.pixelBytes);
    m_nWidth = static_cast<uint16_t>(info.width);
    m_nHeight = static_cast<uint16_t>(info.height);
    m_nBitsPerComponent = info.bitsPerComponent;
    // JPEG is given alpha with straight colour whatever the decoder reports, since the platform
    // decoder hands back RGBA.
    if (format == kGxImageFormatJPEG) {
        m_bHasAlpha = true;
        m_bPreMulti = false;
    } else {
        m_bHasAlpha = info.hasAlpha;
        m_bPreMulti = info.isPremultipliedAlpha;
    }
    return true;
}

bool GxImage::initWithWebpData(const void* data, int length) {
    if (!data || length <= 0) return false;
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) return false;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    if (WebPGetFeatures(bytes, static_cast<size_t>(length), &config.input) != VP8_STATUS_OK) return false;
    if (config.input.width <= 0 || config.input.height <= 0) return false;
    // The width and height fields hold 16 bits; larger pictures cannot be described.
    if (config.input.width > 0xffff || config.input.height > 0xffff) return false;
    // Example: 8192 x 8192 is exactly 2^26 pixels and passes, while 8193 x 8192 is refused.
    if (uint64_t(config.input.width) * uint64_t(config.input.height) > kGxImageMaxPixels) return false;

    // Four bytes per pixel with no row padding: a 100 x 50 picture has 400-byte rows and a
    // 20000-byte buffer.
    const size_t stride = static_cast<size_t>(config.input.width) * 4;
    const size_t bufferSize = stride * static_cast<size_t>(config.input.height);
    unsigned char* buffer = allocatePixelMemory(bufferSize);
    if (!buffer) return false;  // nothing taken yet: the previous picture stays
    m_nBitsPerComponent = 8;
    m_nWidth = static_cast<uint16_t>(config.input.width);
    m_nHeight = static_cast<uint16_t>(config.input.height);
    m_bHasAlpha = true;
    // The old pixels are freed here, before decoding, so from this point on a failure leaves the
    // image without a picture.
    setPixels(nullptr, 0);

    config.output.colorspace = MODE_RGBA;
    config.output.u.RGBA.rgba = buffer;
    config.output.u.RGBA.stride = static_cast<int>(stride);
    config.output.u.RGBA.size = bufferSize;
    // External memory makes libwebp decode into buffer rather than allocate its own, and
    // WebPFreeDecBuffer then leaves buffer alone. The buffer is therefore freed or kept by this
    // code.
    config.output.is_external_memory = 1;
    if (WebPDecode(bytes, static_cast<size_t>(length), &config) != VP8_STATUS_OK) {
        WebPFreeDecBuffer(&config.output);
        freePixelMemory(buffer, bufferSize);
        // The sizes were already taken: with no pixels the image must describe none.
        m_nWidth = m_nHeight = 0;
        return false;
    }
    WebPFreeDecBuffer(&config.output);
    // On success the buffer passes to the image with its size, so it is later freed through
    // freePixelMemory.
    setPixels(buffer, bufferSize);
    return true;
}

bool GxImage::initWithString(const char* text, int width, int height, GxImageTextAlign align, const char* fontName,
                             int size, uint32_t maxSide) {
    GxImageInfo info;
    // The requested box goes in through info, and the renderer writes the size it used back into
    // the same fields.
    info.width = static_cast<uint32_t>(width);
    info.height = static_cast<uint32_t>(height);
    info.maxSide = maxSide;
    // A failure leaves the current picture and sizes untouched.
    if (!renderTextWithPlatform(text, align, fontName, size, &info, nullptr)) return false;
    m_nHeight = static_cast<uint16_t>(info.height);
    m_nWidth = static_cast<uint16_t>(info.width);
    m_nBitsPerComponent = info.bitsPerComponent;
    m_bHasAlpha = info.hasAlpha;
    m_bPreMulti = info.isPremultipliedAlpha;
    // info.pixelBytes tells setPixels how the bitmap was allocated.
    setPixels(info.data, info.pixelBytes);
    return true;
}

}  // namespace g2d
