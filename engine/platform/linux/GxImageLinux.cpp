// The platform image decoder on Linux: PNG through libpng, JPEG through libjpeg, TIFF through
// libtiff, chosen by the bytes' signature. Every picture comes out as 8-bit RGBA, rows top first,
// premultiplied by alpha (opaque pictures get alpha 255). Each library's error path is routed back
// here, so corrupt or truncated bytes fail without printing, ending the process or leaving a
// half-decoded picture behind.
#include <setjmp.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

#include "engine/renderer/GxImage.h"

namespace g2d {

namespace {

// The image's width and height fields hold 16 bits.
const uint32_t kMaxDimension = 0xffff;

// Every picture comes out as 8-bit RGBA.
size_t pixelBytes(uint32_t width, uint32_t height) { return static_cast<size_t>(width) * height * 4; }

// Whether a picture of this size can be held: checked before anything is sized by it.
bool sizeAllowed(uint32_t width, uint32_t height) {
    if (width == 0 || height == 0 || width > kMaxDimension || height > kMaxDimension) return false;
    return uint64_t(width) * height <= kGxImageMaxPixels;
}

unsigned char* allocatePixels(uint32_t width, uint32_t height) {
    if (!sizeAllowed(width, height)) return nullptr;
    return allocatePixelMemory(pixelBytes(width, height));
}

inline unsigned char premultiply(unsigned char c, unsigned char a) {
    return static_cast<unsigned char>((c * a + 127) / 255);
}

// ---- PNG ----------------------------------------------------------------------------------------

struct PngSource {
    const unsigned char* data;
    size_t length;
    size_t position;
};

void pngRead(png_structp png, png_bytep out, png_size_t count) {
    PngSource* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (count > source->length - source->position) png_error(png, "truncated");
    std::memcpy(out, source->data + source->position, count);
    source->position += count;
}

// libpng's default error handler prints and aborts the process when nothing catches it; the
// decoder jumps back to its own setjmp instead.
void pngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void pngWarning(png_structp, png_const_charp) {}

bool decodePNG(const unsigned char* data, size_t length, GxImageInfo* info) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (!png) return false;
    png_infop pngInfo = png_create_info_struct(png);
    if (!pngInfo) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    PngSource source{data, length, 0};
    // volatile: changed between setjmp and a possible longjmp.
    unsigned char* volatile pixels = nullptr;
    volatile size_t bytes = 0;
    png_bytep* volatile rows = nullptr;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &pngInfo, nullptr);
        freePixelMemory(pixels, bytes);
        delete[] rows;
        return false;
    }
    png_set_read_fn(png, &source, pngRead);
    png_read_info(png, pngInfo);
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0;
    png_get_IHDR(png, pngInfo, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);
    const bool sourceHasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, pngInfo, PNG_INFO_tRNS);

    // Everything becomes 8-bit RGBA: palettes and grey expanded, 16 bits scaled, opaque filled.
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, pngInfo, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (bitDepth == 16) png_set_scale_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if (!sourceHasAlpha) png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, pngInfo);

    pixels = allocatePixels(width, height);
    bytes = pixelBytes(width, height);
    if (!pixels || png_get_rowbytes(png, pngInfo) != static_cast<size_t>(width) * 4) png_error(png, "size");
    rows = new (std::nothrow) png_bytep[height];
    if (!rows) png_error(png, "memory");
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = pixels + static_cast<size_t>(y) * width * 4;
    png_read_image(png, rows);
    // Reading on to the end chunk checks the last data chunk too: a cut file fails.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &pngInfo, nullptr);
    delete[] rows;

    unsigned char* out = pixels;
    if (sourceHasAlpha) {
        const size_t count = static_cast<size_t>(width) * height;
        for (size_t i = 0; i < count; ++i) {
            unsigned char* p = out + i * 4;
            p[0] = premultiply(p[0], p[3]);
            p[1] = premultiply(p[1], p[3]);
            p[2] = premultiply(p[2], p[3]);
        }
    }
    info->width = width;
    info->height = height;
    // Bits per component as stored (8 for palette pictures).
    info->bitsPerComponent = colorType == PNG_COLOR_TYPE_PALETTE ? 8 : bitDepth;
    info->hasAlpha = true;
    info->isPremultipliedAlpha = true;
    info->data = out;
    info->pixelBytes = pixelBytes(width, height);
    return true;
}

// ---- JPEG ---------------------------------------------------------------------------------------

struct JpegErrorManager {
    jpeg_error_mgr base;
    jmp_buf jump;
};

void jpegErrorExit(j_common_ptr cinfo) {
    // libjpeg's own handler ends the process; jump back to the decoder instead.
    JpegErrorManager* manager = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    longjmp(manager->jump, 1);
}

void jpegEmitMessage(j_common_ptr cinfo, int level) {
    // Warnings (level -1) mark corrupt or truncated data: libjpeg would go on and fill the rest of
    // the picture with grey, so they are counted and the decode is refused afterwards.
    if (level < 0) cinfo->err->num_warnings++;
}

void jpegOutputMessage(j_common_ptr) {}

bool decodeJPEG(const unsigned char* data, size_t length, GxImageInfo* info) {
    jpeg_decompress_struct cinfo;
    JpegErrorManager jerr;
    // volatile: changed between setjmp and a possible longjmp.
    unsigned char* volatile pixels = nullptr;
    volatile size_t bytes = 0;
    cinfo.err = jpeg_std_error(&jerr.base);
    jerr.base.error_exit = jpegErrorExit;
    jerr.base.emit_message = jpegEmitMessage;
    jerr.base.output_message = jpegOutputMessage;
    if (setjmp(jerr.jump)) {
        jpeg_destroy_decompress(&cinfo);
        freePixelMemory(pixels, bytes);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, const_cast<unsigned char*>(data), static_cast<unsigned long>(length));
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // Grey, YCbCr and RGB pictures convert to RGBA in the library; CMYK and YCCK come out as CMYK
    // and are converted below. Anything else is refused.
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    if (!cmyk && cinfo.jpeg_color_space != JCS_GRAYSCALE && cinfo.jpeg_color_space != JCS_YCbCr &&
        cinfo.jpeg_color_space != JCS_RGB) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // Checked before starting: a progressive picture's buffers are sized by the header alone.
    if (!sizeAllowed(cinfo.image_width, cinfo.image_height)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&cinfo);
    const uint32_t width = cinfo.output_width, height = cinfo.output_height;
    pixels = allocatePixels(width, height);
    bytes = pixelBytes(width, height);
    if (!pixels || cinfo.output_components != 4) {
        jpeg_destroy_decompress(&cinfo);
        freePixelMemory(pixels, bytes);
        return false;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = pixels + static_cast<size_t>(cinfo.output_scanline) * width * 4;
        if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) break;
    }
    const bool complete = cinfo.output_scanline == cinfo.output_height && jerr.base.num_warnings == 0;
    // Files with an Adobe marker store CMYK inverted (the usual case); others plainly.
    const bool inverted = cinfo.saw_Adobe_marker;
    if (complete) jpeg_finish_decompress(&cinfo);
    const bool clean = complete && jerr.base.num_warnings == 0;
    jpeg_destroy_decompress(&cinfo);
    if (!clean) {
        freePixelMemory(pixels, bytes);
        return false;
    }
    if (cmyk) {
        const size_t count = static_cast<size_t>(width) * height;
        for (size_t i = 0; i < count; ++i) {
            unsigned char* p = pixels + i * 4;
            const unsigned c = inverted ? p[0] : 255 - p[0], m = inverted ? p[1] : 255 - p[1];
            const unsigned y = inverted ? p[2] : 255 - p[2], k = inverted ? p[3] : 255 - p[3];
            // Here c, m, y and k are the amounts of light left (255 - ink).
            p[0] = static_cast<unsigned char>((c * k + 127) / 255);
            p[1] = static_cast<unsigned char>((m * k + 127) / 255);
            p[2] = static_cast<unsigned char>((y * k + 127) / 255);
            p[3] = 255;
        }
    }
    info->width = width;
    info->height = height;
    info->bitsPerComponent = 8;
    info->hasAlpha = true;
    info->isPremultipliedAlpha = true;
    info->data = pixels;
    info->pixelBytes = bytes;
    return true;
}

// ---- TIFF ---------------------------------------------------------------------------------------

struct TiffMemory {
    const unsigned char* data;
    toff_t length;
    toff_t position;
};

tsize_t tiffRead(thandle_t handle, tdata_t buffer, tsize_t size) {
    TiffMemory* m = static_cast<TiffMemory*>(handle);
    if (size <= 0 || m->position >= m->length) return 0;
    toff_t n = static_cast<toff_t>(size);
    if (n > m->length - m->position) n = m->length - m->position;
    std::memcpy(buffer, m->data + m->position, static_cast<size_t>(n));
    m->position += n;
    return static_cast<tsize_t>(n);
}

tsize_t tiffWrite(thandle_t, tdata_t, tsize_t) { return -1; }

toff_t tiffSeek(thandle_t handle, toff_t offset, int whence) {
    TiffMemory* m = static_cast<TiffMemory*>(handle);
    int64_t base = 0;
    if (whence == SEEK_CUR) base = static_cast<int64_t>(m->position);
    else if (whence == SEEK_END) base = static_cast<int64_t>(m->length);
    else if (whence != SEEK_SET) return static_cast<toff_t>(-1);
    // Relative seeks may go backwards (offset taken as signed); before the start is an error.
    const int64_t delta = static_cast<int64_t>(offset);
    if (whence == SEEK_SET ? delta < 0 : (delta < 0 && -delta > base)) return static_cast<toff_t>(-1);
    if (delta > INT64_MAX - base) return static_cast<toff_t>(-1);
    // Past the end is allowed: reads there give nothing.
    m->position = static_cast<toff_t>(base + delta);
    return m->position;
}

int tiffClose(thandle_t) { return 0; }
toff_t tiffSize(thandle_t handle) { return static_cast<TiffMemory*>(handle)->length; }
int tiffMap(thandle_t, tdata_t*, toff_t*) { return 0; }
void tiffUnmap(thandle_t, tdata_t, toff_t) {}

// libtiff sizes its strip and tile buffers, tag arrays, tables and codec state by what the
// directory claims, and zero-fills many of them before the codec reads a byte: a 200-byte file can
// claim thousands of 16-bit samples a pixel (one strip of a 4 x 65297 picture is then gigabytes),
// and a 150-byte one a 65535 x 1 picture in a tile 2^25 pixels wide and 512 long. What a picture
// may cost is therefore set by the picture itself, whatever its tiles and samples claim: each
// allocation (libtiff refuses any larger) is held to a few times the picture's own pixels at its
// own bits a pixel, padded out to whole tiles of the size tools write, with a floor for tables;
// all its strips or tiles decoded are held to the same, with a floor of their own. The bound holds
// for every file that covers its picture once in strips, or in tiles of up to 4096 a side (the
// most tools write, even when told): each buffer the reader and the codecs size holds a strip or
// tile of the picture (the reader of separate planes four of one plane; PixarLog and SGILog decode
// through wider samples of their own, counted in its bits a pixel), or runs of one row of it, and
// a strip or tile of such a layout is no larger than the picture padded to whole tiles. A tile or
// sample declared beyond what the picture needs buys nothing. A tile wider or longer than 4096 is
// no layout tools write, and pads nothing: each buffer of such a picture is held to a few times
// its own bytes, unpadded, with the same floor, which still takes such a tile as far as the floor
// holds it (65535 x 1 RGBA of 16 bits in one tile 65536 x 16 is 8 MB); padded to 512 rows, each
// buffer of that picture could be 512 times as large.
const uint64_t kTiffMinAllocation = uint64_t(16) << 20;
// All the strips or tiles together may decode to this much whatever the picture: room for a thin
// picture in a few tiles of 2048 or 4096 a side, which tools write when told to.
const uint64_t kTiffMinDecoded = uint64_t(64) << 20;
// Tools write tiles of up to 512 a side whatever the picture (256 is the most common): a larger
// tile pads the picture only as far as one of that size would.
const uint64_t kTiffCommonTileSide = 512;
// Told to, tools write tiles of up to 4096 a side whatever the picture: a thin picture in such
// tiles, each within the floor of an allocation, may decode to the picture padded to them, more
// than the floor of all its tiles allows (15 x 20000 in tiles of 4096 is 80 MB). The reader of
// separate planes still holds four of them within the bound of an allocation.
const uint64_t kTiffToldTileSide = 4096;
// The reader of separate planes holds four strips or tiles of one plane at once (three without
// alpha): no more than four times the picture's own pixels.
const uint64_t kTiffAllocationsPerPicture = 4;
// No pixel the reader takes holds more than four 32-bit samples.
const uint64_t kTiffMostBitsPerPixel = 128;

uint64_t timesSaturated(uint64_t a, uint64_t b) { return a != 0 && b > UINT64_MAX / a ? UINT64_MAX : a * b; }

// The most bytes the codec can make of a file of `length` bytes, certain from its format, for a
// picture whose rows (of a strip, tile or plane) hold rowBytes; 0 where the bytes set no certain
// bound. Every writer codes each row it declares, so a picture needing more than its file can make
// is not whole (truncated or crafted), and is refused before anything is sized by its claim; some
// codecs (Group 4, NeXT) would take a strip that ends early. (Each byte counts once: strips sharing
// bytes, which no writer makes, are refused too.)
uint64_t tiffMostDecoded(uint16_t compression, uint64_t length, uint64_t rowBytes) {
    switch (compression) {
        case COMPRESSION_NONE: return length;
        case COMPRESSION_PACKBITS: return timesSaturated(length, 64);  // a 2-byte run makes 128 bytes
        case COMPRESSION_LZW: {  // a code of 9 bits or more makes 4096 bytes at most
            const uint64_t bits = timesSaturated(length, 4096 * 8);
            return bits == UINT64_MAX ? bits : (bits + 8) / 9;
        }
        case COMPRESSION_ADOBE_DEFLATE:
        case COMPRESSION_DEFLATE: return timesSaturated(length, 1032);  // a 258-byte match coded in 2 bits
        case COMPRESSION_ZSTD: return timesSaturated(length, 32768);    // a block of 4 bytes or more makes 128 KiB
        // The longest match (273 bytes, at the last distance) takes 14 decisions of the range
        // coder, and its probabilities stay within 31 and 2017 of 2048, so each decision narrows
        // the range by a factor of 2017/2048 at least: 0.0220 bits, which bounds a byte to 7091.
        case COMPRESSION_LZMA: return timesSaturated(length, 7091);
        // Deflated 16-bit values (1032:1), each made into 4 bytes at most (a float).
        case COMPRESSION_PIXARLOG: return timesSaturated(length, 2064);
        // A run of up to 129 pixels costs 2 bytes in each of at least two byte planes (a 24-bit
        // pixel 3 bytes): 129/4 pixels a byte, each of 16 bytes at most.
        case COMPRESSION_SGILOG:
        case COMPRESSION_SGILOG24: return timesSaturated(length, 129 * kTiffMostBitsPerPixel / 8 / 4);
        // Each row of one-bit samples costs a bit at least (a 2D row coded as the one above it).
        case COMPRESSION_CCITTRLE:
        case COMPRESSION_CCITTRLEW:
        case COMPRESSION_CCITTFAX3:
        case COMPRESSION_CCITTFAX4: return timesSaturated(timesSaturated(length, 8), rowBytes);
        // Each row starts with a code byte of its own.
        case COMPRESSION_NEXT:
        case COMPRESSION_THUNDERSCAN: return timesSaturated(length, rowBytes);
        // JPEG pads a short stream and succeeds; JBIG, WebP and LERC code a flat picture of any
        // size in a few bytes. None of them is read, nor old-style JPEG.
        default: return 0;
    }
}

// The picture's bytes at bitsPerPixel (rows of whole bytes, as the codecs make them), each side
// padded out to whole tiles counted as no larger than mostSide (a side of tile 0 pads nothing):
// under 2^38 in all.
uint64_t tiffPaddedBytes(uint32_t width, uint32_t height, uint32_t tileWidth, uint32_t tileLength,
                         uint64_t bitsPerPixel, uint64_t mostSide) {
    auto padded = [mostSide](uint32_t side, uint32_t tile) {
        const uint64_t step = tile ? std::min<uint64_t>(tile, mostSide) : 1;
        return (side + step - 1) / step * step;
    };
    return (padded(width, tileWidth) * bitsPerPixel + 7) / 8 * padded(height, tileLength);
}

// Bits a pixel as the codec decodes it: the picture's own samples, but PixarLog decodes through
// 16-bit samples and SGILog through 32-bit pixels of their own; never more than the richest pixel
// the reader takes, whatever the samples claim.
uint64_t tiffDecodedBitsPerPixel(TIFF* tif, uint16_t compression) {
    uint16_t bits = 1, samples = 1;
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    uint64_t sampleBits = bits;
    if (compression == COMPRESSION_PIXARLOG) sampleBits = std::max<uint64_t>(sampleBits, 16);
    uint64_t pixelBits = sampleBits * samples;
    if (compression == COMPRESSION_SGILOG || compression == COMPRESSION_SGILOG24)
        pixelBits = std::max<uint64_t>(pixelBits, 32);
    return std::min(pixelBits, kTiffMostBitsPerPixel);
}

// The bytes the codec must make for the whole picture; 0 when libtiff cannot size them.
uint64_t tiffDecodedBytes(TIFF* tif, uint32_t height) {
    if (TIFFIsTiled(tif)) return timesSaturated(TIFFTileSize64(tif), TIFFNumberOfTiles(tif));
    uint16_t planar = PLANARCONFIG_CONTIG, samples = 1;
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    const uint64_t plane = TIFFVStripSize64(tif, height);
    return planar == PLANARCONFIG_SEPARATE ? timesSaturated(plane, samples) : plane;
}

TIFF* openTIFF(TiffMemory* memory, uint64_t maxAllocation) {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) return nullptr;
    // libtiff takes the limit as a signed size, and a negative one as none.
    const uint64_t most = static_cast<uint64_t>(std::numeric_limits<tmsize_t>::max());
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(std::min(maxAllocation, most)));
    memory->position = 0;
    TIFF* tif = TIFFClientOpenExt("memory", "rm", memory, tiffRead, tiffWrite, tiffSeek, tiffClose, tiffSize,
                                  tiffMap, tiffUnmap, options);
    TIFFOpenOptionsFree(options);
    return tif;
}

bool decodeTIFF(const unsigned char* data, size_t length, GxImageInfo* info) {
    // libtiff prints every error and warning by default; this layer reports failure by its result.
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    TiffMemory memory{data, static_cast<toff_t>(length), 0};
    // The limit is fixed when the file is opened, before its size is known: the directory is read
    // with room for no more than the file holds, and the file opened again when the picture's
    // size allows more.
    const uint64_t directoryBound = std::max<uint64_t>(kTiffMinAllocation, length);
    TIFF* tif = openTIFF(&memory, directoryBound);
    if (!tif) return false;
    uint32_t width = 0, height = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    // Too large a picture is refused before anything is sized by it.
    if (!sizeAllowed(width, height)) {
        TIFFClose(tif);
        return false;
    }
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    const uint64_t rowBytes = TIFFIsTiled(tif) ? TIFFTileRowSize64(tif) : TIFFScanlineSize64(tif);
    const uint64_t mostDecoded = tiffMostDecoded(compression, length, rowBytes);
    const uint64_t needed = tiffDecodedBytes(tif, height);
    uint32_t tileWidth = 0, tileLength = 0;
    if (TIFFIsTiled(tif)) {
        TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileWidth);
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &tileLength);
    }
    const uint64_t bitsPerPixel = tiffDecodedBitsPerPixel(tif, compression);
    const uint64_t paddedBound = timesSaturated(
        tiffPaddedBytes(width, height, tileWidth, tileLength, bitsPerPixel, kTiffCommonTileSide),
        kTiffAllocationsPerPicture);
    // Tiles beyond what tools write pad nothing: their buffers are held to the picture's own bytes.
    const bool toldTiles = tileWidth <= kTiffToldTileSide && tileLength <= kTiffToldTileSide;
    const uint64_t ownBound =
        timesSaturated(tiffPaddedBytes(width, height, 0, 0, bitsPerPixel, 1), kTiffAllocationsPerPicture);
    const uint64_t allocationBound = std::max(directoryBound, toldTiles ? paddedBound : ownBound);
    uint64_t decodedBound = std::max({kTiffMinDecoded, directoryBound, paddedBound});
    const uint64_t tileBytes = TIFFIsTiled(tif) ? TIFFTileSize64(tif) : 0;
    if (tileBytes && tileBytes <= kTiffMinAllocation && toldTiles)
        decodedBound = std::max(
            decodedBound, tiffPaddedBytes(width, height, tileWidth, tileLength, bitsPerPixel, kTiffToldTileSide));
    if (mostDecoded == 0 || needed == 0 || needed > mostDecoded || needed > decodedBound) {
        TIFFClose(tif);
        return false;
    }
    if (allocationBound > directoryBound) {
        TIFFClose(tif);
        tif = openTIFF(&memory, allocationBound);
        if (!tif) return false;
    }
    uint16_t bits = 8;
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    char message[1024];
    unsigned char* pixels = nullptr;
    bool ok = TIFFRGBAImageOK(tif, message) != 0;
    if (ok) {
        pixels = allocatePixels(width, height);
        ok = pixels != nullptr;
    }
    // The RGBA reader gives premultiplied colours (it multiplies unassociated alpha itself), one
    // 32-bit word per pixel holding R, G, B, A in byte order.
    if (ok) ok = TIFFReadRGBAImageOriented(tif, width, height, reinterpret_cast<uint32_t*>(pixels),
                                           ORIENTATION_TOPLEFT, 1) != 0;
    TIFFClose(tif);
    if (!ok) {
        freePixelMemory(pixels, pixelBytes(width, height));
        return false;
    }
    info->width = width;
    info->height = height;
    info->bitsPerComponent = bits;
    info->hasAlpha = true;
    info->isPremultipliedAlpha = true;
    info->data = pixels;
    info->pixelBytes = pixelBytes(width, height);
    return true;
}

}  // namespace

bool decodeImageWithPlatform(const void* bytes, long length, GxImageInfo* info) {
    if (!bytes || length <= 0 || !info) return false;
    const unsigned char* data = static_cast<const unsigned char*>(bytes);
    const size_t size = static_cast<size_t>(length);
    static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (size >= 33 && std::memcmp(data, kPng, 8) == 0) return decodePNG(data, size, info);
    if (size >= 3 && data[0] == 0xff && data[1] == 0xd8 && data[2] == 0xff) return decodeJPEG(data, size, info);
    if (size >= 8 && ((data[0] == 'I' && data[1] == 'I' && (data[2] == 42 || data[2] == 43) && data[3] == 0) ||
                      (data[0] == 'M' && data[1] == 'M' && data[2] == 0 && (data[3] == 42 || data[3] == 43))))
        return decodeTIFF(data, size, info);
    return false;
}

bool pathExists(const char* path) {
    struct stat st;
    return path && ::stat(path, &st) == 0;
}

}  // namespace g2d
