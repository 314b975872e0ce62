// The emulation thread's slow-frame message: once more than a second has passed since the last
// report, "emu fps: %i" is printed when fewer frames than the board's whole frame rate ran.
#pragma once

#include <cstdio>
#include "engine/base/GxLog.h"

struct FrameRateReport {
    bool haveReportTime = false;
    double reportTime = 0.0;
    int counter = 0;

    // One frame ran at time now (seconds). Returns the count printed, or -1 when nothing was.
    int onFrame(double now, int intFrameRate) {
        if (!haveReportTime) {
            haveReportTime = true;
            reportTime = now;
        }
        if (now - reportTime > 1.0) {
            reportTime = now;
            int printed = -1;
            if (counter < intFrameRate) {
                g2d::debugLog("emu fps: %i\n", counter);
                printed = counter;
            }
            counter = 1;
            return printed;
        }
        ++counter;
        return -1;
    }
};
