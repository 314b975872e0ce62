// A test-only driver of the running program. When VYRDAN_TEST_SCRIPT names a readable file, the
// shell's event pump runs that script once per drawn frame: it sends key and mouse events through
// the X server the window is on (XTEST), so that they take the user's whole path (X key codes,
// focus, pointer), or pushes them as SDL events where there is no such server; it answers modal
// dialogs (the only answers a dialog takes without input; each is printed as
// `dialog "MESSAGE" answered CODE`), writes screenshots and prints lines a test can wait for.
// Without the variable the pump pays one check.
//
// The script, one command a line; blank lines and lines starting with '#' are skipped:
//   frame N           wait until the director has drawn N frames in all
//   scene NAME        wait until a scene of class NAME runs (the running scene or one of its
//                     direct children, e.g. "MainMenu", "EmuScene")
//   wait N            wait N frames
//   key CHORD         press and release a key: an SDL key name ("a", "left", "return", "escape",
//                     "page up", "f1"), modifiers before it joined with '+' ("ctrl+q")
//   hold N CHORD      the same key held down for N frames
//   click X Y         left click at window pixel (X, Y)
//   click tag T       left click at the centre of the first visible node tagged T
//   click text KEY    left click at the centre of the visible label showing the localised text of KEY
//   dialog K          the next modal dialog is answered with its button K (0 is the first); a
//                     dialog that opens while the script has reached this step takes it at once,
//                     also before the first scene runs (the single-instance alert)
//   shot PATH         the window's pixels, as last presented, written to PATH as a PNG
//   print TEXT        TEXT on standard output (a test waits for it)
//   quit              the window is closed, as by the window manager
// A malformed line is reported on standard error with its line number and the script does not
// run; a step that cannot be carried out (no such node, a screenshot not written) is reported the
// same way and the script stops there. The program goes on in both cases. Main thread only.
#pragma once

#include <SDL/SDL.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/GxGeometry.h"

class XTestInput;
namespace g2d {
class GxNode;
}

class ScriptHook {
public:
    static const char* const kEnvironmentVariable;

    // A key and the modifiers held around it.
    struct KeyChord {
        SDLKey sym = SDLK_UNKNOWN;
        SDLMod mod = KMOD_NONE;
    };

    struct Step {
        enum Kind { kFrame, kScene, kWait, kKey, kClickAt, kClickTag, kClickText, kDialog, kShot, kPrint, kQuit };
        Kind kind = kFrame;
        int line = 0;
        int number = 0;  // frame, frames to wait or to hold, tag, button
        int x = 0, y = 0;
        KeyChord chord;
        std::string text;  // scene class, localisation key, path, printed text
    };

    struct Script {
        std::vector<Step> steps;
        int errorLine = 0;  // 0 when every line was understood
        std::string error;
    };

    // Where the engine's design space lies in the window: the view adapter's scales and viewport
    // origin (frame pixels) and the GL view's zoom.
    struct ViewMapping {
        float designHeight = 0;
        float scaleX = 1, scaleY = 1;
        float originX = 0, originY = 0;
        float zoom = 1;
    };

    static Script parse(const std::string& text);
    // "ctrl+shift+a", "left", "page up"; false for a name that is no key.
    static bool parseChord(const std::string& spec, KeyChord* chord);
    // A point of the engine's world (design points, y up) as a window pixel (y down).
    static g2d::GxPoint worldToWindow(const g2d::GxPoint& world, const ViewMapping& mapping);

    // The centre of the node's box as a window pixel.
    static g2d::GxPoint nodeCentreInWindow(g2d::GxNode* node, const ViewMapping& mapping);
    // The first visible node with that tag, depth first below root (root included); null if none.
    static g2d::GxNode* findTagged(g2d::GxNode* root, int tag);

    // The hook of this process when the variable names a readable script; null otherwise (looked
    // up once).
    static ScriptHook* active();
    // Called by the event pump at every pass, before the pending events are read.
    void pass();
    // The return code the script gives the open dialog with that message, or 0 for none (yet).
    // The active hook answers every dialog through this.
    int answerDialog(const std::string& message);

    explicit ScriptHook(Script script);
    ~ScriptHook();

private:
    struct Release {
        KeyChord chord;
        bool mouse = false;
        int x = 0, y = 0;
        unsigned frame = 0;
    };
    // Lets go of every key and button the script holds.
    void releaseAll();
    // Runs the steps due now; false while waiting.
    bool run(const Step& step, unsigned frame);
    void fail(const Step& step, const std::string& reason);
    // False when the key cannot be sent (no key of the X server's keyboard has its symbol).
    bool pushKey(const KeyChord& chord, bool down);
    void pushButton(int x, int y, bool down);
    bool clickNode(const Step& step, g2d::GxNode* node, unsigned frame);
    static bool writeScreenshot(const std::string& path, std::string* reason);

    Script script_;
    size_t next_ = 0;
    bool stopped_ = false;
    bool started_ = false;
    unsigned lastFrame_ = 0;
    unsigned waitUntil_ = 0;
    bool waiting_ = false;
    std::vector<Release> releases_;
    // Return codes of dialog steps carried out, for the dialogs still to open, in order.
    std::deque<int> dialogAnswers_;
    // Keys and clicks go through the X server when SDL's window is on one with XTEST; they are
    // pushed into SDL's queue otherwise.
    std::unique_ptr<XTestInput> xInput_;
};
