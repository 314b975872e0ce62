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
std::vector<uint8_t> encodeTIFF(const Picture& picture, bool withAlpha, const std::string& scratchPath);
std::vector<uint8_t> encodeWebP(const Picture& picture);

}  // namespace imgtest
