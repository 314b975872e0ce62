// PVR files written by the tests: version-2 and version-3 headers around given level bytes.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace pvrtest {

inline void put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Version 2: 52-byte header, tag "PVR!", then dataLength bytes of levels (pattern-filled).
inline std::vector<uint8_t> v2(uint32_t width, uint32_t height, uint32_t type, uint32_t dataLength,
                               size_t actualData = SIZE_MAX) {
    if (actualData == SIZE_MAX) actualData = dataLength;
    std::vector<uint8_t> out(52 + actualData);
    put32(out, 0, 52);
    put32(out, 4, height);
    put32(out, 8, width);
    put32(out, 16, 0x8000 | type);  // other flag bits are ignored
    put32(out, 20, dataLength);
    std::memcpy(&out[44], "PVR!", 4);
    for (size_t i = 0; i < actualData; ++i) out[52 + i] = static_cast<uint8_t>(i * 7 + 1);
    return out;
}

// Version 3: the eight format bytes in file order, then metadata and level data (pattern-filled).
inline std::vector<uint8_t> v3(uint32_t width, uint32_t height, const char format[8], uint32_t mipmaps,
                               uint32_t metadataLength, size_t dataLength) {
    std::vector<uint8_t> out(52 + metadataLength + dataLength, 0);
    out[0] = 'P';
    out[1] = 'V';
    out[2] = 'R';
    out[3] = 3;
    std::memcpy(&out[8], format, 8);
    put32(out, 24, height);
    put32(out, 28, width);
    put32(out, 32, 1);
    put32(out, 36, 1);
    put32(out, 40, 1);
    put32(out, 44, mipmaps);
    put32(out, 48, metadataLength);
    for (uint32_t i = 0; i < metadataLength; ++i) out[52 + i] = 0xEE;
    for (size_t i = 0; i < dataLength; ++i) out[52 + metadataLength + i] = static_cast<uint8_t>(i * 13 + 5);
    return out;
}

const char kRGB565[8] = {'r', 'g', 'b', 0, 5, 6, 5, 0};
const char kRGBA8888[8] = {'r', 'g', 'b', 'a', 8, 8, 8, 8};
const char kBGRA8888[8] = {'b', 'g', 'r', 'a', 8, 8, 8, 8};
const char kA8[8] = {'a', 0, 0, 0, 8, 0, 0, 0};
const char kPVRTC4RGBA[8] = {3, 0, 0, 0, 0, 0, 0, 0};  // a compressed format: the high half is 0

}  // namespace pvrtest
