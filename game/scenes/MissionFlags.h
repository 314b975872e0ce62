// The process-wide flags of a mission that goes on. The sequels' board sets missionEndPending in
// mission mode when a level that is not the last ends, just before it pauses the game; the
// in-game scene's pause handling consumes it. The in-game scene sets
// returningFromMission when it opens the stage select after a finished level; the stage select
// clears it and sets nextStageRequested, which the sequels' board consumes on the emulation
// thread to continue at the chosen stage.
#pragma once

#include <atomic>

extern std::atomic<bool> missionEndPending;
extern std::atomic<bool> returningFromMission;
extern std::atomic<bool> nextStageRequested;
