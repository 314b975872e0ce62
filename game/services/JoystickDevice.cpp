/*
 * Opens one gamepad through whichever JoystickSystem is current, sizes its button, axis and hat
 * arrays from the counts the device reports, and keeps those arrays up to date from the SDL events
 * handed to handleEvent. The destructor closes the handle through the system that is current at
 * that moment.
 */
#include "game/services/JoystickDevice.h"

#include <algorithm>

#include "game/services/JoystickSystem.h"

JoystickDevice::JoystickDevice(int deviceIndex) {
    JoystickSystem* sdl = JoystickSystem::current();
    handle = sdl->joystickOpen(deviceIndex);
    // A failed open returns here, so index, name and the counts keep their defaults and the arrays
    // stay empty.
    if (!handle) return;
    index = deviceIndex;
    name = sdl->joystickName(deviceIndex);
    // A negative count (SDL's error value) is no controls at all.
    axisCount = std::max(0, sdl->joystickNumAxes(handle));
    hatCount = std::max(0, sdl->joystickNumHats(handle));
    buttonCount = std::max(0, sdl->joystickNumButtons(handle));
    // Every entry starts at zero, meaning released or centred, and handleEvent uses these sizes to
    // reject indices the device does not have.
    buttons.assign(buttonCount, 0);
    axes.assign(axisCount, 0);
    hats.assign(hatCount, 0);
}

JoystickDevice::~JoystickDevice() {
    // A device whose open failed holds nothing to close.
    if (!handle) return;
    buttons.clear();
    axes.clear();
    hats.clear();
    JoystickSystem::current()->joystickClose(handle);
    handle = nullptr;
}

bool JoystickDevice::handleEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_JOYAXISMOTION:
        // The event's index is compared with the array size, so axis 3 on a two-axis device is
        // dropped.
        if (event.jaxis.axis >= axes.size()) return false;
        axes[event.jaxis.axis] = event.jaxis.value;
        return true;
    case SDL_JOYHATMOTION:
        if (event.jhat.hat >= hats.size()) return false;
        hats[event.jhat.hat] = event.jhat.value;
        return true;
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
        if (event.jbutton.button >= buttons.size()) return false;
        buttons[event.jbutton.button] = event.type == SDL_JOYBUTTONDOWN ? 1 : 0;
        return true;
    default:
        return false;
    }
}
