/*
 * Reads and writes single bits of a byte buffer, least significant bit first within each byte,
 * through a caller-held offset that every call advances.
 */
#include "Emulator/RBN/lib/RBNLib/bitvector.h"

#include "Emulator/RBN/lib/RBNLib/types.h"

void BitVector::SetBit(uint8_t* vector, int* offset) {
    // Example: offset 10 sets bit 2 of byte 1, then the offset becomes 11.
    vector[(*offset) / 8] |= static_cast<uint8_t>(1 << ((*offset) % 8));
    *offset += 1;
}

void BitVector::ClearBit(uint8_t* vector, int* offset) {
    vector[(*offset) / 8] &= static_cast<uint8_t>(~(1 << ((*offset) % 8)));
    *offset += 1;
}

void BitVector::WriteNibblet(uint8_t* vector, int nibble, int* offset) {
    // The value must fit in 8 bits. It is written low bit first, which is the order ReadNibblet
    // reads back.
    RBN_ASSERT(nibble < (1 << BITVECTOR_NIBBLE_SIZE));
    for (int i = 0; i < BITVECTOR_NIBBLE_SIZE; i++) {
        if (nibble & (1 << i)) {
            SetBit(vector, offset);
        } else {
            ClearBit(vector, offset);
        }
    }
}

int BitVector::ReadBit(const uint8_t* vector, int* offset) {
    int retval = (vector[(*offset) / 8] >> ((*offset) % 8)) & 1;
    *offset += 1;
    return retval;
}

int BitVector::ReadNibblet(const uint8_t* vector, int* offset) {
    int nibblet = 0;
    for (int i = 0; i < BITVECTOR_NIBBLE_SIZE; i++) {
        nibblet |= (ReadBit(vector, offset) << i);
    }
    return nibblet;
}
