// A stand-in game for the shell's window tests: the shell is the program's main, and the launch
// hook below stands in for the game's. Each tick clears the window to a known colour; key and
// touch deliveries and the director's end are printed. The environment scripts a run:
//   VY_SHELL_EVENTS   comma-separated "<tick>:<what>[:<arg>]", pushed into the real SDL queue at
//                     that tick: down:<SDL key>, up:<SDL key>, ctrl-down:<SDL key> (with KMOD_LCTRL),
//                     shift-ctrl-down:<SDL key>, caps-ctrl-down:<SDL key>, super-down:<SDL key>
//                     (Super pressed first), quit, click:<y> (left press at x 50, drag
//                     and release 10 right and 5 down), right-click:<y> (and a wheel notch),
//                     stick:<n> (n axis events of pad 0, which nothing here reads); and, done in the tick itself:
//                     setting (writes "writtenBeforeQuit" = 42 without flushing, then prints
//                     "setting made"), fullscreen:<0|1>,
//                     resize:<width>, display-toggle and display-resolution:<width> (the game's
//                     display manager: full screen on or off, a new resolution of 4:3; the window
//                     and the view adapter's sizes are printed), display-state (the display manager's
//                     full screen, the window's and the view's own), state, joystick, glcheck, pixel, rate, music (plays
//                     VY_SHELL_MUSIC in a loop through the audio facade), dialog (a modal dialog
//                     with two buttons; "dialog open", then its answer, is printed), alert (the
//                     same for a ROM set's alert with a long folder), quit-item (the shell's stop
//                     operation called from the tick, as a menu item's handler does);
//   VY_SHELL_TICKS    ends the run with status 3 after that many ticks (0 or unset: never);
//   VY_SHELL_STOP_FILE ends the run with status 3 at the first tick after that file exists.
#include <SDL/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "Tonal/SimpleAudioEngine.h"
#include "app/AppController.h"
#include "app/ModalDialog.h"
#include "app/PlatformBridge.h"
#include "app/ZelmekApp.h"
#include "engine/base/GxObject.h"
#include "engine/base/GxUserDefault.h"
#include "engine/director/GxDirector.h"
#include "engine/base/GxSet.h"
#include "engine/input/EGLTouchDelegate.h"
#include "engine/input/GxKeyboardDelegate.h"
#include "engine/input/GxTouch.h"
#include "engine/input/GxKeyboardDispatcher.h"
#include "engine/platform/linux/EAGLView.h"
#include "engine/platform/linux/GxApplication.h"
#include "engine/platform/linux/GxEGLView.h"
#include "engine/platform/linux/GxShellDirector.h"
#include "engine/platform/linux/GxWindow.h"
#include "engine/renderer/GxGL.h"
#include "game/services/DisplayManager.h"

namespace {

struct Step {
    int tick;
    std::string what;
    int arg;
};
std::vector<Step> g_steps;
int g_tick = 0;
int g_limit = 0;
GLuint g_texture = 0;
const int kTexSize = 64;

class PrintingKeys : public g2d::GxObject, public g2d::GxKeyboardDelegate {
public:
    void keyDown(int32_t code) override { std::printf("keyDown %d\n", code); }
    void keyUp(int32_t code) override { std::printf("keyUp %d\n", code); }
};

class PrintingTouches : public g2d::EGLTouchDelegate {
public:
    void touchesBegan(g2d::GxSet* t, g2d::GxEvent*) override { print("began", t); }
    void touchesMoved(g2d::GxSet* t, g2d::GxEvent*) override { print("moved", t); }
    void touchesEnded(g2d::GxSet* t, g2d::GxEvent*) override { print("ended", t); }
    void touchesCancelled(g2d::GxSet* t, g2d::GxEvent*) override { print("cancelled", t); }

private:
    static void print(const char* what, g2d::GxSet* touches) {
        for (g2d::GxObject* o : *touches) {
            g2d::GxTouch* touch = static_cast<g2d::GxTouch*>(o);
            std::printf("touch %s %d %g %g\n", what, touch->getID(), touch->getLocationInView().x,
                        touch->getLocationInView().y);
        }
    }
};
PrintingTouches g_touches;

void pushButton(bool down, int which, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.type = e.type;
    e.button.button = Uint8(which);
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = Uint16(x);
    e.button.y = Uint16(y);
    SDL_PushEvent(&e);
}

void pushKey(bool down, int sym, int mod) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.type = e.type;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = SDLKey(sym);
    e.key.keysym.mod = SDLMod(mod);
    SDL_PushEvent(&e);
}

std::vector<unsigned char> pattern() {
    std::vector<unsigned char> p(kTexSize * kTexSize * 4);
    for (size_t i = 0; i < p.size(); ++i) p[i] = (unsigned char)(i * 7 + 13);
    return p;
}

void glCheck(const char* when) {
    std::vector<unsigned char> back(kTexSize * kTexSize * 4, 0);
    glBindTexture(GL_TEXTURE_2D, g_texture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, back.data());
    const bool same = glIsTexture(g_texture) && back == pattern();
    std::printf("texture %s %s\n", same ? "intact" : "lost", when);
}

void runStep(const Step& s) {
    g2d::EAGLView* view = g2d::EAGLView::sharedEGLView();
    if (s.what == "down") pushKey(true, s.arg, 0);
    else if (s.what == "up") pushKey(false, s.arg, 0);
    else if (s.what == "ctrl-down") pushKey(true, s.arg, KMOD_LCTRL);
    else if (s.what == "shift-ctrl-down") pushKey(true, s.arg, KMOD_LCTRL | KMOD_LSHIFT);
    else if (s.what == "caps-ctrl-down") pushKey(true, s.arg, KMOD_LCTRL | KMOD_CAPS);
    else if (s.what == "super-down") {
        pushKey(true, SDLK_LSUPER, 0);
        pushKey(true, s.arg, 0);
    } else if (s.what == "quit") {
        SDL_Event e{};
        e.type = SDL_QUIT;
        SDL_PushEvent(&e);
    } else if (s.what == "stick") {
        // A stick swept back and forth on pad 0, one axis event each.
        for (int i = 0; i < s.arg; ++i) {
            SDL_Event e{};
            e.type = SDL_JOYAXISMOTION;
            e.jaxis.which = 0;
            e.jaxis.axis = Uint8(i & 1);
            e.jaxis.value = Sint16((i % 64) * 512 - 16384);
            SDL_PushEvent(&e);
        }
    } else if (s.what == "click") {
        pushButton(true, SDL_BUTTON_LEFT, 50, s.arg);
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.state = SDL_BUTTON_LMASK;
        e.motion.x = 60;
        e.motion.y = Uint16(s.arg + 5);
        SDL_PushEvent(&e);
        pushButton(false, SDL_BUTTON_LEFT, 60, s.arg + 5);
    } else if (s.what == "right-click") {
        pushButton(true, SDL_BUTTON_RIGHT, 50, s.arg);
        pushButton(false, SDL_BUTTON_RIGHT, 50, s.arg);
        pushButton(true, SDL_BUTTON_WHEELDOWN, 50, s.arg);
    } else if (s.what == "setting") {
        g2d::GxUserDefault::sharedUserDefault()->setIntegerForKey("writtenBeforeQuit", 42);
        std::printf("setting made\n");
    } else if (s.what == "fullscreen") {
        view->setFullScreen(s.arg != 0);
        std::printf("fullscreen %d window %dx%d\n", view->isFullScreen() ? 1 : 0, g2d::GxWindow::sharedWindow()->width(),
                    g2d::GxWindow::sharedWindow()->height());
    } else if (s.what == "display-toggle" || s.what == "display-resolution") {
        DisplayManager* display = DisplayManager::getInstance();
        if (s.what == "display-toggle")
            display->toggleFullScreen();
        else
            display->setResolution(s.arg, s.arg * 3 / 4);
        g2d::GxEGLView* adapter = g2d::GxEGLView::sharedOpenGLView();
        const g2d::GxRect port = adapter->getViewPortRect();
        std::printf("display %d window %dx%d frame %gx%g design %gx%g viewport %g %g %g %g\n",
                    display->isFullScreenActive() ? 1 : 0, g2d::GxWindow::sharedWindow()->width(),
                    g2d::GxWindow::sharedWindow()->height(), adapter->getFrameSize().width,
                    adapter->getFrameSize().height, adapter->getDesignResolutionSize().width,
                    adapter->getDesignResolutionSize().height, port.origin.x, port.origin.y, port.size.width,
                    port.size.height);
    } else if (s.what == "display-state") {
        DisplayManager* display = DisplayManager::getInstance();
        std::printf("display %d window-fullscreen %d view-fullscreen %d\n", display->isFullScreenActive() ? 1 : 0,
                    g2d::GxWindow::sharedWindow()->isFullScreen() ? 1 : 0, view->isFullScreen() ? 1 : 0);
    } else if (s.what == "state") {
        std::printf("fullscreen %d\n", view->isFullScreen() ? 1 : 0);
    } else if (s.what == "resize") {
        view->setFrameSize(float(s.arg), float(s.arg * 3 / 4));
        std::printf("window %dx%d\n", g2d::GxWindow::sharedWindow()->width(), g2d::GxWindow::sharedWindow()->height());
    } else if (s.what == "joystick") {
        const int up = SDL_InitSubSystem(SDL_INIT_JOYSTICK);
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        std::printf("joystick %d, video %s\n", up, SDL_WasInit(SDL_INIT_VIDEO) ? "on" : "off");
    } else if (s.what == "glcheck") {
        glCheck(("at tick " + std::to_string(s.tick)).c_str());
    } else if (s.what == "rate") {
        PlatformBridgeShowRatingPrompt();
    } else if (s.what == "music") {
        Tonal::SimpleAudioEngine* audio = Tonal::SimpleAudioEngine::sharedEngine();
        audio->playBackgroundMusic(std::getenv("VY_SHELL_MUSIC"), true);
        std::printf("music %s\n", audio->isBackgroundMusicPlaying() ? "playing" : "silent");
    } else if (s.what == "dialog") {
        std::printf("dialog open\n");
        std::printf("dialog answered %d\n", ModalDialog("Question", "", {"Yes", "No"}).runModal());
    } else if (s.what == "alert") {
        // A ROM set's alert, its folder deep in a long install path.
        std::printf("dialog open\n");
        const std::string folder = "/home/a-player-with-a-long-name/games/emulation/arcade-collections/"
                                   "vyrdan-annals-installed-copy/share/vyrdan-annals/resources/roms/vyfi";
        std::printf("dialog answered %d\n",
                    ModalDialog("The game could not be started",
                                "missing ROM file vyfi_flash1.bin of set vyfi (in " + folder + ")", {"OK"})
                        .runModal());
    } else if (s.what == "quit-item") {
        ZelmekApp::StopApplication();
    }
}

void standInMainLoop() {
    ++g_tick;
    glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    for (const Step& s : g_steps)
        if (s.tick == g_tick) runStep(s);
    for (const Step& s : g_steps) {
        if (s.tick == g_tick && s.what == "pixel") {
            g2d::GxWindow* w = g2d::GxWindow::sharedWindow();
            unsigned char rgb[3] = {};
            glReadPixels(w->width() / 2, w->height() / 2, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
            std::printf("pixel %d %d %d\n", rgb[0], rgb[1], rgb[2]);
        }
    }
    if (g_tick == 1) std::printf("running\n");
    const char* stopFile = std::getenv("VY_SHELL_STOP_FILE");
    if ((g_limit > 0 && g_tick >= g_limit) || (stopFile && access(stopFile, F_OK) == 0)) {
        std::printf("ticks done\n");
        ZelmekApp::terminate(3);
    }
}

class StandInApp : public g2d::GxApplication {
public:
    bool applicationDidFinishLaunching() override {
        g2d::GxShellDirector::Calls calls = g2d::GxShellDirector::defaults();
        calls.mainLoop = &standInMainLoop;
        calls.end = [] { std::printf("director end\n"); };
        calls.openGLView = []() -> g2d::GxEGLViewProtocol* { return g2d::GxEGLView::sharedOpenGLView(); };
        g2d::GxShellDirector::setCalls(calls);
        g2d::GxEGLView::sharedOpenGLView()->setTouchDelegate(&g_touches);
        PrintingKeys* keys = new PrintingKeys();
        g2d::GxDirector::sharedDirector()->getKeyboardDispatcher()->addDelegate(keys);
        keys->release();

        g2d::GxWindow* w = g2d::GxWindow::sharedWindow();
        char* title = nullptr;
        SDL_WM_GetCaption(&title, nullptr);
        std::printf("window \"%s\" %dx%d resizable %d\n", title ? title : "", w->width(), w->height(),
                    w->isResizable() ? 1 : 0);

        glGenTextures(1, &g_texture);
        glBindTexture(GL_TEXTURE_2D, g_texture);
        std::vector<unsigned char> p = pattern();
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kTexSize, kTexSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
        setAnimationInterval(1.0 / 60);
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

void readScript() {
    if (const char* n = std::getenv("VY_SHELL_TICKS")) g_limit = std::atoi(n);
    const char* list = std::getenv("VY_SHELL_EVENTS");
    if (!list) return;
    std::string text = list;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find(',', at);
        if (end == std::string::npos) end = text.size();
        const std::string item = text.substr(at, end - at);
        at = end + 1;
        char what[32] = {};
        Step s{0, "", 0};
        if (std::sscanf(item.c_str(), "%d:%31[a-z-]:%d", &s.tick, what, &s.arg) < 2) continue;
        s.what = what;
        g_steps.push_back(s);
    }
}

}  // namespace

int main(int argc, char** argv) {
    readScript();
    StandInApp app;
    return ZelmekApp::applicationMain(argc, argv);
}
