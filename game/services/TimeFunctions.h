// Wall-clock readings shared by the scenes, the emulation thread and the netplay layer.
#pragma once

#include <cstdint>

// Time of day in seconds (seconds + microseconds / 1e6).
double getTimeSeconds();
// Time of day in milliseconds (seconds × 1000 + microseconds / 1000); 0 when the clock fails.
int64_t getTimeMilliseconds();
