// Time of day for frame timing, and the display density query.
#pragma once

#include <cstdint>

namespace g2d {

struct GxTimeValue {
    int64_t tv_sec;   // seconds
    int64_t tv_usec;  // microseconds
};

class GxTime {
public:
    // Fills tp (when not null) with the time since the epoch; tzp is ignored. Always 0.
    static int getTimeOfDay(GxTimeValue* tp, void* tzp);
    // end - start in milliseconds, microseconds kept as a fraction; 0 when either is null.
    static double millisecondsBetween(GxTimeValue* start, GxTimeValue* end);
};

// Always 160 (density 1).
int getScreenDPI();

}  // namespace g2d
