// The music player, the long-audio sources, the audio manager and the effect buffer ids, on
// OpenAL Soft's null backend (which plays in real time, so the short files here end quickly).
#include <gtest/gtest.h>

#include <AL/alc.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

#include "Tonal/AVAudioPlayer.h"
#include "Tonal/TNAudioManager.h"
#include "Tonal/TNBufferManager.h"
#include "platform/MainThreadQueue.h"
#include "Tonal/TNNotificationCenter.h"
#include "Tonal/TNSoundEngine.h"
#include "tests/Tonal/TonalTestAL.h"
#include "tests/Tonal/TonalTestFiles.h"
#include "tests/support/TestSupport.h"

using namespace Tonal;
using namespace tonaltest;

namespace {

// Drains the main-thread queue, as the main loop does each tick, until cond holds.
bool waitFor(const std::function<bool()>& cond, double seconds) {
    // The queue is drained before each check, so callbacks that audio threads post for the main
    // thread have run by the time cond looks at their effects. cond is tested at least once even
    // when seconds is 0. False is returned only after a failed check made past the deadline. Polls
    // are 10 ms apart.
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        vy::drainMainThreadQueue();
        if (cond()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void settle(double seconds) {
    // The condition is never true, so this drains the queue for the whole span. It lets real-time
    // playback on the null backend move forward while queued callbacks are still delivered.
    waitFor([] { return false; }, seconds);
}

class MusicTest : public ::testing::Test {
protected:
    // Each file is used for its length. short.wav is used where playback must finish inside a
    // wait, and long.wav where it must still be playing after every settle in a test. other.wav
    // gives a second, distinct path and length.
    void SetUp() override {
        WavSpec spec;
        spec.channels = 2;
        ASSERT_TRUE(writeWav(dir.file("short.wav"), spec, square16(4410, 2, 8000)));   // 0.1 s
        ASSERT_TRUE(writeWav(dir.file("long.wav"), spec, square16(88200, 2, 8000)));   // 2 s
        ASSERT_TRUE(writeWav(dir.file("other.wav"), spec, square16(44100, 2, 4000)));  // 1 s
    }
    void TearDown() override {
        // Ending the shared manager and then draining runs anything it posted to the main-thread
        // queue now, rather than inside the next test's first waitFor.
        TNAudioManager::end();
        vy::drainMainThreadQueue();
    }
    vytest::TempDir dir;
};

// Counts delegate callbacks, so a test can see whether loading a path counted as a file change.
struct FileChangeCounter : TNLongAudioSourceDelegate {
    int changes = 0, finishes = 0;
    void tnAudioSourceFileDidChange(TNLongAudioSource*) override { ++changes; }
    void tnAudioSourceDidFinishPlaying(TNLongAudioSource*) override { ++finishes; }
};

}  // namespace

// The table pins how a loop count reads back: a positive count (3) reads as 0, 0 stays 0, and any
// negative count (-1 or -5) reads as -1.
TEST_F(MusicTest, PlayerSettingsAsTheMediaPlayerReportsThem) {
    auto player = AVAudioPlayer::initWithContentsOfURL(dir.file("long.wav"), nullptr);
    ASSERT_TRUE(player->hasSound());
    EXPECT_NEAR(player->duration(), 2.0, 1e-9);
    struct Case {
        int64_t set, reads;
    } cases[] = {{3, 0}, {-1, -1}, {0, 0}, {-5, -1}};
    for (const Case& c : cases) {
        player->setNumberOfLoops(c.set);
        EXPECT_EQ(player->numberOfLoops(), c.reads) << c.set;
    }
    EXPECT_TRUE(player->playAtTime(0.5));
    settle(0.05);
    EXPECT_FALSE(player->isPlaying());
    player->setPan(0.5f);
    EXPECT_FLOAT_EQ(player->pan(), 0.5f);
    // A player opened from a file still reports an empty url and null data. Metering is off, and
    // peak power for channel 0 is 0.
    EXPECT_TRUE(player->url().empty());
    EXPECT_EQ(player->data(), nullptr);
    EXPECT_TRUE(player->prepareToPlay());
    EXPECT_FALSE(player->isMeteringEnabled());
    EXPECT_FLOAT_EQ(player->peakPowerForChannel(0), 0.0f);
}

TEST_F(MusicTest, PlayerFromDataAndPlayerWithoutSound) {
    // The same bytes as other.wav, so a duration of 1.0 shows that the data path decodes like the
    // file path.
    std::vector<uint8_t> bytes = vytest::readFile(dir.file("other.wav"));
    auto fromData = AVAudioPlayer::initWithData(bytes, nullptr);
    ASSERT_TRUE(fromData->hasSound());
    EXPECT_NEAR(fromData->duration(), 1.0, 1e-9);
    EXPECT_TRUE(fromData->play());
    EXPECT_TRUE(fromData->isPlaying());

    // Both a missing file and a directory path still yield a non-null player without sound. Every
    // setter on it is ignored: volume 0.5 reads back 0 and loops -1 reads back 0.
    for (const std::string& bad : {dir.file("missing.wav"), dir.path()}) {
        auto none = AVAudioPlayer::initWithContentsOfURL(bad, nullptr);
        ASSERT_NE(none, nullptr);
        EXPECT_FALSE(none->hasSound());
        EXPECT_FALSE(none->play());
        EXPECT_FALSE(none->isPlaying());
        none->setVolume(0.5f);
        EXPECT_FLOAT_EQ(none->volume(), 0.0f);
        none->setNumberOfLoops(-1);
        EXPECT_EQ(none->numberOfLoops(), 0);
        EXPECT_EQ(none->duration(), 0.0);
        EXPECT_EQ(none->currentTime(), 0.0);
    }
    // Three bytes are not a readable WAV, so the player from data also has no sound.
    EXPECT_FALSE(AVAudioPlayer::initWithData({1, 2, 3}, nullptr)->hasSound());
}

TEST_F(MusicTest, PausedPlayerResumesWherePlayStartsIt) {
    auto player = AVAudioPlayer::initWithContentsOfURL(dir.file("long.wav"), nullptr);
    ASSERT_TRUE(player->play());
    // Settling 0.3 s lets real-time playback pass 0.1 s before the pause, so the position checks
    // below have room.
    settle(0.3);
    player->pause();
    EXPECT_FALSE(player->isPlaying());
    double at = player->currentTime();
    EXPECT_GT(at, 0.1);
    EXPECT_TRUE(player->play());  // the sound refuses play while paused, so it resumes
    EXPECT_TRUE(player->isPlaying());
    // The 10 ms slack absorbs timing jitter; a restart from 0 would fail this check.
    EXPECT_GE(player->currentTime(), at - 0.01);
    player->setCurrentTime(0.0);
    EXPECT_LT(player->currentTime(), 0.1);
    player->stop();
    EXPECT_FALSE(player->isPlaying());
}

// The listener is registered under this as owner. It can run on the test thread only while waitFor
// drains the queue, so calledOn matching proves main-thread delivery.
TEST_F(MusicTest, LoopFalsePlaysOnceAndTellsTheListenerOnTheMainThread) {
    TNAudioManager* am = TNAudioManager::sharedManager();
    int finished = 0;
    std::thread::id calledOn;
    am->setBackgroundMusicCompletionListener(this, [&] {
        ++finished;
        calledOn = std::this_thread::get_id();
    });
    am->playBackgroundMusic(dir.file("short.wav"), false);
    EXPECT_EQ(am->backgroundMusic()->numberOfLoops(), 0);
    EXPECT_TRUE(am->isBackgroundMusicPlaying());
    // A 5 s deadline is far beyond the 0.1 s file. The settle that follows checks that completion
    // is reported once and not repeated.
    ASSERT_TRUE(waitFor([&] { return finished > 0; }, 5.0));
    EXPECT_EQ(calledOn, std::this_thread::get_id());
    EXPECT_FALSE(am->isBackgroundMusicPlaying());
    settle(0.3);
    EXPECT_EQ(finished, 1);
}

TEST_F(MusicTest, LoopTrueRepeats) {
    TNAudioManager* am = TNAudioManager::sharedManager();
    int finished = 0;
    am->setBackgroundMusicCompletionListener(this, [&] { ++finished; });
    am->playBackgroundMusic(dir.file("short.wav"), true);
    // loop true maps to -1 loops. After 0.6 s it is still playing and no completion has been
    // reported.
    EXPECT_EQ(am->backgroundMusic()->numberOfLoops(), -1);
    settle(0.6);  // six times the file's length
    EXPECT_TRUE(am->isBackgroundMusicPlaying());
    EXPECT_EQ(finished, 0);
}

TEST_F(MusicTest, SamePathRestartsWithoutReopeningAnotherReplacesThePlayer) {
    TNAudioManager* am = TNAudioManager::sharedManager();
    am->playBackgroundMusic(dir.file("long.wav"), true);
    settle(0.4);
    EXPECT_GT(am->backgroundMusic()->audioSourcePlayer()->currentTime(), 0.2);
    // The file is deleted, so a second play can keep playing only if the same path reuses the open
    // player. currentTime under 0.15 after 0.4 s shows it restarted from the start.
    std::remove(dir.file("long.wav").c_str());  // a reopening would now fail
    am->playBackgroundMusic(dir.file("long.wav"), true);
    EXPECT_TRUE(am->isBackgroundMusicPlaying());
    EXPECT_LT(am->backgroundMusic()->audioSourcePlayer()->currentTime(), 0.15);

    // Channel 1's source is a separate long-audio source. Loading the same path twice counts one
    // change, and a new path counts a second.
    FileChangeCounter counter;
    TNLongAudioSource* channel1 = am->audioSourceForChannel(1);
    channel1->setDelegate(&counter);
    channel1->load(dir.file("other.wav"));
    channel1->load(dir.file("other.wav"));
    EXPECT_EQ(counter.changes, 1);
    channel1->load(dir.file("short.wav"));
    EXPECT_EQ(counter.changes, 2);
    EXPECT_EQ(channel1->audioSourceFilePath(), dir.file("short.wav"));
    EXPECT_NEAR(channel1->audioSourcePlayer()->duration(), 0.1, 1e-9);
    // The counter is a local that the shared manager's source points at. Clearing the delegate
    // keeps the source from calling it after this scope ends.
    channel1->setDelegate(nullptr);
}

TEST_F(MusicTest, MutedManagerLoadsWithoutStartingAndDoesNotResume) {
    TNAudioManager* am = TNAudioManager::sharedManager();
    // Muting the manager mutes both the effects engine and the background music.
    am->setMute(true);
    EXPECT_TRUE(am->soundEngine()->mute());
    EXPECT_TRUE(am->backgroundMusic()->mute());
    // While muted, play loads the file and reads state 1 but does not start. Pause and resume
    // while muted still leave it silent.
    am->playBackgroundMusic(dir.file("long.wav"), true);
    EXPECT_EQ(am->backgroundMusic()->state(), 1);
    EXPECT_FALSE(am->isBackgroundMusicPlaying());
    am->pauseBackgroundMusic();
    am->resumeBackgroundMusic();
    EXPECT_FALSE(am->isBackgroundMusicPlaying());
    // After unmuting, resume starts the music even though the pause came while nothing played.
    am->setMute(false);
    am->resumeBackgroundMusic();
    EXPECT_TRUE(am->isBackgroundMusicPlaying());
}

TEST_F(MusicTest, VolumeSetBeforeTheFirstLoadAppliesAtIt) {
    TNAudioManager* am = TNAudioManager::sharedManager();
    // No player exists yet, so the volume is stored on the long-audio source and applied when the
    // first file loads.
    am->backgroundMusic()->setVolume(0.3f);
    EXPECT_EQ(am->backgroundMusic()->audioSourcePlayer(), nullptr);
    am->playBackgroundMusic(dir.file("long.wav"), true);
    EXPECT_FLOAT_EQ(am->backgroundMusic()->audioSourcePlayer()->volume(), 0.3f);
    // Muted: the stored volume is kept and set again on unmute.
    am->backgroundMusic()->setMute(true);
    EXPECT_FLOAT_EQ(am->backgroundMusic()->audioSourcePlayer()->volume(), 0.0f);
    am->backgroundMusic()->setVolume(0.6f);
    EXPECT_FLOAT_EQ(am->backgroundMusic()->audioSourcePlayer()->volume(), 0.0f);
    am->backgroundMusic()->setMute(false);
    EXPECT_FLOAT_EQ(am->backgroundMusic()->audioSourcePlayer()->volume(), 0.6f);
}

TEST_F(MusicTest, ResumeOnlyAfterPause) {
    TNAudioManager* am = TNAudioManager::sharedManager();
    am->playBackgroundMusic(dir.file("long.wav"), true);
    // Resume after a stop does nothing; only a paused source resumes. Rewind keeps the music
    // playing.
    am->stopBackgroundMusic();
    am->resumeBackgroundMusic();
    EXPECT_FALSE(am->isBackgroundMusicPlaying());
    am->playBackgroundMusic(dir.file("long.wav"), true);
    am->pauseBackgroundMusic();
    EXPECT_TRUE(am->backgroundMusic()->paused());
    am->resumeBackgroundMusic();
    EXPECT_TRUE(am->isBackgroundMusicPlaying());
    am->rewindBackgroundMusic();
    EXPECT_TRUE(am->isBackgroundMusicPlaying());
}

TEST_F(MusicTest, MissingMusicFileIsSilentAndNotPlaying) {
    TNAudioManager* am = TNAudioManager::sharedManager();
    // A missing file leaves state 1 and no player sound. Pause, resume and stop on it must then
    // return without effect.
    am->playBackgroundMusic(dir.file("nothing-here.wav"), true);
    EXPECT_EQ(am->backgroundMusic()->state(), 1);
    EXPECT_FALSE(am->isBackgroundMusicPlaying());
    am->pauseBackgroundMusic();
    am->resumeBackgroundMusic();
    am->stopBackgroundMusic();
    EXPECT_FALSE(am->isBackgroundMusicPlaying());
}

// Each music call below may switch OpenAL contexts. After all of them, the effects context must be
// current again, and the listener gain of 0.25 set before any music call must still read back.
TEST_F(MusicTest, MusicCallsLeaveTheEffectsContextCurrent) {
    TNAudioManager* am = TNAudioManager::sharedManager();
    ALCcontext* effects = am->soundEngine()->openALContext();
    ASSERT_NE(effects, nullptr);
    ASSERT_EQ(alcGetCurrentContext(), effects);
    am->soundEngine()->setMasterGain(0.25f);
    am->playBackgroundMusic(dir.file("long.wav"), true);
    am->backgroundMusic()->setVolume(0.9f);
    am->pauseBackgroundMusic();
    am->resumeBackgroundMusic();
    // Called only for what it does to the current context; the value is ignored.
    am->backgroundMusic()->audioSourcePlayer()->currentTime();
    am->rewindBackgroundMusic();
    settle(0.1);
    am->stopBackgroundMusic();
    EXPECT_EQ(alcGetCurrentContext(), effects);
    EXPECT_FLOAT_EQ(listenerGain(), 0.25f);
}

TEST_F(MusicTest, ModesAndTheAbsentSession) {
    int initialised = 0;
    // The observer is added before the first sharedManager call, so the initialised notification
    // is counted exactly once. A second call returns the same instance.
    TNNotificationCenter::defaultCenter().addObserver(this, kTNN_AudioManagerInitialised, [&] { ++initialised; });
    TNAudioManager* am = TNAudioManager::sharedManager();
    TNNotificationCenter::defaultCenter().removeObserver(this);
    EXPECT_EQ(initialised, 1);
    EXPECT_EQ(TNAudioManager::sharedManagerState(), 2);
    EXPECT_EQ(am, TNAudioManager::sharedManager());
    struct Case {
        int mode;
        const char* category;
        bool music;
    } cases[] = {
        {0, "AVAudioSessionCategoryAmbient", false},     {1, "AVAudioSessionCategorySoloAmbient", true},
        {2, "AVAudioSessionCategorySoloAmbient", true},  {3, "AVAudioSessionCategoryPlayback", true},
        {4, "AVAudioSessionCategoryPlayAndRecord", true}, {-1, "AVAudioSessionCategorySoloAmbient", true},
        {5, "AVAudioSessionCategorySoloAmbient", true},
    };
    // Modes 0–4 each select a category, and out-of-range modes (-1, 5) fall back to the same
    // category as 1 and 2. Only mode 0 declines background music, which is why play in mode 0
    // below does not start.
    for (const Case& c : cases) {
        am->setMode(c.mode);
        EXPECT_EQ(am->audioSessionCategory(), c.category) << c.mode;
        EXPECT_EQ(am->willPlayBackgroundMusic(), c.music) << c.mode;
    }
    am->setMode(0);
    am->playBackgroundMusic(dir.file("long.wav"), true);
    EXPECT_FALSE(am->isBackgroundMusicPlaying());
    // Without an audio session, activation and category changes fail, and other audio reports
    // false. The device reports as muted.
    EXPECT_FALSE(am->audioSessionSetActive(true));
    EXPECT_FALSE(am->audioSessionSetCategory("AVAudioSessionCategoryPlayback"));
    EXPECT_FALSE(am->isOtherAudioPlaying());
    EXPECT_TRUE(am->isDeviceMuted());
    // Channel 1 is valid (see the earlier test), while channels 2, -1 and 3 give null.
    EXPECT_EQ(am->audioSourceForChannel(2), nullptr);
    EXPECT_EQ(am->audioSourceForChannel(-1), nullptr);
    EXPECT_EQ(am->audioSourceLoad(dir.file("long.wav"), 3), nullptr);
}

TEST_F(MusicTest, ResignBehaviourStopsAndResumesThroughTheLibrarysCentre) {
    TNAudioManager* am = TNAudioManager::sharedManager();
    // Posting goes through the default centre synchronously, so each check follows its post
    // without draining. Resign pauses the music and marks it system-paused, becoming active
    // restarts it, and terminate stops it.
    am->setResignBehavior(1, true);
    am->playBackgroundMusic(dir.file("long.wav"), true);
    TNNotificationCenter::defaultCenter().postNotification("UIApplicationWillResignActiveNotification");
    EXPECT_FALSE(am->isBackgroundMusicPlaying());
    EXPECT_TRUE(am->backgroundMusic()->systemPaused());
    TNNotificationCenter::defaultCenter().postNotification("UIApplicationDidBecomeActiveNotification");
    EXPECT_TRUE(am->isBackgroundMusicPlaying());
    TNNotificationCenter::defaultCenter().postNotification("UIApplicationWillTerminateNotification");
    EXPECT_FALSE(am->isBackgroundMusicPlaying());
}

// The manager's state outlives end(), so whether a background creation may start depends on
// what ran before in the process: the check runs in a fresh child (TonalExitProbe.cpp "async-once":
// creation in mode 3, then a second request in mode 0 that must change nothing; 3 when it did).
TEST_F(MusicTest, AsynchronousCreationHappensOnce) {
    // The probe runs in a child process so earlier tests' manager state cannot affect it. Exit
    // status 0 means the second request changed nothing.
    ProbeRun run = runExitProbe({"async-once"});
    EXPECT_TRUE(run.exited) << run.stderrText;
    EXPECT_EQ(run.status, 0) << run.stderrText;
}

TEST(TNBufferManager, IdsAreHandedOutInOrderAndReleasedOnesFirst) {
    vytest::TempDir dir;
    WavSpec spec;
    for (const char* name : {"a.wav", "b.wav", "c.wav", "d.wav", "e.wav"})
        ASSERT_TRUE(writeWav(dir.file(name), spec, silence16(0.05f)));
    TNSoundEngine engine;
    ASSERT_TRUE(engine.functioning());
    TNBufferManager buffers(&engine);
    // Ids start at 0 and rise in order. Asking again for a loaded file returns its id. With false,
    // a file that is not loaded gives -1 instead of loading.
    EXPECT_EQ(buffers.bufferForFile(dir.file("a.wav"), true), 0);
    EXPECT_EQ(buffers.bufferForFile(dir.file("b.wav"), true), 1);
    EXPECT_EQ(buffers.bufferForFile(dir.file("c.wav"), true), 2);
    EXPECT_EQ(buffers.bufferForFile(dir.file("a.wav"), true), 0);
    EXPECT_EQ(buffers.bufferForFile(dir.file("d.wav"), false), -1);
    // Releasing an unknown path is harmless. Releasing b frees id 1 in the engine, and the next
    // new file, d, takes 1 before the unused 3.
    buffers.releaseBufferForFile(dir.file("never.wav"));
    buffers.releaseBufferForFile(dir.file("b.wav"));
    EXPECT_FALSE(engine.validateBufferId(1));
    EXPECT_EQ(buffers.bufferForFile(dir.file("b.wav"), false), -1);
    EXPECT_EQ(buffers.bufferForFile(dir.file("d.wav"), true), 1);
    // A file that does not load gives -1, is not remembered, and gives its id back.
    EXPECT_EQ(buffers.bufferForFile(dir.file("missing.wav"), true), -1);
    EXPECT_EQ(buffers.bufferForFile(dir.file("missing.wav"), false), -1);
    // e gets 3, so the failed load of missing.wav used no id.
    EXPECT_EQ(buffers.bufferForFile(dir.file("e.wav"), true), 3);
}
