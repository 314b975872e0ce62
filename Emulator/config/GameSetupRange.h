// The ranges of a game's set-up as the game select and the mode selection offer them. A stored
// value outside them (a hand-edited or damaged settings file) is brought into range wherever it is
// read: the boards loop over the players at every game over, the difficulty indexes the
// high-score table, and the game picks the pictures, the set and the stages of every scene.
#pragma once

#include <algorithm>

// "nb_simultaneous_players": one or two players.
inline int clampPlayerCount(int stored) { return std::clamp(stored, 1, 2); }

// "difficuly": 0 medium, 1 hard.
inline int clampDifficulty(int stored) { return std::clamp(stored, 0, 1); }

// "gameTag": the four games of the game select, 0 to 3.
inline int clampGameTag(int stored) { return std::clamp(stored, 0, 3); }
