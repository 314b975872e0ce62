/*
 * Defines returningFromMission, false until the in-game scene sets it.
 */
#include "game/scenes/MissionFlags.h"

std::atomic<bool> returningFromMission{false};
