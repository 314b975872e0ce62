// Bit-level writer and reader used to compress inputs on the wire. Each operation
// advances the caller's bit offset.
#pragma once

#include <cstdint>

#define BITVECTOR_NIBBLE_SIZE 8

class BitVector {
public:
    static void SetBit(uint8_t* vector, int* offset);
    static void ClearBit(uint8_t* vector, int* offset);
    static void WriteNibblet(uint8_t* vector, int nibble, int* offset);
    static int ReadBit(const uint8_t* vector, int* offset);
    static int ReadNibblet(const uint8_t* vector, int* offset);
};
