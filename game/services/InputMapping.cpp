#include "game/services/InputMapping.h"

#include <algorithm>

#include "engine/base/GxUserDefault.h"
#include "engine/platform/GxVirtualKeyCodes.h"
#include "game/services/StringsLoader.h"

using namespace g2d;

namespace {

struct ButtonNames {
    int32_t bit;
    const char* keyboard;
    const char* pad;  // null for the pad directions, which have no setting
};

const ButtonNames kButtons[] = {
    {InputButton::Up, "pad_up_keyboard", nullptr},         {InputButton::Down, "pad_down_keyboard", nullptr},
    {InputButton::Left, "pad_left_keyboard", nullptr},     {InputButton::Right, "pad_right_keyboard", nullptr},
    {InputButton::A, "btn_a_keyboard", "btn_a_pad"},       {InputButton::B, "btn_b_keyboard", "btn_b_pad"},
    {InputButton::C, "btn_c_keyboard", "btn_c_pad"},       {InputButton::D, "btn_d_keyboard", "btn_d_pad"},
    {InputButton::Start, "btn_start_keyboard", "btn_start_pad"}, {InputButton::Coin, "btn_coin_keyboard", "btn_coin_pad"},
    {InputButton::Pause, "btn_pause_keyboard", "btn_pause_pad"}, {InputButton::Hd, "btn_hd_keyboard", "btn_hd_pad"},
};

// Defaults by button, in the order of kButtons: player 1 keys, player 2 keys, pad.
const int32_t kDefaultKeys[2][12] = {
    {kGxKeyUpArrow, kGxKeyDownArrow, kGxKeyLeftArrow, kGxKeyRightArrow, kGxKeySpace, kGxKeyRightShift, kGxKeyA,
     kGxKeyA, kGxKeyReturn, kGxKeyC, kGxKeyEscape, kGxKeyP},
    {kGxKeyE, kGxKeyD, kGxKeyS, kGxKeyF, kGxKeyB, kGxKeyN, kGxKeyA, kGxKeyA, kGxKeyV, kGxKeyDelete, kGxKeyEscape,
     kGxKeyP},
};
const int32_t kDefaultPad[12] = {kPadUp, kPadDown, kPadLeft, kPadRight, 1, 2, kPadNone, kPadNone, 3, 5, 0, kPadNone};

std::string settingName(int player, const char* name) { return "p" + std::to_string(player + 1) + "_" + name; }

const ButtonNames* namesOf(int32_t bit) {
    for (const ButtonNames& b : kButtons)
        if (b.bit == bit) return &b;
    return nullptr;
}

const char* fixedKeyName(int32_t code) {
    static const std::map<int32_t, const char*> kNames = {
        {0, "A"}, {1, "S"}, {2, "D"}, {3, "F"}, {4, "H"}, {5, "G"}, {6, "Z"}, {7, "X"}, {8, "C"}, {9, "V"},
        {11, "B"}, {12, "Q"}, {13, "W"}, {14, "E"}, {15, "R"}, {16, "Y"}, {17, "T"}, {18, "1"}, {19, "2"},
        {20, "3"}, {21, "4"}, {22, "6"}, {23, "5"}, {25, "9"}, {26, "7"}, {28, "8"}, {29, "0"}, {31, "O"},
        {32, "U"}, {34, "I"}, {35, "P"}, {36, "Enter"}, {37, "L"}, {38, "J"}, {40, "K"}, {45, "N"}, {46, "M"},
        {48, "Tab"}, {49, "Space"}, {51, "Del"}, {53, "Esc"}, {55, "Cmd"}, {56, "Shift"}, {57, "Caps Lock"},
        {58, "Alt"}, {59, "Ctrl"}, {60, "Shift"}, {61, "Alt"}, {62, "Ctrl"}, {64, "F17"}, {65, "."}, {67, "*"},
        {69, "+"}, {75, "/"}, {76, "Numpad Enter"}, {78, "-"}, {79, "F18"}, {80, "F19"}, {82, "Numpad 0"},
        {83, "Numpad 1"}, {84, "Numpad 2"}, {85, "Numpad 3"}, {86, "Numpad 4"}, {87, "Numpad 5"},
        {88, "Numpad 6"}, {89, "Numpad 7"}, {90, "F20"}, {91, "Numpad 8"}, {92, "Numpad 9"}, {96, "F5"},
        {97, "F6"}, {98, "F7"}, {99, "F3"}, {100, "F8"}, {101, "F9"}, {103, "F11"}, {105, "F13"}, {106, "F16"},
        {107, "F14"}, {109, "F10"}, {111, "F12"}, {113, "F15"}, {115, "Home"}, {118, "F4"}, {119, "End"},
        {120, "F2"}, {122, "F1"},
    };
    auto found = kNames.find(code);
    return found == kNames.end() ? nullptr : found->second;
}

}  // namespace

InputMapping* InputMapping::getInstance() {
    static InputMapping instance;
    return &instance;
}

InputMapping::InputMapping()
    : current_(loadFromSettings()), defaults_(getDefaultBindings()), reserved_(getReservedCodes()) {}

BindingTable* InputMapping::getDefaultBindings() {
    static BindingTable tables[2];
    static const bool built = [] {
        for (int player = 0; player < 2; player++)
            for (int i = 0; i < 12; i++) {
                tables[player][InputDeviceKind::Keyboard][kButtons[i].bit] = kDefaultKeys[player][i];
                tables[player][InputDeviceKind::Pad][kButtons[i].bit] = kDefaultPad[i];
            }
        return true;
    }();
    (void)built;
    return tables;
}

BindingTable* InputMapping::loadFromSettings() {
    static BindingTable tables[2];
    GxUserDefault* settings = GxUserDefault::sharedUserDefault();
    const BindingTable* defaults = getDefaultBindings();
    for (int player = 0; player < 2; player++) {
        for (const ButtonNames& b : kButtons) {
            const int32_t key = defaults[player].at(InputDeviceKind::Keyboard).at(b.bit);
            const int32_t pad = defaults[player].at(InputDeviceKind::Pad).at(b.bit);
            tables[player][InputDeviceKind::Keyboard][b.bit] = settings->getIntegerForKey(settingName(player, b.keyboard).c_str(), key);
            tables[player][InputDeviceKind::Pad][b.bit] = b.pad ? settings->getIntegerForKey(settingName(player, b.pad).c_str(), pad) : pad;
        }
    }
    return tables;
}

std::map<int32_t, std::vector<int32_t>> InputMapping::getReservedCodes() {
    static const std::map<int32_t, std::vector<int32_t>> reserved = {{InputDeviceKind::Keyboard, {kGxKeyEscape}}};
    return reserved;
}

bool InputMapping::isAssignable(int32_t kind, int32_t code) const {
    if (kind != InputDeviceKind::Keyboard) return true;
    auto found = reserved_.find(InputDeviceKind::Keyboard);
    return found == reserved_.end() || std::find(found->second.begin(), found->second.end(), code) == found->second.end();
}

void InputMapping::setBinding(int player, int32_t kind, int32_t button, int32_t code) {
    if (player < 0 || player > 1) return;
    current_[player][kind][button] = code;
    const ButtonNames* names = namesOf(button);
    const char* setting = !names ? nullptr : kind == InputDeviceKind::Keyboard ? names->keyboard : kind == InputDeviceKind::Pad ? names->pad : nullptr;
    if (setting) GxUserDefault::sharedUserDefault()->setIntegerForKey(settingName(player, setting).c_str(), code);
}

BindingTable InputMapping::resetToDefaults(int player, int32_t kind) {
    if (player < 0 || player > 1) return {};
    GxUserDefault* settings = GxUserDefault::sharedUserDefault();
    auto reset = [&](int32_t k) {
        for (const ButtonNames& b : kButtons) {
            const char* setting = k == InputDeviceKind::Keyboard ? b.keyboard : b.pad;
            if (setting)
                settings->setIntegerForKey(settingName(player, setting).c_str(), defaults_[player][k][b.bit]);
        }
        current_[player][k] = defaults_[player][k];
    };
    if (kind == InputDeviceKind::Pad || kind == InputDeviceKind::Keyboard) {
        reset(kind);
    } else {
        reset(InputDeviceKind::Keyboard);
        reset(InputDeviceKind::Pad);
    }
    return current_[player];
}

int32_t InputMapping::findKeyboardBinding(int32_t keyCode, int* player) const {
    for (int p = 0; p < 2; p++) {
        auto table = current_[p].find(InputDeviceKind::Keyboard);
        if (table == current_[p].end()) continue;
        for (const auto& entry : table->second)
            if (entry.second == keyCode) {
                if (player) *player = p;
                return entry.first;
            }
    }
    if (player) *player = -1;
    return -1;
}

int32_t InputMapping::findPadBinding(int player, int32_t padCode) const {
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
    int32_t code = kind == InputDeviceKind::Keyboard ? -999 : kPadNone;
    if (table != current_[player].end()) {
        auto entry = table->second.find(button);
        if (entry != table->second.end()) code = entry->second;
    }
    return kind == InputDeviceKind::Keyboard ? getKeyLabel(code) : getPadLabel(code);
}

std::string InputMapping::getKeyLabel(int32_t keyCode) {
    StringsLoader* strings = StringsLoader::getInstance();
    switch (keyCode) {
    case kGxKeyLeftArrow: return strings->getText("gamepad_left_label");
    case kGxKeyRightArrow: return strings->getText("gamepad_right_label");
    case kGxKeyDownArrow: return strings->getText("gamepad_down_label");
    case kGxKeyUpArrow: return strings->getText("gamepad_up_label");
    default: break;
    }
    if (const char* name = fixedKeyName(keyCode)) return name;
    return strings->getText("none_label");
}

std::string InputMapping::getPadLabel(int32_t padCode) {
    StringsLoader* strings = StringsLoader::getInstance();
    switch (padCode) {
    case kPadUp: return strings->getText("gamepad_up_label");
    case kPadDown: return strings->getText("gamepad_down_label");
    case kPadLeft: return strings->getText("gamepad_left_label");
    case kPadRight: return strings->getText("gamepad_right_label");
    case kPadNone: return strings->getText("none_label");
    default: return strings->getText("gamepad_button_label") + std::to_string(padCode);
    }
}
