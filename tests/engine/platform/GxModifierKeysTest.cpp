// Modifier keys from SDL key events to the keyboard delegates: the key translation and the GL
// view's modifier changes together. The two keys of a pair (Shift, Ctrl, Alt, Super) share one
// modifier flag, yet each is pressed and released on its own, under its own code, in any order.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/GxObject.h"
#include "engine/input/GxKeyboardDelegate.h"
#include "engine/input/GxKeyboardDispatcher.h"
#include "engine/platform/linux/EAGLView.h"
#include "engine/platform/linux/GxKeyCodes.h"
#include "engine/platform/linux/GxShellDirector.h"
#include "tests/engine/platform/ViewAdapterSupport.h"

namespace {

using Log = std::vector<std::string>;

using Keys = vytest::KeyLog;

g2d::GxKeyboardDispatcher* g_keyboard = nullptr;

// One key of a pair: its SDL symbol, the bit SDL's modifier state keeps for it (none for Super)
// and the virtual key code it reaches the delegates with.
struct Side {
    SDLKey sym;
    int mod;
    int code;
};

class ModifierKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_keyboard = new g2d::GxKeyboardDispatcher();
        keys = new Keys();
        g_keyboard->addDelegate(keys);
        g2d::GxShellDirector::Calls calls = g2d::GxShellDirector::defaults();
        calls.keyboardDispatcher = [] { return g_keyboard; };
        g2d::GxShellDirector::setCalls(calls);
    }
    void TearDown() override {
        g2d::GxShellDirector::setCalls(g2d::GxShellDirector::defaults());
        g_keyboard->release();
        g_keyboard = nullptr;
        keys->release();
    }
    // A press or release as SDL reports it (its modifier state includes a key on its press and
    // leaves it out on its release), translated and handed to the view as the shell does.
    void key(const Side& side, bool down) {
        mod_ = down ? (mod_ | side.mod) : (mod_ & ~side.mod);
        SDL_KeyboardEvent e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.keysym.sym = side.sym;
        e.keysym.mod = SDLMod(mod_);
        const g2d::GxKeyEvent event = translator_.translate(e);
        ASSERT_EQ(event.kind, g2d::GxKeyEvent::kFlagsChanged);
        view_.flagsChanged(uint16_t(event.keyCode), event.flags);
    }

    Keys* keys = nullptr;

private:
    g2d::GxKeyTranslator translator_;
    g2d::EAGLView view_;
    int mod_ = 0;
};

TEST_F(ModifierKeysTest, EachKeyOfAPairIsPressedAndReleasedOnItsOwn) {
    // Ctrl plays Command, Super plays Control, Alt plays Option.
    const struct {
        const char* name;
        Side left, right;
    } pairs[] = {
        {"Shift", {SDLK_LSHIFT, KMOD_LSHIFT, 56}, {SDLK_RSHIFT, KMOD_RSHIFT, 60}},
        {"Ctrl", {SDLK_LCTRL, KMOD_LCTRL, 55}, {SDLK_RCTRL, KMOD_RCTRL, 54}},
        {"Alt", {SDLK_LALT, KMOD_LALT, 58}, {SDLK_RALT, KMOD_RALT, 61}},
        {"Super", {SDLK_LSUPER, 0, 59}, {SDLK_RSUPER, 0, 62}},
    };
    // "L+" presses the left key, "R-" releases the right one; "dL" is a key-down of the left key's
    // code, "uR" a key-up of the right one's.
    const struct {
        const char* name;
        const char* presses;
        const char* delivered;
    } sequences[] = {
        {"left held, right tapped", "L+ R+ R- L-", "dL dR uR uL"},
        {"right held, left tapped", "R+ L+ L- R-", "dR dL uL uR"},
        {"right down, left down, right up, left up, right tapped", "R+ L+ R- L- R+ R-", "dR dL uR uL dR uR"},
        {"left held, right tapped twice", "L+ R+ R- R+ R- L-", "dL dR uR dR uR uL"},
        {"a held key pressed again", "L+ L+ L-", "dL uL"},
    };
    for (const auto& pair : pairs) {
        for (const auto& sequence : sequences) {
            SCOPED_TRACE(std::string(pair.name) + ": " + sequence.name);
            keys->log.clear();
            std::istringstream presses(sequence.presses);
            for (std::string step; presses >> step;) key(step[0] == 'L' ? pair.left : pair.right, step[1] == '+');
            Log expected;
            std::istringstream delivered(sequence.delivered);
            for (std::string step; delivered >> step;)
                expected.push_back(std::string(step[0] == 'd' ? "down " : "up ") +
                                   std::to_string(step[1] == 'L' ? pair.left.code : pair.right.code));
            EXPECT_EQ(keys->log, expected);
        }
    }
}

}  // namespace
