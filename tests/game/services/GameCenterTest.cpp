// The Game Center bridge over a fake service whose completions arrive on another thread: what is
// sent, what is kept for a retry, and that results change the bridge's state only when the main
// thread's scheduler hands them over. Also the platform's stand-in, which never gets through.
#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "engine/director/GxDirector.h"
#include "engine/scene/GxScheduler.h"
#include "game/services/GameCenter.h"
#include "game/services/LocalGameCenterBackend.h"
#include "game/services/SocialManager.h"
#include "game/services/UserAlert.h"
#include "tests/game/services/FakeGameCenterBackend.h"

namespace {

using Calls = std::vector<std::string>;

// One scheduler tick of 1/60 s; the tests expect results posted from the backend's thread to reach
// the bridge during such a tick, as the first test shows.
void frame() { g2d::GxDirector::sharedDirector()->getScheduler()->update(1.0f / 60); }

class GameCenterTest : public ::testing::Test {
protected:
    // Starts the bridge over the fake as set up so far and lets start-up finish.
    void start() {
        // The raw pointer is taken before ownership moves into the bridge; it stays usable only
        // while gc holds the fake.
        fake = pending.get();
        gc = std::make_unique<GameCenter>(std::move(pending));
        settle();
        // The start-up requests (such as the sign-in) are cleared, so tests see only calls they
        // made themselves.
        fake->calls.clear();
    }
    // Lets every request made so far complete, and the results reach the bridge.
    void settle() {
        // drain waits for the backend's thread, and frame hands the results to the bridge. Handing
        // over one result can lead to new requests (a sign-in followed by retries), so the loop
        // repeats until no result is left outstanding.
        while (gc->outstandingResults() > 0) {
            fake->drain();
            frame();
        }
    }
    void TearDown() override { gc.reset(); }

    // A new fake for each test, set up through pending before start() moves it into the bridge.
    std::unique_ptr<FakeGameCenterBackend> pending = std::make_unique<FakeGameCenterBackend>();
    FakeGameCenterBackend* fake = nullptr;
    std::unique_ptr<GameCenter> gc;
};

TEST_F(GameCenterTest, ResultsChangeTheStateOnlyWhenTheMainThreadTakesThem) {
    // With the outcome list empty, laterOutcome decides every report, so both reports here fail.
    pending->laterOutcome = false;
    start();
    EXPECT_TRUE(gc->isAuthenticated());
    gc->reportAchievementIdentifier("ZIZ_AR_003", 100);
    gc->reportScore(1200, "MAC_VYFI_HARD");
    // At this point both completions have run on the other thread, yet the failed tables are still
    // empty and two results are outstanding. The single frame on the next lines delivers both.
    fake->drain();  // both completions have run on the service's thread
    EXPECT_TRUE(gc->failedAchievements().empty());
    EXPECT_TRUE(gc->failedScores().empty());
    EXPECT_EQ(gc->outstandingResults(), 2);
    frame();
    EXPECT_EQ(gc->outstandingResults(), 0);
    EXPECT_EQ(gc->failedAchievements().count("ZIZ_AR_003"), 1u);
    EXPECT_EQ(gc->failedScores(), (std::map<std::string, int64_t>{{"MAC_VYFI_HARD", 1200}}));
    EXPECT_TRUE(gc->achievementFailed());
    EXPECT_TRUE(gc->scoreFailed());
}

TEST_F(GameCenterTest, AchievementReportsSentOncePerRun) {
    // The known achievements are loaded at authentication during start(). ZIZ_AR_001 is already at
    // 100 and is skipped; ZIZ_AR_002 at 40 is sent and takes the single failing outcome.
    pending->known = {{"ZIZ_AR_001", 100}, {"ZIZ_AR_002", 40}};
    pending->outcomes = {false};
    start();
    gc->reportAchievementIdentifier("ZIZ_AR_001", 100);  // completed already
    gc->reportAchievementIdentifier("ZIZ_AR_002", 100);  // known below 100: sent, and fails
    settle();
    gc->reportAchievementIdentifier("ZIZ_AR_002", 100);  // a second report in the run
    settle();
    EXPECT_EQ(fake->calls, (Calls{"achievement ZIZ_AR_002 100"}));
    EXPECT_EQ(gc->failedAchievements().count("ZIZ_AR_002"), 1u);
}

TEST_F(GameCenterTest, ASuccessAfterAFailureClearsTheRetry) {
    // The first report uses false and the second true. The success clears the failure flag even
    // though it was for a different achievement.
    pending->outcomes = {false, true};
    start();
    gc->reportAchievementIdentifier("ZIZ_AR_004", 100);
    settle();
    EXPECT_TRUE(gc->achievementFailed());
    gc->reportAchievementIdentifier("ZIZ_AR_005", 100);
    settle();
    EXPECT_FALSE(gc->achievementFailed());
    fake->calls.clear();
    gc->authenticateGameCenter(true);  // signed in: retries only what last failed
    settle();
    // No call is made at all, while ZIZ_AR_004 remains in the failed table: the retry at sign-in
    // depends on the flag the last report left.
    EXPECT_EQ(fake->calls, Calls{});
    EXPECT_EQ(gc->failedAchievements().count("ZIZ_AR_004"), 1u);
}

TEST_F(GameCenterTest, FailedScoresKeepTheLastOfACategoryAndAreResentAtEveryRetry) {
    // The three reports use the three false outcomes; after that laterOutcome, which defaults to
    // true, lets the retries succeed.
    pending->outcomes = {false, false, false};
    start();
    gc->reportScore(100, "MAC_VYJET_MEDIUM");
    gc->reportScore(250, "MAC_VYJET_MEDIUM");
    gc->reportScore(7, "MAC_VYRDAN_HARD");
    settle();
    // Only the last value of a category is kept: 250 replaces 100 for MAC_VYJET_MEDIUM.
    EXPECT_EQ(gc->failedScores(), (std::map<std::string, int64_t>{{"MAC_VYJET_MEDIUM", 250}, {"MAC_VYRDAN_HARD", 7}}));
    fake->calls.clear();
    gc->authenticateGameCenter(true);
    settle();
    // Both kept scores are sent again, in the map's key order.
    EXPECT_EQ(fake->calls, (Calls{"score MAC_VYJET_MEDIUM 250", "score MAC_VYRDAN_HARD 7"}));
    EXPECT_FALSE(gc->scoreFailed());
    EXPECT_EQ(gc->failedScores().size(), 2u);  // kept although sent
}

TEST_F(GameCenterTest, ReportsFailedBeforeSigningInAreSentAtTheSignIn) {
    // The sign-in fails with "no player", and every report fails through laterOutcome. The capture
    // is made before start() so the authentication error is logged into it.
    pending->signedIn = false;
    pending->authError = "no player";
    pending->laterOutcome = false;
    vytest::AllOutputCapture capture_;
    start();
    EXPECT_FALSE(gc->isAuthenticated());
    gc->reportAchievementIdentifier("ZIZ_AR_007", 100);
    gc->reportAchievementIdentifier("ZIZ_AR_007", 100);  // no dictionary yet: sent again
    gc->reportScore(5, "MAC_VYFI2_MEDIUM");
    settle();
    const std::string log = capture_.take();
    EXPECT_NE(log.find("authentification error : no player\n"), std::string::npos) << log;
    EXPECT_NE(log.find("error reporting achievement ZIZ_AR_007\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Report Score error\n"), std::string::npos) << log;
    // The three calls are the two achievement reports and the one score report; the start-up
    // "authenticate" was cleared by start().
    EXPECT_EQ(fake->calls.size(), 3u);

    fake->signedIn = true;
    fake->authError.clear();
    fake->laterOutcome = true;
    fake->calls.clear();
    // After a successful sign-in, the two reports of ZIZ_AR_007 are sent again as a single report,
    // then the score. The loaded dictionary marks the bridge as loaded, and both failure flags
    // clear.
    gc->authenticateGameCenter(true);
    settle();
    EXPECT_EQ(fake->calls,
              (Calls{"authenticate", "achievement ZIZ_AR_007 100", "score MAC_VYFI2_MEDIUM 5"}));
    EXPECT_TRUE(gc->isLoaded());
    EXPECT_TRUE(gc->failedAchievements().empty());
    EXPECT_FALSE(gc->achievementFailed());
    EXPECT_FALSE(gc->scoreFailed());
}

TEST_F(GameCenterTest, AnOpenLeaderboardKeepsItsFirstCategory) {
    start();
    gc->showLeaderboardMenu("MAC_VYFI_MEDIUM");
    gc->showLeaderboardMenu("MAC_VYJET_MEDIUM");
    gc->leaderboardViewControllerDidFinish();
    gc->showLeaderboardMenu("MAC_VYJET_MEDIUM");
    gc->showAchievementsMenu();
    // A second leaderboard request while one is open shows the first category again. Only after
    // leaderboardViewControllerDidFinish closes the view does MAC_VYJET_MEDIUM open.
    EXPECT_EQ(fake->calls, (Calls{"view MAC_VYFI_MEDIUM", "view MAC_VYFI_MEDIUM", "close view",
                                  "view MAC_VYJET_MEDIUM", "view achievements"}));
}

TEST_F(GameCenterTest, AnUnavailableServiceOnlyLogs) {
    pending->available = false;
    vytest::AllOutputCapture capture_;
    start();
    gc->reportAchievementIdentifier("ZIZ_AR_001", 100);
    gc->reportScore(10, "MAC_VYFI_MEDIUM");
    gc->showAchievementsMenu();
    gc->showLeaderboardMenu("MAC_VYFI_MEDIUM");
    gc->resetAchievements();
    settle();
    const std::string log = capture_.take();
    EXPECT_EQ(fake->calls, Calls{});
    EXPECT_EQ(gc->outstandingResults(), 0);
    EXPECT_NE(log.find("GK GameCenter isn't available on your device\n"), std::string::npos) << log;
    // No request reaches the fake and none is outstanding. The log holds the availability message,
    // and the word "error" appears nowhere in it.
    EXPECT_EQ(log.find("error"), std::string::npos) << log;
}

std::vector<std::string> s_alerts;
void recordAlert(const std::string& message, const std::string& informative) {
    s_alerts.push_back(message + "|" + informative);
}

// A view opens only for a connected player. Asked for while the network is not reachable, it tells
// the player so; other refusals (a sign-in under way, no service) stay in the log.
TEST_F(GameCenterTest, ViewsOpenOnlyForAConnectedPlayer) {
    const std::string told = "Game Center|GameCenter isn't reachable, please check your internet connection";
    const struct {
        GameCenterBackend::NetworkStatus network;
        bool available, signedIn;
        bool opens, tellsThePlayer;
        const char* logged;
    } cases[] = {
        {GameCenterBackend::ReachableViaWiFi, true, true, true, false, "reachable via wifi\n"},
        {GameCenterBackend::ReachableViaWWAN, true, true, true, false, "reachable via wwan\n"},
        {GameCenterBackend::NotReachable, true, true, false, true,
         "not reachable\nGK GameCenter isn't reachable, please check your internet connection\n"},
        {GameCenterBackend::ReachableViaWiFi, true, false, false, false, "reachable via wifi\n"},
        {GameCenterBackend::NotReachable, false, false, false, false, "GK GameCenter isn't available on your device\n"},
    };
    // Each case runs once per view kind. It needs a new fake each time because start() moves
    // pending into the bridge.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logged);
        for (bool leaderboard : {false, true}) {
            SCOPED_TRACE(leaderboard ? "leaderboard" : "achievements");
            pending = std::make_unique<FakeGameCenterBackend>();
            pending->network = c.network;
            pending->available = c.available;
            pending->signedIn = c.signedIn;
            pending->authError = c.signedIn ? "" : "no player";
            start();
            // Alerts, the alert hook and the log capture are all set up after start(), so only
            // what the show call produces is checked.
            s_alerts.clear();
            setUserAlertFunction(recordAlert);
            vytest::AllOutputCapture capture_;
            if (leaderboard)
                gc->showLeaderboardMenu("MAC_VYFI_MEDIUM");
            else
                gc->showAchievementsMenu();
            const std::string log = capture_.take();
            setUserAlertFunction(nullptr);
            const std::string view = leaderboard ? "view MAC_VYFI_MEDIUM" : "view achievements";
            // The view counts as opened only if it was the last call the fake recorded.
            EXPECT_EQ(!fake->calls.empty() && fake->calls.back() == view, c.opens);
            EXPECT_NE(log.find(c.logged), std::string::npos) << log;
            EXPECT_EQ(s_alerts, c.tellsThePlayer ? std::vector<std::string>{told} : std::vector<std::string>{});
            // A reachable service that has not signed the player in starts a sign-in.
            if (c.available && c.network != GameCenterBackend::NotReachable && !c.signedIn) {
                EXPECT_EQ(fake->calls, Calls{"authenticate"});
            }
            // Any sign-in the show call started is settled before the bridge is destroyed, ahead
            // of the next iteration.
            settle();
            gc.reset();
        }
    }
}

TEST(SocialManagerCategory, GamePrefixAndDifficulty) {
    const struct {
        int game;
        const char* difficulty;
        const char* category;
    } cases[] = {
        {0, "MEDIUM", "MAC_VYFI_MEDIUM"}, {1, "HARD", "MAC_VYFI2_HARD"},     {2, "MEDIUM", "MAC_VYJET_MEDIUM"},
        {3, "HARD", "MAC_VYRDAN_HARD"},   {4, "MEDIUM", "(null)MEDIUM"},     {-1, "HARD", "(null)HARD"},
    };
    // Game indexes 0 to 3 choose a prefix. Indexes outside that range (4 and -1) give the "(null)"
    // prefix, and the difficulty is appended in each case.
    for (const auto& c : cases) EXPECT_EQ(SocialManager::category(c.game, c.difficulty), c.category) << c.game;
}

TEST(SocialManagerReports, CarryTheStoredParameters) {
    auto owned = std::make_unique<FakeGameCenterBackend>();
    owned->signedIn = false;  // never signed in: every report goes out
    owned->authError = "no player";
    FakeGameCenterBackend* fake = owned.get();
    // The fake becomes the shared bridge's backend, which SocialManager reports through; the
    // bridge's sign-in is recorded as the first call.
    GameCenter::replaceSharedInstance(std::move(owned));
    SocialManager* social = SocialManager::getInstance();
    social->setGame(2);
    // Difficulty 1 gives HARD and 0 gives MEDIUM, while game 2 gives the MAC_VYJET prefix. The
    // stored score of 4500 is reused by the second report.
    social->setDifficulty(1);
    social->setScore(4500);
    social->reportScore();
    social->setDifficulty(0);
    social->reportScore();
    social->setAchievementId("ZIZ_AR_011");
    social->setAchievementPercent(100);
    social->reportAchievement();
    // The calls are recorded on the main thread when each report is made, so they are checked with
    // no settling.
    EXPECT_EQ(fake->calls, (Calls{"authenticate", "score MAC_VYJET_HARD 4500", "score MAC_VYJET_MEDIUM 4500",
                                  "achievement ZIZ_AR_011 100"}));
    // A new fake is installed in place of this test's one before the test ends.
    GameCenter::replaceSharedInstance(std::make_unique<FakeGameCenterBackend>());
}

// The platform's stand-in: no network, never signed in; reports wait in the failed tables.
TEST(LocalGameCenter, ReportsFailAndWaitForARetry) {
    vytest::AllOutputCapture capture_;
    {
        GameCenter gc(std::make_unique<LocalGameCenterBackend>());
        gc.reportAchievementIdentifier("ZIZ_AR_002", 100);
        gc.reportScore(99, "MAC_VYRDAN_MEDIUM");
        gc.showAchievementsMenu();
        gc.showLeaderboardMenu("MAC_VYRDAN_MEDIUM");
        // The stand-in's thread completes both; no time limit of our own.
        while (gc.outstandingResults() > 0) {
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_FALSE(gc.isAuthenticated());
        EXPECT_EQ(gc.failedAchievements().count("ZIZ_AR_002"), 1u);
        EXPECT_EQ(gc.failedScores(), (std::map<std::string, int64_t>{{"MAC_VYRDAN_MEDIUM", 99}}));
    }
    const std::string log = capture_.take();
    EXPECT_NE(log.find("not reachable\nGK GameCenter isn't reachable, please check your internet connection\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("error reporting achievement ZIZ_AR_002\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Report Score error\n"), std::string::npos) << log;
}

}  // namespace
