/*
 * Keeps the player's Game Center state on the main thread while the backend's completions arrive
 * on any thread. Each request counts one expected result (expectResult, usually through
 * onMainThread). Its completion queues main-thread work in the locked inbox (handOver). A Delivery
 * object scheduled on the director's scheduler drains that inbox every frame through
 * deliverResults until the count is back at zero. Sign-in creates the local achievement
 * dictionaries, loads the player's achievements and descriptions, and resends the reports that
 * failed, which are kept by achievement identifier and score category.
 */
#include "game/services/GameCenter.h"

#include <cstdio>

#include "engine/base/GxLog.h"
#include "engine/base/GxNotificationCenter.h"
#include "engine/base/GxObject.h"
#include "engine/director/GxDirector.h"
#include "engine/scene/GxScheduler.h"
#include "game/services/UserAlert.h"

using namespace g2d;

namespace {

// Guards only g_shared, for sharedInstance and replaceSharedInstance; the instance's own state is
// not under this lock.
std::mutex g_sharedMutex;
GameCenter* g_shared = nullptr;

// The service's tracing lines: on this platform it is never reachable, and saying so at every
// game over is the expected path, not a fault.
void logLine(const std::string& text) { g2d::debugLog("%s", text.c_str()); }

const char* const kUnreachable = "GameCenter isn't reachable, please check your internet connection";

void postEnableUI() { GxNotificationCenter::sharedNotificationCenter()->postNotification("enableGameCenterUINotif", nullptr); }

}  // namespace

// The scheduler's target: one update per frame while completions are outstanding.
class GameCenter::Delivery : public GxObject {
public:
    // A plain pointer is enough here: the owner's destructor unschedules this target before
    // releasing it, and deliverResults unschedules it whenever the count reaches zero, so update
    // runs only while the owner exists.
    explicit Delivery(GameCenter* owner) : owner_(owner) {}
    void update(float) override { owner_->deliverResults(); }

private:
    GameCenter* owner_;
};

// The first caller builds the instance over the platform backend; only replaceSharedInstance ever
// deletes it.
GameCenter* GameCenter::sharedInstance() {
    std::lock_guard<std::mutex> lock(g_sharedMutex);
    if (!g_shared) g_shared = new GameCenter(makePlatformGameCenterBackend());
    return g_shared;
}

void GameCenter::replaceSharedInstance(std::unique_ptr<GameCenterBackend> backend) {
    std::lock_guard<std::mutex> lock(g_sharedMutex);
    // Deleting the old instance resets its backend and unschedules its delivery first; work still
    // waiting in its inbox is dropped with it.
    delete g_shared;
    g_shared = new GameCenter(std::move(backend));
}

GameCenter::GameCenter(std::unique_ptr<GameCenterBackend> backend) : backend_(std::move(backend)) {
    delivery_ = new Delivery(this);
    // A sign-in starts only where the service exists; with the network down,
    // authenticateGameCenter(false) just records that, and a later connected check signs in.
    if (isGameCenterAvailable()) authenticateGameCenter(isGameCenterReachable());
}

GameCenter::~GameCenter() {
    backend_.reset();  // no completion arrives after this
    // A positive count means the delivery is still scheduled; at zero, deliverResults has already
    // unscheduled it.
    if (outstanding_ > 0)
        GxDirector::sharedDirector()->getScheduler()->unscheduleUpdateForTarget(delivery_);
    delivery_->release();
}

GameCenterBackend::Completion GameCenter::onMainThread(std::function<void(const std::string&)> work) {
    // Counts the result now, on the calling thread; the returned completion only queues the work
    // with its error text, and the work runs later inside deliverResults.
    expectResult();
    return [this, work](const std::string& error) { handOver([work, error] { work(error); }); };
}

void GameCenter::expectResult() {
    // Schedules the per-frame delivery only on the step from 0 to 1; for example, three requests
    // give a count of 3 and one scheduling.
    if (outstanding_++ == 0)
        GxDirector::sharedDirector()->getScheduler()->scheduleUpdateForTarget(delivery_, 0, false);
}

void GameCenter::handOver(std::function<void()> work) {
    // The only step a completion takes off the main thread; the lock protects inbox_ alone.
    std::lock_guard<std::mutex> lock(inboxMutex_);
    inbox_.push_back(std::move(work));
}

int GameCenter::deliverResults() {
    int ran = 0;
    for (;;) {
        std::function<void()> work;
        {
            // One item is taken at a time and run with the lock released, so work whose new
            // request completes on this same thread can still queue through handOver; items queued
            // meanwhile run in this same call.
            std::lock_guard<std::mutex> lock(inboxMutex_);
            if (inbox_.empty()) break;
            work = std::move(inbox_.front());
            inbox_.pop_front();
        }
        ran++;
        // Counted down before the work runs: with a count of 1 the delivery is unscheduled here,
        // and a request the work makes takes the count back to 1 and schedules it again.
        if (--outstanding_ == 0)
            GxDirector::sharedDirector()->getScheduler()->unscheduleUpdateForTarget(delivery_);
        work();  // may issue new requests, which schedule the delivery again
    }
    return ran;
}

bool GameCenter::isGameCenterAvailable() {
    if (backend_->isAvailable()) return true;
    logLine("GK GameCenter isn't available on your device");
    return false;
}

bool GameCenter::isGameCenterReachable() {
    // Wi-Fi and mobile data both count as reachable; any other status, NotReachable included, is
    // logged and gives false.
    switch (backend_->networkStatus()) {
    case GameCenterBackend::ReachableViaWiFi:
        logLine("reachable via wifi");
        return true;
    case GameCenterBackend::ReachableViaWWAN:
        logLine("reachable via wwan");
        return true;
    default:
        logLine("not reachable");
        logLine(std::string("GK ") + kUnreachable);
        return false;
    }
}

bool GameCenter::isUserConnectedToGameCenter() { return connection() == Connection::Connected; }

GameCenter::Connection GameCenter::connection() {
    // Checks in order: the service is present, the network is reachable, then the player is signed
    // in both here and in the backend. A call that passes the first two checks but not the third
    // starts a sign-in; since the player is not signed in on both sides, that goes to
    // authenticateLocalPlayer.
    if (!isGameCenterAvailable()) return Connection::Unavailable;
    if (!isGameCenterReachable()) return Connection::Unreachable;
    if (auth_ && backend_->isLocalPlayerAuthenticated()) return Connection::Connected;
    authenticateGameCenter(true);
    return Connection::SigningIn;
}

bool GameCenter::connectedForView() {
    const Connection connection = this->connection();
    // The player asked for a view and would otherwise see nothing happen: say why. Reports that
    // fail for the same reason stay quiet and wait for the next sign-in.
    if (connection == Connection::Unreachable) showUserAlert("Game Center", kUnreachable);
    return connection == Connection::Connected;
}

void GameCenter::authenticateGameCenter(bool reachable) {
    // Remembered for the sign-in completion, which drops its result if this was last set false.
    networkReachable_ = reachable;
    if (!reachable) return;
    // Signed in on both sides: only the failed reports are resent and the enable-UI notification
    // is posted.
    if (!backend_->isLocalPlayerAuthenticated() || !auth_) {
        authenticateLocalPlayer();
        return;
    }
    if (achFailed_) loadAchievementsFailed();
    if (scoFailed_) loadScoreFailed();
    postEnableUI();
}

void GameCenter::authenticateLocalPlayer() {
    backend_->authenticateLocalPlayer(onMainThread([this](const std::string& error) {
        // An error, or the network having been reported unreachable since the request, leaves the
        // player signed out.
        if (!error.empty() || !networkReachable_) {
            logLine("authentification error : " + error);
            auth_ = false;
            return;
        }
        // A sign-in completion after the first successful one changes nothing, so the dictionaries
        // are built and loaded only once while auth_ stays true.
        if (auth_) return;
        auth_ = true;
        // From here on, reportAchievementIdentifier records percents locally and skips identifiers
        // already at 100.
        achievementsDictionary_.emplace();
        descDictionary_.emplace();
        // These loads take completions that carry data, so they count their own results and queue
        // through handOver instead of onMainThread.
        expectResult();
        backend_->loadAchievements([this](const std::map<std::string, double>& loaded, const std::string& err) {
            handOver([this, loaded, err] {
                // Merged only on success and while the dictionary exists; a loaded percent
                // replaces the local one for the same identifier.
                if (err.empty() && achievementsDictionary_)
                    for (const auto& entry : loaded) (*achievementsDictionary_)[entry.first] = entry.second;
            });
        });
        expectResult();
        backend_->loadAchievementDescriptions([this](const std::vector<std::string>& loaded, const std::string& err) {
            handOver([this, loaded, err] {
                if (err.empty() && descDictionary_) *descDictionary_ = loaded;
            });
        });
        // The resends are requested now, before either load above has been delivered.
        if (achFailed_) loadAchievementsFailed();
        if (scoFailed_) loadScoreFailed();
        postEnableUI();
        loaded_ = true;
        // From now on authenticationChanged mirrors the backend's sign-in state into auth_.
        observingAuthentication_ = true;
    }));
}

void GameCenter::authenticationChanged() {
    if (observingAuthentication_) auth_ = backend_->isLocalPlayerAuthenticated();
}

void GameCenter::reportAchievementIdentifier(const std::string& identifier, float percent) {
    if (!isGameCenterAvailable()) return;
    // Before the first sign-in there is no dictionary, so every report is sent. With a dictionary,
    // an identifier known at 100 or more is not sent again, and the new percent is recorded before
    // the service answers.
    if (achievementsDictionary_) {
        auto known = achievementsDictionary_->find(identifier);
        if (known != achievementsDictionary_->end() && known->second >= 100) return;
        (*achievementsDictionary_)[identifier] = percent;
    }
    backend_->reportAchievement(identifier, percent, onMainThread([this, identifier, percent](const std::string& error) {
        // A failed report is kept with its own percent, and the flag makes the next sign-in resend
        // it.
        if (!error.empty()) {
            logLine("error reporting achievement " + identifier);
            achievementsFailed_[identifier] = percent;
            achFailed_ = true;
            return;
        }
        // Only a report of exactly 100 calls displayAchievementWith.
        if (percent == 100.0f) displayAchievementWith(identifier);
        achFailed_ = false;
    }));
}

// Every resend is at 100, whatever percent the failed report held; a failure puts the identifier
// back at 100.
void GameCenter::reportAchievementFailedIdentifier(const std::string& identifier) {
    achievementsFailed_[identifier] = 100;  // created when absent
    backend_->reportAchievement(identifier, 100, onMainThread([this, identifier](const std::string& error) {
        if (!error.empty()) {
            achievementsFailed_[identifier] = 100;
            achFailed_ = true;
            return;
        }
        displayAchievementWith(identifier);
        achFailed_ = false;
    }));
}

void GameCenter::loadAchievementsFailed() {
    // Cleared first, so only failures of the resends below can set it again.
    achFailed_ = false;
    std::vector<std::string> identifiers;
    for (const auto& entry : achievementsFailed_) identifiers.push_back(entry.first);
    // The identifiers are copied because each resend writes to achievementsFailed_. Their
    // completions run later in deliverResults, so the flag is still false afterwards and the map
    // is emptied: of two kept identifiers, both are resent, and one that fails again reappears at
    // 100.
    for (const std::string& identifier : identifiers) reportAchievementFailedIdentifier(identifier);
    // The resends that fail later put themselves back.
    if (!achFailed_) achievementsFailed_.clear();
}

void GameCenter::reportScore(int64_t value, const std::string& category) {
    // Without the service there is nothing to send to (and nothing to keep for a retry).
    if (!backend_->isAvailable()) return;
    backend_->reportScore(category, value, onMainThread([this, value, category](const std::string& error) {
        if (!error.empty()) {
            logLine("Report Score error");
            // One value per category: a later failure in the same category replaces the earlier
            // value.
            scoreFailed_[category] = value;
            scoFailed_ = true;
            return;
        }
        // Success clears only the flag, not the category's entry in scoreFailed_.
        scoFailed_ = false;
    }));
}

void GameCenter::loadScoreFailed() {
    // Each resend below is a fresh reportScore that records its own failure and sets the flag
    // again.
    scoFailed_ = false;
    // Kept: a failed score is sent again at every later retry of this run.
    const std::map<std::string, int64_t> scores = scoreFailed_;
    for (const auto& entry : scores) reportScore(entry.second, entry.first);
}

void GameCenter::resetAchievements() {
    if (!backend_->isAvailable()) return;
    // Empties the local dictionary (and creates it if absent), so later reports of any identifier
    // are sent again.
    achievementsDictionary_.emplace();
    // The result is counted and delivered like any other, then ignored.
    backend_->resetAchievements(onMainThread([](const std::string&) {}));
}

void GameCenter::showAchievementsMenu() {
    // connectedForView may alert the player or start a sign-in; the flag is set only once the
    // backend has made the view.
    if (!connectedForView() || !isGameCenterAvailable()) return;
    if (!backend_->openAchievementsView()) return;
    achievementsViewOpen_ = true;
}

void GameCenter::achievementViewControllerDidFinish() {
    // Closes only a view this object opened, so a second finish call does nothing.
    if (!achievementsViewOpen_) return;
    backend_->closeView();
    achievementsViewOpen_ = false;
}

void GameCenter::showLeaderboardMenu(const std::string& category) {
    if (!connectedForView()) return;
    // The category is set only when the view is made: an open view keeps its first one.
    const std::string shown = leaderboardViewOpen_ ? leaderboardCategory_ : category;
    if (!backend_->openLeaderboardView(shown)) return;
    leaderboardViewOpen_ = true;
    leaderboardCategory_ = shown;
}

void GameCenter::leaderboardViewControllerDidFinish() {
    // The same guard as the achievements view; both views close through closeView.
    if (!leaderboardViewOpen_) return;
    backend_->closeView();
    leaderboardViewOpen_ = false;
}
