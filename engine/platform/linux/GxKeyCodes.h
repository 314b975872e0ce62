// SDL keys turned into the virtual key codes and modifier flags of the original platform, which
// the bindings and settings keep: letters, digits and punctuation by key position (the X key code
// SDL reports), named keys by key symbol. Ctrl plays Command, Super plays Control, Alt plays
// Option. Main thread only.
#pragma once

#include <SDL/SDL.h>

#include <cstdint>

namespace g2d {

// Modifier flags as the original platform reports them with each key event.
enum : uint32_t {
    kGxFlagCapsLock = 0x10000,
    kGxFlagShift = 0x20000,
    kGxFlagControl = 0x40000,
    kGxFlagOption = 0x80000,
    kGxFlagCommand = 0x100000,
    kGxFlagNumericPad = 0x200000,
    kGxFlagHelp = 0x400000,
    kGxFlagFunction = 0x800000,
};

// The low, device-dependent bits: which key of a pair is held. One flag above covers both keys of
// a pair, so only these tell a release of one key from the other still held.
enum : uint32_t {
    kGxFlagLeftControlKey = 0x1,
    kGxFlagLeftShiftKey = 0x2,
    kGxFlagRightShiftKey = 0x4,
    kGxFlagLeftCommandKey = 0x8,
    kGxFlagRightCommandKey = 0x10,
    kGxFlagLeftOptionKey = 0x20,
    kGxFlagRightOptionKey = 0x40,
    kGxFlagRightControlKey = 0x2000,
};

// The virtual key code of a key, or -1 for a key the original platform has no code for.
int gxVirtualKeyCode(const SDL_keysym& keysym);
// The numeric-pad and function bits that a key carries whatever the modifiers (arrows carry both).
uint32_t gxKeyOwnFlags(SDLKey sym);
bool gxIsModifierKey(SDLKey sym);
// Whether the modifier key with that virtual key code is held in the flags of a modifier change:
// 1 held, 0 not, -1 for a code that is no Shift, Control, Option or Command key. Flags without
// the key bits of its pair go by the pair's flag.
int gxModifierKeyHeld(int keyCode, uint32_t flags);

// One SDL key event as the original platform would have delivered it.
struct GxKeyEvent {
    enum Kind { kNone, kKeyDown, kKeyUp, kFlagsChanged } kind = kNone;
    int keyCode = -1;
    uint32_t flags = 0;  // the modifier flags and held-key bits after the event, with the key's own bits
    SDLKey sym = SDLK_UNKNOWN;
};

// Follows which modifier keys are held, so that every event carries the full modifier flags (SDL
// keeps no state for Super).
class GxKeyTranslator {
public:
    GxKeyEvent translate(const SDL_KeyboardEvent& event);
    // Modifier flags now, merged with those an event reports.
    uint32_t flags(SDLMod mod) const;
    // Focus lost: the keys released elsewhere are never reported.
    void reset() { held_ = 0; }
    // The modifier keys held now, read afresh from SDL's keyboard state (changes made while
    // another window or a dialog had the keyboard were not all seen). SDL keeps no state for
    // Super: its keys stay as followed.
    void readModifiers(SDLMod mod);

private:
    uint32_t held_ = 0;  // one bit per modifier key
};

}  // namespace g2d
