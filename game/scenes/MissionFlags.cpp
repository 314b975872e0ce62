#include "game/scenes/MissionFlags.h"

std::atomic<bool> returningFromMission{false};
std::atomic<bool> nextStageRequested{false};
