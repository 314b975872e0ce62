/*
 * Keeps the keyboard and pad bindings of two players for twelve buttons, each held in a table
 * keyed by device kind and then by button bit. The defaults come from tables kept in the order of
 * kButtons. The stored settings, named by player and button, are read over those defaults when the
 * mapping is built, and keyboard values the configuration screens could not have left are written
 * back to the default. setBinding and resetToDefaults change the live tables and the settings
 * together, and the lookups turn a key or pad code back into a button or into a label in the
 * player's language.
 */
#include "game/services/InputMapping.h"

#include <algorithm>

#include "engine/base/GxUserDefault.h"
#include "engine/platform/GxVirtualKeyCodes.h"
#include "game/services/StoredSettings.h"
#include "game/services/StringsLoader.h"

using namespace g2d;

namespace {

// One row per button: its bit, the setting names of its keyboard and pad bindings without the
// player prefix, and whether the key configuration captures a key for it.
struct ButtonNames {
    int32_t bit;
    const char* keyboard;
    const char* pad;  // null for the pad directions, which have no setting
    bool captured;    // the key configuration captures a keyboard key for it (Pause's row: the pad only)
};

// The index of each row matches the columns of kDefaultKeys and kDefaultPad; getDefaultBindings
// pairs them by position.
const ButtonNames kButtons[] = {
    {InputButton::Up, "pad_up_keyboard", nullptr, true},
    {InputButton::Down, "pad_down_keyboard", nullptr, true},
    {InputButton::Left, "pad_left_keyboard", nullptr, true},
    {InputButton::Right, "pad_right_keyboard", nullptr, true},
    {InputButton::A, "btn_a_keyboard", "btn_a_pad", true},
    {InputButton::B, "btn_b_keyboard", "btn_b_pad", true},
    {InputButton::C, "btn_c_keyboard", "btn_c_pad", false},
    {InputButton::D, "btn_d_keyboard", "btn_d_pad", false},
    {InputButton::Start, "btn_start_keyboard", "btn_start_pad", true},
    {InputButton::Coin, "btn_coin_keyboard", "btn_coin_pad", false},
    {InputButton::Pause, "btn_pause_keyboard", "btn_pause_pad", false},
    {InputButton::Hd, "btn_hd_keyboard", "btn_hd_pad", false},
};

// Defaults by button, in the order of kButtons: player 1 keys, player 2 keys, pad.
const int32_t kDefaultKeys[2][12] = {
    {kGxKeyUpArrow, kGxKeyDownArrow, kGxKeyLeftArrow, kGxKeyRightArrow, kGxKeySpace, kGxKeyRightShift, kGxKeyA, kGxKeyA,
     kGxKeyReturn, kGxKeyC, kGxKeyEscape, kGxKeyP},
    {kGxKeyE, kGxKeyD, kGxKeyS, kGxKeyF, kGxKeyB, kGxKeyN, kGxKeyA, kGxKeyA, kGxKeyV, kGxKeyDelete, kGxKeyEscape,
     kGxKeyP},
};
// The pad defaults, shared by both players. The directions use the kPad codes; getPadLabel shows
// the other entries as the button label followed by the number.
const int32_t kDefaultPad[12] = {kPadUp, kPadDown, kPadLeft, kPadRight, 1, 2, kPadNone, kPadNone, 3, 5, 0, kPadNone};

// For example, player 0 and "btn_a_pad" give "p1_btn_a_pad".
std::string settingName(int player, const char* name) { return "p" + std::to_string(player + 1) + "_" + name; }

// A linear search over the twelve rows; it returns null for a bit that is not in kButtons.
const ButtonNames* namesOf(int32_t bit) {
    for (const ButtonNames& b : kButtons)
        if (b.bit == bit) return &b;
    return nullptr;
}

// The modifiers come in a left and a right key of different codes, and a binding takes only the
// one it names: their names tell the sides apart, in the player's language. The names are those
// of the keys that send the codes here (Ctrl sends Command's codes, Super sends Control's).
const char* modifierNameKey(int32_t code) {
    switch (code) {
    case kGxKeyShift: return "key_left_shift_label";
    case kGxKeyRightShift: return "key_right_shift_label";
    case kGxKeyCommand: return "key_left_ctrl_label";
    case kGxKeyRightCommand: return "key_right_ctrl_label";
    case kGxKeyOption: return "key_left_alt_label";
    case kGxKeyRightOption: return "key_right_alt_label";
    case kGxKeyControl: return "key_left_super_label";
    case kGxKeyRightControl: return "key_right_super_label";
    default: return nullptr;
    }
}

const char* fixedKeyName(int32_t code) {
    // These names are shown as they stand, untranslated; a code not listed gives null, and
    // getKeyLabel then shows it as none.
    static const std::map<int32_t, const char*> kNames = {
        {kGxKeyA, "A"},
        {kGxKeyS, "S"},
        {kGxKeyD, "D"},
        {kGxKeyF, "F"},
        {kGxKeyH, "H"},
        {kGxKeyG, "G"},
        {kGxKeyZ, "Z"},
        {kGxKeyX, "X"},
        {kGxKeyC, "C"},
        {kGxKeyV, "V"},
        {kGxKeyB, "B"},
        {kGxKeyQ, "Q"},
        {kGxKeyW, "W"},
        {kGxKeyE, "E"},
        {kGxKeyR, "R"},
        {kGxKeyY, "Y"},
        {kGxKeyT, "T"},
        {kGxKey1, "1"},
        {kGxKey2, "2"},
        {kGxKey3, "3"},
        {kGxKey4, "4"},
        {kGxKey6, "6"},
        {kGxKey5, "5"},
        {kGxKey9, "9"},
        {kGxKey7, "7"},
        {kGxKey8, "8"},
        {kGxKey0, "0"},
        {kGxKeyO, "O"},
        {kGxKeyU, "U"},
        {kGxKeyI, "I"},
        {kGxKeyP, "P"},
        {kGxKeyReturn, "Enter"},
        {kGxKeyL, "L"},
        {kGxKeyJ, "J"},
        {kGxKeyK, "K"},
        {kGxKeyN, "N"},
        {kGxKeyM, "M"},
        {kGxKeyTab, "Tab"},
        {kGxKeySpace, "Space"},
        {kGxKeyDelete, "Del"},
        {kGxKeyEscape, "Esc"},
        {kGxKeyCapsLock, "Caps Lock"},
        {kGxKeyF17, "F17"},
        {kGxKeyKeypadDecimal, "."},
        {kGxKeyKeypadMultiply, "*"},
        {kGxKeyKeypadPlus, "+"},
        {kGxKeyKeypadDivide, "/"},
        {kGxKeyKeypadEnter, "Numpad Enter"},
        {kGxKeyKeypadMinus, "-"},
        {kGxKeyF18, "F18"},
        {kGxKeyF19, "F19"},
        {kGxKeyKeypad0, "Numpad 0"},
        {kGxKeyKeypad1, "Numpad 1"},
        {kGxKeyKeypad2, "Numpad 2"},
        {kGxKeyKeypad3, "Numpad 3"},
        {kGxKeyKeypad4, "Numpad 4"},
        {kGxKeyKeypad5, "Numpad 5"},
        {kGxKeyKeypad6, "Numpad 6"},
        {kGxKeyKeypad7, "Numpad 7"},
        {kGxKeyF20, "F20"},
        {kGxKeyKeypad8, "Numpad 8"},
        {kGxKeyKeypad9, "Numpad 9"},
        {kGxKeyF5, "F5"},
        {kGxKeyF6, "F6"},
        {kGxKeyF7, "F7"},
        {kGxKeyF3, "F3"},
        {kGxKeyF8, "F8"},
        {kGxKeyF9, "F9"},
        {kGxKeyF11, "F11"},
        {kGxKeyF13, "F13"},
        {kGxKeyF16, "F16"},
        {kGxKeyF14, "F14"},
        {kGxKeyF10, "F10"},
        {kGxKeyF12, "F12"},
        {kGxKeyF15, "F15"},
        {kGxKeyHome, "Home"},
        {kGxKeyF4, "F4"},
        {kGxKeyEnd, "End"},
        {kGxKeyF2, "F2"},
        {kGxKeyF1, "F1"},
    };
    auto found = kNames.find(code);
    return found == kNames.end() ? nullptr : found->second;
}

bool keyReserved(int32_t code) {
    // Reads the reserved keyboard codes from the static table on each call; Escape is the only one
    // listed.
    const std::vector<int32_t> reserved = InputMapping::getReservedCodes()[InputDeviceKind::Keyboard];
    return std::find(reserved.begin(), reserved.end(), code) != reserved.end();
}

// A key the key configuration captures: one with a name that is not reserved.
bool keyCanBeCaptured(int32_t code) {
    // A reserved key is refused even though it has a name, so Escape never counts as capturable.
    if (keyReserved(code)) return false;
    // The arrows are not in either name table; getKeyLabel labels them in its own cases.
    return code == kGxKeyLeftArrow || code == kGxKeyRightArrow || code == kGxKeyDownArrow || code == kGxKeyUpArrow ||
           modifierNameKey(code) || fixedKeyName(code);
}

// Why a stored keyboard setting is not one the screens can leave there, or null when it is. A
// button the key configuration captures for holds its default, a key it captures, or no key (a
// capture for another button took its key); any other button holds its default, or no key when
// a capture can take its default (Pause's, Escape, is the one key none takes).
const char* keyNotStorable(int32_t code, int32_t defaultKey, bool captured) {
    // For example, Coin (default C, not captured) may hold no key, because C can be captured for
    // another button, but it may not hold X.
    if (code == defaultKey) return nullptr;
    const char* const notThisButton = "not a binding this button can have";
    // Pause (default Escape) may not hold no key, because Escape is reserved and no capture can
    // take it.
    if (code == kKeyNone) return captured || keyCanBeCaptured(defaultKey) ? nullptr : notThisButton;
    // Any button other than one whose default it is that holds Escape, or a code with no name,
    // gets this reason.
    if (!keyCanBeCaptured(code)) return "a key no binding can take";
    return captured ? nullptr : notThisButton;
}

}  // namespace

InputMapping* InputMapping::getInstance() {
    // Built from the stored settings on the first call; every later call returns the same object.
    static InputMapping instance;
    return &instance;
}

InputMapping::InputMapping()
    : current_(loadFromSettings()), defaults_(getDefaultBindings()), reserved_(getReservedCodes()) {}

BindingTable* InputMapping::getDefaultBindings() {
    static BindingTable tables[2];
    // Filled once, on the first call, by a static initialiser; each call returns the same two
    // tables, player 1 then player 2.
    static const bool built = [] {
        for (int player = 0; player < 2; player++)
            for (int i = 0; i < 12; i++) {
                // i indexes kButtons and both default tables alike, so a row moved in kButtons
                // must also move in kDefaultKeys and kDefaultPad.
                tables[player][InputDeviceKind::Keyboard][kButtons[i].bit] = kDefaultKeys[player][i];
                tables[player][InputDeviceKind::Pad][kButtons[i].bit] = kDefaultPad[i];
            }
        return true;
    }();
    (void)built;
    return tables;
}

BindingTable* InputMapping::loadFromSettings() {
    // Each call refills these same two tables and returns them.
    static BindingTable tables[2];
    GxUserDefault* settings = GxUserDefault::sharedUserDefault();
    const BindingTable* defaults = getDefaultBindings();
    for (int player = 0; player < 2; player++) {
        for (const ButtonNames& b : kButtons) {
            const int32_t key = defaults[player].at(InputDeviceKind::Keyboard).at(b.bit);
            const int32_t pad = defaults[player].at(InputDeviceKind::Pad).at(b.bit);
            const std::string keyName = settingName(player, b.keyboard);
            // A missing setting reads as the default.
            int32_t stored = settings->getIntegerForKey(keyName.c_str(), key);
            // A keyboard value the screens could not have stored goes to
            // StoredSettings::replaceInteger along with its reason, and the default is used in its
            // place.
            if (const char* why = keyNotStorable(stored, key, b.captured)) {
                StoredSettings::replaceInteger(keyName.c_str(), stored, key, why);
                stored = key;
            }
            tables[player][InputDeviceKind::Keyboard][b.bit] = stored;
            // Pad values are taken as stored, unchecked; the pad directions have no setting and
            // always take their defaults.
            tables[player][InputDeviceKind::Pad][b.bit] =
                b.pad ? settings->getIntegerForKey(settingName(player, b.pad).c_str(), pad) : pad;
        }
    }
    return tables;
}

std::map<int32_t, std::vector<int32_t>> InputMapping::getReservedCodes() {
    // Only the keyboard has reserved codes; a copy of the map is returned on each call.
    static const std::map<int32_t, std::vector<int32_t>> reserved = {{InputDeviceKind::Keyboard, {kGxKeyEscape}}};
    return reserved;
}

bool InputMapping::capturesKeyboard(int32_t button) {
    // Gives false for a button that is not in kButtons.
    const ButtonNames* names = namesOf(button);
    return names && names->captured;
}

bool InputMapping::isAssignable(int32_t kind, int32_t code) const {
    // Codes of any other kind are always assignable; a keyboard code is refused only when it was
    // listed as reserved at construction.
    if (kind != InputDeviceKind::Keyboard) return true;
    auto found = reserved_.find(InputDeviceKind::Keyboard);
    return found == reserved_.end() ||
           std::find(found->second.begin(), found->second.end(), code) == found->second.end();
}

void InputMapping::setBinding(int player, int32_t kind, int32_t button, int32_t code) {
    // Players other than 0 and 1 are ignored.
    if (player < 0 || player > 1) return;
    // The live table takes the code for any kind and button, but only codes with a setting name
    // are saved; pad directions and unknown buttons or kinds are kept in memory only.
    current_[player][kind][button] = code;
    const ButtonNames* names = namesOf(button);
    const char* setting = !names                              ? nullptr
                          : kind == InputDeviceKind::Keyboard ? names->keyboard
                          : kind == InputDeviceKind::Pad      ? names->pad
                                                              : nullptr;
    if (setting) GxUserDefault::sharedUserDefault()->setIntegerForKey(settingName(player, setting).c_str(), code);
}

BindingTable InputMapping::resetToDefaults(int player, int32_t kind) {
    if (player < 0 || player > 1) return {};
    GxUserDefault* settings = GxUserDefault::sharedUserDefault();
    // Writes every setting the kind has (the pad skips the directions), then copies that kind's
    // defaults into the live table.
    auto reset = [&](int32_t k) {
        for (const ButtonNames& b : kButtons) {
            const char* setting = k == InputDeviceKind::Keyboard ? b.keyboard : b.pad;
            if (setting) settings->setIntegerForKey(settingName(player, setting).c_str(), defaults_[player][k][b.bit]);
        }
        current_[player][k] = defaults_[player][k];
    };
    // Pad or Keyboard resets that kind alone; any other kind value resets both.
    if (kind == InputDeviceKind::Pad || kind == InputDeviceKind::Keyboard) {
        reset(kind);
    } else {
        reset(InputDeviceKind::Keyboard);
        reset(InputDeviceKind::Pad);
    }
    // Returns a copy of the player's whole table; an out-of-range player gets an empty one.
    return current_[player];
}

int32_t InputMapping::findKeyboardBinding(int32_t keyCode, int* player) const {
    // Searches player 1, then player 2, and returns the first button holding the code in the
    // table's iteration order. Both players' defaults hold A, Escape and P, so those codes resolve
    // to player 1 while player 1 still holds them.
    for (int p = 0; p < 2; p++) {
        auto table = current_[p].find(InputDeviceKind::Keyboard);
        if (table == current_[p].end()) continue;
        for (const auto& entry : table->second)
            if (entry.second == keyCode) {
                if (player) *player = p;
                return entry.first;
            }
    }
    // Both outputs are -1 when no keyboard binding holds the code.
    if (player) *player = -1;
    return -1;
}

int32_t InputMapping::findPadBinding(int player, int32_t padCode) const {
    // Searches one player's pad table only; returns -1 for a bad player, a missing pad table or no
    // match.
    if (player < 0 || player > 1) return -1;
    auto table = current_[player].find(InputDeviceKind::Pad);
    if (table == current_[player].end()) return -1;
    for (const auto& entry : table->second)
        if (entry.second == padCode) return entry.first;
    return -1;
}

std::string InputMapping::getBindingLabel(int player, int32_t kind, int32_t button) const {
    if (player < 0 || player > 1) return "";
    auto table = current_[player].find(kind);
    // A missing table or entry falls back to the none code, so its label comes out the same way as
    // an unbound button's.
    int32_t code = kind == InputDeviceKind::Keyboard ? int32_t(kKeyNone) : int32_t(kPadNone);
    if (table != current_[player].end()) {
        auto entry = table->second.find(button);
        if (entry != table->second.end()) code = entry->second;
    }
    return kind == InputDeviceKind::Keyboard ? getKeyLabel(code) : getPadLabel(code);
}

std::string InputMapping::getKeyLabel(int32_t keyCode) {
    StringsLoader* strings = StringsLoader::getInstance();
    // The keyboard arrows reuse the pad direction labels.
    switch (keyCode) {
    case kGxKeyLeftArrow:
        return strings->getText("gamepad_left_label");
    case kGxKeyRightArrow:
        return strings->getText("gamepad_right_label");
    case kGxKeyDownArrow:
        return strings->getText("gamepad_down_label");
    case kGxKeyUpArrow:
        return strings->getText("gamepad_up_label");
    default:
        break;
    }
    if (const char* key = modifierNameKey(keyCode)) return strings->getText(key);
    if (const char* name = fixedKeyName(keyCode)) return name;
    // A code with no label here, such as a reserved or unnamed key, shows as none.
    return strings->getText("none_label");
}

std::string InputMapping::getPadLabel(int32_t padCode) {
    StringsLoader* strings = StringsLoader::getInstance();
    switch (padCode) {
    case kPadUp:
        return strings->getText("gamepad_up_label");
    case kPadDown:
        return strings->getText("gamepad_down_label");
    case kPadLeft:
        return strings->getText("gamepad_left_label");
    case kPadRight:
        return strings->getText("gamepad_right_label");
    case kPadNone:
        return strings->getText("none_label");
    default:
        // For example, code 5 shows as the text of gamepad_button_label followed by "5".
        return strings->getText("gamepad_button_label") + std::to_string(padCode);
    }
}
