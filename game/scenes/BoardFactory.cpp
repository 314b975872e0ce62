/*
 * Creates boards through a replaceable maker: createBoard calls whichever maker is installed,
 * which starts as the tag switch below and is restored whenever setBoardMaker receives null.
 */
#include "game/scenes/BoardFactory.h"

#include "Emulator/boards/korunspi/KorunSPIEmulator.h"
#include "Emulator/boards/vyrdan/VyrdanEmulator.h"

namespace {

EmulatorBase* realBoard(int gameTag) {
    switch (gameTag) {
    case 0:
    case 1:
    case 2:
        return new KorunSPIEmulator();
    case 3:
        return new VyrdanEmulator();
    default:
        return nullptr;
    }
}

BoardMaker g_maker = realBoard;

}  // namespace

EmulatorBase* createBoard(int gameTag) { return g_maker(gameTag); }

void setBoardMaker(BoardMaker maker) { g_maker = maker ? maker : realBoard; }
