/*
 * Provides the real JoystickSystem, whose methods each pass straight to the matching SDL 1.2 call,
 * and the process-wide pointer that current() returns and install() swaps. The pointer starts at a
 * file-static SDL instance, so current() works without any setup, and tests replace it with their
 * own object.
 */
#include "game/services/JoystickSystem.h"

namespace {

class SDLJoystickSystem : public JoystickSystem {
public:
    Uint32 wasInit(Uint32 flags) override { return SDL_WasInit(flags); }
    int initSubSystem(Uint32 flags) override { return SDL_InitSubSystem(flags); }
    void quitSubSystem(Uint32 flags) override { SDL_QuitSubSystem(flags); }
    int joystickEventState(int state) override { return SDL_JoystickEventState(state); }
    int numJoysticks() override { return SDL_NumJoysticks(); }
    SDL_Joystick* joystickOpen(int index) override { return SDL_JoystickOpen(index); }
    std::string joystickName(int index) override {
        // SDL_JoystickName can return null, and building a std::string from null is undefined, so
        // null becomes an empty name.
        const char* name = SDL_JoystickName(index);
        return name ? name : "";
    }
    int joystickNumAxes(SDL_Joystick* joystick) override { return SDL_JoystickNumAxes(joystick); }
    int joystickNumHats(SDL_Joystick* joystick) override { return SDL_JoystickNumHats(joystick); }
    int joystickNumButtons(SDL_Joystick* joystick) override { return SDL_JoystickNumButtons(joystick); }
    void joystickClose(SDL_Joystick* joystick) override { SDL_JoystickClose(joystick); }
    void pumpEvents() override { SDL_PumpEvents(); }
    int peepEvents(SDL_Event* events, int count, SDL_eventaction action, Uint32 mask) override {
        return SDL_PeepEvents(events, count, action, mask);
    }
};

// This object lives as long as the process, so install always has an SDL implementation to fall
// back to.
SDLJoystickSystem g_sdl;
JoystickSystem* g_current = &g_sdl;

}  // namespace

JoystickSystem* JoystickSystem::current() { return g_current; }

// Passing null puts the SDL instance back. The installed object is not owned here, so the caller
// must keep it alive while it is current.
void JoystickSystem::install(JoystickSystem* system) { g_current = system ? system : &g_sdl; }
