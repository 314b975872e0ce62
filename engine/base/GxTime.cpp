/*
 * Reads the wall clock into 64-bit seconds and microseconds and takes differences in milliseconds:
 * from {1 s, 500000 us} to {2 s, 250000 us} is 750 ms.
 */
#include "engine/base/GxTime.h"

#include <sys/time.h>

namespace g2d {

int GxTime::getTimeOfDay(GxTimeValue* tp, void* tzp) {
    if (tp) {
        struct timeval tv;
        gettimeofday(&tv, nullptr);
        tp->tv_sec = int64_t(tv.tv_sec);
        tp->tv_usec = int64_t(tv.tv_usec);
    }
    return 0;
}

double GxTime::millisecondsBetween(GxTimeValue* start, GxTimeValue* end) {
    if (!start || !end) return 0.0;
    return (double(end->tv_sec) * 1000.0 + double(end->tv_usec) / 1000.0) -
           (double(start->tv_sec) * 1000.0 + double(start->tv_usec) / 1000.0);
}

int getScreenDPI() { return 160; }

}  // namespace g2d
