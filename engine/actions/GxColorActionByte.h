// The byte written by the fades and tints: truncation toward zero to a 32-bit integer, then the
// low 8 bits (so a tint past 255 wraps).
#pragma once

#include <cstdint>

namespace g2d {

inline uint8_t gxActionByte(float value)
{
    return static_cast<uint8_t>(static_cast<int32_t>(value) & 0xFF);
}

}  // namespace g2d
