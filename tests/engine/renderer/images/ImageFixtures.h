// Small image files made in memory by the tests, so the decoders are checked against pictures
// whose every pixel is known.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace imgtest {

// A w x h RGBA picture (not premultiplied), rows top first.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

// Four quadrants: opaque red, half-transparent green, opaque blue, transparent white.
Picture quadrants(int width, int height);

std::vector<uint8_t> encodePNG(const Picture& picture, bool withAlpha);
// A PNG with the given IHDR colour type and bit depth, from rows already in that layout; a palette
// (RGB triples) is written for colour type 3. interlace: Adam7.
std::vector<uint8_t> encodePNGRaw(int width, int height, int colorType, int bitDepth,
                                  const std::vector<uint8_t>& rows, const std::vector<uint8_t>& palette = {},
                                  bool interlace = false);
// Quality 100, no chroma subsampling, so flat colours come back within a few levels.
std::vector<uint8_t> encodeJPEG(const Picture& picture);
// A JPEG of raw component bytes (1 for grey, 4 for CMYK as the bytes stand; libjpeg marks CMYK
// files with an Adobe marker).
std::vector<uint8_t> encodeJPEGComponents(int width, int height, int components, const std::vector<uint8_t>& bytes);
// How encodeTIFFLayout lays a picture out.
struct TiffLayout {
    int bits = 8;           // 8 or 16 bits a sample
    bool alpha = true;      // RGBA (unassociated alpha) or RGB
    bool palette = false;   // 8-bit indices into a colour map of the picture's colours (no alpha)
    int tileSide = 0;       // tiles of this side (a multiple of 16) instead of strips
    int rowsPerStrip = 1;   // 0: one strip for the whole picture
    int compression = 1;    // a COMPRESSION_ value
};
// Written by libtiff through a scratch file.
std::vector<uint8_t> encodeTIFFLayout(const Picture& picture, const TiffLayout& layout, const std::string& scratchPath);
// 8-bit samples, one row a strip, uncompressed.
std::vector<uint8_t> encodeTIFF(const Picture& picture, bool withAlpha, const std::string& scratchPath);
// One directory entry of a TIFF made by hand: SHORT (3) or LONG (4) values.
struct TiffEntry {
    uint16_t tag;
    uint16_t type;
    std::vector<uint32_t> values;
};
// A little-endian TIFF made by hand, so that its directory can claim what libtiff's writer would
// not write: data right after the 8-byte header (offset 8), then the directory (entries sorted
// by tag), then the values that do not fit in their entries.
std::vector<uint8_t> handMadeTIFF(std::vector<TiffEntry> entries, const std::vector<uint8_t>& data);
std::vector<uint8_t> encodeWebP(const Picture& picture);

}  // namespace imgtest
