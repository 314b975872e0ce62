#include "game/services/SDLJoystickHandler.h"

#include "game/services/JoystickSystem.h"

namespace {

// Axis, ball and hat motion, button down and up.
constexpr Uint32 kJoystickEventMask = SDL_JOYEVENTMASK;

// Shared by every handler; the handlers run on the main thread only.
SDL_Event g_events[SDLJoystickHandler::kEventsPerPoll];

// Reads of the joystick events so far, and what the shell saw at its last frame check.
uint64_t g_reads = 0;
uint64_t g_readsAtCheck = 0;
uint64_t g_frameAtCheck = 0;

int deviceOf(const SDL_Event& event) {
    switch (event.type) {
    case SDL_JOYAXISMOTION:
        return event.jaxis.which;
    case SDL_JOYHATMOTION:
        return event.jhat.which;
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
        return event.jbutton.which;
    default:
        return -1;  // ball motion and anything else is dropped
    }
}

}  // namespace

SDLJoystickHandler::~SDLJoystickHandler() { closeJoysticks(); }

void SDLJoystickHandler::openJoysticks() {
    JoystickSystem* sdl = JoystickSystem::current();
    // The video subsystem and SDL itself belong to the shell: only the joystick part is ours.
    if (sdl->wasInit(SDL_INIT_JOYSTICK) == 0 && sdl->initSubSystem(SDL_INIT_JOYSTICK) == 0)
        started_ |= SDL_INIT_JOYSTICK;
    // Setting the state empties SDL's whole queue, the shell's window events with it: only when off.
    if (sdl->joystickEventState(SDL_QUERY) != SDL_ENABLE) sdl->joystickEventState(SDL_ENABLE);
    const int count = sdl->numJoysticks();
    for (int i = 0; i < count; i++) {
        if (devices_.count(i)) continue;  // opened already by an earlier call
        devices_[i] = new JoystickDevice(i);
    }
}

void SDLJoystickHandler::closeJoysticks() {
    const bool hadDevices = !devices_.empty();
    for (auto& entry : devices_) delete entry.second;
    devices_.clear();
    // Their events would stay queued for nobody.
    if (hadDevices) dropJoystickEvents();
    if (started_ & SDL_INIT_JOYSTICK) {
        JoystickSystem::current()->quitSubSystem(SDL_INIT_JOYSTICK);
        started_ &= ~SDL_INIT_JOYSTICK;
    }
}

bool SDLJoystickHandler::isJoystickOpen(int index) const {
    return index >= 0 && index < JoystickSystem::current()->numJoysticks() &&
           index < static_cast<int>(devices_.size());
}

std::map<int, bool> SDLJoystickHandler::pollEvents() {
    std::map<int, bool> result;
    if (devices_.empty()) return result;
    const int taken = takeJoystickEvents(g_events, kEventsPerPoll);
    const int reported = JoystickSystem::current()->numJoysticks();
    for (int i = 0; i < taken; i++) {
        const int device = deviceOf(g_events[i]);
        if (device < 0 || device >= reported) continue;
        auto found = devices_.find(device);
        if (found == devices_.end()) continue;
        if (found->second->handleEvent(g_events[i])) result[device] = true;
    }
    return result;
}

int takeJoystickEvents(SDL_Event* buffer, int max) {
    JoystickSystem* sdl = JoystickSystem::current();
    sdl->pumpEvents();
    ++g_reads;
    const int taken = sdl->peepEvents(buffer, max, SDL_GETEVENT, kJoystickEventMask);
    return taken < 0 ? 0 : taken;
}

void dropJoystickEvents(Uint32 mask) {
    SDL_Event scratch[SDLJoystickHandler::kEventsPerPoll];
    JoystickSystem* sdl = JoystickSystem::current();
    while (sdl->peepEvents(scratch, SDLJoystickHandler::kEventsPerPoll, SDL_GETEVENT, mask & kJoystickEventMask) > 0) {
    }
}

void dropUnreadJoystickEvents(uint64_t frame) {
    if (frame == g_frameAtCheck) return;
    if (g_reads == g_readsAtCheck) dropJoystickEvents();
    g_frameAtCheck = frame;
    g_readsAtCheck = g_reads;
}

int pumpJoystickEvents(SDL_Event* buffer) { return takeJoystickEvents(buffer, SDLJoystickHandler::kEventsPerPoll); }
