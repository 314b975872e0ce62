// Shared definitions of the rollback library: the consistency-check facility, the
// per-player connect status and the library log.
#pragma once

#include <cstdarg>
#include <cstdint>

// Prints "Assertion: <condition> @ <file>:<line>" and ends the process with code -1.
[[noreturn]] void rbnAssertFailed(const char* condition, const char* file, int line);

// The library's internal consistency checks. Conditions that outside data can reach are
// validated before these are met; a failure here is a programming error.
#define RBN_ASSERT(x)                                          \
    do {                                                       \
        if (!(x)) rbnAssertFailed(#x, __FILE__, __LINE__);      \
    } while (0)

// The library log: takes a format and its arguments and writes nothing.
void rbnLog(const char* fmt, ...);
void rbnLibraryLogv(const char* fmt, va_list args);

// Per player: disconnected flag and the last frame received (or added, for the local player).
// On the wire it is one word: bit 0 disconnected, bits 1-31 the frame.
struct ConnectStatus {
    bool disconnected = false;
    int32_t last_frame = 0;

    uint32_t pack() const { return (static_cast<uint32_t>(last_frame) << 1) | (disconnected ? 1u : 0u); }
    static ConnectStatus unpack(uint32_t w) {
        ConnectStatus s;
        s.disconnected = (w & 1u) != 0;
        s.last_frame = static_cast<int32_t>(w) >> 1;
        return s;
    }
};

constexpr int RBN_MAX_PLAYERS = 4;   // connect-status words carried by each input message

// The condition text of the checks that can never hold ("FALSE").
#ifndef FALSE
#define FALSE 0
#endif
