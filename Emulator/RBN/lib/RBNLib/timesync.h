// Frame-advantage history of one remote endpoint and the wait it recommends so that the
// two machines run level.
#pragma once

#include "Emulator/RBN/lib/RBNLib/game_input.h"

#define FRAME_WINDOW_SIZE 40
#define MIN_UNIQUE_FRAMES 10
#define MIN_FRAME_ADVANTAGE 3
#define MAX_FRAME_ADVANTAGE 15

class TimeSync {
public:
    TimeSync();
    virtual ~TimeSync();

    void advance_frame(const GameInput& input, int advantage, int radvantage);
    int recommend_frame_wait_duration(bool require_idle_input);

protected:
    int _local[FRAME_WINDOW_SIZE];
    int _remote[FRAME_WINDOW_SIZE];
    GameInput _last_inputs[MIN_UNIQUE_FRAMES];
};
