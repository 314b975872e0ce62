// Which keyboard key and which gamepad control drive each button of the two players, kept as
// integer settings ("p1_btn_a_keyboard", ...). One store for the process; main thread only.
// Players are 0 and 1 here, 1 and 2 in the setting names.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Emulator/config/InputButton.h"

namespace InputDeviceKind {
enum : int32_t {
    Keyboard = 1,  // platform virtual key codes
    Pad = 2,       // button numbers; -10 up, -20 down, -30 left, -40 right; -1 none
};
}  // namespace InputDeviceKind

// Pad codes that are not buttons.
enum : int32_t { kPadNone = -1, kPadUp = -10, kPadDown = -20, kPadLeft = -30, kPadRight = -40 };
// The key code of a button left without a key (displaced, its default key taken by another).
enum : int32_t { kKeyNone = -999 };

// Device kind -> button bit -> code, both ordered by key.
using BindingTable = std::map<int32_t, std::map<int32_t, int32_t>>;

class InputMapping {
public:
    static InputMapping* getInstance();

    // Built once; the same storage afterwards.
    static BindingTable* getDefaultBindings();
    // The two players' tables as the settings hold them (defaults where unset). A stored key that
    // the key configuration could never have bound (Escape, a key with no name) is put back to
    // the button's default key, in the settings too, with a line saying so.
    static BindingTable* loadFromSettings();
    static std::map<int32_t, std::vector<int32_t>> getReservedCodes();
    // Whether the key configuration captures a keyboard key for the button.
    static bool capturesKeyboard(int32_t button);

    bool isAssignable(int32_t kind, int32_t code) const;
    void setBinding(int player, int32_t kind, int32_t button, int32_t code);
    BindingTable resetToDefaults(int player, int32_t kind);
    // The lowest bit bound to the code, player 1's table first; -1 (and player -1) when none.
    int32_t findKeyboardBinding(int32_t keyCode, int* player) const;
    int32_t findPadBinding(int player, int32_t padCode) const;
    std::string getBindingLabel(int player, int32_t kind, int32_t button) const;
    // A key's name: the arrows and the modifiers (each side its own name) from the string table,
    // the other named keys fixed, and "none_label" for the rest.
    static std::string getKeyLabel(int32_t keyCode);
    static std::string getPadLabel(int32_t padCode);

    // The player's current table (player 0 or 1).
    const BindingTable& bindings(int player) const { return current_[player]; }

private:
    InputMapping();

    BindingTable* current_;
    BindingTable* defaults_;
    std::map<int32_t, std::vector<int32_t>> reserved_;
};
