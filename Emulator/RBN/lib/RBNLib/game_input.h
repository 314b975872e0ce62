// The input record passed around the rollback library: a frame number and the packed
// input bytes of one player (or of all players, for a synchronised frame).
#pragma once

#include <cstddef>
#include <cstdint>

#define GAMEINPUT_MAX_BYTES 9
#define GAMEINPUT_MAX_PLAYERS 2

struct GameInput {
    enum Constants { NullFrame = -1 };

    int32_t frame;
    int32_t size;   // bytes used
    uint8_t bits[GAMEINPUT_MAX_BYTES * GAMEINPUT_MAX_PLAYERS];

    bool is_null() const { return frame == NullFrame; }
    void init(int frame, const uint8_t* ibits, int isize);
    void init(int frame, const uint8_t* ibits, int isize, int offset);
    bool value(int i) const { return (bits[i / 8] & (1 << (i % 8))) != 0; }
    void set(int i) { bits[i / 8] |= static_cast<uint8_t>(1 << (i % 8)); }
    void clear(int i) { bits[i / 8] &= static_cast<uint8_t>(~(1 << (i % 8))); }
    void erase();
    // "(frame:%d size:%d " (or "(size:%d ") then "%2d " per set bit, then ")".
    void desc(char* buf, size_t buf_size, bool show_frame = true) const;
    void log(const char* prefix, bool show_frame = true) const;
    bool equal(const GameInput& input, bool bitsonly = false) const;
};

static_assert(sizeof(GameInput) == 28, "GameInput keeps its 28-byte layout");
