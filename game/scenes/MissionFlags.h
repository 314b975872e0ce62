// The process-wide flags of a mission that goes on (the board's missionEndPending is the runner's,
// in Emulator/runtime/EmulatorHandler.h). The in-game scene sets
// returningFromMission when it opens the stage select after a finished level; the stage select
// clears it and sets nextStageRequested, which the sequels' board consumes on the emulation
// thread to continue at the chosen stage.
#pragma once

#include <atomic>

extern std::atomic<bool> returningFromMission;
extern std::atomic<bool> nextStageRequested;
