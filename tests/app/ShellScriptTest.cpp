// The test script hook without a window: every command line is read into the step it names, a
// line it cannot read is reported by its number, and a click aimed at a node lands on that node
// once the shell's own pointer path has turned the window pixel back into a view point.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "app/ModalDialog.h"
#include "app/ScriptHook.h"
#include "app/ZM_EAGLView.h"
#include "app/ZelmekApp.h"
#include "engine/platform/linux/GxEGLView.h"
#include "engine/platform/linux/GxShellDirector.h"
#include "engine/scene/GxNode.h"
#include "tests/engine/platform/ViewAdapterSupport.h"

namespace {

using Step = ScriptHook::Step;

TEST(ShellScript, EachCommandLineBecomesItsStep) {
    const struct {
        const char* line;
        Step::Kind kind;
        int number, x, y;
        SDLKey sym;
        int mod;
        const char* text;
    } cases[] = {
        {"frame 120", Step::kFrame, 120, 0, 0, SDLK_UNKNOWN, 0, ""},
        {"  wait 30  ", Step::kWait, 30, 0, 0, SDLK_UNKNOWN, 0, ""},
        {"scene MainMenu", Step::kScene, 0, 0, 0, SDLK_UNKNOWN, 0, "MainMenu"},
        {"key a", Step::kKey, 1, 0, 0, SDLK_a, 0, ""},
        {"key ctrl+q", Step::kKey, 1, 0, 0, SDLK_q, KMOD_LCTRL, ""},
        {"key Shift + Ctrl + Page Up", Step::kKey, 1, 0, 0, SDLK_PAGEUP, KMOD_LCTRL | KMOD_LSHIFT, ""},
        {"key return", Step::kKey, 1, 0, 0, SDLK_RETURN, 0, ""},
        {"key +", Step::kKey, 1, 0, 0, SDLK_PLUS, 0, ""},
        {"hold 40 left", Step::kKey, 40, 0, 0, SDLK_LEFT, 0, ""},
        {"hold 5 alt+f4", Step::kKey, 5, 0, 0, SDLK_F4, KMOD_LALT, ""},
        {"click 12 -3", Step::kClickAt, 0, 12, -3, SDLK_UNKNOWN, 0, ""},
        {"click tag 99", Step::kClickTag, 99, 0, 0, SDLK_UNKNOWN, 0, ""},
        {"click text PLAY_BUTTON", Step::kClickText, 0, 0, 0, SDLK_UNKNOWN, 0, "PLAY_BUTTON"},
        {"dialog 2", Step::kDialog, 2, 0, 0, SDLK_UNKNOWN, 0, ""},
        {"shot /tmp/a b.png", Step::kShot, 0, 0, 0, SDLK_UNKNOWN, 0, "/tmp/a b.png"},
        {"print menu ready", Step::kPrint, 0, 0, 0, SDLK_UNKNOWN, 0, "menu ready"},
        {"quit", Step::kQuit, 0, 0, 0, SDLK_UNKNOWN, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const ScriptHook::Script script = ScriptHook::parse(std::string("# header\n\n") + c.line + "\n");
        EXPECT_EQ(script.errorLine, 0) << script.error;
        ASSERT_EQ(script.steps.size(), 1u);
        const Step& s = script.steps[0];
        EXPECT_EQ(s.kind, c.kind);
        EXPECT_EQ(s.line, 3);
        EXPECT_EQ(s.number, c.number);
        EXPECT_EQ(s.x, c.x);
        EXPECT_EQ(s.y, c.y);
        EXPECT_EQ(s.chord.sym, c.sym);
        EXPECT_EQ(int(s.chord.mod), c.mod);
        EXPECT_EQ(s.text, c.text);
    }
}

TEST(ShellScript, AnUnreadableLineIsReportedByItsNumberAndNothingRuns) {
    const struct {
        const char* script;
        int line;
    } cases[] = {
        {"frame\n", 1},
        {"frame 10\nwait ten\n", 2},
        {"# comment\n\nkey pageup\n", 3},
        {"key hyper+a\n", 1},
        {"key ctrl+\n", 1},
        {"key\n", 1},
        {"hold 0 a\n", 1},
        {"hold left\n", 1},
        {"click 10\n", 1},
        {"click tag\n", 1},
        {"click text\n", 1},
        {"dialog 3\n", 1},
        {"dialog -1\n", 1},
        {"shot\n", 1},
        {"scene Main Menu\n", 1},
        {"quit now\n", 1},
        {"frame 1\nfly away\nframe 2\n", 2},
        {"wait 99999999999999999999\n", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const ScriptHook::Script script = ScriptHook::parse(c.script);
        EXPECT_EQ(script.errorLine, c.line);
        EXPECT_FALSE(script.error.empty());
        EXPECT_TRUE(script.steps.empty());
    }
}

// A chord's modifiers are read in one pass over the line: a megabyte of them is read as quickly
// as the line is long (copying the rest of the line at every '+' took seconds), and the chord it
// names is still the one read.
// Without a window to ask in, a dialog answers the button that changes nothing, unless the
// script answers it: a list of answers in the environment answers nothing, and the program says
// nothing about tests.
TEST(ShellScript, DialogsAreAnsweredByTheScriptAlone) {
    setenv("VY_DIALOG_ANSWERS", "1000,1000", 1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(ModalDialog("Question", "", {"Yes", "No"}).runModal(), 1001);
    std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(output.find("test"), std::string::npos) << output;
    unsetenv("VY_DIALOG_ANSWERS");

    // A dialog step answers the next dialog; one waited at answers a dialog that opens before
    // the script has run it.
    ScriptHook hook(ScriptHook::parse("dialog 2\nwait 5\n"));
    ModalDialog::setAnswerer([&hook](const std::string& message) { return hook.answerDialog(message); });
    testing::internal::CaptureStdout();
    EXPECT_EQ(ModalDialog("Question", "", {"Yes", "No", "Later"}).runModal(), 1002);
    EXPECT_EQ(ModalDialog("Again", "", {"Yes", "No"}).runModal(), 1001);
    output = testing::internal::GetCapturedStdout();
    ModalDialog::setAnswerer(nullptr);
    EXPECT_NE(output.find("dialog \"Question\" answered 1002\n"), std::string::npos) << output;
    EXPECT_EQ(output.find("\"Again\" answered"), std::string::npos) << output;
}

TEST(ShellScript, AVeryLongChordIsReadInOnePass) {
    std::string modifiers;
    for (int i = 0; modifiers.size() < (2u << 20); ++i) modifiers += i % 2 ? "shift + " : "ctrl+";
    const auto start = std::chrono::steady_clock::now();
    ScriptHook::KeyChord chord;
    const bool read = ScriptHook::parseChord(modifiers + "page down", &chord);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_TRUE(read);
    EXPECT_EQ(chord.sym, SDLK_PAGEDOWN);
    EXPECT_EQ(int(chord.mod), KMOD_LCTRL | KMOD_LSHIFT);
    EXPECT_FALSE(ScriptHook::parseChord(modifiers + "hyper+a", &chord));
    // A linear read takes milliseconds even under a sanitizer; the quadratic one took minutes.
    EXPECT_LT(seconds, 10.0);
}

g2d::GxEGLView* g_scriptAdapter = nullptr;

g2d::GxNode* node() {
    g2d::GxNode* n = new g2d::GxNode();
    n->init();
    return n;
}

void adopt(g2d::GxNode* parent, g2d::GxNode* child) {
    parent->addChild(child);
    child->release();
}

// A node's click, sent as the window event it becomes, reaches the engine as a touch at the
// node's centre: the mapping is the inverse of the shell's pixel → view-point path, for every
// resolution policy's scales and offsets and a zoomed view.
TEST(ShellScript, AClickAtATaggedNodeTouchesItsCentre) {
    const struct {
        const char* name;
        float frameW, frameH, designW, designH;
        g2d::ResolutionPolicy policy;
        float zoom;
    } cases[] = {
        {"same size", 1024, 640, 1024, 640, g2d::kResolutionLargerScale, 1},
        {"cut on the sides", 1440, 900, 1280, 720, g2d::kResolutionLargerScale, 1},
        {"bordered", 1440, 900, 1280, 720, g2d::kResolutionSmallerScale, 1},
        {"stretched and zoomed", 800, 600, 1024, 768, g2d::kResolutionIndependentScales, 2},
    };
    vytest::FakeTouch::install();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vytest::RecordingTouchDelegate touches;
        g_scriptAdapter = new g2d::GxEGLView();
        g_scriptAdapter->setFrameSize(c.frameW, c.frameH);
        g_scriptAdapter->setDesignResolutionSize(c.designW, c.designH, c.policy);
        g_scriptAdapter->setTouchDelegate(&touches);
        g2d::GxShellDirector::Calls calls = g2d::GxShellDirector::defaults();
        calls.openGLView = []() -> g2d::GxEGLViewProtocol* { return g_scriptAdapter; };
        g2d::GxShellDirector::setCalls(calls);
        ZM_EAGLView view;
        view.initWithFrame(g2d::GxRect(0, 0, c.frameW * c.zoom, c.frameH * c.zoom));
        view.setFrameZoomFactor(c.zoom);

        // A scaled parent away from the origin; a hidden node with the same tag comes first.
        g2d::GxNode* root = node();
        g2d::GxNode* parent = node();
        parent->setPosition(300, 200);
        parent->setScale(0.5f);
        adopt(root, parent);
        g2d::GxNode* hidden = node();
        hidden->setTag(7);
        hidden->setVisible(false);
        adopt(parent, hidden);
        g2d::GxNode* target = node();
        target->setTag(7);
        target->setContentSize(g2d::GxSize(80, 40));
        target->setAnchorPoint(g2d::GxPoint(0.5f, 0.5f));
        target->setPosition(100, 60);
        adopt(parent, target);
        ASSERT_EQ(ScriptHook::findTagged(root, 7), target);
        EXPECT_EQ(ScriptHook::findTagged(root, 8), nullptr);

        ScriptHook::ViewMapping mapping;
        mapping.designHeight = g_scriptAdapter->getDesignResolutionSize().height;
        mapping.scaleX = g_scriptAdapter->getScaleX();
        mapping.scaleY = g_scriptAdapter->getScaleY();
        mapping.originX = g_scriptAdapter->getViewPortRect().origin.x;
        mapping.originY = g_scriptAdapter->getViewPortRect().origin.y;
        mapping.zoom = c.zoom;
        const g2d::GxPoint at = ScriptHook::nodeCentreInWindow(target, mapping);
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.type = e.type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = SDL_PRESSED;
        e.button.x = Uint16(at.x + 0.5f);
        e.button.y = Uint16(at.y + 0.5f);
        ZelmekApp::sendEvent(e);

        // The centre in world space: the parent's origin plus half the target's placement.
        const float worldX = 300 + 0.5f * 100, worldY = 200 + 0.5f * 60;
        ASSERT_EQ(touches.deliveries.size(), 1u);
        const float tolerance = 1.0f / std::min(mapping.scaleX, mapping.scaleY) / c.zoom + 0.01f;
        EXPECT_NEAR(touches.deliveries[0].xs[0], worldX, tolerance);
        EXPECT_NEAR(touches.deliveries[0].ys[0], c.designH - worldY, tolerance);

        root->release();
        view.cancelTouches();
        g2d::GxShellDirector::setCalls(g2d::GxShellDirector::defaults());
        delete g_scriptAdapter;
        g_scriptAdapter = nullptr;
    }
}

}  // namespace
