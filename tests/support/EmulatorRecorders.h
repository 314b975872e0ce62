// A handler of the runner's events that records each one as a line ("start", "gameOver",
// "highScore 1200 1", ...) from whatever thread delivers it, for the runner, thread, board and
// rollback tests.
#pragma once

#include <cstdlib>
#include <mutex>
#include <string>
#include <utility>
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
    void clear() { take(); }

    // Views of the events so far: the achievement codes in order, the high scores as
    // (score, player), and how many events are exactly the given line.
    std::vector<int> achievements() {
        std::vector<int> codes;
        for (const std::string& e : get())
            if (e.rfind("achievement ", 0) == 0) codes.push_back(std::atoi(e.c_str() + 12));
        return codes;
    }
    std::vector<std::pair<int, int>> highScores() {
        std::vector<std::pair<int, int>> scores;
        for (const std::string& e : get()) {
            if (e.rfind("highScore ", 0) != 0) continue;
            char* end = nullptr;
            long score = std::strtol(e.c_str() + 10, &end, 10);
            scores.emplace_back(int(score), std::atoi(end));
        }
        return scores;
    }
    int count(const std::string& line) {
        int n = 0;
        for (const std::string& e : get()) n += e == line;
        return n;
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
