// The process-wide flags of a mission that goes on. The in-game scene sets returningFromMission
// when it opens the stage select after a finished level; the stage select clears it and sets the
// runner's nextStageRequested, which the sequels' board takes on its next frame to continue at the
// chosen stage (the board's missionEndPending is the runner's too).
#pragma once

#include <atomic>

#include "Emulator/runtime/EmulatorHandler.h"

extern std::atomic<bool> returningFromMission;
