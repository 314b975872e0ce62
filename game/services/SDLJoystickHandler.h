// Second base of the scenes that read gamepads: opens every joystick SDL reports when the scene
// enters the stage, keeps one JoystickDevice per device, updates them from SDL's queue once per
// frame and closes everything on leaving. The shell owns SDL and its event pump, which leaves the
// joystick events queued for this handler: only the joystick subsystem is started and stopped
// here, and only when this handler started it. Main thread only.
#pragma once

#include <SDL/SDL.h>

#include <cstdint>
#include <map>

#include "game/services/JoystickDevice.h"

class SDLJoystickHandler {
public:
    // Events taken off SDL's queue per poll.
    static constexpr int kEventsPerPoll = 20;

    SDLJoystickHandler() = default;
    ~SDLJoystickHandler();
    SDLJoystickHandler(const SDLJoystickHandler&) = delete;
    SDLJoystickHandler& operator=(const SDLJoystickHandler&) = delete;

    virtual void onJoystickEvent() {}

    void openJoysticks();
    void closeJoysticks();
    bool isJoystickOpen(int index) const;
    // Device index -> true for each device that had an event taken in this poll.
    std::map<int, bool> pollEvents();

    const std::map<int, JoystickDevice*>& devices() const { return devices_; }
    int32_t startedFlags() const { return started_; }

private:
    int32_t started_ = 0;
    std::map<int, JoystickDevice*> devices_;
};

// Pumps SDL and takes up to twenty joystick events into the buffer without handling them.
int pumpJoystickEvents(SDL_Event* buffer);
