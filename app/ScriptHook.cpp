/*
 * Reads a test script named by an environment variable and plays it against the running game one
 * drawn frame at a time. pass() is called per frame: it releases keys and buttons whose hold has
 * run out, then runs steps in order until one must wait. Input goes through XTest when it opens,
 * else as pushed SDL events; node clicks are found in the visible scene tree and mapped from world
 * to window pixels. Dialog steps queue answers that ModalDialog's answerer hook hands out, since
 * no frames pass while a dialog is up. A parse error or a failed step stops the script for good.
 */
#include "app/ScriptHook.h"

#include <cxxabi.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <typeinfo>

#include "app/ModalDialog.h"
#include "app/PlatformServices.h"
#include "app/XTestInput.h"
#include "engine/base/GxArray.h"
#include "engine/director/GxDirector.h"
#include "engine/label_nodes/GxLabelProtocol.h"
#include "engine/platform/GxEGLViewProtocol.h"
#include "engine/platform/linux/EAGLView.h"
#include "engine/platform/linux/GxDirectorCaller.h"
#include "engine/platform/linux/GxShellDirector.h"
#include "engine/platform/linux/GxWindow.h"
#include "engine/renderer/GxGL.h"
#include "engine/scene/GxNode.h"
#include "engine/scene/GxScene.h"

namespace {


struct HookKeyName {
    const char* name;
    SDLKey sym;
};

// The SDL names of the keys that are not a single printable character.
const HookKeyName kHookKeyNames[] = {
    {"up", SDLK_UP},           {"down", SDLK_DOWN},          {"left", SDLK_LEFT},       {"right", SDLK_RIGHT},
    {"return", SDLK_RETURN},   {"escape", SDLK_ESCAPE},      {"space", SDLK_SPACE},     {"tab", SDLK_TAB},
    {"backspace", SDLK_BACKSPACE}, {"delete", SDLK_DELETE},  {"insert", SDLK_INSERT},   {"home", SDLK_HOME},
    {"end", SDLK_END},         {"page up", SDLK_PAGEUP},     {"page down", SDLK_PAGEDOWN},
    {"enter", SDLK_KP_ENTER},  {"left shift", SDLK_LSHIFT},  {"right shift", SDLK_RSHIFT},
    {"left ctrl", SDLK_LCTRL}, {"right ctrl", SDLK_RCTRL},   {"left alt", SDLK_LALT},   {"right alt", SDLK_RALT},
    {"left super", SDLK_LSUPER}, {"right super", SDLK_RSUPER},
    {"f1", SDLK_F1},   {"f2", SDLK_F2},   {"f3", SDLK_F3},   {"f4", SDLK_F4},   {"f5", SDLK_F5},
    {"f6", SDLK_F6},   {"f7", SDLK_F7},   {"f8", SDLK_F8},   {"f9", SDLK_F9},   {"f10", SDLK_F10},
    {"f11", SDLK_F11}, {"f12", SDLK_F12}, {"f13", SDLK_F13}, {"f14", SDLK_F14}, {"f15", SDLK_F15},
};

// A chord modifier: the key pressed for it and the SDL modifier bit it adds to the chord.
struct HookModifier {
    const char* name;
    SDLKey sym;
    SDLMod mod;
};

// Modifiers of a chord: the left-hand key is pressed around the chord's key.
const HookModifier kHookModifiers[] = {
    {"ctrl", SDLK_LCTRL, KMOD_LCTRL},
    {"shift", SDLK_LSHIFT, KMOD_LSHIFT},
    {"alt", SDLK_LALT, KMOD_LALT},
    {"super", SDLK_LSUPER, KMOD_NONE},
};

// Strips spaces, tabs and carriage returns at both ends; an all-blank string gives an empty one.
std::string trimmed(const std::string& s) {
    const size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) return std::string();
    const size_t last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

// ASCII-only lower-casing, independent of the locale.
std::string lowered(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

// A whole non-negative decimal number, no larger than a million million frames can reach.
bool parseCount(const std::string& text, int* out) {
    // At most nine digits keeps atoi within int: the largest accepted, 999999999, is below 2^31.
    // No sign, no spaces and no empty text are accepted.
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    *out = std::atoi(text.c_str());
    return true;
}

// A leading '-' followed by a count; '-' alone or '--5' fails because the rest must be all digits.
bool parseSignedInt(const std::string& text, int* out) {
    if (!text.empty() && text[0] == '-') {
        if (!parseCount(text.substr(1), out)) return false;
        *out = -*out;
        return true;
    }
    return parseCount(text, out);
}

// The command word and the rest of the line.
void splitWord(const std::string& line, std::string* word, std::string* rest) {
    // With no space or tab the whole line is the word and the rest is empty; the rest is trimmed,
    // so extra blanks between words don't count.
    const size_t space = line.find_first_of(" \t");
    *word = line.substr(0, space);
    *rest = space == std::string::npos ? std::string() : trimmed(line.substr(space));
}

std::string className(g2d::GxNode* node) {
    // The dynamic type's name, demangled through the C++ ABI when that succeeds, else the raw
    // mangled name; the demangled buffer is released with free.
    const char* mangled = typeid(*node).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    // Only the last name part is kept, so a script names GxScene, not g2d::GxScene.
    const size_t colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

g2d::GxNode* runningScene() {
    // The director is made by the launch hook; before its frame timer exists there is none to ask.
    if (!g2d::GxDirectorCaller::existingDirectorCaller()) return nullptr;
    return g2d::GxDirector::sharedDirector()->getRunningScene();
}

// Matches the running scene itself or one of its direct children by class name; grandchildren are
// not looked at.
bool sceneRuns(const std::string& name) {
    g2d::GxNode* scene = runningScene();
    if (!scene) return false;
    if (className(scene) == name) return true;
    g2d::GxArray* children = scene->getChildren();
    for (uint32_t i = 0; children && i < children->count(); ++i)
        if (auto* child = dynamic_cast<g2d::GxNode*>(children->objectAtIndex(i)))
            if (className(child) == name) return true;
    return false;
}

// Depth first over the visible part of the tree.
template <typename Match>
g2d::GxNode* findNode(g2d::GxNode* node, const Match& match) {
    // An invisible node hides its whole subtree; a child that is not a GxNode arrives here as null
    // from the cast and is skipped.
    if (!node || !node->isVisible()) return nullptr;
    if (match(node)) return node;
    g2d::GxArray* children = node->getChildren();
    for (uint32_t i = 0; children && i < children->count(); ++i)
        if (g2d::GxNode* found = findNode(dynamic_cast<g2d::GxNode*>(children->objectAtIndex(i)), match)) return found;
    return nullptr;
}

// Gathers the GL view's design height, scale and viewport origin, plus the window zoom, for
// worldToWindow. Returns false before the GL view adapter exists; the zoom is 1 when there is no
// EAGLView.
bool currentMapping(ScriptHook::ViewMapping* mapping) {
    g2d::GxEGLViewProtocol* adapter = g2d::GxShellDirector::openGLView();
    if (!adapter) return false;
    mapping->designHeight = adapter->getDesignResolutionSize().height;
    mapping->scaleX = adapter->getScaleX();
    mapping->scaleY = adapter->getScaleY();
    mapping->originX = adapter->getViewPortRect().origin.x;
    mapping->originY = adapter->getViewPortRect().origin.y;
    g2d::EAGLView* view = g2d::EAGLView::sharedEGLView();
    mapping->zoom = view ? view->getFrameZoomFactor() : 1.0f;
    return true;
}

}  // namespace

const char* const ScriptHook::kEnvironmentVariable = "VYRDAN_TEST_SCRIPT";

ScriptHook::ScriptHook(Script script) : script_(std::move(script)) {}

ScriptHook::~ScriptHook() = default;

bool ScriptHook::parseChord(const std::string& spec, KeyChord* chord) {
    // Starts from an empty chord; *chord is written only on success, so a failed parse leaves the
    // caller's chord untouched.
    KeyChord out;
    const std::string text = lowered(trimmed(spec));
    // Modifiers come first, each followed by '+'; what is left is the key's name. Scanned by
    // index: a long line costs its length, not its length for every '+'.
    size_t begin = 0;
    for (;;) {
        const size_t plus = text.find('+', begin);
        // Stops at a '+' that cannot end a modifier: none left, one right at the start of what
        // remains, or one in the last place. So "ctrl++" is Ctrl with the '+' key, while "ctrl+"
        // fails because "ctrl+" is then taken as the key's name.
        if (plus == std::string::npos || plus == begin || plus + 1 == text.size()) break;
        const std::string name = trimmed(text.substr(begin, plus - begin));
        bool known = false;
        for (const HookModifier& m : kHookModifiers)
            if (name == m.name) {
                out.mod = SDLMod(out.mod | m.mod);
                known = true;
            }
        // Any unknown modifier rejects the whole chord.
        if (!known) return false;
        // Blanks after a '+' are skipped, so "ctrl + a" reads as Ctrl with a.
        begin = text.find_first_not_of(" \t\r", plus + 1);
        if (begin == std::string::npos) begin = text.size();
    }
    const std::string rest = text.substr(begin);
    // One printable non-space character names its own key; the text was lowered, so "A" means the
    // a key, and Shift must be given as a modifier.
    if (rest.size() == 1 && rest[0] > ' ' && rest[0] < 0x7F) {
        out.sym = SDLKey(rest[0]);  // SDL's printable keys are their own (lower-case) character
    } else {
        for (const HookKeyName& k : kHookKeyNames)
            if (rest == k.name) out.sym = k.sym;
        if (out.sym == SDLK_UNKNOWN) return false;
    }
    *chord = out;
    return true;
}

ScriptHook::Script ScriptHook::parse(const std::string& text) {
    // Parses the whole text into steps; the first unreadable line returns no steps, with that
    // line's number and text in the error, so a script runs wholly or not at all.
    Script script;
    std::istringstream lines(text);
    std::string raw;
    int lineNumber = 0;
    while (std::getline(lines, raw)) {
        ++lineNumber;
        const std::string line = trimmed(raw);
        // Blank lines and lines starting with '#' are skipped, but they still count towards the
        // line numbers.
        if (line.empty() || line[0] == '#') continue;
        std::string word, rest;
        splitWord(line, &word, &rest);
        Step step;
        step.line = lineNumber;
        bool ok = false;
        std::string arg, tail;
        if (word == "frame" || word == "wait") {
            step.kind = word == "frame" ? Step::kFrame : Step::kWait;
            ok = parseCount(rest, &step.number);
        } else if (word == "scene") {
            step.kind = Step::kScene;
            step.text = rest;
            ok = !rest.empty() && rest.find_first_of(" \t") == std::string::npos;
        } else if (word == "key") {
            step.kind = Step::kKey;
            // A key step holds the chord for one frame; hold supplies the frame count, which must
            // be at least 1.
            step.number = 1;
            ok = parseChord(rest, &step.chord);
        } else if (word == "hold") {
            step.kind = Step::kKey;
            splitWord(rest, &arg, &tail);
            // For example, "hold 5 ctrl+s" holds Ctrl+S for 5 frames.
            ok = parseCount(arg, &step.number) && step.number > 0 && parseChord(tail, &step.chord);
        } else if (word == "click") {
            splitWord(rest, &arg, &tail);
            // The second word picks the form: "click tag 7", "click text" followed by a
            // string-table key, or else "click x y" with pixel coordinates.
            if (arg == "tag") {
                step.kind = Step::kClickTag;
                ok = parseSignedInt(tail, &step.number);
            } else if (arg == "text") {
                step.kind = Step::kClickText;
                step.text = tail;
                ok = !tail.empty();
            } else {
                step.kind = Step::kClickAt;
                ok = parseSignedInt(arg, &step.x) && parseSignedInt(tail, &step.y);
            }
        } else if (word == "dialog") {
            step.kind = Step::kDialog;
            // 0 to 2 name the first to third button, answered as 1000 to 1002.
            ok = parseCount(rest, &step.number) && step.number <= 2;
        } else if (word == "shot") {
            step.kind = Step::kShot;
            step.text = rest;
            ok = !rest.empty();
        } else if (word == "print") {
            step.kind = Step::kPrint;
            step.text = rest;
            // print accepts an empty rest and prints an empty line.
            ok = true;
        } else if (word == "quit") {
            step.kind = Step::kQuit;
            ok = rest.empty();
        }
        // An unknown command word leaves ok false, so it fails the parse just as a bad argument
        // does.
        if (!ok) {
            script.errorLine = lineNumber;
            script.error = "cannot read \"" + line + "\"";
            script.steps.clear();
            return script;
        }
        script.steps.push_back(step);
    }
    return script;
}

g2d::GxPoint ScriptHook::worldToWindow(const g2d::GxPoint& world, const ViewMapping& m) {
    // World y grows upwards from the bottom of the design space; the window's downwards from its top.
    const float viewX = world.x;
    // Example: design height 640, world (100, 40), scale 1.5, origin (0, 20) and zoom 1 give view
    // (100, 600) and window (150, 920).
    const float viewY = m.designHeight - world.y;
    return g2d::GxPoint((viewX * m.scaleX + m.originX) * m.zoom, (viewY * m.scaleY + m.originY) * m.zoom);
}

g2d::GxPoint ScriptHook::nodeCentreInWindow(g2d::GxNode* node, const ViewMapping& mapping) {
    const g2d::GxSize size = node->getContentSize();
    // The centre of the content box in the node's own space, converted to world space through its
    // parents before the view mapping is applied.
    return worldToWindow(node->convertToWorldSpace(g2d::GxPoint(size.width / 2, size.height / 2)), mapping);
}

g2d::GxNode* ScriptHook::findTagged(g2d::GxNode* root, int tag) {
    // The first visible node with that tag, depth first from the root; null when the root is null
    // or nothing matches.
    return findNode(root, [tag](g2d::GxNode* n) { return n->getTag() == tag; });
}

ScriptHook* ScriptHook::active() {
    // Built once, on the first call, from the script file; every later call, the atexit handler's
    // included, returns that same pointer or null.
    static ScriptHook* const hook = []() -> ScriptHook* {
        const char* path = std::getenv(kEnvironmentVariable);
        // An unset or empty variable means no hook and no message.
        if (!path || !*path) return nullptr;
        std::ifstream file(path, std::ios::binary);
        if (!file) {
            std::fprintf(stderr, "test script %s cannot be read\n", path);
            return nullptr;
        }
        std::stringstream text;
        text << file.rdbuf();
        Script script = parse(text.str());
        // A parse error leaves the game running without a hook; only the message reports it.
        if (script.errorLine) {
            std::fprintf(stderr, "test script %s line %d: %s; the script does not run\n", path, script.errorLine,
                         script.error.c_str());
            return nullptr;
        }
        ScriptHook* made = new ScriptHook(std::move(script));
        // The answerer is installed only for a script that parsed, so without one, dialogs wait
        // for the user.
        ModalDialog::setAnswerer([made](const std::string& message) { return made->answerDialog(message); });
        // Keys and buttons still down when the program ends (a quit key ends it before its release
        // is due) would stay down in the X server, for the next program and the user.
        std::atexit([] {
            if (ScriptHook* h = active()) h->releaseAll();
        });
        return made;
    }();
    return hook;
}

void ScriptHook::releaseAll() {
    // Lifts everything still held, whatever its due frame, and syncs so the X server sees the
    // releases.
    for (const Release& r : releases_) {
        if (r.mouse)
            pushButton(r.x, r.y, false);
        else
            pushKey(r.chord, false);
    }
    releases_.clear();
    if (xInput_) xInput_->sync();
}

void ScriptHook::fail(const Step& step, const std::string& reason) {
    // stopped_ is never cleared: after this, neither pass() nor answerDialog runs another step.
    std::fprintf(stderr, "test script line %d: %s; the script stops\n", step.line, reason.c_str());
    stopped_ = true;
}

bool ScriptHook::pushKey(const KeyChord& chord, bool down) {
    if (xInput_) {
        // Through the X server: modifiers are keys of their own, held around the chord's key.
        bool sent = true;
        // Each key call is made even after an earlier one failed, because the call stands left of
        // &&; the result reports any failure while the other keys still go out.
        if (down)
            for (const HookModifier& m : kHookModifiers)
                if (chord.mod & m.mod) sent = xInput_->key(m.sym, true) && sent;
        sent = xInput_->key(chord.sym, down) && sent;
        if (!down)
            for (const HookModifier& m : kHookModifiers)
                if (chord.mod & m.mod) sent = xInput_->key(m.sym, false) && sent;
        return sent;
    }
    SDL_Event e;
    // Zeroed so that every field not set here, unicode included, reads as 0.
    std::memset(&e, 0, sizeof e);
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    // Modifiers go down before the key and come up after it.
    if (down)
        for (const HookModifier& m : kHookModifiers)
            if ((chord.mod & m.mod) && m.mod != KMOD_NONE) {
                e.key.keysym.sym = m.sym;
                // Each modifier's down event already carries the whole chord's modifier state.
                e.key.keysym.mod = chord.mod;
                SDL_PushEvent(&e);
            }
    e.key.keysym.sym = chord.sym;
    e.key.keysym.mod = chord.mod;
    // Text is attached only to presses of ASCII keys without Ctrl or Alt. Shift upper-cases
    // letters only, so shift+a types 'A' but shift+1 types '1'.
    if (down && chord.sym < 0x80 && !(chord.mod & (KMOD_CTRL | KMOD_ALT))) {
        Uint16 c = Uint16(chord.sym);
        if ((chord.mod & KMOD_SHIFT) && c >= 'a' && c <= 'z') c = Uint16(c - 'a' + 'A');
        e.key.keysym.unicode = c;
    }
    SDL_PushEvent(&e);
    if (!down)
        for (const HookModifier& m : kHookModifiers)
            if ((chord.mod & m.mod) && m.mod != KMOD_NONE) {
                e.key.keysym.sym = m.sym;
                // Released modifiers report no modifier state and no text.
                e.key.keysym.mod = KMOD_NONE;
                e.key.keysym.unicode = 0;
                SDL_PushEvent(&e);
            }
    // Pushed SDL events always count as sent.
    return true;
}

void ScriptHook::pushButton(int x, int y, bool down) {
    if (xInput_) {
        xInput_->button(x, y, down);
        return;
    }
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    if (down) {
        // A motion event to the point comes first, so the press lands where the pointer is; the
        // release has no motion before it.
        e.type = SDL_MOUSEMOTION;
        e.motion.x = Uint16(x);
        e.motion.y = Uint16(y);
        SDL_PushEvent(&e);
        std::memset(&e, 0, sizeof e);
    }
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = Uint16(x);
    e.button.y = Uint16(y);
    SDL_PushEvent(&e);
}

// Presses at the node's centre now and queues the release for the next frame; a missing node or GL
// view fails the step.
bool ScriptHook::clickNode(const Step& step, g2d::GxNode* node, unsigned frame) {
    ViewMapping mapping;
    if (!node || !currentMapping(&mapping)) {
        fail(step, "nothing to click");
        return false;
    }
    const g2d::GxPoint at = nodeCentreInWindow(node, mapping);
    const int x = int(at.x), y = int(at.y);
    pushButton(x, y, true);
    Release r;
    r.mouse = true;
    r.x = x;
    r.y = y;
    r.frame = frame + 1;
    releases_.push_back(r);
    return true;
}

bool ScriptHook::writeScreenshot(const std::string& path, std::string* reason) {
    g2d::GxWindow* window = g2d::GxWindow::sharedWindow();
    g2d::EAGLView* view = g2d::EAGLView::sharedEGLView();
    if (!window || !window->hasGLContext() || !view) {
        *reason = "no window to read";
        return false;
    }
    const int w = window->width(), h = window->height();
    std::vector<unsigned char> pixels(size_t(w) * h * 3);
    // The context is locked only for the read; the PNG is written after unlocking.
    view->lockOpenGLContext();
    GLint readBuffer = 0, packAlignment = 4;
    glGetIntegerv(GL_READ_BUFFER, &readBuffer);
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    // Mesa's software buffers keep the back buffer's pixels through a swap: between two ticks it
    // holds the frame last presented, where reading the front gives nothing under Xvfb.
    glReadBuffer(GL_BACK);
    // With alignment 1 each row is exactly w*3 bytes, which the stride below assumes; the old
    // alignment and read buffer are put back after the read.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    glReadBuffer(GLenum(readBuffer));
    view->unlockOpenGLContext();
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(w);
    image.height = png_uint_32(h);
    image.format = PNG_FORMAT_RGB;
    // GL's rows run bottom up: a negative stride writes them top row first.
    const png_int_32 stride = -png_int_32(w * 3);
    // On failure libpng fills image.message, which goes into the reason.
    if (!png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), stride, nullptr)) {
        *reason = std::string("cannot write ") + path + ": " + image.message;
        return false;
    }
    return true;
}

// Returns true when the step is done and the next may run in this same pass, false to try it again
// next frame or, after fail(), to stop.
bool ScriptHook::run(const Step& step, unsigned frame) {
    switch (step.kind) {
        case Step::kFrame:
            // Waits until the director's total frame count reaches the number; it counts from the
            // start of the run, not from this step.
            return frame >= unsigned(step.number);
        case Step::kScene:
            return sceneRuns(step.text);
        case Step::kWait:
            // The target is fixed on the first try: "wait 3" first tried at frame 10 lets the
            // script go on at frame 13.
            if (!waiting_) {
                waiting_ = true;
                waitUntil_ = frame + unsigned(step.number);
            }
            if (frame < waitUntil_) return false;
            waiting_ = false;
            return true;
        case Step::kKey: {
            if (!pushKey(step.chord, true)) {
                pushKey(step.chord, false);  // the modifiers that did go down
                fail(step, "the X server's keyboard has no key for it");
                return false;
            }
            Release r;
            r.chord = step.chord;
            // A key step has number 1, so its release comes in the next frame's pass, where
            // releases run before steps.
            r.frame = frame + unsigned(step.number);
            releases_.push_back(r);
            return true;
        }
        case Step::kClickAt: {
            pushButton(step.x, step.y, true);
            Release r;
            r.mouse = true;
            r.x = step.x;
            r.y = step.y;
            r.frame = frame + 1;
            releases_.push_back(r);
            return true;
        }
        case Step::kClickTag:
            // Before the director runs there is no scene, so findTagged gives null and the step
            // fails.
            return clickNode(step, findTagged(runningScene(), step.number), frame);
        case Step::kClickText: {
            // The step's text is a string-table key; the label must show exactly that key's text.
            const std::string text = PlatformStrings::getInstance()->getText(step.text.c_str());
            return clickNode(step, findNode(runningScene(), [&](g2d::GxNode* n) {
                                 auto* label = dynamic_cast<g2d::GxLabelProtocol*>(n);
                                 const char* shown = label ? label->getString() : nullptr;
                                 return shown && text == shown;
                             }),
                             frame);
        }
        case Step::kDialog:
            // Only queued here: answerDialog hands it to the next dialog that asks.
            dialogAnswers_.push_back(ModalDialog::kFirstButton + step.number);
            return true;
        case Step::kShot: {
            std::string reason;
            if (!writeScreenshot(step.text, &reason)) {
                fail(step, reason);
                return false;
            }
            return true;
        }
        case Step::kPrint:
            std::printf("%s\n", step.text.c_str());
            std::fflush(stdout);
            return true;
        case Step::kQuit: {
            SDL_Event e;
            std::memset(&e, 0, sizeof e);
            e.type = SDL_QUIT;
            // The quit goes through the event queue like a window close; the steps after it still
            // run in this pass.
            SDL_PushEvent(&e);
            return true;
        }
    }
    return true;
}

int ScriptHook::answerDialog(const std::string& message) {
    // The script waits at a dialog step: it is for this dialog, scene or none.
    if (dialogAnswers_.empty() && !stopped_ && next_ < script_.steps.size() &&
        script_.steps[next_].kind == Step::kDialog)
        run(script_.steps[next_++], 0);
    // 0 leaves the dialog to its own input, and it asks again at its next pass.
    if (dialogAnswers_.empty()) return 0;
    const int answer = dialogAnswers_.front();
    dialogAnswers_.pop_front();
    // A test waits for this line to know the dialog was there.
    std::printf("dialog \"%s\" answered %d\n", message.c_str(), answer);
    std::fflush(stdout);
    return answer;
}

void ScriptHook::pass() {
    if (stopped_) return;
    g2d::GxNode* scene = runningScene();
    if (!scene) return;
    // Frames are counted by the director, so steps tie to drawn frames, not to calls of pass().
    const unsigned frame = g2d::GxDirector::sharedDirector()->getTotalFrames();
    // Once per drawn frame.
    if (started_ && frame == lastFrame_) return;
    // XTest is opened once, at the first pass with a running scene; without it, or in a build
    // without XTest, input falls back to SDL events.
    if (!started_) {
#ifdef VY_HAVE_XTEST
        xInput_ = XTestInput::open();
#endif
        if (!xInput_) std::fprintf(stderr, "test script: keys and clicks are pushed as SDL events, not sent through an X server\n");
    }
    started_ = true;
    lastFrame_ = frame;
    // Due releases go first, so a key pressed at frame f with a hold of 1 is lifted at frame f+1
    // before any step of that frame. i advances only past entries that stay, since erase shifts
    // the rest down.
    for (size_t i = 0; i < releases_.size();) {
        if (releases_[i].frame > frame) {
            ++i;
            continue;
        }
        if (releases_[i].mouse)
            pushButton(releases_[i].x, releases_[i].y, false);
        else
            pushKey(releases_[i].chord, false);
        releases_.erase(releases_.begin() + long(i));
    }
    while (!stopped_ && next_ < script_.steps.size()) {
        // Several steps that finish at once run in the same pass; the first that must wait ends
        // it.
        if (!run(script_.steps[next_], frame)) break;
        ++next_;
    }
    // What was sent reaches the window's connection before this pass reads its events.
    if (xInput_) xInput_->sync();
}
