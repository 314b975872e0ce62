// A handler of the runner's events that records each one as a line ("start", "gameOver",
// "highScore 1200 1", ...) from whatever thread delivers it, for the runner and thread tests.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "Emulator/runtime/EmulatorHandler.h"

namespace vytest {

class EmulatorEventRecorder : public EmulatorHandler {
public:
    explicit EmulatorEventRecorder(const char* name) : name_(name) {}

    const char* getHandlerName() override { return name_; }
    void emuStart() override { add("start"); }
    void emuEndIntro(bool c) override { add(c ? "endIntro cancelled" : "endIntro"); }
    void emuEndHowToPlay(bool c) override { add(c ? "endHowToPlay cancelled" : "endHowToPlay"); }
    void emuExit() override { add("exit"); }
    void emuGameOver() override { add("gameOver"); }
    void emuHighScore(int s, int p) override { add("highScore " + std::to_string(s) + " " + std::to_string(p)); }
    void emuPause() override { add("pause"); }
    void emuConnect(const char* n, int p) override { add(std::string("connect ") + n + " " + std::to_string(p)); }
    void emuOnMP() override { add("onMP"); }
    void emuMPSetupFailed() override { add("mpSetupFailed"); }
    void emuAchievement(int c) override { add("achievement " + std::to_string(c)); }

    // The events so far, kept.
    std::vector<std::string> get() {
        std::lock_guard<std::mutex> l(m_);
        return events_;
    }
    // The events so far, cleared.
    std::vector<std::string> take() {
        std::lock_guard<std::mutex> l(m_);
        auto out = events_;
        events_.clear();
        return out;
    }

protected:
    void add(const std::string& s) {
        std::lock_guard<std::mutex> l(m_);
        events_.push_back(s);
    }

private:
    const char* name_;
    std::mutex m_;
    std::vector<std::string> events_;
};

}  // namespace vytest
