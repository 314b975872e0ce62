// The event senders and the handler registration. A sender reads the registered handler at the
// moment of the call; RemoveHandler waits for calls already under way on other threads, so no
// event reaches a handler once RemoveHandler has returned.
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "Emulator/runtime/Emulator.h"
#include "Emulator/runtime/EmulatorGlobals.h"
#include "Emulator/runtime/EmulatorHandler.h"
#include "platform/MainThreadQueue.h"
#include "Emulator/runtime/NetplaySession.h"
#include "engine/base/GxLog.h"
#include "log/Log.h"

using namespace emu_globals;

// Both flags start false; this file only defines them, and none of its senders reads or sets them.
std::atomic<bool> missionEndPending{false};
std::atomic<bool> nextStageRequested{false};

namespace {

// handlerMutex guards registered and both call counters; handlerIdle is signalled each time a
// delivered call ends.
std::mutex handlerMutex;
std::condition_variable handlerIdle;
EmulatorHandler* registered = nullptr;
// callsInFlight counts calls on every thread between reading the handler and its return;
// callsOnThisThread is the calling thread's share of that count, which RemoveHandler subtracts so
// it never waits on its own nested calls.
int callsInFlight = 0;
thread_local int callsOnThisThread = 0;

// Calls fn with the registered handler, or prints the lost line when there is none.
template <typename Fn>
void deliver(const char* lostLine, Fn fn) {
    // The handler is read and counted under the lock but called outside it, so a handler may raise
    // another event, call SetHandler or remove itself without deadlocking on handlerMutex.
    EmulatorHandler* h;
    {
        std::lock_guard<std::mutex> lock(handlerMutex);
        h = registered;
        if (h) {
            ++callsInFlight;
            ++callsOnThisThread;
        }
    }
    if (!h) {
        vy::log::warning("%s", lostLine);
        return;
    }
    fn(h);
    {
        std::lock_guard<std::mutex> lock(handlerMutex);
        --callsInFlight;
        --callsOnThisThread;
    }
    // Each finished call wakes any waiting RemoveHandler, which rechecks its predicate and keeps
    // waiting while other threads' calls remain.
    handlerIdle.notify_all();
}

// The front end's menu music runs on the main thread; raised elsewhere, the call is handed over.
void resumeMenuMusicOnMain(bool flag) {
    // The function is loaded once, so the call handed to the main thread uses the function
    // registered when the event was raised.
    Emulator::ResumeMenuMusicFunction fn = resumeMenuMusic.load();
    if (!fn) return;
    if (vy::isMainThread())
        fn(flag, false);
    else
        vy::runOnMainThread([fn, flag] { fn(flag, false); });
}

}  // namespace

// Replacing a handler does not wait for calls already running in the previous one; only
// RemoveHandler waits.
void Emulator::SetHandler(EmulatorHandler* handler) {
    std::lock_guard<std::mutex> lock(handlerMutex);
    registered = handler;
}

void Emulator::RemoveHandler(EmulatorHandler* handler) {
    std::unique_lock<std::mutex> lock(handlerMutex);
    // Removing a handler that is not the registered one does nothing, so an old scene cannot clear
    // the one that replaced it.
    if (registered != handler) return;
    registered = nullptr;
    // Calls made by this thread itself (a handler removing itself) cannot be waited for.
    handlerIdle.wait(lock, [] { return callsInFlight - callsOnThisThread == 0; });
}

void Emulator::onStart() {
    // started is set before the handler hears the event, and sendReady follows even when the event
    // was lost.
    started.store(true);
    g2d::debugLog("Emulator::onStart");
    deliver("lost Start event", [](EmulatorHandler* h) { h->emuStart(); });
    NetplaySession::getInstance()->sendReady();
}

void Emulator::onEndIntro(bool cancelled) {
    resumeMenuMusicOnMain(false);
    g2d::debugLog("Emulator::onEndIntro %s\n", cancelled ? "(cancelled)" : "");
    deliver("lost EndIntro event", [cancelled](EmulatorHandler* h) { h->emuEndIntro(cancelled); });
}

void Emulator::onEndHowToPlay(bool cancelled) {
    resumeMenuMusicOnMain(false);
    g2d::debugLog("Emulator::onEndHowToPlay %s\n", cancelled ? "(cancelled)" : "");
    deliver("lost EndHowToPlay event", [cancelled](EmulatorHandler* h) { h->emuEndHowToPlay(cancelled); });
}

void Emulator::onExit() {
    resumeMenuMusicOnMain(false);
    g2d::debugLog("Emulator::onExit");
    deliver("lost Exit event", [](EmulatorHandler* h) { h->emuExit(); });
}

void Emulator::onGameOver() {
    // A requested game over clears the request and passes false; otherwise the flag is true only
    // below 20 replay files (19 gives true, 20 gives false).
    if (gameOverRequested.load()) {
        resumeMenuMusicOnMain(false);
        gameOverRequested.store(false);
    } else {
        std::vector<std::string> names;
        listReplayFiles(&names);
        resumeMenuMusicOnMain(names.size() < 20);
    }
    g2d::debugLog("Emulator::onGameOver");
    deliver("lost GameOver event", [](EmulatorHandler* h) { h->emuGameOver(); });
}

void Emulator::onHighScore(int score, int player) {
    // No music change or log here, and the handler's default does nothing, so a lost high score
    // only logs a warning.
    deliver("lost HighScore event", [score, player](EmulatorHandler* h) { h->emuHighScore(score, player); });
}

void Emulator::onPause() {
    resumeMenuMusicOnMain(false);
    g2d::debugLog("Emulator::onPause");
    deliver("lost Pause event", [](EmulatorHandler* h) { h->emuPause(); });
}

void Emulator::onConnect(const char* peerName, int player) {
    // A null peerName is shown as empty only in the log; the handler receives the pointer as it
    // was given.
    g2d::debugLog("Emulator::onConnect (%s, %i)\n", peerName ? peerName : "", player);
    deliver("lost Connect event", [peerName, player](EmulatorHandler* h) { h->emuConnect(peerName, player); });
}

void Emulator::onMP() {
    g2d::debugLog("Emulator::onMP");
    deliver("lost onMP event", [](EmulatorHandler* h) { h->emuOnMP(); });
}

void Emulator::onMPSetupFailed() {
    resumeMenuMusicOnMain(false);
    g2d::debugLog("Emulator::onMPSetupFailed");
    deliver("lost MPSetupFailed event", [](EmulatorHandler* h) { h->emuMPSetupFailed(); });
}

void Emulator::onAchievement(int code) {
    g2d::debugLog("Emulator::onAchievement (%i)\n", code);
    deliver("lost Achievement event", [code](EmulatorHandler* h) { h->emuAchievement(code); });
}

// ---- Handler defaults ----

namespace {
void unhandled(const char* event, EmulatorHandler* h) {
    // A null handler name prints as empty; these messages go to stdout, not the log.
    const char* name = h->getHandlerName();
    std::printf("oops, unhandled %s event in %s\n", event, name ? name : "");
}
}  // namespace

// Every default except emuHighScore reports itself as unhandled, so a handler hears only the
// events it overrides.
void EmulatorHandler::emuStart() { unhandled("emuStart", this); }
void EmulatorHandler::emuEndIntro(bool) { unhandled("emuEndIntro", this); }
void EmulatorHandler::emuEndHowToPlay(bool) { unhandled("emuEndHowToPlay", this); }
void EmulatorHandler::emuExit() { unhandled("emuExit", this); }
void EmulatorHandler::emuGameOver() { unhandled("emuGameOver", this); }
void EmulatorHandler::emuPause() { unhandled("emuPause", this); }
void EmulatorHandler::emuConnect(const char*, int) { unhandled("emuConnect", this); }
void EmulatorHandler::emuOnMP() { unhandled("emuOnMP", this); }
void EmulatorHandler::emuMPSetupFailed() { unhandled("emuMPSetupFailed", this); }
void EmulatorHandler::emuAchievement(int) { unhandled("emuAchievement", this); }
