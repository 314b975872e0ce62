// The emulation thread's states, frame step, frame callbacks and start preparation.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>

#include "Emulator/config/AppConfig.h"
#include "Emulator/runtime/Emulator.h"
#include "Emulator/runtime/EmulatorHandler.h"
#include "Emulator/runtime/FrameRateReport.h"
#include "platform/MainThreadQueue.h"
#include "Emulator/runtime/NetplaySession.h"
#include "tests/Emulator/runtime/EmulatorTestAccess.h"
#include "tests/Emulator/runtime/FakeBoard.h"
#include "tests/support/EmulatorRecorders.h"
#include "tests/support/TestSupport.h"

namespace {

// Collects the handler events as strings; tests call take() to drop events left by earlier steps
// before waiting for exactly one new event.
struct Recorder : vytest::EmulatorEventRecorder {
    Recorder() : EmulatorEventRecorder("Recorder") {}
};

// Each test starts from edition 7, game id 7, record mode 2, intro mode off and this fixture's
// recorder as the handler; the emulator is a singleton, so settings changed inside a test are put
// back before it ends.
class ThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppConfig::getInstance()->setEdition(7);
        AppConfig::getInstance()->setGameId(7);
        AppConfig::getInstance()->setRecordMode(2);
        // Called for its side effect of creating the singleton, so EmulatorTestAccess can write
        // its edition field on the next line.
        Emulator::getInstance();
        EmulatorTestAccess::setEdition(7);
        Emulator::SetIntroMode(false);
        Emulator::SetHandler(&handler);
    }
    // The runner is quiesced before the handler is cleared, because the recorder is a fixture
    // member that a still-running emulation thread could otherwise call after the test ends.
    void TearDown() override {
        quiesceRunner();
        Emulator::SetHandler(nullptr);
        vy::drainMainThreadQueue();
    }
    // Boots a fresh fake board, kept alive by keepBoard beyond the test, and starts a singleplayer
    // session; prepareStart refuses to run under a multiplayer session, as the refusal test shows.
    FakeBoard* boot(float rate = 60.0f) {
        FakeBoard* b = keepBoard(new FakeBoard(rate));
        Emulator::Boot(b, "vyrdan");
        NetplaySession::getInstance()->startSingleplayer();
        return b;
    }
    Recorder handler;
};

// Resume on a stopped runner only prints and stays paused with no audio started; a second pause
// prints nothing because the thread is already joined; stop prints its own line and then goes
// through the pause path.
TEST_F(ThreadTest, ResumeWhileStoppedStaysPausedAndPauseTwicePrintsOnce) {
    FakeBoard* b = boot();
    Emulator* e = Emulator::getInstance();
    {
        vytest::StdoutCapture cap;
        e->resume();
        EXPECT_EQ(cap.take(), "resume\n");
    }
    EXPECT_TRUE(e->isPaused());
    EXPECT_EQ(b->count("playAudio"), 0);

    Emulator::RunLevel();
    // Waits for real frames so that the pause below joins a running thread rather than one that
    // has not started.
    ASSERT_TRUE(waitFor([&] { return b->frames.load() >= 3; }));
    std::string out;
    {
        vytest::StdoutCapture cap;
        e->pause();
        e->pause();
        out = cap.take();
    }
    EXPECT_EQ(out, "pause\nemu thread joined\n");
    EXPECT_EQ(b->count("onThreadEnd"), 1);
    EXPECT_EQ(b->count("onStop"), 1);
    // A pause keeps the phase: resume continues it on a new thread.
    int frames = b->frames.load();
    e->resume();
    ASSERT_TRUE(waitFor([&] { return b->frames.load() > frames + 2; }));
    {
        vytest::StdoutCapture cap;
        e->stop();
        out = cap.take();
    }
    EXPECT_EQ(out, "stop\npause\nemu thread joined\n");
    EXPECT_EQ(b->count("resetAudio"), 1);
    // Two playAudio calls, one for each thread start: RunLevel and resume.
    EXPECT_EQ(b->count("playAudio"), 2);
}

// Player 0 presses 0x11 and releases 0x01, leaving 0x10; player 1 holds 0x40; the board must see
// exactly these words.
TEST_F(ThreadTest, LevelFramesPassInputsAndPublishPictures) {
    FakeBoard* b = boot();
    Emulator* e = Emulator::getInstance();
    e->pressButtons(0x11, 0);
    e->pressButtons(0x40, 1);
    e->releaseButtons(0x01, 0);
    Emulator::setNewFrame(false);
    Emulator::RunLevel();
    ASSERT_TRUE(waitFor([&] { return b->input1.load() == 0x10 && b->input2.load() == 0x40; }));
    ASSERT_TRUE(waitFor([] { return Emulator::hasNewFrame(); }));
    EXPECT_TRUE(e->areControlsHidden());  // a held button hides the on-screen controls
    e->pause();
    unsigned short* px = e->lockScreenBuffer();
    ASSERT_NE(px, nullptr);
    // The fake board writes its frame number into the first pixel, so equality proves that the
    // buffer shows the last frame run before the pause.
    EXPECT_EQ(px[0], uint16_t(b->frames.load()));  // the newest frame
    e->unlockScreenBuffer();
    for (int args : b->frameArgs()) EXPECT_EQ(args, 111);  // render 1, middle 1, fill audio 1
    // Pausing cleared the held buttons.
    e->resume();
    ASSERT_TRUE(waitFor([&] { return b->input1.load() == 0 && b->input2.load() == 0; }));
}

// In edition 7 a scheduled game over takes effect at once, whatever frame count is passed.
TEST_F(ThreadTest, GameOverInEditionSevenStopsInsideTheFrameAndOneThreadEverRuns) {
    FakeBoard* b = boot();
    Emulator* e = Emulator::getInstance();
    std::atomic<int> overAt{0};
    b->onFrame = [&](int n) {
        if (n == 5) {
            overAt = n;
            e->scheduleGameOver(1000);  // edition 7 ignores the count
        }
    };
    Emulator::RunLevel();
    ASSERT_TRUE(waitFor([&] { return handler.get().size() == 1; }));
    EXPECT_EQ(handler.get()[0], "gameOver");
    ASSERT_TRUE(waitFor([&] { return b->count("onThreadEnd") == 1; }));
    // Frame 5 both scheduled the game over and was the last one run; no sixth frame started.
    EXPECT_EQ(b->frames.load(), 5);  // the thread ended at its next check
    EXPECT_EQ(b->renders.load(), 5);  // that frame still rendered
    EXPECT_TRUE(e->isStopped());
    EXPECT_TRUE(e->isPaused());
    // The next phase joins the ended thread first; one thread runs at a time throughout.
    b->onFrame = nullptr;
    // The previous thread has already ended on its own; maxLiveThreads staying at 1 proves that it
    // was joined before the new one started.
    Emulator::RunLevel();
    ASSERT_TRUE(waitFor([&] { return b->frames.load() > 10; }));
    e->stop();
    EXPECT_EQ(b->maxConcurrent.load(), 1);
    EXPECT_EQ(b->maxLiveThreads.load(), 1);
    EXPECT_EQ(b->count("playAudio"), 2);
    EXPECT_EQ(b->count("onThreadEnd"), 2);
}

// A pause raised from inside a frame cannot join the thread it runs on, so it stops without a
// join; the next resume joins that ended thread before starting another.
TEST_F(ThreadTest, UserPauseByAWatcherPausesWithoutJoinAndResumeJoinsFirst) {
    FakeBoard* b = boot();
    Emulator* e = Emulator::getInstance();
    b->onFrame = [&](int n) {
        if (n == 3) e->userPause();
    };
    Emulator::setDrawingSuspended(false);
    std::string out;
    {
        vytest::StdoutCapture cap;
        Emulator::RunLevel();
        ASSERT_TRUE(waitFor([&] { return b->count("onThreadEnd") == 1; }));
        out = cap.take();
    }
    // Order matters: the pause notifications follow the pause itself, and no join line is printed
    // on the emulation thread.
    EXPECT_NE(out.find("USER PAUSED\npause\nEmulator::MPPause\nEmulator::onPause\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("emu thread joined"), std::string::npos);
    EXPECT_EQ(handler.get(), std::vector<std::string>{"pause"});
    EXPECT_TRUE(Emulator::isDrawingSuspended());
    EXPECT_FALSE(e->isStopped());
    EXPECT_EQ(b->frames.load(), 3);
    b->onFrame = nullptr;
    e->resume();
    ASSERT_TRUE(waitFor([&] { return b->frames.load() > 8; }));
    e->pause();
    EXPECT_EQ(b->maxLiveThreads.load(), 1);
    EXPECT_EQ(b->count("onThreadEnd"), 2);
}

// From the main thread the pause joins the thread before MPPause and onPause run, unlike the
// in-frame case above.
TEST_F(ThreadTest, UserPauseInTheLevelJoinsThenRaisesPause) {
    FakeBoard* b = boot();
    Emulator* e = Emulator::getInstance();
    Emulator::RunLevel();
    ASSERT_TRUE(waitFor([&] { return b->frames.load() >= 2; }));
    vytest::StdoutCapture cap;
    e->userPause();
    std::string out = cap.take();
    EXPECT_EQ(out, "USER PAUSED\npause\nemu thread joined\nEmulator::MPPause\nEmulator::onPause\n");
    EXPECT_EQ(handler.get(), std::vector<std::string>{"pause"});
}

// Each case reboots, resets the frame count through prepareStart and then checks which intro-end
// event the handler receives and on which frame the intro stops.
TEST_F(ThreadTest, IntroEndRules) {
    struct Case {
        const char* name;
        int edition;
        bool hold;       // hold a button through the intro
        bool userPause;  // the player's pause during the intro
        const char* event;
    };
    const Case cases[] = {
        {"held button, other edition", 8, true, false, "endIntro cancelled"},
        // After a skipped intro, one that runs to its end is not reported cancelled.
        {"watcher ends it, other edition", 8, false, false, "endIntro"},
        {"user pause, other edition", 8, false, true, "endIntro cancelled"},
        {"edition 7 always cancelled", 7, false, false, "endIntro cancelled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        handler.take();
        FakeBoard* b = boot();
        Emulator* e = Emulator::getInstance();
        // The game layer prepares every start: frame count 0, no callbacks left from before.
        AppConfig::getInstance()->setGameId(8);
        ASSERT_TRUE(e->prepareStart());
        AppConfig::getInstance()->setGameId(7);
        // Drops the start event raised by prepareStart.
        handler.take();
        EmulatorTestAccess::setEdition(c.edition);
        Emulator::SetIntroMode(true);
        std::atomic<int> firstHeld{0};
        b->onFrame = [&](int n) {
            // At board frame 4 the frame count is 3, so ending 6 frames later stops the intro at
            // board frame 9.
            if (!c.hold && !c.userPause && n == 4) e->scheduleEndIntro(6);  // the watcher's end
        };
        // Pressed before RunIntro, so the intro's first frame already sees the held button.
        if (c.hold) e->pressButtons(1, 0);
        Emulator::RunIntro();
        if (c.userPause) {
            ASSERT_TRUE(waitFor([&] { return b->frames.load() >= 2; }));
            e->userPause();
            EXPECT_FALSE(e->isPaused());  // the intro does not pause; it ends 10 frames later
        }
        ASSERT_TRUE(waitFor([&] { return handler.get().size() == 1; }));
        EXPECT_EQ(handler.get()[0], c.event);
        if (c.hold) EXPECT_EQ(b->frames.load(), 10);  // 10 frames after the first held frame
        if (!c.hold && !c.userPause) EXPECT_EQ(b->frames.load(), 9);  // frame count 3 + 6
        EXPECT_TRUE(e->isStopped());
        // Only edition 7 is checked to leave intro mode once the intro ends.
        if (c.edition == 7) EXPECT_FALSE(Emulator::IsIntroMode());
        b->onFrame = nullptr;
    }
    EmulatorTestAccess::setEdition(7);
}

// First run: at board frame 2 the frame count is 1, so an end scheduled 3 frames later lands on
// board frame 4. Second run: a touch ends it, reported as cancelled.
TEST_F(ThreadTest, HowToPlayEndsByCallbackOrTouch) {
    FakeBoard* b = boot();
    Emulator* e = Emulator::getInstance();
    AppConfig::getInstance()->setGameId(8);
    ASSERT_TRUE(e->prepareStart());
    AppConfig::getInstance()->setGameId(7);
    handler.take();
    b->onFrame = [&](int n) {
        if (n == 2) e->scheduleEndHowToPlay(3);
    };
    Emulator::RunHowToPlay();
    ASSERT_TRUE(waitFor([&] { return handler.get().size() == 1; }));
    EXPECT_EQ(handler.get()[0], "endHowToPlay");
    EXPECT_EQ(b->frames.load(), 4);  // frame count 1 + 3

    handler.take();
    b->onFrame = nullptr;
    int touch = 0;
    // Runs again without prepareStart; waiting for frame 7 makes sure the touch lands while this
    // run is playing.
    Emulator::RunHowToPlay();
    ASSERT_TRUE(waitFor([&] { return b->frames.load() >= 7; }));
    e->touchBegan(&touch, 0);
    ASSERT_TRUE(waitFor([&] { return handler.get().size() == 1; }));
    EXPECT_EQ(handler.get()[0], "endHowToPlay cancelled");
}

// Outside edition 7 the count is honoured: scheduled at frame count 1 with 5, the game over comes
// at board frame 6.
TEST_F(ThreadTest, GameOverOutsideEditionSevenWaitsForItsFrame) {
    FakeBoard* b = boot();
    Emulator* e = Emulator::getInstance();
    AppConfig::getInstance()->setGameId(8);
    ASSERT_TRUE(e->prepareStart());
    AppConfig::getInstance()->setGameId(7);
    handler.take();
    EmulatorTestAccess::setEdition(8);
    b->onFrame = [&](int n) {
        if (n == 2) e->scheduleGameOver(5);
    };
    Emulator::RunLevel();
    ASSERT_TRUE(waitFor([&] { return handler.get().size() == 1; }));
    EXPECT_EQ(handler.get()[0], "gameOver");
    EXPECT_EQ(b->frames.load(), 6);  // frame count 1 + 5
    EmulatorTestAccess::setEdition(7);
}

// With game id 7 prepareStart runs 60 frames on the calling thread, with no render, no middle step
// and no audio fill, raises start and resets the frame count to 0.
TEST_F(ThreadTest, PrepareStartRunsSixtySilentFramesOnTheCallingThread) {
    FakeBoard* b = boot();
    Emulator* e = Emulator::getInstance();
    Emulator::Reset();
    EXPECT_TRUE(Emulator::IsWaitingForStart());
    ASSERT_TRUE(e->prepareStart());
    EXPECT_EQ(b->frames.load(), 60);
    for (auto id : b->threads()) EXPECT_EQ(id, std::this_thread::get_id());
    for (int args : b->frameArgs()) EXPECT_EQ(args, 0);
    EXPECT_EQ(b->renders.load(), 0);
    EXPECT_EQ(handler.get(), std::vector<std::string>{"start"});
    EXPECT_FALSE(Emulator::IsWaitingForStart());
    EXPECT_EQ(e->getFrameCount(), 0);

    // Another game id: no pre-run frames.
    AppConfig::getInstance()->setGameId(8);
    ASSERT_TRUE(e->prepareStart());
    EXPECT_EQ(b->frames.load(), 60);
    AppConfig::getInstance()->setGameId(7);
}

// Under a multiplayer session prepareStart returns false and raises no event; singleplayer is
// restored because the session is a shared singleton.
TEST_F(ThreadTest, PrepareStartRefusedWhileTheGlueIsNotReady) {
    boot();
    NetplaySession::getInstance()->startMultiplayer();
    EXPECT_FALSE(Emulator::getInstance()->prepareStart());
    EXPECT_TRUE(handler.get().empty());
    NetplaySession::getInstance()->startSingleplayer();
}

// With three delay frames, the first passes run no board frame and pause the audio instead.
TEST_F(ThreadTest, SilentAndDelayFramesSkipWork) {
    FakeBoard* b = boot();
    Emulator* e = Emulator::getInstance();
    e->setDelayFrames(3);
    Emulator::RunLevel();
    ASSERT_TRUE(waitFor([&] { return b->frames.load() >= 2; }));
    e->pause();
    // Three passes ran no frame and paused the audio.
    EXPECT_GE(b->pauseAudioCalls.load(), 3);
}

// onFrame takes the current time in seconds and the target rate, and returns the count it printed
// or -1. At 40 per second the first report after one second prints 40; one frame after a 3-second
// gap prints 1; at 60 per second nothing prints.
TEST(FrameRateReportTest, PrintsOnlyWhenASecondPassedWithFewerFramesThanTheRate) {
    struct Case {
        const char* name;
        double period;  // seconds between frames
        int frames;
        int expectPrinted;  // count printed, -1 none
    };
    const Case cases[] = {
        {"60 per second at 60", 1.0 / 60, 70, -1},
        {"40 per second at 60", 1.0 / 40, 45, 40},
        {"one frame after a long gap", 3.0, 2, 1},
    };
    for (const Case& c : cases) {
        FrameRateReport r;
        int printed = -1;
        std::string out;
        {
            vytest::StdoutCapture cap;
            for (int i = 0; i < c.frames; ++i) {
                int p = r.onFrame(100.0 + i * c.period + 1e-9 * i, 60);
                // Only the first printed count is kept, because later seconds may print again.
                if (p >= 0 && printed < 0) printed = p;
            }
            out = cap.take();
        }
        EXPECT_EQ(printed, c.expectPrinted) << c.name;
        if (c.expectPrinted >= 0) EXPECT_NE(out.find("emu fps: " + std::to_string(c.expectPrinted) + "\n"), std::string::npos) << c.name;
        else EXPECT_EQ(out, "") << c.name;
    }
}

}  // namespace
