// Keys typed through the X server (XTEST), as a user's keyboard types them, reach the shell's
// keyboard delegates under the codes the bindings keep: the X key code, SDL's symbol, the shell's
// translation and the modifier-change rule all on the way. Every right-hand modifier has its own
// right-hand code, never its left-hand twin's; the arrows have theirs.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/ProgramRun.h"
#include "tests/app/XClient.h"
#include "tests/app/XvfbRun.h"
#include "tests/support/TestSupport.h"

namespace vytest {
namespace {

// One connection that types through XTEST.
class XTestKeyboard {
public:
    explicit XTestKeyboard(const std::string& display) : d_(XOpenDisplay(display.c_str())) {}
    ~XTestKeyboard() {
        if (d_) XCloseDisplay(d_);
    }
    XTestKeyboard(const XTestKeyboard&) = delete;
    XTestKeyboard& operator=(const XTestKeyboard&) = delete;

    bool ready() {
        int a = 0, b = 0, c = 0, e = 0;
        return d_ && XTestQueryExtension(d_, &a, &b, &c, &e);
    }
    void focus(Window w) {
        XSetInputFocus(d_, w, RevertToParent, CurrentTime);
        XSync(d_, False);
    }
    // A press and a release of the key with that symbol; false when the keyboard has none.
    bool type(KeySym sym) {
        const KeyCode code = XKeysymToKeycode(d_, sym);
        if (!code) return false;
        XTestFakeKeyEvent(d_, code, True, CurrentTime);
        XTestFakeKeyEvent(d_, code, False, CurrentTime);
        XSync(d_, False);
        return true;
    }

private:
    Display* d_;
};

// The delegates' lines of the stand-in's output, in order.
std::vector<std::string> keyLines(const std::string& out) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < out.size();) {
        size_t end = out.find('\n', at);
        if (end == std::string::npos) end = out.size();
        const std::string line = out.substr(at, end - at);
        if (line.rfind("keyDown ", 0) == 0 || line.rfind("keyUp ", 0) == 0) lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

TEST(XKeyInput, ModifiersAndArrowsTypedThroughTheServerKeepTheirOwnCodes) {
    XvfbServer x("1024x768x24");
    ASSERT_TRUE(x.running()) << x.error();
    TempDir dir;
    const std::string stop = dir.file("stop");
    ProgramRun program(x.env() + "VY_SHELL_STOP_FILE='" + stop + "' SDL_AUDIODRIVER=dummy exec '" SHELL_STANDIN "'",
                       dir.file("out.txt"));
    ASSERT_TRUE(program.waitForOutput("running")) << program.output();

    XClient client(x.name());
    XTestKeyboard keyboard(x.name());
    ASSERT_TRUE(client.connected());
    ASSERT_TRUE(keyboard.ready()) << "the server has no XTEST";
    const Window window = client.titled("Vyrdan Annals");
    ASSERT_NE(window, 0u);
    keyboard.focus(window);

    // Ctrl plays Command, Super plays Control, Alt (and the level-three shift that stands for a
    // right Alt on many layouts) plays Option.
    const struct {
        const char* name;
        KeySym sym;
        int code;
    } keys[] = {
        {"Right Shift", XK_Shift_R, 60},    {"Left Shift", XK_Shift_L, 56},   {"Right Ctrl", XK_Control_R, 54},
        {"Left Ctrl", XK_Control_L, 55},    {"Right Alt", XK_Alt_R, 61},      {"Left Alt", XK_Alt_L, 58},
        {"Right Super", XK_Super_R, 62},    {"Left Super", XK_Super_L, 59},   {"AltGr", XK_ISO_Level3_Shift, 61},
        {"Left", XK_Left, 123},             {"Right", XK_Right, 124},         {"Down", XK_Down, 125},
        {"Up", XK_Up, 126},
    };
    std::vector<std::string> expected;
    for (const auto& k : keys) {
        SCOPED_TRACE(k.name);
        ASSERT_TRUE(keyboard.type(k.sym)) << "no key for it on the server's keyboard";
        expected.push_back("keyDown " + std::to_string(k.code));
        expected.push_back("keyUp " + std::to_string(k.code));
        // One key at a time: each press and release is seen before the next key goes. A key that
        // reaches no delegate at all is given up on after two minutes, far more than any machine takes.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        ASSERT_TRUE(program.waitFor([&] {
            return keyLines(program.output()).size() >= expected.size() || std::chrono::steady_clock::now() > deadline;
        }));
        ASSERT_GE(keyLines(program.output()).size(), expected.size()) << program.output();
    }
    writeFile(stop, "", 0);
    program.wait();
    EXPECT_EQ(keyLines(program.output()), expected) << program.output();
}

}  // namespace
}  // namespace vytest
