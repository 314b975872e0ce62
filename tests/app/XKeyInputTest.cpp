// Keys typed through the X server (XTEST), as a user's keyboard types them, reach the shell's
// keyboard delegates under the codes the bindings keep: the X key code, SDL's symbol, the shell's
// translation and the modifier-change rule all on the way. Every right-hand modifier has its own
// right-hand code, never its left-hand twin's, and is pressed and released on its own while its
// twin is held; the arrows have their codes.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>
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
    // A press or a release of the key with that symbol; false when the keyboard has none.
    bool key(KeySym sym, bool down) {
        const KeyCode code = XKeysymToKeycode(d_, sym);
        if (!code) return false;
        XTestFakeKeyEvent(d_, code, down ? True : False, CurrentTime);
        XSync(d_, False);
        return true;
    }
    bool type(KeySym sym) { return key(sym, true) && key(sym, false); }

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

// The stand-in in a virtual X server, its window holding the keyboard that XTEST types on.
class XKeyInput : public ::testing::Test {
protected:
    void SetUp() override {
        x_ = std::make_unique<XvfbServer>("1024x768x24");
        ASSERT_TRUE(x_->running()) << x_->error();
        program_ = std::make_unique<ProgramRun>(
            x_->env() + "VY_SHELL_STOP_FILE='" + stop_ + "' SDL_AUDIODRIVER=dummy exec '" SHELL_STANDIN "'",
            dir_.file("out.txt"));
        ASSERT_TRUE(program_->waitForOutput("running")) << program_->output();
        client_ = std::make_unique<XClient>(x_->name());
        keyboard_ = std::make_unique<XTestKeyboard>(x_->name());
        ASSERT_TRUE(client_->connected());
        ASSERT_TRUE(keyboard_->ready()) << "the server has no XTEST";
        const Window window = client_->titled("Vyrdan Annals");
        ASSERT_NE(window, 0u);
        keyboard_->focus(window);
    }
    // Ends the stand-in the ordinary way; its output is complete afterwards.
    void finish() {
        writeFile(stop_, "", 0);
        program_->wait();
    }

    TempDir dir_;
    const std::string stop_ = dir_.file("stop");
    std::unique_ptr<XvfbServer> x_;
    std::unique_ptr<ProgramRun> program_;
    std::unique_ptr<XClient> client_;
    std::unique_ptr<XTestKeyboard> keyboard_;
};

TEST_F(XKeyInput, ModifiersAndArrowsTypedThroughTheServerKeepTheirOwnCodes) {
    ProgramRun& program = *program_;
    XTestKeyboard& keyboard = *keyboard_;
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
    finish();
    EXPECT_EQ(keyLines(program.output()), expected) << program.output();
}

TEST_F(XKeyInput, EachShiftKeyIsPressedAndReleasedOnItsOwn) {
    // Right Shift (60) is player 1's button B, Left Shift is 56: every press of button B comes
    // with its release. Each sequence ends with a tap of "a" (0), whose release shows that the
    // sequence's lines are all printed.
    const struct {
        const char* name;
        std::vector<std::pair<KeySym, bool>> presses;
        std::vector<std::string> lines;
    } cases[] = {
        {"Left Shift held, Right Shift tapped",
         {{XK_Shift_L, true}, {XK_Shift_R, true}, {XK_Shift_R, false}, {XK_Shift_L, false}},
         {"keyDown 56", "keyDown 60", "keyUp 60", "keyUp 56"}},
        {"Right down, Left down, Right up, Left up, Right tapped",
         {{XK_Shift_R, true}, {XK_Shift_L, true}, {XK_Shift_R, false}, {XK_Shift_L, false}, {XK_Shift_R, true},
          {XK_Shift_R, false}},
         {"keyDown 60", "keyDown 56", "keyUp 60", "keyUp 56", "keyDown 60", "keyUp 60"}},
    };
    size_t seen = 0;
    int marks = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [sym, down] : c.presses) ASSERT_TRUE(keyboard_->key(sym, down));
        ASSERT_TRUE(keyboard_->type(XK_a));
        ASSERT_TRUE(program_->waitForOutput("keyUp 0\n", ++marks)) << program_->output();
        const std::vector<std::string> lines = keyLines(program_->output());
        std::vector<std::string> expected = c.lines;
        expected.insert(expected.end(), {"keyDown 0", "keyUp 0"});
        EXPECT_EQ(std::vector<std::string>(lines.begin() + long(seen), lines.end()), expected);
        seen = lines.size();
    }
    finish();
}

}  // namespace
}  // namespace vytest
