// What the set-up scenes know of the four games by "gameTag" and the runner commands with which they
// start one. The commands pass through here so that a test can read them back in the order they
// were given. Main thread only.
#pragma once

#include <string>
#include <vector>

namespace GameStart {

struct Game {
    const char* setName;        // ROM set given to the boot
    int gameId;                 // application configuration's game id
    int recordMode;             // application configuration's record mode
    const char* logo;           // "images/" picture of the mode selection
    int normalStage;            // runner stage of a game started from its beginning
    int characters;             // selectable characters
    bool charactersFirst;       // the character count is given before the stage
    int stageCount;             // stages of mission and training mode
    const char* highScoreFile;  // one score per difficulty
    const char* unlockFile;     // one bit per unlocked stage
};

// The game of a tag; null outside 0 to 3.
const Game* game(int gameTag);

// The runner's commands, each noted in the log when one is installed ("difficulty 1", "stage 2",
// "characters 6", "boot vyfi").
void setDifficulty(int difficulty);
void stageSelect(int stage);
void setCharacterCount(int characters);
// A new board for the tag from the board factory, handed to the runner outside intro mode; false
// (nothing booted) for an unknown tag.
bool boot(int gameTag);
// The start from the game's beginning: its stage and character count in the game's order, then
// the boot. False, with no call made, for an unknown tag.
bool bootAtNormalStart(int gameTag);

// True when the runner holds a board that booted its ROM set. Otherwise the player is told why in
// the alert every start path shows (the file the board names, or that no set is loaded), and the
// caller goes back to the main menu instead of running a board that never booted.
bool boardReadyOrAlert();

// Null stops the logging.
void setCommandLog(std::vector<std::string>* log);

}  // namespace GameStart
