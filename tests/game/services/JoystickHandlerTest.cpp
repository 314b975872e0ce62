// The gamepad handler over a fake SDL joystick layer: opening, polling in queue order and twenty
// at a time, dropped events, what is started and stopped; and once over the real SDL in a virtual
// X server, beside a window the handler must leave alone.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <deque>
#include <string>
#include <vector>

#include "game/services/JoystickSystem.h"
#include "game/services/SDLJoystickHandler.h"
#include "tests/app/XvfbRun.h"
#include "tests/game/support/FakeJoystickSystem.h"

namespace {

using gametest::FakeJoystickSystem;
using gametest::FakePad;
using gametest::axis;
using gametest::button;
using gametest::hat;

class JoystickHandlerTest : public ::testing::Test {
protected:
    void SetUp() override { JoystickSystem::install(&sdl); }
    void TearDown() override {
        handler.closeJoysticks();
        JoystickSystem::install(nullptr);
    }
    FakeJoystickSystem sdl;
    SDLJoystickHandler handler;
};

TEST_F(JoystickHandlerTest, WithoutJoysticksNothingIsOpenedOrPumped) {
    sdl.queue.push_back(button(0, 1, true));
    handler.openJoysticks();
    EXPECT_TRUE(handler.devices().empty());
    EXPECT_TRUE(handler.pollEvents().empty());
    EXPECT_EQ(sdl.pumps, 0);
    EXPECT_EQ(sdl.queue.size(), 1u);
    EXPECT_FALSE(handler.isJoystickOpen(0));
}

TEST_F(JoystickHandlerTest, PollsTwentyEventsAtATimeInQueueOrder) {
    sdl.pads = {{"pad zero", 2, 1, 32}};
    handler.openJoysticks();
    const JoystickDevice& pad = *handler.devices().at(0);
    EXPECT_EQ(pad.name, "pad zero");
    EXPECT_EQ(pad.buttonCount, 32);
    // Thirty button events: presses of 0 to 28, each followed in the queue by a key event that is
    // not the handler's, and the release of 0 second.
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    for (int i = 0; i < 29; i++) {
        sdl.queue.push_back(button(0, i, true));
        sdl.queue.push_back(key);
    }
    sdl.queue.insert(sdl.queue.begin() + 2, button(0, 0, false));

    EXPECT_EQ(handler.pollEvents(), (std::map<int, bool>{{0, true}}));
    EXPECT_EQ(sdl.pumps, 1);
    EXPECT_EQ(pad.buttons[0], 0);
    for (int i = 1; i < 19; i++) EXPECT_EQ(pad.buttons[i], 1) << i;
    EXPECT_EQ(pad.buttons[19], 0);  // its press is the twenty-first event

    EXPECT_EQ(handler.pollEvents(), (std::map<int, bool>{{0, true}}));
    for (int i = 19; i < 29; i++) EXPECT_EQ(pad.buttons[i], 1) << i;
    EXPECT_EQ(sdl.pumps, 2);
    EXPECT_TRUE(handler.pollEvents().empty());
    EXPECT_EQ(sdl.queue.size(), 29u);  // the key events stay for the shell
}

TEST_F(JoystickHandlerTest, UpdatesAxesHatsAndReportsAPressReleasedInOneFrame) {
    sdl.pads = {{"a", 2, 1, 4}, {"b", 1, 1, 2}};
    handler.openJoysticks();
    sdl.queue = {axis(0, 1, -32768), hat(1, 0, SDL_HAT_LEFTUP), button(1, 1, true), button(1, 1, false)};
    EXPECT_EQ(handler.pollEvents(), (std::map<int, bool>{{0, true}, {1, true}}));
    const JoystickDevice& a = *handler.devices().at(0);
    const JoystickDevice& b = *handler.devices().at(1);
    EXPECT_EQ(a.axes, (std::vector<int32_t>{0, -32768}));
    EXPECT_EQ(b.hats, (std::vector<int32_t>{SDL_HAT_LEFTUP}));
    EXPECT_EQ(b.buttons, (std::vector<uint8_t>{0, 0}));
}

TEST_F(JoystickHandlerTest, DropsEventsOutsideTheDevicesAndTheirControls) {
    sdl.pads = {{"a", 1, 1, 2}, {"b", 1, 1, 2}};
    handler.openJoysticks();
    SDL_Event ball{};
    ball.type = SDL_JOYBALLMOTION;
    ball.jball.which = 0;
    const SDL_Event dropped[] = {
        button(0, 2, true), axis(0, 1, 5), hat(0, 1, SDL_HAT_UP),  // past the device's arrays
        button(2, 0, true), button(255, 0, true),                  // no such device
        ball,
    };
    for (const SDL_Event& e : dropped) sdl.queue.push_back(e);
    sdl.reported = 1;  // device 1 is gone from SDL's list
    sdl.queue.push_back(button(1, 0, true));
    EXPECT_TRUE(handler.pollEvents().empty());
    for (const auto& entry : handler.devices()) {
        EXPECT_EQ(entry.second->buttons, (std::vector<uint8_t>{0, 0}));
        EXPECT_EQ(entry.second->axes, (std::vector<int32_t>{0}));
        EXPECT_EQ(entry.second->hats, (std::vector<int32_t>{0}));
    }
}

TEST_F(JoystickHandlerTest, IsJoystickOpenNeedsBothSDLAndTheHandler) {
    sdl.pads = {{"a", 0, 0, 1}, {"b", 0, 0, 1}};
    handler.openJoysticks();
    const struct {
        int reported, index;
        bool open;
    } cases[] = {{2, -1, false}, {2, 0, true}, {2, 1, true}, {2, 2, false}, {1, 1, false}, {0, 0, false}};
    for (const auto& c : cases) {
        sdl.reported = c.reported;
        EXPECT_EQ(handler.isJoystickOpen(c.index), c.open) << c.reported << " " << c.index;
    }
}

TEST_F(JoystickHandlerTest, StopsOnlyTheJoystickSubsystemItStarted) {
    sdl.pads = {{"a", 0, 0, 1}};
    handler.openJoysticks();
    EXPECT_EQ(handler.startedFlags(), SDL_INIT_JOYSTICK);
    handler.closeJoysticks();
    EXPECT_EQ(sdl.opened, 1);
    EXPECT_EQ(sdl.closed, 1);
    EXPECT_EQ(sdl.calls, (std::vector<std::string>{"init 512", "quit 512"}));
    EXPECT_EQ(sdl.running, Uint32(SDL_INIT_VIDEO));  // the shell's video stays

    // Events off: switched on once; on already: left alone, which keeps the queue.
    sdl.calls.clear();
    sdl.eventState = SDL_IGNORE;
    handler.openJoysticks();
    handler.openJoysticks();
    handler.closeJoysticks();
    EXPECT_EQ(sdl.calls, (std::vector<std::string>{"init 512", "event state 1", "quit 512"}));

    // Found running: never stopped, also when nothing else runs.
    sdl.calls.clear();
    for (Uint32 running : {Uint32(SDL_INIT_JOYSTICK), Uint32(SDL_INIT_JOYSTICK | SDL_INIT_VIDEO)}) {
        sdl.running = running;
        SDLJoystickHandler other;
        other.openJoysticks();
        EXPECT_EQ(other.devices().size(), 1u);
        other.closeJoysticks();
        EXPECT_EQ(sdl.running, running);
    }
    EXPECT_TRUE(sdl.calls.empty());
    {
        sdl.running = 0;  // the destructor closes what is still open
        SDLJoystickHandler scoped;
        scoped.openJoysticks();
    }
    EXPECT_EQ(sdl.calls, (std::vector<std::string>{"init 512", "quit 512"}));
    EXPECT_EQ(sdl.opened, sdl.closed);
}

SDL_Event keyEvent() {
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    return key;
}

TEST_F(JoystickHandlerTest, ClosingDropsThePadsQueuedEventsAndNothingElse) {
    sdl.pads = {{"pad zero", 2, 1, 12}};
    handler.openJoysticks();
    sdl.queue = {button(0, 1, true), keyEvent(), axis(0, 0, 500), hat(0, 0, SDL_HAT_UP), button(0, 1, false)};
    handler.closeJoysticks();
    ASSERT_EQ(sdl.queue.size(), 1u);
    EXPECT_EQ(sdl.queue.front().type, SDL_KEYDOWN);
}

// The shell's check, once per pump: only the end of a frame in which nothing read the joystick
// events drops them.
TEST_F(JoystickHandlerTest, EventsNothingReadThroughAFrameAreDropped) {
    sdl.pads = {{"pad zero", 2, 1, 12}};
    handler.openJoysticks();
    uint64_t frame = 1u << 20;  // other tests' checks left the count elsewhere
    dropUnreadJoystickEvents(frame);
    sdl.queue = {button(0, 1, true), keyEvent()};
    // More pumps in the same frame change nothing.
    dropUnreadJoystickEvents(frame);
    EXPECT_EQ(sdl.queue.size(), 2u);
    // A frame that polled: what came after the poll waits for the next.
    EXPECT_EQ(handler.pollEvents().size(), 1u);
    sdl.queue.push_back(axis(0, 0, 500));
    dropUnreadJoystickEvents(++frame);
    EXPECT_EQ(sdl.queue.size(), 2u);
    // A frame that did not: the pad's event goes, the key stays.
    dropUnreadJoystickEvents(++frame);
    ASSERT_EQ(sdl.queue.size(), 1u);
    EXPECT_EQ(sdl.queue.front().type, SDL_KEYDOWN);
    // Two hundred events, more than SDL's queue holds, go in one check.
    for (int i = 0; i < 200; i++) sdl.queue.push_back(axis(0, i & 1, i));
    dropUnreadJoystickEvents(++frame);
    EXPECT_EQ(sdl.queue.size(), 1u);
}

// The real SDL with no joystick, beside an open window: runs in a child, which owns its SDL.
TEST(JoystickHandlerSDL, OpensPollsAndClosesBesideTheWindow) {
    vytest::XvfbServer server("320x240x24");
    ASSERT_TRUE(server.running()) << server.error();
    const std::string display = ":" + server.env().substr(9, server.env().size() - 10);
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("DISPLAY", display.c_str(), 1);
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE) != 0 || !SDL_SetVideoMode(64, 48, 0, SDL_SWSURFACE))
            _exit(10);
        SDL_Event mark{};
        mark.type = SDL_USEREVENT;
        mark.user.code = 77;
        SDL_PushEvent(&mark);
        {
            SDLJoystickHandler handler;
            handler.openJoysticks();
            if (!handler.pollEvents().empty()) _exit(11);
            if (handler.isJoystickOpen(0) != (SDL_NumJoysticks() > 0)) _exit(12);
            handler.closeJoysticks();
            if (handler.startedFlags() != 0 || SDL_WasInit(SDL_INIT_JOYSTICK)) _exit(13);
        }
        if (!SDL_WasInit(SDL_INIT_VIDEO) || !SDL_GetVideoSurface()) _exit(14);
        SDL_Event got{};
        if (SDL_PeepEvents(&got, 1, SDL_GETEVENT, SDL_EVENTMASK(SDL_USEREVENT)) != 1 || got.user.code != 77) _exit(15);
        SDL_Quit();
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10 no window, 11 events, 12 open state, 13 subsystem left, "
                                         "14 window disturbed, 15 queue disturbed";
}

}  // namespace
