// One opened gamepad and the last state of its buttons, axes and hats, as polled so far. The
// scenes read the fields directly.
#pragma once

#include <SDL/SDL.h>

#include <cstdint>
#include <string>
#include <vector>

class JoystickDevice {
public:
    // Opens SDL's device; on failure the handle is null, the counts zero and the arrays empty.
    explicit JoystickDevice(int index);
    ~JoystickDevice();
    JoystickDevice(const JoystickDevice&) = delete;
    JoystickDevice& operator=(const JoystickDevice&) = delete;

    // Axis, hat and button events update their entry; an index past the device's arrays is
    // dropped (returns false), as is any other kind of event.
    bool handleEvent(const SDL_Event& event);

    std::string name;
    int32_t index = 0;
    int32_t axisCount = 0;
    int32_t hatCount = 0;
    int32_t buttonCount = 0;
    SDL_Joystick* handle = nullptr;
    std::vector<uint8_t> buttons;  // 1 while pressed
    std::vector<int32_t> axes;     // -32768 to 32767
    std::vector<int32_t> hats;     // SDL hat bits: 1 up, 2 right, 4 down, 8 left
};
