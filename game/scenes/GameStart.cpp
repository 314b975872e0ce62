#include "game/scenes/GameStart.h"

#include "Emulator/runtime/Emulator.h"
#include "Emulator/runtime/EmulatorBase.h"
#include "game/scenes/BoardFactory.h"
#include "game/services/UserAlert.h"

namespace GameStart {

namespace {

const Game kGameTable[4] = {
    {"vyfi", 8, 3, "vyrdan_vyfi", 2, 6, false, 7, "vyfi_highscores", "vyfi_missionunlock"},
    {"vyfi2", 9, 3, "vyrdan_vyfi2", 2, 11, false, 7, "vyfi2_highscores", "vyfi2_missionunlock"},
    {"vyjet", 10, 3, "vyrdan_vyjet", 1, 15, true, 12, "vyjet_highscores", "vyjet_missionunlock"},
    {"vyrdan", 7, 2, "vyrdan", 0, 1, true, 8, "vyrdan_highscores", "vyrdan_missionunlock"},
};

std::vector<std::string>* g_startLog = nullptr;

void noteStartCommand(const std::string& line) {
    if (g_startLog) g_startLog->push_back(line);
}

}  // namespace

const Game* game(int gameTag) { return gameTag >= 0 && gameTag < 4 ? &kGameTable[gameTag] : nullptr; }

void setDifficulty(int difficulty) {
    noteStartCommand("difficulty " + std::to_string(difficulty));
    Emulator::SetDifficulty(difficulty);
}

void stageSelect(int stage) {
    noteStartCommand("stage " + std::to_string(stage));
    Emulator::StageSelect(stage);
}

void setCharacterCount(int characters) {
    noteStartCommand("characters " + std::to_string(characters));
    Emulator::SetCharacterCount(characters);
}

bool boot(int gameTag) {
    const Game* g = game(gameTag);
    if (!g) return false;
    noteStartCommand(std::string("boot ") + g->setName);
    // A game the player starts is never the attract intro. The main menu turns intro mode on at the
    // first play of the first game, which has no intro to turn it off again; a board booted in
    // intro mode takes no difficulty, so the game's high score would have no table entry.
    Emulator::SetIntroMode(false);
    Emulator::Boot(createBoard(gameTag), g->setName);
    return true;
}

bool bootAtNormalStart(int gameTag) {
    const Game* g = game(gameTag);
    if (!g) return false;
    if (g->charactersFirst) {
        setCharacterCount(g->characters);
        stageSelect(g->normalStage);
    } else {
        stageSelect(g->normalStage);
        setCharacterCount(g->characters);
    }
    return boot(gameTag);
}

bool boardReadyOrAlert() {
    EmulatorBase* board = Emulator::getInstance()->getBoard();
    if (board && board->isReady()) return true;
    const std::string reason = board ? board->getBootFailure() : std::string();
    showUserAlert("The game could not be started", reason.empty() ? "No ROM set is loaded." : reason);
    return false;
}

void setCommandLog(std::vector<std::string>* log) { g_startLog = log; }

}  // namespace GameStart
