// The SDL 1.2 joystick calls that the gamepad handler makes, behind one interface so that tests
// can feed devices and events. The real one forwards to SDL.
#pragma once

#include <SDL/SDL.h>

#include <string>

class JoystickSystem {
public:
    virtual ~JoystickSystem() = default;

    virtual Uint32 wasInit(Uint32 flags) = 0;
    virtual int initSubSystem(Uint32 flags) = 0;
    virtual void quitSubSystem(Uint32 flags) = 0;
    virtual int joystickEventState(int state) = 0;
    virtual int numJoysticks() = 0;
    virtual SDL_Joystick* joystickOpen(int index) = 0;
    virtual std::string joystickName(int index) = 0;
    virtual int joystickNumAxes(SDL_Joystick* joystick) = 0;
    virtual int joystickNumHats(SDL_Joystick* joystick) = 0;
    virtual int joystickNumButtons(SDL_Joystick* joystick) = 0;
    virtual void joystickClose(SDL_Joystick* joystick) = 0;
    virtual void pumpEvents() = 0;
    virtual int peepEvents(SDL_Event* events, int count, SDL_eventaction action, Uint32 mask) = 0;

    // The process's SDL; tests install a fake (null restores SDL's). Main thread only.
    static JoystickSystem* current();
    static void install(JoystickSystem* system);
};
