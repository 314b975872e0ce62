// The board object behind a game: the sequels' board for "gameTag" 0 to 2, the first game's for
// 3. Scenes make boards only through here, so that scene tests can hand out a fake board while
// the program boots the real ones. Main thread only.
#pragma once

class EmulatorBase;

using BoardMaker = EmulatorBase* (*)(int gameTag);

// A new board the caller owns; null for an unknown tag.
EmulatorBase* createBoard(int gameTag);
// Null goes back to the real boards.
void setBoardMaker(BoardMaker maker);
