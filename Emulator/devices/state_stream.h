// Little-endian field writers and readers for the devices' save-state blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace devstate {

// Each writer stores its value least significant byte first at the cursor and moves the cursor on
// by the field's width; no bound is checked, so the caller must leave room.
inline void put8(uint8_t*& c, uint8_t v) { *c++ = v; }
inline void put16(uint8_t*& c, uint16_t v) {
    c[0] = uint8_t(v);
    c[1] = uint8_t(v >> 8);
    c += 2;
}
inline void put32(uint8_t*& c, uint32_t v) {
    c[0] = uint8_t(v);
    c[1] = uint8_t(v >> 8);
    c[2] = uint8_t(v >> 16);
    c[3] = uint8_t(v >> 24);
    c += 4;
}
inline void putBytes(uint8_t*& c, const void* p, size_t n) {
    std::memcpy(c, p, n);
    c += n;
}

// The readers mirror the writers: get32 over bytes 78 56 34 12 returns 0x12345678 and moves the
// cursor four bytes on; the caller must make sure the bytes are there.
inline uint8_t get8(const uint8_t*& c) { return *c++; }
inline uint16_t get16(const uint8_t*& c) {
    uint16_t v = uint16_t(c[0] | c[1] << 8);
    c += 2;
    return v;
}
inline uint32_t get32(const uint8_t*& c) {
    uint32_t v = uint32_t(c[0]) | uint32_t(c[1]) << 8 | uint32_t(c[2]) << 16 | uint32_t(c[3]) << 24;
    c += 4;
    return v;
}
inline void getBytes(const uint8_t*& c, void* p, size_t n) {
    std::memcpy(p, c, n);
    c += n;
}

}  // namespace devstate
