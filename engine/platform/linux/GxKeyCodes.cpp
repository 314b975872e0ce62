#include "engine/platform/linux/GxKeyCodes.h"

namespace g2d {

namespace {

struct Pair {
    int from, to;
};

// X key codes of the US layout's character keys (evdev + 8) -> the codes of the same positions.
const Pair kByPosition[] = {
    {10, 18}, {11, 19}, {12, 20}, {13, 21}, {14, 23}, {15, 22}, {16, 26}, {17, 28}, {18, 25}, {19, 29},
    {20, 27}, {21, 24}, {24, 12}, {25, 13}, {26, 14}, {27, 15}, {28, 17}, {29, 16}, {30, 32}, {31, 34},
    {32, 31}, {33, 35}, {34, 33}, {35, 30}, {38, 0},  {39, 1},  {40, 2},  {41, 3},  {42, 5},  {43, 4},
    {44, 38}, {45, 40}, {46, 37}, {47, 41}, {48, 39}, {49, 50}, {51, 42}, {52, 6},  {53, 7},  {54, 8},
    {55, 9},  {56, 11}, {57, 45}, {58, 46}, {59, 43}, {60, 47}, {61, 44},
};

// Named keys (and the modifiers) by symbol.
const Pair kNamed[] = {
    {SDLK_RETURN, 36},    {SDLK_TAB, 48},       {SDLK_SPACE, 49},     {SDLK_BACKSPACE, 51},  {SDLK_ESCAPE, 53},
    {SDLK_RCTRL, 54},     {SDLK_LCTRL, 55},     {SDLK_LSHIFT, 56},    {SDLK_CAPSLOCK, 57},   {SDLK_LALT, 58},
    {SDLK_LSUPER, 59},    {SDLK_LMETA, 59},     {SDLK_RSHIFT, 60},    {SDLK_RALT, 61},       {SDLK_MODE, 61},
    {SDLK_RSUPER, 62},    {SDLK_RMETA, 62},     {SDLK_KP_PERIOD, 65}, {SDLK_KP_MULTIPLY, 67}, {SDLK_KP_PLUS, 69},
    {SDLK_NUMLOCK, 71},   {SDLK_KP_DIVIDE, 75}, {SDLK_KP_ENTER, 76},  {SDLK_KP_MINUS, 78},   {SDLK_KP_EQUALS, 81},
    {SDLK_KP0, 82},       {SDLK_KP1, 83},       {SDLK_KP2, 84},       {SDLK_KP3, 85},        {SDLK_KP4, 86},
    {SDLK_KP5, 87},       {SDLK_KP6, 88},       {SDLK_KP7, 89},       {SDLK_KP8, 91},        {SDLK_KP9, 92},
    {SDLK_F5, 96},        {SDLK_F6, 97},        {SDLK_F7, 98},        {SDLK_F3, 99},         {SDLK_F8, 100},
    {SDLK_F9, 101},       {SDLK_F11, 103},      {SDLK_F13, 105},      {SDLK_F14, 107},       {SDLK_F10, 109},
    {SDLK_F12, 111},      {SDLK_F15, 113},      {SDLK_INSERT, 114},   {SDLK_HELP, 114},      {SDLK_HOME, 115},
    {SDLK_PAGEUP, 116},   {SDLK_DELETE, 117},   {SDLK_F4, 118},       {SDLK_END, 119},       {SDLK_F2, 120},
    {SDLK_PAGEDOWN, 121}, {SDLK_F1, 122},       {SDLK_LEFT, 123},     {SDLK_RIGHT, 124},     {SDLK_DOWN, 125},
    {SDLK_UP, 126},
};

// Character keys by symbol, for events that carry no X key code (pushed by a program).
const Pair kBySymbol[] = {
    {SDLK_a, 0},  {SDLK_s, 1},  {SDLK_d, 2},  {SDLK_f, 3},  {SDLK_h, 4},  {SDLK_g, 5},  {SDLK_z, 6},
    {SDLK_x, 7},  {SDLK_c, 8},  {SDLK_v, 9},  {SDLK_b, 11}, {SDLK_q, 12}, {SDLK_w, 13}, {SDLK_e, 14},
    {SDLK_r, 15}, {SDLK_y, 16}, {SDLK_t, 17}, {SDLK_1, 18}, {SDLK_2, 19}, {SDLK_3, 20}, {SDLK_4, 21},
    {SDLK_6, 22}, {SDLK_5, 23}, {SDLK_EQUALS, 24}, {SDLK_9, 25}, {SDLK_7, 26}, {SDLK_MINUS, 27},
    {SDLK_8, 28}, {SDLK_0, 29}, {SDLK_RIGHTBRACKET, 30}, {SDLK_o, 31}, {SDLK_u, 32},
    {SDLK_LEFTBRACKET, 33}, {SDLK_i, 34}, {SDLK_p, 35}, {SDLK_l, 37}, {SDLK_j, 38}, {SDLK_QUOTE, 39},
    {SDLK_k, 40}, {SDLK_SEMICOLON, 41}, {SDLK_BACKSLASH, 42}, {SDLK_COMMA, 43}, {SDLK_SLASH, 44},
    {SDLK_n, 45}, {SDLK_m, 46}, {SDLK_PERIOD, 47}, {SDLK_BACKQUOTE, 50},
};

template <size_t N>
int lookUp(const Pair (&table)[N], int key) {
    for (const Pair& p : table)
        if (p.from == key) return p.to;
    return -1;
}

// Bits of the held-modifier word.
enum : uint32_t {
    kHeldLShift = 1, kHeldRShift = 2, kHeldLCtrl = 4, kHeldRCtrl = 8, kHeldLAlt = 16, kHeldRAlt = 32,
    kHeldLSuper = 64, kHeldRSuper = 128, kHeldCaps = 256,
};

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

}  // namespace

int gxVirtualKeyCode(const SDL_keysym& keysym) {
    const int named = lookUp(kNamed, keysym.sym);
    if (named >= 0) return named;
    const int placed = lookUp(kByPosition, keysym.scancode);
    if (placed >= 0) return placed;
    return lookUp(kBySymbol, keysym.sym);
}

uint32_t gxKeyOwnFlags(SDLKey sym) {
    if (sym >= SDLK_UP && sym <= SDLK_LEFT) return kGxFlagNumericPad | kGxFlagFunction;
    if (sym >= SDLK_KP0 && sym <= SDLK_KP_EQUALS) return kGxFlagNumericPad;
    if ((sym >= SDLK_F1 && sym <= SDLK_F15) || (sym >= SDLK_INSERT && sym <= SDLK_PAGEDOWN) || sym == SDLK_DELETE ||
        sym == SDLK_HELP)
        return kGxFlagFunction;
    return 0;
}

bool gxIsModifierKey(SDLKey sym) { return heldBit(sym) != 0; }

void GxKeyTranslator::readModifiers(SDLMod mod) {
    static const struct {
        int mod;
        uint32_t held;
    } kMods[] = {
        {KMOD_LSHIFT, kHeldLShift}, {KMOD_RSHIFT, kHeldRShift}, {KMOD_LCTRL, kHeldLCtrl}, {KMOD_RCTRL, kHeldRCtrl},
        {KMOD_LALT, kHeldLAlt},     {KMOD_RALT, kHeldRAlt},     {KMOD_MODE, kHeldRAlt},   {KMOD_LMETA, kHeldLSuper},
        {KMOD_RMETA, kHeldRSuper},  {KMOD_CAPS, kHeldCaps},
    };
    uint32_t held = held_ & (kHeldLSuper | kHeldRSuper);
    for (const auto& m : kMods)
        if (mod & m.mod) held |= m.held;
    held_ = held;
}

uint32_t GxKeyTranslator::flags(SDLMod mod) const {
    uint32_t f = 0;
    if ((held_ & (kHeldLShift | kHeldRShift)) || (mod & KMOD_SHIFT)) f |= kGxFlagShift;
    if ((held_ & (kHeldLCtrl | kHeldRCtrl)) || (mod & KMOD_CTRL)) f |= kGxFlagCommand;
    if ((held_ & (kHeldLAlt | kHeldRAlt)) || (mod & (KMOD_ALT | KMOD_MODE))) f |= kGxFlagOption;
    if ((held_ & (kHeldLSuper | kHeldRSuper)) || (mod & KMOD_META)) f |= kGxFlagControl;
    if ((held_ & kHeldCaps) || (mod & KMOD_CAPS)) f |= kGxFlagCapsLock;
    return f;
}

GxKeyEvent GxKeyTranslator::translate(const SDL_KeyboardEvent& event) {
    GxKeyEvent out;
    out.sym = event.keysym.sym;
    out.keyCode = gxVirtualKeyCode(event.keysym);
    const bool down = event.type == SDL_KEYDOWN;
    if (const uint32_t bit = heldBit(event.keysym.sym)) {
        if (down)
            held_ |= bit;
        else
            held_ &= ~bit;
        // The event's own report of the key that changed is stale on release: trust our state.
        SDLMod mod = event.keysym.mod;
        if (!down) mod = SDLMod(0);
        out.kind = GxKeyEvent::kFlagsChanged;
        out.flags = flags(mod);
        return out;
    }
    if (out.keyCode < 0) return out;
    out.kind = down ? GxKeyEvent::kKeyDown : GxKeyEvent::kKeyUp;
    out.flags = flags(event.keysym.mod) | gxKeyOwnFlags(event.keysym.sym);
    return out;
}

}  // namespace g2d
