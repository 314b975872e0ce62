/*
 * Both readings come from gettimeofday, and a failing call gives zero.
 */
#include "game/services/TimeFunctions.h"

#include <sys/time.h>

double getTimeSeconds() {
    struct timeval tv;
    if (gettimeofday(&tv, nullptr) != 0) return 0.0;
    return double(tv.tv_sec) + double(tv.tv_usec) / 1000000.0;
}

int64_t getTimeMilliseconds() {
    struct timeval tv;
    if (gettimeofday(&tv, nullptr) != 0) return 0;
    // For example, 12 s and 345678 µs give 12345 ms, because the microseconds are truncated.
    return int64_t(tv.tv_sec) * 1000 + int64_t(tv.tv_usec) / 1000;
}
