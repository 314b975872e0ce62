// Second base of the scenes that read gamepads: opens every joystick SDL reports when the scene
// enters the stage, keeps one JoystickDevice per device, updates them from SDL's queue once per
// frame and closes everything on leaving, dropping the events still queued for the pads. The
// shell owns SDL and its event pump, which leaves the joystick events queued for this handler
// through the frame: only the joystick subsystem is started and stopped here, and only when this
// handler started it. Main thread only.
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

// Pumps SDL and takes up to max joystick events (never any other kind) into the buffer, without
// handling them. Every reader of the joystick events goes through here.
int takeJoystickEvents(SDL_Event* buffer, int max);
// Drops every queued joystick event of the kinds in the mask.
void dropJoystickEvents(Uint32 mask = SDL_JOYEVENTMASK);
// The shell's event pump calls this before it pumps, with its count of frames drawn: when a frame
// has ended in which nothing read the joystick events (a scene that opened the pads without
// polling them, or none open at all), those still queued are dropped. SDL 1.2's queue holds 127
// events; left there, a short stick movement fills it and every later key, click and close
// request is lost.
void dropUnreadJoystickEvents(uint64_t frame);
