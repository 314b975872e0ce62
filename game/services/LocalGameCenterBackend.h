// The stand-in for the platform's game service on a system without one: the service is there, the
// network is not reachable and the local player is never signed in. Every request completes with
// an error on the backend's own thread; the views never open.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "game/services/GameCenterBackend.h"

class LocalGameCenterBackend : public GameCenterBackend {
public:
    static constexpr const char* kNotSignedIn = "The local player is not signed in";
    static constexpr const char* kNotReachable = "The network is not reachable";

    LocalGameCenterBackend();
    ~LocalGameCenterBackend() override;

    bool isAvailable() override { return true; }
    NetworkStatus networkStatus() override { return NotReachable; }
    bool isLocalPlayerAuthenticated() override { return false; }
    void authenticateLocalPlayer(Completion done) override;
    void loadAchievements(AchievementsCompletion done) override;
    void loadAchievementDescriptions(DescriptionsCompletion done) override;
    void reportAchievement(const std::string& identifier, double percent, Completion done) override;
    void reportScore(const std::string& category, int64_t value, Completion done) override;
    void resetAchievements(Completion done) override;
    bool openAchievementsView() override { return false; }
    bool openLeaderboardView(const std::string&) override { return false; }
    void closeView() override {}

protected:
    // Runs the work on the backend's thread, in the order posted.
    void post(std::function<void()> work);

private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> work_;
    bool stopping_ = false;
    std::thread worker_;
};
