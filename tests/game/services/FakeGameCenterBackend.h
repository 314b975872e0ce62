// A game service for the bridge's tests: its completions arrive on the backend's own thread, with
// the outcome the test chose, and it records the requests in the order made (main thread).
#pragma once

#include <deque>
#include <future>
#include <string>
#include <vector>

#include "game/services/LocalGameCenterBackend.h"

class FakeGameCenterBackend : public LocalGameCenterBackend {
public:
    bool available = true;
    NetworkStatus network = ReachableViaWiFi;
    bool signedIn = true;
    std::string authError;                // empty: authentication succeeds
    std::map<std::string, double> known;  // the player's achievements, loaded at authentication
    std::deque<bool> outcomes;            // of the next reports, true = success
    bool laterOutcome = true;             // once the list is used up
    std::vector<std::string> calls;

    // Returns once every completion posted so far has run.
    void drain() {
        std::promise<void> done;
        post([&done] { done.set_value(); });
        done.get_future().wait();
    }

    bool isAvailable() override { return available; }
    NetworkStatus networkStatus() override { return network; }
    bool isLocalPlayerAuthenticated() override { return signedIn; }
    void authenticateLocalPlayer(Completion done) override {
        calls.push_back("authenticate");
        const std::string error = authError;
        post([done, error] { done(error); });
    }
    void loadAchievements(AchievementsCompletion done) override {
        const std::map<std::string, double> loaded = known;
        post([done, loaded] { done(loaded, ""); });
    }
    void loadAchievementDescriptions(DescriptionsCompletion done) override {
        post([done] { done({"description"}, ""); });
    }
    void reportAchievement(const std::string& identifier, double percent, Completion done) override {
        calls.push_back("achievement " + identifier + " " + std::to_string(int(percent)));
        finish(done);
    }
    void reportScore(const std::string& category, int64_t value, Completion done) override {
        calls.push_back("score " + category + " " + std::to_string(value));
        finish(done);
    }
    void resetAchievements(Completion done) override {
        calls.push_back("reset");
        post([done] { done(""); });
    }
    bool openAchievementsView() override {
        calls.push_back("view achievements");
        return true;
    }
    bool openLeaderboardView(const std::string& category) override {
        calls.push_back("view " + category);
        return true;
    }
    void closeView() override { calls.push_back("close view"); }

private:
    void finish(const Completion& done) {
        bool ok = laterOutcome;
        if (!outcomes.empty()) {
            ok = outcomes.front();
            outcomes.pop_front();
        }
        post([done, ok] { done(ok ? "" : "failed"); });
    }
};
