#include "app/ZelmekApp.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "Emulator/runtime/Emulator.h"
#include "Tonal/SimpleAudioEngine.h"
#include "app/AppController.h"
#include "app/ScriptHook.h"
#include "app/X11Window.h"
#include "app/ZelmekWindowController.h"
#include "engine/base/GxUserDefault.h"
#include "engine/input/GxIMEDispatcher.h"
#include "game/services/DisplayManager.h"
#include "game/services/SDLJoystickHandler.h"
#include "engine/platform/linux/EAGLView.h"
#include "engine/platform/linux/GxApplication.h"
#include "engine/platform/linux/GxDirectorCaller.h"
#include "engine/platform/linux/GxEventDispatcher.h"
#include "engine/platform/linux/GxRunLoop.h"
#include "engine/platform/linux/GxShellDirector.h"
#include "engine/platform/linux/GxWindow.h"
#include "platform/MainThreadQueue.h"
#include "platform/UserDefaults.h"

using g2d::GxKeyEvent;

namespace {

std::function<void()> s_stop;

// Set by the hang-up signal; the event queue turns it into a close request on the main thread.
volatile std::sig_atomic_t s_hangUp = 0;

// Passes of modal loops so far: with the ticks drawn, the frame count of the gamepad events' check.
uint64_t s_modalPasses = 0;

// A hang-up (the terminal the program was started from closed, the connection dropped) ends the
// run as closing the window does, the settings written. An ignored one (nohup) stays ignored.
void catchHangUp() {
    struct sigaction now {};
    if (sigaction(SIGHUP, nullptr, &now) != 0 || now.sa_handler != SIG_DFL) return;
    struct sigaction handler {};
    handler.sa_handler = [](int) { s_hangUp = 1; };
    sigemptyset(&handler.sa_mask);
    handler.sa_flags = SA_RESTART;
    sigaction(SIGHUP, &handler, nullptr);
}

// A write past the file-size limit (a quota, "ulimit -f") must be a failed write that the writer
// reports, its files left whole, not the end of the process. Caught rather than ignored, so that a
// program started from here gets the usual disposition back at exec. One the parent ignored stays
// ignored, which fails such a write in the same way.
void catchFileSizeLimit() {
    struct sigaction now {};
    if (sigaction(SIGXFSZ, nullptr, &now) != 0 || now.sa_handler != SIG_DFL) return;
    struct sigaction handler {};
    handler.sa_handler = [](int) {};
    sigemptyset(&handler.sa_mask);
    handler.sa_flags = SA_RESTART;
    sigaction(SIGXFSZ, &handler, nullptr);
}

// A music feeder still calling the audio library while exit tears the library down aborts the
// process: every exit ends the library first. Ending it twice, or unused, does nothing.
void endAudio() { Tonal::SimpleAudioEngine::end(); }

g2d::EAGLView* view() { return g2d::EAGLView::sharedEGLView(); }

void queue(const SDL_Event& e, g2d::GxEventSelector selector) {
    if (g2d::EAGLView* v = view()) v->queuePointerEvent(e, selector);
}

// The text a key types goes to the text-input dispatch, which hands it to the attached field (an
// edit box) and to nobody otherwise. Backspace deletes; Return, Tab and Escape type nothing here:
// a field takes them as keys.
void sendText(const SDL_keysym& keysym) {
    g2d::GxIMEDispatcher* ime = g2d::GxIMEDispatcher::sharedDispatcher();
    if (keysym.sym == SDLK_BACKSPACE) {
        ime->dispatchDeleteBackward();
        return;
    }
    const unsigned u = keysym.unicode;
    if (u < 0x20 || u == 0x7F || (u >= 0xD800 && u <= 0xDFFF)) return;
    char utf8[3];
    int length = 0;
    if (u < 0x80) {
        utf8[length++] = char(u);
    } else if (u < 0x800) {
        utf8[length++] = char(0xC0 | (u >> 6));
        utf8[length++] = char(0x80 | (u & 0x3F));
    } else {
        utf8[length++] = char(0xE0 | (u >> 12));
        utf8[length++] = char(0x80 | ((u >> 6) & 0x3F));
        utf8[length++] = char(0x80 | (u & 0x3F));
    }
    ime->dispatchInsertText(utf8, length);
}

void sendKey(const SDL_Event& e) {
    const GxKeyEvent key = ZelmekApp::keyTranslator().translate(e.key);
    g2d::EAGLView* v = view();
    switch (key.kind) {
        case GxKeyEvent::kFlagsChanged:
            if (v) v->flagsChanged(uint16_t(key.keyCode), key.flags);
            return;
        case GxKeyEvent::kKeyDown:
            if ((key.flags & 0xFFFF0000u) == g2d::kGxFlagCommand) {
                if (ZelmekApp::isQuitKey(key)) ZelmekApp::StopApplication();
                // Forwarded to the GL view as the original platform does; the normal dispatch
                // then stays out, so the delegates see one key-down (and later one key-up).
                if (v) v->keyDown(uint16_t(key.keyCode));
                return;
            }
            // Escape in the view's own full screen also leaves it; the key is not held back.
            if (g2d::GxWindow* w = g2d::GxWindow::sharedWindow()) w->keyDown(key.keyCode);
            if (v) v->keyDown(uint16_t(key.keyCode));
            sendText(e.key.keysym);
            return;
        case GxKeyEvent::kKeyUp:
            if (v) v->keyUp(uint16_t(key.keyCode));
            return;
        default:
            return;
    }
}

void sendButton(const SDL_Event& e, bool down) {
    g2d::EAGLView* v = view();
    switch (e.button.button) {
        case SDL_BUTTON_LEFT:
            if (!v) return;
            if (down)
                v->mouseDown(e);
            else
                v->mouseUp(e);
            return;
        case SDL_BUTTON_RIGHT:
            queue(e, down ? g2d::kGxRightMouseDown : g2d::kGxRightMouseUp);
            return;
        case SDL_BUTTON_MIDDLE:
            queue(e, down ? g2d::kGxOtherMouseDown : g2d::kGxOtherMouseUp);
            return;
        case SDL_BUTTON_WHEELUP:
        case SDL_BUTTON_WHEELDOWN:
            if (down) queue(e, g2d::kGxScrollWheel);  // one scroll per notch
            return;
        default:
            queue(e, down ? g2d::kGxOtherMouseDown : g2d::kGxOtherMouseUp);
            return;
    }
}

void sendMotion(const SDL_Event& e) {
    g2d::EAGLView* v = view();
    if (e.motion.state & SDL_BUTTON_LMASK) {
        // A press that did not reach the engine (clicks gated off) moves nothing either.
        if (v && v->hasActiveTouch()) v->mouseDragged(e);
    } else if (e.motion.state & SDL_BUTTON_RMASK) {
        queue(e, g2d::kGxRightMouseDragged);
    } else if (e.motion.state & SDL_BUTTON_MMASK) {
        queue(e, g2d::kGxOtherMouseDragged);
    } else {
        queue(e, g2d::kGxMouseMoved);
    }
}

void sendActive(const SDL_Event& e) {
    if (e.active.state & SDL_APPMOUSEFOCUS) queue(e, e.active.gain ? g2d::kGxMouseEntered : g2d::kGxMouseExited);
    if (e.active.state & SDL_APPINPUTFOCUS) {
        if (e.active.gain) {
            ZelmekApp::becomeKeyWindow();
        } else {
            ZelmekApp::keyTranslator().reset();
            ZelmekApp::resignKeyWindow();
        }
    }
    // Iconified or restored: the application goes to the background or comes back.
    if (e.active.state & SDL_APPACTIVE) {
        if (e.active.gain)
            AppController::sharedController()->applicationWillEnterForeground();
        else
            AppController::sharedController()->applicationDidEnterBackground();
    }
}

}  // namespace

g2d::GxKeyTranslator& ZelmekApp::keyTranslator() {
    static g2d::GxKeyTranslator translator;
    return translator;
}

bool ZelmekApp::isQuitKey(const GxKeyEvent& key) {
    return key.kind == GxKeyEvent::kKeyDown && (key.flags & 0xFFFF0000u) == g2d::kGxFlagCommand && key.sym == SDLK_q;
}

void ZelmekApp::resignKeyWindow() {
    if (g2d::EAGLView* v = view()) {
        v->cancelTouches();
        v->releaseHeldKeys();
    }
    if (ZelmekWindowController* controller = AppController::sharedController()->windowController())
        controller->windowDidResignKey();
}

void ZelmekApp::becomeKeyWindow() {
    keyTranslator().readModifiers(SDL_GetModState());
    if (ZelmekWindowController* controller = AppController::sharedController()->windowController())
        controller->windowDidBecomeKey();
}

void ZelmekApp::sendEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            sendKey(e);
            break;
        case SDL_MOUSEBUTTONDOWN:
            sendButton(e, true);
            break;
        case SDL_MOUSEBUTTONUP:
            sendButton(e, false);
            break;
        case SDL_MOUSEMOTION:
            sendMotion(e);
            break;
        case SDL_ACTIVEEVENT:
            sendActive(e);
            break;
        case SDL_SYSWMEVENT:
            // A window destroyed under the program ends it as a close does.
            if (!X11Window::isWindowGoneEvent(&e)) break;
            [[fallthrough]];
        case SDL_QUIT:
            if (ZelmekWindowController* controller = AppController::sharedController()->windowController())
                controller->windowWillClose();
            // The last window is closed: the application ends.
            if (AppController::sharedController()->applicationShouldTerminateAfterLastWindowClosed()) {
                // The director's end is carried out (its purge runs) before the process goes.
                if (g2d::GxDirectorCaller* caller = g2d::GxDirectorCaller::existingDirectorCaller()) {
                    g2d::EAGLView* v = view();
                    if (v && v->window() && v->window()->hasGLContext()) {
                        v->lockOpenGLContext();
                        caller->doCaller();
                        v->unlockOpenGLContext();
                    }
                }
                terminate(0);
            }
            break;
        default:
            break;
    }
}

void ZelmekApp::pumpEvents() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    // A test's script puts its events in first, so that they are handled in this same pass.
    static ScriptHook* const script = ScriptHook::active();
    if (script) script->pass();
    fillEventQueue();
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_ALLEVENTS & ~SDL_JOYEVENTMASK) > 0) sendEvent(e);
}

void ZelmekApp::fillEventQueue() {
    if (g2d::GxRunLoop::mainRunLoop()->isInModalSession()) ++s_modalPasses;
    // Before SDL pumps: a queue full of joystick events nobody reads would refuse the new events.
    dropUnreadJoystickEvents(g2d::GxDirectorCaller::tickCount() + s_modalPasses);
    if (s_hangUp) {
        s_hangUp = 0;
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }
    SDL_PumpEvents();
}

void ZelmekApp::setStopApplication(std::function<void()> stop) { s_stop = std::move(stop); }

void ZelmekApp::StopApplication() {
    // A game's own stop operation ends the process without coming back here.
    endAudio();
    if (s_stop) s_stop();
    g2d::GxShellDirector::end();
    terminate(0);
}

void ZelmekApp::terminate(int status) {
    // The emulation thread ends before anything it uses does.
    Emulator::EndThread();
    endAudio();
    // Ours is not written behind the program's back: every exit writes the settings through.
    g2d::GxUserDefault::sharedUserDefault()->flush();
    vy::UserDefaults::standard().flush();
    std::fflush(stdout);
    // No run leaves the desktop turned: every exit the program takes goes through here.
    if (DisplayManager* display = DisplayManager::existingInstance()) display->restoreRotation();
    g2d::GxWindow::quitVideo();
    std::exit(status);
}

int ZelmekApp::applicationMain(int, char**) {
    // Before anything is written.
    catchFileSizeLimit();
    // Line by line, so that a log redirected to a file can be read while the program runs.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    vy::setMainThread();
    catchHangUp();
    // A test's script answers dialogs from the first one on, the launch's included.
    ScriptHook::active();
    // The game's own stop ends the process through the same last step as every other exit.
    g2d::GxApplication::setProcessExit(&ZelmekApp::terminate);
    g2d::GxRunLoop* loop = g2d::GxRunLoop::mainRunLoop();
    loop->setEventPump(&ZelmekApp::pumpEvents);
    loop->setIdleWork([] { vy::drainMainThreadQueue(); });
    AppController::sharedController()->applicationDidFinishLaunching();
    loop->run();
    terminate(0);
}
