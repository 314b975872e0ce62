// The ranges of a game's set-up as the mode selection offers them. A stored value outside them (a
// hand-edited or damaged settings file) is brought into range wherever it is read: the boards
// loop over the players at every game over, and the difficulty indexes the high-score table.
#pragma once

#include <algorithm>

// "nb_simultaneous_players": one or two players.
inline int clampPlayerCount(int stored) { return std::clamp(stored, 1, 2); }

// "difficuly": 0 medium, 1 hard.
inline int clampDifficulty(int stored) { return std::clamp(stored, 0, 1); }
