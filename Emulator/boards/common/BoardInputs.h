// The player buttons both boards take, listed once: the runner hands a board each player's
// button word (InputButton bits) and the board presses or releases one input code per button.
// The codes are the boards' own (player 1 0-9, player 2 the same plus 10).
#pragma once

#include <cstdint>

#include "Emulator/config/InputButton.h"

struct BoardInputRow {
    uint32_t button;
    int code[2];  // player 1, player 2
};
// The buttons the boards map onto their input ports; C, D, Pause and Hd are not theirs.
inline constexpr BoardInputRow kBoardInputTable[8] = {
    {InputButton::Up, {0, 10}},    {InputButton::Down, {1, 11}},   {InputButton::Left, {2, 12}},
    {InputButton::Right, {3, 13}}, {InputButton::A, {4, 14}},      {InputButton::B, {5, 15}},
    {InputButton::Start, {8, 18}}, {InputButton::Coin, {9, 19}},
};
// The row of the fire button, which autofire presses and releases.
inline constexpr int kBoardInputFireRow = 4;
static_assert(kBoardInputTable[kBoardInputFireRow].button == InputButton::A, "autofire drives button A");

// Presses the code of every held button of the player (1 or 2) and releases the others, in
// table order.
template <typename Press, typename Release>
void board_apply_buttons(int player, uint32_t buttons, Press&& press, Release&& release) {
    const int p = player - 1;
    for (const BoardInputRow& row : kBoardInputTable) {
        if (buttons & row.button) press(row.code[p]);
        else release(row.code[p]);
    }
}
