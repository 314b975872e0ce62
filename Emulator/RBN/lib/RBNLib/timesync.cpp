/*
 * TimeSync records each frame's local and remote advantage in a 40-slot window and keeps the last
 * ten inputs. It turns the window into a number of frames to wait. The result is zero unless the
 * remote sum exceeds the local sum by enough, and it can also require all recent inputs to be
 * identical.
 */
#include "Emulator/RBN/lib/RBNLib/timesync.h"

#include <algorithm>
#include <cstring>

#include "Emulator/RBN/lib/RBNLib/types.h"

namespace {
int g_iteration = 0;   // recommendations made, process-wide (diagnostics only)
}

TimeSync::TimeSync() {
    std::memset(_local, 0, sizeof(_local));
    std::memset(_remote, 0, sizeof(_remote));
    std::memset(_last_inputs, 0, sizeof(_last_inputs));
}

TimeSync::~TimeSync() = default;

void TimeSync::advance_frame(const GameInput& input, int advantage, int radvantage) {
    // A negative frame goes to slot 0. The frame number chooses the slot modulo each window, so
    // entries older than 40 frames, or 10 inputs, are overwritten.
    int frame = input.frame < 0 ? 0 : input.frame;
    _last_inputs[frame % MIN_UNIQUE_FRAMES] = input;
    _local[frame % FRAME_WINDOW_SIZE] = advantage;
    _remote[frame % FRAME_WINDOW_SIZE] = radvantage;
}

int TimeSync::recommend_frame_wait_duration(bool require_idle_input) {
    long advantage = 0, radvantage = 0;
    for (int i = 0; i < FRAME_WINDOW_SIZE; i++) {
        advantage += _local[i];
        radvantage += _remote[i];
    }
    g_iteration++;

    // Only the machine that is ahead waits.
    if (advantage >= radvantage) {
        return 0;
    }

    // Waiting half the difference brings both to the middle.
    int sleep_frames = static_cast<int>(((radvantage - advantage + 1) / 2) / FRAME_WINDOW_SIZE);
    rbnLog("iteration %d:  sleep frames is %d\n", g_iteration, sleep_frames);

    // Example: sums of 0 and 200 give (200 + 1) / 2 = 100 and then 100 / 40 = 2 frames, which is
    // below the minimum, so 0 is returned. Sums of 0 and 400 give 200 / 40 = 5 frames.
    if (sleep_frames < MIN_FRAME_ADVANTAGE) {
        return 0;
    }

    if (require_idle_input) {
        // Any difference among the ten stored inputs cancels the wait.
        for (int i = 1; i < MIN_UNIQUE_FRAMES; i++) {
            if (!_last_inputs[i].equal(_last_inputs[0], true)) {
                rbnLog("iteration %d:  rejecting due to input stuff at position %d...!!!\n", g_iteration, i);
                return 0;
            }
        }
    }

    // The wait is capped at MAX_FRAME_ADVANTAGE, which is 15 frames.
    return std::min(sleep_frames, MAX_FRAME_ADVANTAGE);
}
