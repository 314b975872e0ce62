// A fake SDL joystick layer for tests: pads with their counts, a queue of events taken in order
// by mask, and the calls made; with makers for button, axis and hat events.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "game/services/JoystickSystem.h"

namespace gametest {

// One fake pad. joystickOpen hands out this struct's address as the SDL_Joystick handle, and the
// three NumAxes/NumHats/NumButtons queries read the counts back from it.
struct FakePad {
    std::string name;
    int axes, hats, buttons;
};

class FakeJoystickSystem : public JoystickSystem {
public:
    std::vector<FakePad> pads;
    int reported = -1;  // SDL's count; -1: the number of pads
    // Starts with only the video flag set, so wasInit reports the joystick subsystem off until
    // initSubSystem adds its flag.
    Uint32 running = SDL_INIT_VIDEO;
    std::deque<SDL_Event> queue;
    int pumps = 0, opened = 0, closed = 0;
    std::vector<std::string> calls;

    Uint32 wasInit(Uint32 flags) override { return running & flags; }
    int initSubSystem(Uint32 flags) override {
        calls.push_back("init " + std::to_string(flags));
        running |= flags;
        return 0;
    }
    void quitSubSystem(Uint32 flags) override {
        calls.push_back("quit " + std::to_string(flags));
        running &= ~flags;
    }
    // What a SDL_QUERY call returns; any other state replaces it.
    int eventState = SDL_ENABLE;
    int joystickEventState(int state) override {
        if (state == SDL_QUERY) return eventState;
        // SDL empties its whole queue when a state is set.
        calls.push_back("event state " + std::to_string(state));
        queue.clear();
        return eventState = state;
    }
    int numJoysticks() override { return reported >= 0 ? reported : int(pads.size()); }
    SDL_Joystick* joystickOpen(int index) override {
        opened++;
        // The handle is the pad's address inside the vector, so pads must not be added or removed
        // while a handle is in use. at() throws on an index past the end.
        return reinterpret_cast<SDL_Joystick*>(&pads.at(index));
    }
    std::string joystickName(int index) override { return pads.at(index).name; }
    int joystickNumAxes(SDL_Joystick* j) override { return pad(j).axes; }
    int joystickNumHats(SDL_Joystick* j) override { return pad(j).hats; }
    int joystickNumButtons(SDL_Joystick* j) override { return pad(j).buttons; }
    void joystickClose(SDL_Joystick*) override { closed++; }
    void pumpEvents() override { pumps++; }
    // Takes events in queue order and removes them, skipping any whose type bit is not in the
    // mask. Example: queue [axis, button, axis], mask for axis only, count 1: the first axis is
    // taken, the queue becomes [button, axis], and the call returns 1.
    int peepEvents(SDL_Event* events, int count, SDL_eventaction action, Uint32 mask) override {
        // Only taking events is modelled; a peek or add call fails the test.
        EXPECT_EQ(action, SDL_GETEVENT);
        int taken = 0;
        for (auto it = queue.begin(); it != queue.end() && taken < count;) {
            if (SDL_EVENTMASK(it->type) & mask) {
                events[taken++] = *it;
                it = queue.erase(it);
            } else {
                ++it;
            }
        }
        return taken;
    }

    // Reverses joystickOpen's cast. It is only meaningful for handles that joystickOpen returned.
    static FakePad& pad(SDL_Joystick* j) { return *reinterpret_cast<FakePad*>(j); }
};

inline SDL_Event button(int device, int number, bool down) {
    SDL_Event e{};
    // The event type and the state field follow the same flag, so a down event always carries
    // SDL_PRESSED.
    e.type = down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
    e.jbutton.which = device;
    e.jbutton.button = number;
    e.jbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

inline SDL_Event axis(int device, int number, int value) {
    SDL_Event e{};
    e.type = SDL_JOYAXISMOTION;
    e.jaxis.which = device;
    e.jaxis.axis = number;
    e.jaxis.value = value;
    return e;
}

inline SDL_Event hat(int device, int number, int value) {
    SDL_Event e{};
    e.type = SDL_JOYHATMOTION;
    e.jhat.which = device;
    e.jhat.hat = number;
    e.jhat.value = value;
    return e;
}

}  // namespace gametest
