/*
 * Turns SDL keyboard events into the engine's virtual key codes and modifier flags.
 * gxVirtualKeyCode looks a key up in three tables in turn, and GxKeyTranslator keeps a word of
 * held-modifier bits that it updates as modifier keys go down and up. Its flags method merges that
 * word with SDL's modifier state and maps each side-specific bit to a shared flag plus a side
 * flag, with Ctrl standing for Command, Super for Control and Alt for Option. Modifier keys yield
 * flags-changed events, and other known keys yield down or up events.
 */
#include "engine/platform/linux/GxKeyCodes.h"

#include "engine/platform/GxVirtualKeyCodes.h"

namespace g2d {

namespace {

// One table row: `from` is an X key code or an SDL symbol, `to` is the engine's virtual key code.
struct Pair {
    int from, to;
};

// X key codes of the US layout's character keys (evdev + 8) -> the codes of the same positions.
const Pair kByPosition[] = {
    {10, kGxKey1}, {11, kGxKey2}, {12, kGxKey3}, {13, kGxKey4},
    {14, kGxKey5}, {15, kGxKey6}, {16, kGxKey7}, {17, kGxKey8},
    {18, kGxKey9}, {19, kGxKey0}, {20, kGxKeyMinus}, {21, kGxKeyEqual},
    {24, kGxKeyQ}, {25, kGxKeyW}, {26, kGxKeyE}, {27, kGxKeyR},
    {28, kGxKeyT}, {29, kGxKeyY}, {30, kGxKeyU}, {31, kGxKeyI},
    {32, kGxKeyO}, {33, kGxKeyP}, {34, kGxKeyLeftBracket}, {35, kGxKeyRightBracket},
    {38, kGxKeyA}, {39, kGxKeyS}, {40, kGxKeyD}, {41, kGxKeyF},
    {42, kGxKeyG}, {43, kGxKeyH}, {44, kGxKeyJ}, {45, kGxKeyK},
    {46, kGxKeyL}, {47, kGxKeySemicolon}, {48, kGxKeyQuote}, {49, kGxKeyGrave},
    {51, kGxKeyBackslash}, {52, kGxKeyZ}, {53, kGxKeyX}, {54, kGxKeyC},
    {55, kGxKeyV}, {56, kGxKeyB}, {57, kGxKeyN}, {58, kGxKeyM},
    {59, kGxKeyComma}, {60, kGxKeyPeriod}, {61, kGxKeySlash},
};

// Named keys (and the modifiers) by symbol.
const Pair kNamed[] = {
    {SDLK_RETURN, kGxKeyReturn}, {SDLK_TAB, kGxKeyTab}, {SDLK_SPACE, kGxKeySpace},
    {SDLK_BACKSPACE, kGxKeyDelete}, {SDLK_ESCAPE, kGxKeyEscape}, {SDLK_RCTRL, kGxKeyRightCommand},
    {SDLK_LCTRL, kGxKeyCommand}, {SDLK_LSHIFT, kGxKeyShift}, {SDLK_CAPSLOCK, kGxKeyCapsLock},
    {SDLK_LALT, kGxKeyOption}, {SDLK_LSUPER, kGxKeyControl}, {SDLK_LMETA, kGxKeyControl},
    {SDLK_RSHIFT, kGxKeyRightShift}, {SDLK_RALT, kGxKeyRightOption}, {SDLK_MODE, kGxKeyRightOption},
    {SDLK_RSUPER, kGxKeyRightControl}, {SDLK_RMETA, kGxKeyRightControl}, {SDLK_KP_PERIOD, kGxKeyKeypadDecimal},
    {SDLK_KP_MULTIPLY, kGxKeyKeypadMultiply}, {SDLK_KP_PLUS, kGxKeyKeypadPlus}, {SDLK_NUMLOCK, kGxKeyKeypadClear},
    {SDLK_KP_DIVIDE, kGxKeyKeypadDivide}, {SDLK_KP_ENTER, kGxKeyKeypadEnter}, {SDLK_KP_MINUS, kGxKeyKeypadMinus},
    {SDLK_KP_EQUALS, kGxKeyKeypadEquals}, {SDLK_KP0, kGxKeyKeypad0}, {SDLK_KP1, kGxKeyKeypad1},
    {SDLK_KP2, kGxKeyKeypad2}, {SDLK_KP3, kGxKeyKeypad3}, {SDLK_KP4, kGxKeyKeypad4},
    {SDLK_KP5, kGxKeyKeypad5}, {SDLK_KP6, kGxKeyKeypad6}, {SDLK_KP7, kGxKeyKeypad7},
    {SDLK_KP8, kGxKeyKeypad8}, {SDLK_KP9, kGxKeyKeypad9}, {SDLK_F5, kGxKeyF5},
    {SDLK_F6, kGxKeyF6}, {SDLK_F7, kGxKeyF7}, {SDLK_F3, kGxKeyF3},
    {SDLK_F8, kGxKeyF8}, {SDLK_F9, kGxKeyF9}, {SDLK_F11, kGxKeyF11},
    {SDLK_F13, kGxKeyF13}, {SDLK_F14, kGxKeyF14}, {SDLK_F10, kGxKeyF10},
    {SDLK_F12, kGxKeyF12}, {SDLK_F15, kGxKeyF15}, {SDLK_INSERT, kGxKeyHelp},
    {SDLK_HELP, kGxKeyHelp}, {SDLK_HOME, kGxKeyHome}, {SDLK_PAGEUP, kGxKeyPageUp},
    {SDLK_DELETE, kGxKeyForwardDelete}, {SDLK_F4, kGxKeyF4}, {SDLK_END, kGxKeyEnd},
    {SDLK_F2, kGxKeyF2}, {SDLK_PAGEDOWN, kGxKeyPageDown}, {SDLK_F1, kGxKeyF1},
    {SDLK_LEFT, kGxKeyLeftArrow}, {SDLK_RIGHT, kGxKeyRightArrow}, {SDLK_DOWN, kGxKeyDownArrow},
    {SDLK_UP, kGxKeyUpArrow},
};

// Character keys by symbol, for events that carry no X key code (pushed by a program).
const Pair kBySymbol[] = {
    {SDLK_a, kGxKeyA}, {SDLK_s, kGxKeyS}, {SDLK_d, kGxKeyD}, {SDLK_f, kGxKeyF},
    {SDLK_h, kGxKeyH}, {SDLK_g, kGxKeyG}, {SDLK_z, kGxKeyZ}, {SDLK_x, kGxKeyX},
    {SDLK_c, kGxKeyC}, {SDLK_v, kGxKeyV}, {SDLK_b, kGxKeyB}, {SDLK_q, kGxKeyQ},
    {SDLK_w, kGxKeyW}, {SDLK_e, kGxKeyE}, {SDLK_r, kGxKeyR}, {SDLK_y, kGxKeyY},
    {SDLK_t, kGxKeyT}, {SDLK_1, kGxKey1}, {SDLK_2, kGxKey2}, {SDLK_3, kGxKey3},
    {SDLK_4, kGxKey4}, {SDLK_6, kGxKey6}, {SDLK_5, kGxKey5}, {SDLK_EQUALS, kGxKeyEqual},
    {SDLK_9, kGxKey9}, {SDLK_7, kGxKey7}, {SDLK_MINUS, kGxKeyMinus}, {SDLK_8, kGxKey8},
    {SDLK_0, kGxKey0}, {SDLK_RIGHTBRACKET, kGxKeyRightBracket}, {SDLK_o, kGxKeyO}, {SDLK_u, kGxKeyU},
    {SDLK_LEFTBRACKET, kGxKeyLeftBracket}, {SDLK_i, kGxKeyI}, {SDLK_p, kGxKeyP}, {SDLK_l, kGxKeyL},
    {SDLK_j, kGxKeyJ}, {SDLK_QUOTE, kGxKeyQuote}, {SDLK_k, kGxKeyK}, {SDLK_SEMICOLON, kGxKeySemicolon},
    {SDLK_BACKSLASH, kGxKeyBackslash}, {SDLK_COMMA, kGxKeyComma}, {SDLK_SLASH, kGxKeySlash}, {SDLK_n, kGxKeyN},
    {SDLK_m, kGxKeyM}, {SDLK_PERIOD, kGxKeyPeriod}, {SDLK_BACKQUOTE, kGxKeyGrave},
};

// Searches the table in order, so the first row with a matching `from` wins. It returns -1 when no
// row matches, and callers test for that with `>= 0` or `< 0`.
template <size_t N>
int lookUp(const Pair (&table)[N], int key) {
    for (const Pair& p : table)
        if (p.from == key) return p.to;
    return -1;
}

// Bits of the held-modifier word.
enum : uint32_t {
    // Each side of each modifier has its own bit, so releasing one side leaves the other held. For
    // example, with both shifts down the word is 1|2 = 3, and releasing left shift leaves 2.
    kHeldLShift = 1, kHeldRShift = 2, kHeldLCtrl = 4, kHeldRCtrl = 8, kHeldLAlt = 16, kHeldRAlt = 32,
    kHeldLSuper = 64, kHeldRSuper = 128, kHeldCaps = 256,
};

// Non-zero only for modifier symbols, which makes it the test gxIsModifierKey uses. RALT and MODE
// share kHeldRAlt, and SUPER and META share the Super bits of their side.
uint32_t heldBit(SDLKey sym) {
    switch (sym) {
        case SDLK_LSHIFT: return kHeldLShift;
        case SDLK_RSHIFT: return kHeldRShift;
        case SDLK_LCTRL: return kHeldLCtrl;
        case SDLK_RCTRL: return kHeldRCtrl;
        case SDLK_LALT: return kHeldLAlt;
        case SDLK_RALT: case SDLK_MODE: return kHeldRAlt;
        case SDLK_LSUPER: case SDLK_LMETA: return kHeldLSuper;
        case SDLK_RSUPER: case SDLK_RMETA: return kHeldRSuper;
        case SDLK_CAPSLOCK: return kHeldCaps;
        default: return 0;
    }
}

// The held-modifier bits that SDL's modifier state reports (none for Super).
uint32_t heldIn(SDLMod mod) {
    static const struct {
        int mod;
        uint32_t held;
    } kMods[] = {
        {KMOD_LSHIFT, kHeldLShift}, {KMOD_RSHIFT, kHeldRShift}, {KMOD_LCTRL, kHeldLCtrl}, {KMOD_RCTRL, kHeldRCtrl},
        {KMOD_LALT, kHeldLAlt},     {KMOD_RALT, kHeldRAlt},     {KMOD_MODE, kHeldRAlt},   {KMOD_LMETA, kHeldLSuper},
        {KMOD_RMETA, kHeldRSuper},  {KMOD_CAPS, kHeldCaps},
    };
    // ORs in the bit of every SDL modifier flag set in `mod`. For example, KMOD_LSHIFT|KMOD_CAPS
    // gives kHeldLShift|kHeldCaps = 1|256 = 257.
    uint32_t held = 0;
    for (const auto& m : kMods)
        if (mod & m.mod) held |= m.held;
    return held;
}

}  // namespace

// Named keys are tried first so that Return, arrows, keypad and modifiers win. Position comes
// next: an X key code of 24 gives kGxKeyQ whatever symbol the layout assigns, so character keys
// map by physical place. The symbol table is the last resort, and -1 means no table knows the key.
int gxVirtualKeyCode(const SDL_keysym& keysym) {
    const int named = lookUp(kNamed, keysym.sym);
    if (named >= 0) return named;
    const int placed = lookUp(kByPosition, keysym.scancode);
    if (placed >= 0) return placed;
    return lookUp(kBySymbol, keysym.sym);
}

// These ranges rely on SDL numbering each block contiguously. Arrow keys get both the numeric-pad
// and function flags, keypad keys get only numeric-pad, and F-keys, the Insert–PageDown block,
// Delete and Help get only function.
uint32_t gxKeyOwnFlags(SDLKey sym) {
    if (sym >= SDLK_UP && sym <= SDLK_LEFT) return kGxFlagNumericPad | kGxFlagFunction;
    if (sym >= SDLK_KP0 && sym <= SDLK_KP_EQUALS) return kGxFlagNumericPad;
    if ((sym >= SDLK_F1 && sym <= SDLK_F15) || (sym >= SDLK_INSERT && sym <= SDLK_PAGEDOWN) || sym == SDLK_DELETE ||
        sym == SDLK_HELP)
        return kGxFlagFunction;
    return 0;
}

bool gxIsModifierKey(SDLKey sym) { return heldBit(sym) != 0; }

// Returns 1 if the modifier is held, 0 if not, and -1 if keyCode is not one of these eight
// modifier codes. A side bit for either side decides; only when neither is present does the shared
// flag decide. For example, kGxKeyShift with kGxFlagShift|kGxFlagRightShiftKey gives 0, while
// kGxFlagShift alone gives 1.
int gxModifierKeyHeld(int keyCode, uint32_t flags) {
    static const struct {
        int code;
        uint32_t pair, key, pairKeys;
    } kKeys[] = {
        {kGxKeyShift, kGxFlagShift, kGxFlagLeftShiftKey, kGxFlagLeftShiftKey | kGxFlagRightShiftKey},
        {kGxKeyRightShift, kGxFlagShift, kGxFlagRightShiftKey, kGxFlagLeftShiftKey | kGxFlagRightShiftKey},
        {kGxKeyControl, kGxFlagControl, kGxFlagLeftControlKey, kGxFlagLeftControlKey | kGxFlagRightControlKey},
        {kGxKeyRightControl, kGxFlagControl, kGxFlagRightControlKey, kGxFlagLeftControlKey | kGxFlagRightControlKey},
        {kGxKeyOption, kGxFlagOption, kGxFlagLeftOptionKey, kGxFlagLeftOptionKey | kGxFlagRightOptionKey},
        {kGxKeyRightOption, kGxFlagOption, kGxFlagRightOptionKey, kGxFlagLeftOptionKey | kGxFlagRightOptionKey},
        {kGxKeyCommand, kGxFlagCommand, kGxFlagLeftCommandKey, kGxFlagLeftCommandKey | kGxFlagRightCommandKey},
        {kGxKeyRightCommand, kGxFlagCommand, kGxFlagRightCommandKey, kGxFlagLeftCommandKey | kGxFlagRightCommandKey},
    };
    for (const auto& k : kKeys) {
        if (k.code != keyCode) continue;
        if (flags & k.pairKeys) return (flags & k.key) ? 1 : 0;
        return (flags & k.pair) ? 1 : 0;
    }
    return -1;
}

// Keeps only the Super bits of the held word and replaces every other bit with what `mod` reports,
// so state that went stale (for example, a release missed while unfocused) is corrected.
void GxKeyTranslator::readModifiers(SDLMod mod) { held_ = (held_ & (kHeldLSuper | kHeldRSuper)) | heldIn(mod); }

uint32_t GxKeyTranslator::flags(SDLMod mod) const {
    // Ctrl plays Command, Super plays Control, Alt plays Option.
    static const struct {
        uint32_t held, pair, key;
    } kFlags[] = {
        {kHeldLShift, kGxFlagShift, kGxFlagLeftShiftKey},     {kHeldRShift, kGxFlagShift, kGxFlagRightShiftKey},
        {kHeldLCtrl, kGxFlagCommand, kGxFlagLeftCommandKey},  {kHeldRCtrl, kGxFlagCommand, kGxFlagRightCommandKey},
        {kHeldLAlt, kGxFlagOption, kGxFlagLeftOptionKey},     {kHeldRAlt, kGxFlagOption, kGxFlagRightOptionKey},
        {kHeldLSuper, kGxFlagControl, kGxFlagLeftControlKey}, {kHeldRSuper, kGxFlagControl, kGxFlagRightControlKey},
        {kHeldCaps, kGxFlagCapsLock, 0},
    };
    // A modifier counts as held when either the tracked word or the event's state says so.
    const uint32_t held = held_ | heldIn(mod);
    uint32_t f = 0;
    // Caps Lock adds only kGxFlagCapsLock, because its side flag is 0.
    for (const auto& k : kFlags)
        if (held & k.held) f |= k.pair | k.key;
    return f;
}

GxKeyEvent GxKeyTranslator::translate(const SDL_KeyboardEvent& event) {
    GxKeyEvent out;
    out.sym = event.keysym.sym;
    out.keyCode = gxVirtualKeyCode(event.keysym);
    const bool down = event.type == SDL_KEYDOWN;
    // A modifier key only updates the held word and reports the new flags; it never produces a
    // key-down or key-up event.
    if (const uint32_t bit = heldBit(event.keysym.sym)) {
        if (down)
            held_ |= bit;
        else
            held_ &= ~bit;
        // The event's own report of the key that changed is stale on release: trust our state.
        SDLMod mod = event.keysym.mod;
        // On release the event's `mod` can still show the key just released, and heldIn would put
        // its bit back. For example, releasing left shift with KMOD_LSHIFT still set would report
        // shift held, so the flags come from the held word alone.
        if (!down) mod = SDLMod(0);
        out.kind = GxKeyEvent::kFlagsChanged;
        out.flags = flags(mod);
        return out;
    }
    // A key that no table knows comes back with only `sym` and `keyCode` (-1) set.
    if (out.keyCode < 0) return out;
    out.kind = down ? GxKeyEvent::kKeyDown : GxKeyEvent::kKeyUp;
    // Only key events get the key's own numeric-pad and function flags; flags-changed events never
    // do.
    out.flags = flags(event.keysym.mod) | gxKeyOwnFlags(event.keysym.sym);
    return out;
}

}  // namespace g2d
