// Reading back what the programs under test write: PNG pictures and 16-bit PCM WAV files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vytest {

// An RGB picture, top row first; empty (0 × 0) when the file could not be read.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
    // 0xRRGGBB of the pixel at row, column.
    uint32_t at(int row, int col) const {
        const uint8_t* p = pixel(col, row);
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
    const uint8_t* pixel(int x, int y) const { return &rgb[(size_t(y) * width + x) * 3]; }
};

Picture readPng(const std::string& path);

// The interleaved 16-bit samples of a PCM WAV file with a 44-byte header; channels (when given)
// receives the header's channel count, 0 when the file is not such a WAV file.
std::vector<short> readWav(const std::string& path, int* channels = nullptr);

}  // namespace vytest
