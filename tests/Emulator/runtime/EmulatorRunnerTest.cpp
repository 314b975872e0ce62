// The runner's commands, boot sequence and event senders, with a fake board.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "Emulator/config/AppConfig.h"
#include "Emulator/config/FilePaths.h"
#include "Emulator/config/ScreenInfo.h"
#include "Emulator/runtime/Emulator.h"
#include "Emulator/runtime/EmulatorGlobals.h"
#include "Emulator/runtime/EmulatorHandler.h"
#include "platform/MainThreadQueue.h"
#include "Emulator/runtime/NetplaySession.h"
#include "tests/Emulator/runtime/EmulatorTestAccess.h"
#include "tests/Emulator/runtime/FakeBoard.h"
#include "tests/support/EmulatorRecorders.h"
#include "tests/support/TestSupport.h"

namespace {

// Records each event it receives as a line such as "highScore 1200 2"; take() returns only what
// arrived since the previous take, which the sender test relies on when it reuses one handler for
// every case.
struct RecordingHandler : vytest::EmulatorEventRecorder {
    RecordingHandler() : EmulatorEventRecorder("TestScene") {}
};

// Only the name: every event falls to the defaults.
struct BareHandler : EmulatorHandler {
    // The default handlers print this name, e.g. "oops, unhandled emuStart event in BareScene",
    // which is what the sender test matches.
    const char* getHandlerName() override { return "BareScene"; }
};

// One entry per call of the resume-menu-music hook, holding its two arguments; musicThreads is
// filled in the same order, so index i of both describes the same call.
std::vector<std::pair<bool, bool>> musicCalls;
std::vector<std::thread::id> musicThreads;
// Installed as the hook by SetUp and removed by TearDown, so only calls made during one test are
// recorded.
void recordMusic(bool flag, bool unused) {
    musicCalls.push_back({flag, unused});
    musicThreads.push_back(std::this_thread::get_id());
}

class RunnerTest : public ::testing::Test {
protected:
    // The edition and game are set before the runner is first used; draining the main-thread queue
    // first keeps music calls queued by an earlier test out of this test's musicCalls, and
    // gameOverRequested is reset because onGameOver reads and clears it.
    void SetUp() override {
        AppConfig::getInstance()->setEdition(7);
        AppConfig::getInstance()->setGameId(7);
        Emulator::getInstance();
        EmulatorTestAccess::setEdition(7);
        vy::drainMainThreadQueue();
        musicCalls.clear();
        musicThreads.clear();
        Emulator::setResumeMenuMusicFunction(&recordMusic);
        emu_globals::gameOverRequested.store(false);
    }
    // Stops the runner before the handler and hook are cleared, then drains the queue last so no
    // queued task is left for the next test.
    void TearDown() override {
        quiesceRunner();
        Emulator::SetHandler(nullptr);
        Emulator::setResumeMenuMusicFunction(nullptr);
        vy::drainMainThreadQueue();
    }
    // The board goes through keepBoard so a test can still read its call counts after a later Boot
    // has shut it down.
    FakeBoard* boot(float rate = 60.0f) {
        FakeBoard* b = keepBoard(new FakeBoard(rate));
        Emulator::Boot(b, "vyrdan");
        return b;
    }
};

// Expected order in stdout: "Emulator::close" before "Emulator::Boot vyfi"; the first board is
// shut down exactly once and the second is initialised with the name and the 44100 sample rate.
TEST_F(RunnerTest, SecondBootClosesTheOldBoardBeforeInitialisingTheNew) {
    FakeBoard* first = boot();
    FakeBoard* second = keepBoard(new FakeBoard());
    std::string out;
    {
        vytest::StdoutCapture cap;
        Emulator::Boot(second, "vyfi");
        out = cap.take();
    }
    size_t close = out.find("Emulator::close\n");
    size_t bootLine = out.find("Emulator::Boot vyfi\n");
    ASSERT_NE(close, std::string::npos) << out;
    ASSERT_NE(bootLine, std::string::npos) << out;
    EXPECT_LT(close, bootLine);
    EXPECT_NE(out.find("FrameBuffer::close"), std::string::npos);
    EXPECT_EQ(first->count("shutdown"), 1);
    EXPECT_EQ(second->count("init vyfi 44100"), 1);
    EXPECT_EQ(second->count("shutdown"), 0);
    EXPECT_EQ(Emulator::getInstance()->getBoard(), second);
    // The new board sized the frame buffer during its init.
    EXPECT_TRUE(Emulator::getInstance()->getFrameBuffer()->isInitialised());
}

TEST_F(RunnerTest, RemapRomsOnlyFiveSecondsAfterTheFirstBoot) {
    boot();
    std::string out;
    {
        vytest::StdoutCapture cap;
        emu_globals::firstBootTime = EmulatorBase::monotonicSeconds() - 1.0;
        FakeBoard* early = boot();
        emu_globals::firstBootTime = EmulatorBase::monotonicSeconds() - 5.5;
        FakeBoard* late = boot();
        out = cap.take();
        EXPECT_EQ(early->count("remapRoms"), 0);
        EXPECT_EQ(late->count("remapRoms"), 1);
    }
    // Searching again from just past the first match finds nothing, so only the late boot printed
    // the line.
    size_t first = out.find("remapped ROMs\n");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(out.find("remapped ROMs\n", first + 1), std::string::npos);
}

// The portrait height is the landscape width and the landscape height the landscape height; with a
// 1024 x 768 landscape size that is 1024 and 768.
TEST_F(RunnerTest, BootLoadsTheCharacterSelectLayoutAndKeepsTheLandscapeSize) {
    boot();
    Emulator* e = Emulator::getInstance();
    ASSERT_NE(e->getCharacterSelectLayout(), nullptr);
    EXPECT_FALSE(e->getCharacterSelectLayout()->items().empty());
    int w = 0, h = 0;
    ScreenInfo::getInstance()->getLandscapeSize(&w, &h);
    EXPECT_EQ(e->getPortraitHeight(), w);
    EXPECT_EQ(e->getLandscapeHeight(), h);
}

// One row per event sender; each row is checked with the recording handler, with no handler and
// with BareHandler.
struct EventCase {
    const char* name;
    std::function<void()> raise;
    const char* line;       // the sender's own line ("" when it has none)
    const char* handled;    // what the recording handler saw
    const char* lost;       // the line without a handler
    const char* unhandled;  // the default's line ("" when the default is silent)
    // Compared as musicCalls[0].first == (music == 1): 0 expects a call with false, 1 a call with
    // true.
    int music;              // -1 no resumeMenuMusic; else its flag
};

// highScore is the one row with no sender line and a silent default, so with BareHandler its
// stdout must be empty.
std::vector<EventCase> eventCases() {
    return {
        {"start", [] { Emulator::onStart(); }, "Emulator::onStart\n", "start", "lost Start event\n",
         "oops, unhandled emuStart event in BareScene\n", -1},
        {"endIntro", [] { Emulator::onEndIntro(false); }, "Emulator::onEndIntro \n", "endIntro",
         "lost EndIntro event\n", "oops, unhandled emuEndIntro event in BareScene\n", 0},
        {"endIntroCancelled", [] { Emulator::onEndIntro(true); }, "Emulator::onEndIntro (cancelled)\n",
         "endIntro cancelled", "lost EndIntro event\n", "oops, unhandled emuEndIntro event in BareScene\n", 0},
        {"endHowToPlay", [] { Emulator::onEndHowToPlay(true); }, "Emulator::onEndHowToPlay (cancelled)\n",
         "endHowToPlay cancelled", "lost EndHowToPlay event\n", "oops, unhandled emuEndHowToPlay event in BareScene\n",
         0},
        {"exit", [] { Emulator::onExit(); }, "Emulator::onExit\n", "exit", "lost Exit event\n",
         "oops, unhandled emuExit event in BareScene\n", 0},
        {"gameOver", [] { Emulator::onGameOver(); }, "Emulator::onGameOver\n", "gameOver", "lost GameOver event\n",
         "oops, unhandled emuGameOver event in BareScene\n", 1},
        {"highScore", [] { Emulator::onHighScore(1200, 2); }, "", "highScore 1200 2", "lost HighScore event\n", "", -1},
        {"pause", [] { Emulator::onPause(); }, "Emulator::onPause\n", "pause", "lost Pause event\n",
         "oops, unhandled emuPause event in BareScene\n", 0},
        {"connect", [] { Emulator::onConnect("peer", 2); }, "Emulator::onConnect (peer, 2)\n", "connect peer 2",
         "lost Connect event\n", "oops, unhandled emuConnect event in BareScene\n", -1},
        {"onMP", [] { Emulator::onMP(); }, "Emulator::onMP\n", "onMP", "lost onMP event\n",
         "oops, unhandled emuOnMP event in BareScene\n", -1},
        {"mpSetupFailed", [] { Emulator::onMPSetupFailed(); }, "Emulator::onMPSetupFailed\n", "mpSetupFailed",
         "lost MPSetupFailed event\n", "oops, unhandled emuMPSetupFailed event in BareScene\n", 0},
        {"achievement", [] { Emulator::onAchievement(7); }, "Emulator::onAchievement (7)\n", "achievement 7",
         "lost Achievement event\n", "oops, unhandled emuAchievement event in BareScene\n", -1},
    };
}

// Per case: the recording handler hears the event and the music runs on this thread; with no
// handler the lost line goes to stderr; with BareHandler stdout gets the sender's line followed by
// the default's.
TEST_F(RunnerTest, EverySenderLogsCallsMusicAndReachesTheHandlerOrIsLost) {
    RecordingHandler handler;
    BareHandler bare;
    for (const EventCase& c : eventCases()) {
        SCOPED_TRACE(c.name);
        // With a handler: the sender's line, the handler's operation, the menu music directly.
        Emulator::SetHandler(&handler);
        // Cleared per case, since each case expects at most one music call.
        musicCalls.clear();
        std::string out, lost;
        {
            vytest::StdoutCapture cap;
            c.raise();
            out = cap.take();
        }
        EXPECT_EQ(out, c.line);
        EXPECT_EQ(handler.take(), std::vector<std::string>{c.handled});
        if (c.music < 0) {
            EXPECT_TRUE(musicCalls.empty());
        } else {
            ASSERT_EQ(musicCalls.size(), 1u);
            EXPECT_EQ(musicCalls[0].first, c.music == 1);
            EXPECT_FALSE(musicCalls[0].second);
        }
        // Without one: the sender's line, then the lost line.
        Emulator::SetHandler(nullptr);
        {
            vytest::StdoutCapture cap;
            vytest::StderrCapture warnings;
            c.raise();
            out = cap.take();
            lost = warnings.take();
        }
        EXPECT_EQ(out, c.line);
        EXPECT_EQ(lost, c.lost);
        // The defaults name the event and the handler.
        Emulator::SetHandler(&bare);
        {
            vytest::StdoutCapture cap;
            c.raise();
            out = cap.take();
        }
        EXPECT_EQ(out, std::string(c.line) + c.unhandled);
        Emulator::SetHandler(nullptr);
    }
}

// Three calls in order: the requested game over passes false and clears the request; the second,
// with no replay files in the fresh folder, passes true; after twenty .rec files are written the
// third passes false.
TEST_F(RunnerTest, GameOverMusicFlagFollowsRequestAndReplayCount) {
    // Fewer than 20 replay files: the flag is true; a requested game over passes false and
    // clears the request.
    // A Documents folder of its own: the other cases count the replay files too.
    vytest::TempDir data;
    // Saved so the variable can be set back after the folder is swapped; getDocumentsFilePath
    // resolves under XDG_DATA_HOME.
    const char* oldData = std::getenv("XDG_DATA_HOME");
    std::string saved = oldData ? oldData : "";
    setenv("XDG_DATA_HOME", data.path().c_str(), 1);
    emu_globals::gameOverRequested.store(true);
    Emulator::onGameOver();
    EXPECT_FALSE(emu_globals::gameOverRequested.load());
    Emulator::onGameOver();
    char* docs = getDocumentsFilePath("");
    for (int i = 0; i < 20; ++i) vytest::writeFile(std::string(docs) + "/2026010100" + std::to_string(10 + i) + ".rec", "x", 1);
    Emulator::onGameOver();
    std::free(docs);
    setenv("XDG_DATA_HOME", saved.c_str(), 1);
    ASSERT_EQ(musicCalls.size(), 3u);
    EXPECT_FALSE(musicCalls[0].first);
    EXPECT_TRUE(musicCalls[1].first);
    EXPECT_FALSE(musicCalls[2].first);
}

// The handler runs synchronously on the raising thread, but the music call is queued until
// drainMainThreadQueue, which reports one task run; the recorded thread is then the test's own.
TEST_F(RunnerTest, EventsOffTheMainThreadHandTheMenuMusicToTheMainThread) {
    RecordingHandler handler;
    Emulator::SetHandler(&handler);
    std::thread t([] { Emulator::onPause(); });
    t.join();
    // The handler heard it on the raising thread; the music waits for the main loop's drain.
    EXPECT_EQ(handler.take(), std::vector<std::string>{"pause"});
    EXPECT_TRUE(musicCalls.empty());
    EXPECT_EQ(vy::drainMainThreadQueue(), 1);
    ASSERT_EQ(musicCalls.size(), 1u);
    EXPECT_EQ(musicThreads[0], std::this_thread::get_id());
}

// Removing a handler that is not registered leaves the registered one in place, as the onMP that
// still reaches it shows.
TEST_F(RunnerTest, RemoveHandlerOnlyRemovesTheRegisteredOneAndWaitsForCallsUnderWay) {
    RecordingHandler registered, other;
    Emulator::SetHandler(&registered);
    Emulator::RemoveHandler(&other);
    Emulator::onMP();
    EXPECT_EQ(registered.take(), std::vector<std::string>{"onMP"});

    // An event in progress on another thread finishes before RemoveHandler returns, and none
    // reaches the handler afterwards.
    struct SlowHandler : RecordingHandler {
        // Atomics because they are written on the event thread and read on the test thread.
        std::atomic<bool> entered{false}, removedWhileInside{false}, returned{false};
        // Points at the test's flag, which is set only after RemoveHandler has returned; seeing it
        // set inside the event would mean RemoveHandler returned while the call was under way.
        std::atomic<bool>* removed = nullptr;
        void emuAchievement(int c) override {
            entered = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (removed->load()) removedWhileInside = true;
            returned = true;
        }
    } slow;
    std::atomic<bool> removed{false};
    slow.removed = &removed;
    Emulator::SetHandler(&slow);
    std::thread t([] { Emulator::onAchievement(3); });
    // Waits until the event is inside the 100 ms sleep so RemoveHandler surely overlaps it.
    ASSERT_TRUE(waitFor([&] { return slow.entered.load(); }));
    Emulator::RemoveHandler(&slow);
    removed = true;
    // Checked right after RemoveHandler returns, before the join, so it proves RemoveHandler
    // waited for the call.
    EXPECT_TRUE(slow.returned.load());
    t.join();
    EXPECT_FALSE(slow.removedWhileInside.load());
}

// RemoveHandler from inside the handler's own event returns instead of waiting on that call;
// afterwards the next onExit finds no handler and warns "lost Exit event" on stderr.
TEST_F(RunnerTest, AHandlerMayRemoveItselfFromInsideAnEvent) {
    struct SelfRemoving : RecordingHandler {
        void emuExit() override {
            Emulator::RemoveHandler(this);
            add("exit");
        }
    } h;
    Emulator::SetHandler(&h);
    Emulator::onExit();
    EXPECT_EQ(h.take(), std::vector<std::string>{"exit"});
    vytest::StderrCapture cap;
    Emulator::onExit();
    EXPECT_NE(cap.take().find("lost Exit event"), std::string::npos);
}

TEST_F(RunnerTest, StageSelectDerivesTheStageIndexByGame) {
    struct Case {
        int gameId, stage, index;
    };
    // {gameId, stage, expected index}: game 8 maps stage 2 to 0, 1 to 1, 5 to 4 and 0 to 0; game
    // 10 maps 3 to 2; games 7 and 9 give 0. The netplay session always stores the stage as given.
    const Case cases[] = {{8, 2, 0}, {8, 1, 1}, {8, 5, 4}, {8, 0, 0}, {9, 2, 0}, {7, 1, 0}, {10, 1, 0}, {10, 3, 2}};
    for (const Case& c : cases) {
        AppConfig::getInstance()->setGameId(c.gameId);
        Emulator::StageSelect(c.stage);
        EXPECT_EQ(Emulator::GetStageIndex(), c.index) << "game " << c.gameId << " stage " << c.stage;
        EXPECT_EQ(NetplaySession::getInstance()->getStage(), c.stage);
    }
    // Back to the game SetUp chose, for the tests that follow.
    AppConfig::getInstance()->setGameId(7);
}

TEST_F(RunnerTest, GetStageReadsOneWhileNoStageIsSelected) {
    // -1 selects no stage, and GetStage then reads 1.
    Emulator::StageSelect(-1);
    EXPECT_EQ(Emulator::GetStage(), 1);
    Emulator::StageSelect(4);
    EXPECT_EQ(Emulator::GetStage(), 4);
}

// Before any level has run, Reset only prints its line and the runner keeps waiting for start.
TEST_F(RunnerTest, ResetBeforeStartOnlyPrintsItsLine) {
    boot();
    vytest::StdoutCapture cap;
    Emulator::Reset();
    EXPECT_EQ(cap.take(), "Emulator::Reset\n");
    EXPECT_TRUE(Emulator::IsWaitingForStart());
}

// With the board reporting no intro, how-to-play or game-over phase, each Run call sends its end
// event straight away; the runner stays paused and no audio is played.
TEST_F(RunnerTest, PhasesWithoutBoardSupportEndAtOnceWithoutAThread) {
    FakeBoard* b = boot();
    b->hasIntro = b->hasHowToPlay = b->hasGameOver = false;
    RecordingHandler handler;
    Emulator::SetHandler(&handler);
    Emulator::RunIntro();
    Emulator::RunHowToPlay();
    Emulator::RunGameOver();
    EXPECT_EQ(handler.take(), (std::vector<std::string>{"endIntro", "endHowToPlay", "gameOver"}));
    EXPECT_TRUE(Emulator::getInstance()->isPaused());
    EXPECT_EQ(b->count("playAudio"), 0);
}

TEST_F(RunnerTest, SettingsFlagsAndScanlines) {
    Emulator* e = Emulator::getInstance();
    e->setVideoSettingsChanged(false);
    Emulator::SetFiltering(false);
    // SetFiltering(false) left the flag clear here, while SetFiltering(true) and SetAspectRatio
    // set it.
    EXPECT_FALSE(e->getVideoSettingsChanged());
    Emulator::SetFiltering(true);
    EXPECT_TRUE(e->getVideoSettingsChanged());
    e->setVideoSettingsChanged(false);
    Emulator::SetAspectRatio(2);
    EXPECT_TRUE(e->getVideoSettingsChanged());

    // Scanline id 2 selects program 2 and pattern 1; id 0 selects program 0 and keeps pattern 1;
    // id 1 selects pattern 0 and program 2 again; id 7 changes neither.
    Emulator::SetScanlines(2);
    EXPECT_EQ(e->getScreenProgramIndex(), 2);
    EXPECT_EQ(e->getScanlinePattern(), 1);
    Emulator::SetScanlines(0);
    EXPECT_EQ(e->getScreenProgramIndex(), 0);
    EXPECT_EQ(e->getScanlinePattern(), 1);  // id 0 keeps the pattern
    Emulator::SetScanlines(1);
    EXPECT_EQ(e->getScanlinePattern(), 0);
    EXPECT_EQ(e->getScreenProgramIndex(), 2);
    Emulator::SetScanlines(7);  // unknown: changes neither
    EXPECT_EQ(e->getScanlinePattern(), 0);
    EXPECT_EQ(e->getScreenProgramIndex(), 2);
}

TEST_F(RunnerTest, TheOverlayPassAndTouches) {
    FakeBoard* b = boot();
    Emulator* e = Emulator::getInstance();
    // Touches are told apart by pointer: two began, one moved, one ended, leaving one.
    int t1 = 0, t2 = 0;
    e->touchBegan(&t1, 5);  // shows the on-screen controls again
    e->touchBegan(&t2, 6);
    e->touchMoved(&t1, 7);
    EXPECT_EQ(e->touchCount(), 2u);
    e->touchEnded(&t2);
    EXPECT_EQ(e->touchCount(), 1u);
    e->drawHud();
    EXPECT_EQ(b->count("drawOverlay"), 1);
    // A held button hides the controls at the next latch; the pass then draws nothing.
    e->pressButtons(1, 0);
    Emulator::RunLevel();
    ASSERT_TRUE(waitFor([&] { return e->areControlsHidden(); }));
    e->pause();  // clears the touches
    EXPECT_EQ(e->touchCount(), 0u);
    e->drawHud();
    EXPECT_EQ(b->count("drawOverlay"), 1);
}

// nextPowerOfTwo rounds up (320 to 512, 240 to 256), keeps a power of two such as 256, and gives 1
// for 0; isPowerOfTwo is false for 0.
TEST_F(RunnerTest, PowerOfTwoHelpers) {
    EXPECT_EQ(Emulator::nextPowerOfTwo(320), 512);
    EXPECT_EQ(Emulator::nextPowerOfTwo(240), 256);
    EXPECT_EQ(Emulator::nextPowerOfTwo(256), 256);
    EXPECT_EQ(Emulator::nextPowerOfTwo(0), 1);
    EXPECT_FALSE(Emulator::isPowerOfTwo(0));
    EXPECT_TRUE(Emulator::isPowerOfTwo(256));
    EXPECT_FALSE(Emulator::isPowerOfTwo(224));
}

}  // namespace
