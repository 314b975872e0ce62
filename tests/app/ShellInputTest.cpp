// The shell's event pump without a window: SDL key events reach the keyboard dispatcher as the
// original virtual key codes (modifiers as flag changes, Ctrl+key once down and once up), and
// left-button events become touches while other pointer events are queued.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/ModalDialog.h"
#include "app/ZM_EAGLView.h"
#include "app/ZelmekApp.h"
#include "engine/base/GxObject.h"
#include "engine/input/GxIMEDelegate.h"
#include "engine/input/GxIMEDispatcher.h"
#include "engine/input/GxKeyboardDispatcher.h"
#include "engine/platform/linux/GxEGLView.h"
#include "engine/platform/linux/GxEventDispatcher.h"
#include "engine/platform/linux/GxKeyCodes.h"
#include "engine/platform/linux/GxShellDirector.h"
#include "tests/engine/platform/ViewAdapterSupport.h"

namespace {

using Log = std::vector<std::string>;

using Keys = vytest::KeyLog;

g2d::GxKeyboardDispatcher* g_keyboard = nullptr;
g2d::GxEGLView* g_adapter = nullptr;

SDL_Event key(bool down, SDLKey sym, int scancode = 0, int mod = 0) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.type = e.type;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = Uint8(scancode);
    e.key.keysym.mod = SDLMod(mod);
    return e;
}

SDL_Event button(bool down, int which, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.type = e.type;
    e.button.button = Uint8(which);
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = Uint16(x);
    e.button.y = Uint16(y);
    return e;
}

SDL_Event motion(int x, int y, int buttons) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.type = e.type;
    e.motion.state = Uint8(buttons);
    e.motion.x = Uint16(x);
    e.motion.y = Uint16(y);
    return e;
}

SDL_Event focus(bool gain) {
    SDL_Event e{};
    e.type = SDL_ACTIVEEVENT;
    e.active.type = e.type;
    e.active.gain = gain;
    e.active.state = SDL_APPINPUTFOCUS;
    return e;
}

class ShellInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_keyboard = new g2d::GxKeyboardDispatcher();
        keys = new Keys();
        g_keyboard->addDelegate(keys);
        g_adapter = new g2d::GxEGLView();
        vytest::FakeTouch::install();
        g_adapter->setTouchDelegate(&touches);
        g2d::GxShellDirector::Calls calls = g2d::GxShellDirector::defaults();
        calls.keyboardDispatcher = [] { return g_keyboard; };
        calls.openGLView = []() -> g2d::GxEGLViewProtocol* { return g_adapter; };
        g2d::GxShellDirector::setCalls(calls);
        view.initWithFrame(g2d::GxRect(0, 0, 800, 600));
        ZelmekApp::keyTranslator().reset();
    }
    void TearDown() override {
        view.cancelTouches();
        g2d::GxShellDirector::setCalls(g2d::GxShellDirector::defaults());
        g2d::GxEventDispatcher::sharedDispatcher()->dispatchQueuedEvents();
        delete g_adapter;
        g_adapter = nullptr;
        g_keyboard->release();
        keys->release();
    }
    void send(const SDL_Event& e) { ZelmekApp::sendEvent(e); }
    std::vector<std::string> kinds() const {
        std::vector<std::string> out;
        for (const vytest::TouchDelivery& d : touches.deliveries) out.push_back(d.kind);
        return out;
    }

    Keys* keys = nullptr;
    vytest::RecordingTouchDelegate touches;
    ZM_EAGLView view;
};

TEST_F(ShellInputTest, KeysReachTheDispatcherAsVirtualKeyCodes) {
    const struct {
        const char* name;
        SDLKey sym;
        int scancode;  // the X key code of the key's place on the keyboard
        int code;
    } cases[] = {
        {"A", SDLK_a, 38, 0},
        {"S", SDLK_s, 39, 1},
        {"D", SDLK_d, 40, 2},
        {"C", SDLK_c, 54, 8},
        {"P", SDLK_p, 33, 35},
        {"Return", SDLK_RETURN, 36, 36},
        {"Space", SDLK_SPACE, 65, 49},
        {"Backspace", SDLK_BACKSPACE, 22, 51},
        {"Escape", SDLK_ESCAPE, 9, 53},
        {"Left", SDLK_LEFT, 113, 123},
        {"Right", SDLK_RIGHT, 114, 124},
        {"Down", SDLK_DOWN, 116, 125},
        {"Up", SDLK_UP, 111, 126},
        {"F1", SDLK_F1, 67, 122},
        // Letters go by place: the key where a US keyboard has Q, whatever its letter.
        {"A on the Q key (AZERTY)", SDLK_a, 24, 12},
        // A program's event without a key code goes by its symbol.
        {"P without a key code", SDLK_p, 0, 35},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        keys->log.clear();
        send(key(true, c.sym, c.scancode));
        send(key(false, c.sym, c.scancode));
        EXPECT_EQ(keys->log, (Log{"down " + std::to_string(c.code), "up " + std::to_string(c.code)}));
    }
}

TEST_F(ShellInputTest, ModifiersReportTheirChangesOnly) {
    // Right Shift: its own code, down then up.
    send(key(true, SDLK_RSHIFT, 62, KMOD_RSHIFT));
    send(key(false, SDLK_RSHIFT, 62));
    EXPECT_EQ(keys->log, (Log{"down 60", "up 60"}));
    keys->log.clear();
    // Left Shift, with the right one tapped meanwhile: each key goes down and up on its own.
    send(key(true, SDLK_LSHIFT, 50, KMOD_LSHIFT));
    send(key(true, SDLK_RSHIFT, 62, KMOD_LSHIFT | KMOD_RSHIFT));
    send(key(false, SDLK_RSHIFT, 62, KMOD_LSHIFT));
    send(key(false, SDLK_LSHIFT, 50));
    EXPECT_EQ(keys->log, (Log{"down 56", "down 60", "up 60", "up 56"}));
    keys->log.clear();
    // Ctrl plays Command (55), Super plays Control (59), Alt plays Option (58).
    for (auto [sym, code] : {std::pair<SDLKey, int>{SDLK_LCTRL, 55}, {SDLK_LSUPER, 59}, {SDLK_LALT, 58}}) {
        send(key(true, sym));
        send(key(false, sym));
        EXPECT_EQ(keys->log, (Log{"down " + std::to_string(code), "up " + std::to_string(code)}));
        keys->log.clear();
    }
}

TEST_F(ShellInputTest, ShiftAndControlChangingTogetherReportShiftOnly) {
    view.flagsChanged(56, g2d::kGxFlagShift | g2d::kGxFlagControl);
    EXPECT_EQ(keys->log, (Log{"down 56"}));
    // The next event that leaves Shift alone reports the Control change.
    view.flagsChanged(59, g2d::kGxFlagShift | g2d::kGxFlagControl);
    EXPECT_EQ(keys->log, (Log{"down 56", "down 59"}));
    view.flagsChanged(59, g2d::kGxFlagShift | g2d::kGxFlagControl);
    EXPECT_EQ(keys->log.size(), 2u);
}

TEST_F(ShellInputTest, CtrlWithAKeyGivesOneDownAndOneUp) {
    send(key(true, SDLK_LCTRL, 37, KMOD_LCTRL));
    send(key(true, SDLK_f, 41, KMOD_LCTRL));
    send(key(false, SDLK_f, 41, KMOD_LCTRL));
    send(key(false, SDLK_LCTRL, 37));
    EXPECT_EQ(keys->log, (Log{"down 55", "down 3", "up 3", "up 55"}));
}

// A text field attached to the text-input dispatch.
class Field : public g2d::GxObject, public g2d::GxIMEDelegate {
public:
    bool canAttachWithIME() override { return true; }
    bool canDetachWithIME() override { return true; }
    void insertText(const char* text, int length) override { log.push_back("insert " + std::string(text, length)); }
    void deleteBackward() override { log.push_back("delete"); }
    Log log;
};

TEST_F(ShellInputTest, TypedCharactersReachAnAttachedFieldAsText) {
    Field field;
    ASSERT_TRUE(field.attachWithIME());
    const auto typed = [&](SDLKey sym, int scancode, Uint16 unicode, int mod = 0) {
        SDL_Event down = key(true, sym, scancode, mod);
        down.key.keysym.unicode = unicode;
        send(down);
        send(key(false, sym, scancode, mod));
    };
    typed(SDLK_a, 38, 'a');
    typed(SDLK_a, 38, 'A', KMOD_LSHIFT);
    typed(SDLK_e, 26, 0xE9);     // e acute: two bytes of UTF-8
    typed(SDLK_e, 26, 0x20AC);   // the euro sign: three
    typed(SDLK_BACKSPACE, 22, 8);
    typed(SDLK_RETURN, 36, 13);  // a field takes Return as a key, not as text
    typed(SDLK_ESCAPE, 9, 27);
    typed(SDLK_a, 38, 'a', KMOD_LCTRL);  // Ctrl+A is a command: no text
    EXPECT_EQ(field.log, (Log{"insert a", "insert A", "insert \xC3\xA9", "insert \xE2\x82\xAC", "delete"}));
    // The keys themselves still reach the keyboard delegates.
    EXPECT_EQ(keys->log.front(), "down 0");
    EXPECT_TRUE(field.detachWithIME());
    field.log.clear();
    typed(SDLK_a, 38, 'a');
    EXPECT_EQ(field.log, Log{});
}

TEST_F(ShellInputTest, QWithOtherModifiersDoesNotQuit) {
    // Reaching the end of this test is the check: the quit key would end the process.
    const struct {
        const char* name;
        std::vector<SDL_Event> events;
        int code;
    } cases[] = {
        {"Ctrl+Shift+Q", {key(true, SDLK_q, 24, KMOD_LCTRL | KMOD_LSHIFT), key(false, SDLK_q, 24)}, 12},
        {"Caps Lock with Ctrl+Q", {key(true, SDLK_q, 24, KMOD_LCTRL | KMOD_CAPS), key(false, SDLK_q, 24)}, 12},
        {"Super+Q", {key(true, SDLK_LSUPER), key(true, SDLK_q, 24), key(false, SDLK_q, 24), key(false, SDLK_LSUPER)}, 12},
        {"Ctrl+Left (numeric pad and function bits)", {key(true, SDLK_LEFT, 113, KMOD_LCTRL), key(false, SDLK_LEFT, 113)}, 123},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        keys->log.clear();
        for (const SDL_Event& e : c.events) send(e);
        int downs = 0, ups = 0;
        for (const std::string& s : keys->log) {
            downs += s == "down " + std::to_string(c.code);
            ups += s == "up " + std::to_string(c.code);
        }
        EXPECT_EQ(downs, 1);
        EXPECT_EQ(ups, 1);
    }
}

TEST_F(ShellInputTest, LeftButtonMakesOneTouchMeasuredFromTheTop) {
    send(button(true, SDL_BUTTON_LEFT, 100, 10));
    send(motion(120, 30, SDL_BUTTON_LMASK));
    send(motion(140, 50, SDL_BUTTON_LMASK));
    send(button(false, SDL_BUTTON_LEFT, 140, 50));
    EXPECT_EQ(kinds(), (std::vector<std::string>{"began", "moved", "moved", "ended"}));
    ASSERT_EQ(touches.deliveries.size(), 4u);
    EXPECT_FLOAT_EQ(touches.deliveries[0].ys[0], 10.0f);
    EXPECT_FLOAT_EQ(touches.deliveries[0].xs[0], 100.0f);
    for (const vytest::TouchDelivery& d : touches.deliveries) EXPECT_EQ(d.slots, (std::vector<int>{0}));
}

TEST_F(ShellInputTest, OtherPointerEventsAreQueuedNotTouches) {
    g2d::GxEventDispatcher* queue = g2d::GxEventDispatcher::sharedDispatcher();
    const int before = queue->queuedEventCount();
    send(button(true, SDL_BUTTON_RIGHT, 10, 10));
    send(motion(20, 20, SDL_BUTTON_RMASK));
    send(button(false, SDL_BUTTON_RIGHT, 20, 20));
    send(button(true, SDL_BUTTON_WHEELUP, 20, 20));
    send(button(false, SDL_BUTTON_WHEELUP, 20, 20));
    send(motion(30, 30, 0));
    EXPECT_TRUE(touches.deliveries.empty());
    EXPECT_EQ(queue->queuedEventCount(), before + 5);
}

TEST_F(ShellInputTest, ClicksGatedOffMakeNoTouch) {
    view.setIsClickable(false);
    send(button(true, SDL_BUTTON_LEFT, 10, 10));
    send(motion(20, 20, SDL_BUTTON_LMASK));
    send(button(false, SDL_BUTTON_LEFT, 20, 20));
    EXPECT_TRUE(touches.deliveries.empty());
    view.setIsClickable(true);
    send(button(true, SDL_BUTTON_LEFT, 10, 10));
    send(button(false, SDL_BUTTON_LEFT, 10, 10));
    EXPECT_EQ(kinds(), (std::vector<std::string>{"began", "ended"}));
    // Switched off during a press: the press is cancelled, its release reaches nothing.
    send(button(true, SDL_BUTTON_LEFT, 10, 10));
    view.setIsClickable(false);
    send(button(false, SDL_BUTTON_LEFT, 10, 10));
    EXPECT_EQ(kinds(), (std::vector<std::string>{"began", "ended", "began", "cancelled"}));
}

TEST_F(ShellInputTest, FocusLostWhileHeldCancelsAndFreesTheSlot) {
    // More presses than the adapter has slots, each left without its release.
    for (int i = 0; i < 7; ++i) {
        send(button(true, SDL_BUTTON_LEFT, 10 + i, 10));
        send(focus(false));
        send(focus(true));
    }
    ASSERT_EQ(touches.deliveries.size(), 14u);
    for (size_t i = 0; i < touches.deliveries.size(); ++i) {
        EXPECT_EQ(touches.deliveries[i].kind, i % 2 ? "cancelled" : "began");
        EXPECT_EQ(touches.deliveries[i].slots, (std::vector<int>{0}));
    }
    // The release after focus came back belongs to no touch.
    send(button(false, SDL_BUTTON_LEFT, 10, 10));
    EXPECT_EQ(touches.deliveries.size(), 14u);
}

TEST_F(ShellInputTest, LosingKeyStatusReleasesHeldKeysTowardsTheGame) {
    // Their releases never arrive: they are made elsewhere, or go to the dialog.
    const struct {
        const char* name;
        void (*lose)();
    } cases[] = {
        {"focus lost",
         [] {
             ZelmekApp::sendEvent(focus(false));
             ZelmekApp::sendEvent(focus(true));
         }},
        {"modal dialog",
         [] {
             ModalDialog::setAnswerer([](const std::string&) { return 1000; });
             ModalDialog("Question", "", {"OK"}).runModal();
             ModalDialog::setAnswerer(nullptr);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        keys->log.clear();
        send(key(true, SDLK_LEFT, 113));
        send(key(true, SDLK_RSHIFT, 62, KMOD_RSHIFT));
        c.lose();
        EXPECT_EQ(keys->log, (Log{"down 123", "down 60", "up 60", "up 123"}));
        // Nothing is held afterwards: the next press of Shift is a change again.
        keys->log.clear();
        send(key(true, SDLK_RSHIFT, 62, KMOD_RSHIFT));
        send(key(false, SDLK_RSHIFT, 62));
        EXPECT_EQ(keys->log, (Log{"down 60", "up 60"}));
    }
}

TEST_F(ShellInputTest, AModalDialogCancelsAHeldPress) {
    send(button(true, SDL_BUTTON_LEFT, 10, 10));
    ModalDialog::setAnswerer([](const std::string&) { return 1000; });
    EXPECT_EQ(ModalDialog("Question", "", {"OK"}).runModal(), 1000);
    ModalDialog::setAnswerer(nullptr);
    // The release went to the dialog.
    send(button(false, SDL_BUTTON_LEFT, 10, 10));
    EXPECT_EQ(kinds(), (std::vector<std::string>{"began", "cancelled"}));
}

}  // namespace
