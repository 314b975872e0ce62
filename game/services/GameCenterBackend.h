// What the Game Center bridge needs of the platform's game service, its network monitor and the
// root view. Completions may be called on any thread; the bridge hands their results to the main
// thread. An empty error text means success.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class GameCenterBackend {
public:
    using Completion = std::function<void(const std::string& error)>;
    // Identifier -> percent complete of the player's known achievements.
    using AchievementsCompletion = std::function<void(const std::map<std::string, double>&, const std::string& error)>;
    using DescriptionsCompletion = std::function<void(const std::vector<std::string>&, const std::string& error)>;

    enum NetworkStatus { NotReachable = 0, ReachableViaWiFi = 1, ReachableViaWWAN = 2 };

    virtual ~GameCenterBackend() = default;

    // The service exists on this system (its version is recent enough).
    virtual bool isAvailable() = 0;
    virtual NetworkStatus networkStatus() = 0;
    virtual bool isLocalPlayerAuthenticated() = 0;
    virtual void authenticateLocalPlayer(Completion done) = 0;
    virtual void loadAchievements(AchievementsCompletion done) = 0;
    virtual void loadAchievementDescriptions(DescriptionsCompletion done) = 0;
    virtual void reportAchievement(const std::string& identifier, double percent, Completion done) = 0;
    virtual void reportScore(const std::string& category, int64_t value, Completion done) = 0;
    virtual void resetAchievements(Completion done) = 0;
    // The views: false when the view cannot be made. The leaderboard keeps the category it was
    // opened with.
    virtual bool openAchievementsView() = 0;
    virtual bool openLeaderboardView(const std::string& category) = 0;
    virtual void closeView() = 0;
};

// The backend of this platform.
std::unique_ptr<GameCenterBackend> makePlatformGameCenterBackend();
