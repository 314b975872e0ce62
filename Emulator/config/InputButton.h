// The bits of a player's held-button word: what the key and pad bindings press, what the runner
// hands the boards each frame and the netplay records carry.
#pragma once

#include <cstdint>

namespace InputButton {
enum : uint32_t {
    Up = 0x1,
    Down = 0x2,
    Left = 0x4,
    Right = 0x8,
    A = 0x100,
    B = 0x200,
    C = 0x400,
    D = 0x800,
    Start = 0x1000,
    Coin = 0x2000,
    Pause = 0x4000,
    Hd = 0x8000,
};
}  // namespace InputButton
