/*
 * Fills, clears, prints and compares GameInput records. Bit i of a record is bit i%8 of byte i/8.
 */
#include "Emulator/RBN/lib/RBNLib/game_input.h"

#include <cstdio>
#include <cstring>

#include "Emulator/RBN/lib/RBNLib/types.h"

void GameInput::init(int iframe, const uint8_t* ibits, int isize) {
    RBN_ASSERT(isize);
    RBN_ASSERT(isize <= GAMEINPUT_MAX_BYTES * GAMEINPUT_MAX_PLAYERS);
    frame = iframe;
    size = isize;
    std::memset(bits, 0, sizeof(bits));
    if (ibits) {
        std::memcpy(bits, ibits, isize);
    }
}

// Places one player's bytes at offset times isize, leaving the rest zero. For example, offset 1
// with isize 9 fills bytes 9 to 17, and size is still recorded as 9.
void GameInput::init(int iframe, const uint8_t* ibits, int isize, int offset) {
    RBN_ASSERT(isize);
    RBN_ASSERT(isize <= GAMEINPUT_MAX_BYTES);
    frame = iframe;
    size = isize;
    std::memset(bits, 0, sizeof(bits));
    if (ibits) {
        std::memcpy(bits + (offset * isize), ibits, isize);
    }
}

void GameInput::erase() {
    std::memset(bits, 0, sizeof(bits));
}

void GameInput::desc(char* buf, size_t buf_size, bool show_frame) const {
    RBN_ASSERT(size);
    if (buf_size == 0) return;
    size_t remaining = buf_size;
    int n = show_frame ? std::snprintf(buf, remaining, "(frame:%d size:%d ", frame, size)
                       : std::snprintf(buf, remaining, "(size:%d ", size);
    // Set bits are appended as their indices until the buffer is full. For example, bits 0 and 3
    // of a one-byte input give "(size:1  0  3 )".
    size_t used = n < 0 ? 0 : static_cast<size_t>(n);
    for (int i = 0; i < size * 8 && used < buf_size; i++) {
        if (value(i)) {
            n = std::snprintf(buf + used, buf_size - used, "%2d ", i);
            if (n > 0) used += static_cast<size_t>(n);
        }
    }
    if (used < buf_size) {
        std::snprintf(buf + used, buf_size - used, ")");
    }
}

void GameInput::log(const char* prefix, bool show_frame) const {
    char buf[1024];
    desc(buf, sizeof(buf), show_frame);
    rbnLog("%s%s\n", prefix, buf);
}

// Only the first size bytes are compared, and bitsonly ignores the frame. Every mismatch found is
// logged, but the frame mismatch is logged only when frames count.
bool GameInput::equal(const GameInput& other, bool bitsonly) const {
    RBN_ASSERT(size && other.size);
    if (!bitsonly && frame != other.frame) {
        rbnLog("frames don't match: %d, %d\n", frame, other.frame);
    }
    if (size != other.size) {
        rbnLog("sizes don't match: %d, %d\n", size, other.size);
    }
    if (std::memcmp(bits, other.bits, size)) {
        rbnLog("bits don't match\n");
    }
    return (bitsonly || frame == other.frame) && size == other.size &&
           std::memcmp(bits, other.bits, size) == 0;
}
