// Little-endian field writers and readers for the state streams of the cores, chips, devices and
// boards, and for the runner's save-state, replay and netplay records. The stream layouts are
// fixed byte by byte, so fields are written one byte at a time whatever the host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace statestream {

// At a fixed position.
inline void store16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void store32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}
inline uint16_t load16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline uint32_t load32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Through a cursor that moves past the field.
inline void put8(uint8_t*& c, uint8_t v) { *c++ = v; }
inline void put16(uint8_t*& c, uint16_t v) {
    store16(c, v);
    c += 2;
}
inline void put32(uint8_t*& c, uint32_t v) {
    store32(c, v);
    c += 4;
}
inline void put64(uint8_t*& c, uint64_t v) {
    put32(c, uint32_t(v));
    put32(c, uint32_t(v >> 32));
}
inline void putDouble(uint8_t*& c, double d) {
    uint64_t v;
    std::memcpy(&v, &d, 8);
    put64(c, v);
}
inline void putBytes(uint8_t*& c, const void* p, size_t n) {
    std::memcpy(c, p, n);
    c += n;
}

inline uint8_t get8(const uint8_t*& c) { return *c++; }
inline uint16_t get16(const uint8_t*& c) {
    uint16_t v = load16(c);
    c += 2;
    return v;
}
inline uint32_t get32(const uint8_t*& c) {
    uint32_t v = load32(c);
    c += 4;
    return v;
}
inline uint64_t get64(const uint8_t*& c) {
    uint64_t lo = get32(c);
    return lo | uint64_t(get32(c)) << 32;
}
inline double getDouble(const uint8_t*& c) {
    uint64_t v = get64(c);
    double d;
    std::memcpy(&d, &v, 8);
    return d;
}
inline void getBytes(const uint8_t*& c, void* p, size_t n) {
    std::memcpy(p, c, n);
    c += n;
}

// A whole value in the host's byte order (the build is little-endian only), for chips whose
// streams hold their fields as the machine lays them out.
template <typename T>
inline void put(uint8_t*& c, T v) {
    std::memcpy(c, &v, sizeof(T));
    c += sizeof(T);
}
template <typename T>
inline T get(uint8_t*& c) {
    T v;
    std::memcpy(&v, c, sizeof(T));
    c += sizeof(T);
    return v;
}

}  // namespace statestream
