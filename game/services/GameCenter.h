// The bridge to the platform's game service: authenticates the local player, reports achievements
// and scores, keeps the reports that failed and sends them again at the next authentication, and
// opens the service's views. Its state lives on the main thread: the service's completions arrive
// on threads of its choosing and are handed over to the main thread, where a selector on the
// director's scheduler runs them while any are outstanding.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "game/services/GameCenterBackend.h"

class RootViewController;

class GameCenter {
public:
    // Created on first use (with this platform's backend) under a class-wide lock.
    static GameCenter* sharedInstance();
    // Replaces the shared instance by one over the given backend (tests; the old one is deleted).
    static void replaceSharedInstance(std::unique_ptr<GameCenterBackend> backend);

    explicit GameCenter(std::unique_ptr<GameCenterBackend> backend);
    ~GameCenter();
    GameCenter(const GameCenter&) = delete;
    GameCenter& operator=(const GameCenter&) = delete;

    void SetMenuController(RootViewController* controller) { controller_ = controller; }
    RootViewController* menuController() const { return controller_; }

    bool isGameCenterAvailable();
    bool isGameCenterReachable();
    bool isUserConnectedToGameCenter();

    void authenticateGameCenter(bool reachable);
    void authenticateLocalPlayer();
    void authenticationChanged();

    void reportAchievementIdentifier(const std::string& identifier, float percent);
    void reportAchievementFailedIdentifier(const std::string& identifier);
    void loadAchievementsFailed();
    void reportScore(int64_t value, const std::string& category);
    void loadScoreFailed();
    void resetAchievements();
    void displayAchievementWith(const std::string&) {}

    // The views open only for a connected player; asked for while the network is not reachable,
    // they tell the player so (through the user alert) instead.
    void showAchievementsMenu();
    void achievementViewControllerDidFinish();
    void showLeaderboardMenu(const std::string& category);
    void leaderboardViewControllerDidFinish();

    // Runs the completions handed over so far (main thread; the scheduler calls it every frame
    // while any are outstanding). Returns how many ran.
    int deliverResults();
    int outstandingResults() const { return outstanding_; }

    // State, for the front end and tests (main thread).
    bool isAuthenticated() const { return auth_; }
    bool achievementFailed() const { return achFailed_; }
    bool scoreFailed() const { return scoFailed_; }
    bool isLoaded() const { return loaded_; }
    const std::optional<std::map<std::string, double>>& achievements() const { return achievementsDictionary_; }
    const std::map<std::string, double>& failedAchievements() const { return achievementsFailed_; }
    const std::map<std::string, int64_t>& failedScores() const { return scoreFailed_; }

private:
    class Delivery;
    enum class Connection { Unavailable, Unreachable, SigningIn, Connected };

    // The connected check, saying which step stopped it (a reachable service that has not signed
    // the player in starts a sign-in).
    Connection connection();
    // The connected check of a view the player asked for.
    bool connectedForView();

    // Wraps main-thread work into a completion that may run on any thread.
    GameCenterBackend::Completion onMainThread(std::function<void(const std::string&)> work);
    void handOver(std::function<void()> work);
    void expectResult();

    RootViewController* controller_ = nullptr;
    bool auth_ = false;
    bool networkReachable_ = false;
    bool achFailed_ = false;
    bool scoFailed_ = false;
    bool loaded_ = false;
    bool observingAuthentication_ = false;
    bool achievementsViewOpen_ = false;
    bool leaderboardViewOpen_ = false;
    std::string leaderboardCategory_;
    // Absent until the first authentication.
    std::optional<std::map<std::string, double>> achievementsDictionary_;
    std::optional<std::vector<std::string>> descDictionary_;
    std::map<std::string, double> achievementsFailed_;
    std::map<std::string, int64_t> scoreFailed_;

    int outstanding_ = 0;
    Delivery* delivery_ = nullptr;
    std::mutex inboxMutex_;
    std::deque<std::function<void()>> inbox_;
    // Last: its threads stop before the rest goes.
    std::unique_ptr<GameCenterBackend> backend_;
};
