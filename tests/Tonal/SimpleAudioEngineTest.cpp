// The audio facade and its platform object, on the null backend.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include "Tonal/SimpleAudioEngine.h"
#include "Tonal/TNAudioManager.h"
#include "Tonal/TNBufferManager.h"
#include "platform/MainThreadQueue.h"
#include "Tonal/TNSoundEngine.h"
#include "Tonal/TNSoundSource.h"
#include "tests/Tonal/TonalTestAL.h"
#include "tests/Tonal/TonalTestFiles.h"
#include "tests/support/TestSupport.h"

using namespace tonaltest;
using Tonal::SimpleAudioEngine;

namespace {

// Each test gets a fresh temporary folder with two mono one-second silent effects and a stereo
// music file, and the shared engine; TearDown ends the engine and then drains the main-thread
// queue, so nothing queued during one test runs in the next.
class SimpleAudioEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        WavSpec spec;
        // ASSERT inside SetUp stops the test before its body runs if any file cannot be written,
        // so the body can take all three files as present.
        ASSERT_TRUE(writeWav(dir.file("effect.wav"), spec, silence16(1.0f)));
        ASSERT_TRUE(writeWav(dir.file("other.wav"), spec, silence16(1.0f)));
        WavSpec music;
        music.channels = 2;
        ASSERT_TRUE(writeWav(dir.file("music.wav"), music, square16(44100, 2, 8000)));
        audio = SimpleAudioEngine::sharedEngine();
    }
    void TearDown() override {
        SimpleAudioEngine::end();
        vy::drainMainThreadQueue();
    }
    // Only builds a name inside the temporary folder; the file need not exist, which the
    // missing-file tests rely on.
    std::string path(const char* name) { return dir.file(name); }

    vytest::TempDir dir;
    SimpleAudioEngine* audio = nullptr;
};

}  // namespace

// Out-of-range values clamp to the nearest bound and NaN is stored as 1. Both volumes get the same
// input, so the listener-gain check alone does not show which one drives it;
// PlatformMuteAndHandles shows it follows the effects volume.
TEST_F(SimpleAudioEngineTest, VolumesAreClampedForMusicAndEffects) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float in, stored;
    } cases[] = {{1.5f, 1.0f}, {-0.2f, 0.0f}, {nan, 1.0f}, {0.999f, 0.999f}, {0.0f, 0.0f}, {1.0f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        audio->setBackgroundMusicVolume(c.in);
        EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), c.stored);
        audio->setEffectsVolume(c.in);
        EXPECT_FLOAT_EQ(audio->getEffectsVolume(), c.stored);
        EXPECT_FLOAT_EQ(listenerGain(), c.stored);
    }
}

TEST_F(SimpleAudioEngineTest, MissingEffectIsRefusedEveryTimeAndNothingIsCached) {
    for (int i = 0; i < 3; ++i) EXPECT_EQ(audio->playEffect(path("late.wav").c_str()), Tonal::kTNSoundRefused);
    // With false the lookup only reports an existing buffer, -1 when there is none; with true, as
    // in TheSameEffectLoadsOnce, it loads one.
    auto* buffers = Tonal::platform::SimpleAudioEngine::bufferManager();
    ASSERT_NE(buffers, nullptr);
    EXPECT_EQ(buffers->bufferForFile(path("late.wav"), false), -1);
    // Once the file exists it loads, into the first id: the failed tries handed theirs back.
    WavSpec spec;
    ASSERT_TRUE(writeWav(path("late.wav"), spec, silence16(0.1f)));
    EXPECT_NE(audio->playEffect(path("late.wav").c_str()), Tonal::kTNSoundRefused);
    EXPECT_EQ(buffers->bufferForFile(path("late.wav"), false), 0);
}

// A missing or empty file is refused as before (no effect plays, the music stays silent) and named
// once with the reason, however often a scene asks for it.
TEST_F(SimpleAudioEngineTest, UnusableFilesAreNamedOnceWithTheReason) {
    // Zero-byte files, so the reason logged is emptiness rather than absence.
    ASSERT_TRUE(vytest::writeFile(path("empty-effect.wav"), "", 0));
    ASSERT_TRUE(vytest::writeFile(path("empty-music.wav"), "", 0));
    struct Case {
        const char* name;
        bool music;
        const char* reason;
    } cases[] = {
        {"gone-effect.wav", false, "No such file"},
        {"empty-effect.wav", false, "empty"},
        {"gone-music.wav", true, "No such file"},
        {"empty-music.wav", true, "empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vytest::StderrCapture out;
        // Three requests per file must still produce exactly one log line naming it.
        for (int i = 0; i < 3; ++i) {
            if (!c.music) {
                EXPECT_EQ(audio->playEffect(path(c.name).c_str()), Tonal::kTNSoundRefused);
                continue;
            }
            // Another track in between, so that each play opens the file again.
            audio->playBackgroundMusic(path(c.name).c_str(), true);
            EXPECT_FALSE(audio->isBackgroundMusicPlaying());
            audio->playBackgroundMusic(path("music.wav").c_str(), true);
        }
        // Keeps only the captured stderr lines that contain this file's path, so lines about
        // music.wav or other files do not count.
        std::vector<std::string> lines = linesNaming(out.take(), path(c.name));
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(c.reason), std::string::npos) << lines[0];
    }
}

// The first play loads effect.wav into buffer 0. Deleting the file then shows that the second play
// was served from that buffer, since a reload would be refused.
TEST_F(SimpleAudioEngineTest, TheSameEffectLoadsOnce) {
    unsigned first = audio->playEffect(path("effect.wav").c_str());
    ASSERT_NE(first, Tonal::kTNSoundRefused);
    ASSERT_NE(first, Tonal::kTNSoundNoSource);
    std::remove(path("effect.wav").c_str());  // a second load would now fail
    unsigned second = audio->playEffect(path("effect.wav").c_str());
    EXPECT_NE(second, Tonal::kTNSoundRefused);
    EXPECT_NE(second, first);  // the next source in rotation
    auto* buffers = Tonal::platform::SimpleAudioEngine::bufferManager();
    EXPECT_EQ(buffers->bufferForFile(path("effect.wav"), false), 0);
    // other.wav, never played, is loaded by the true lookup into the next id, 1.
    EXPECT_EQ(buffers->bufferForFile(path("other.wav"), true), 1);
}

// Effect ids name sources, not plays: after the first play, 32 more go round the rotation, so play
// 33 gets the same id back. Stopping the old id then stops the sound now on that source.
TEST_F(SimpleAudioEngineTest, StopEffectWithAnOldIdStopsWhateverPlaysOnThatSource) {
    unsigned old = audio->playEffect(path("effect.wav").c_str(), true);
    ASSERT_TRUE(isPlaying(old));
    unsigned latest = 0;
    for (int i = 0; i < 32; ++i) latest = audio->playEffect(path("other.wav").c_str(), true);
    ASSERT_EQ(latest, old);  // the 33rd effect took the first one's source
    ASSERT_TRUE(isPlaying(old));
    audio->stopEffect(old);
    EXPECT_FALSE(isPlaying(latest));
}

// Pause, resume, stop and their all-effects forms act on the looping effect in turn. The preload
// lands in buffer 1 because effect.wav already holds 0, and unloading clears that entry to -1.
TEST_F(SimpleAudioEngineTest, EffectTransport) {
    unsigned id = audio->playEffect(path("effect.wav").c_str(), true);
    audio->pauseEffect(id);
    EXPECT_EQ(sourceState(id), AL_PAUSED);
    audio->resumeEffect(id);
    EXPECT_TRUE(isPlaying(id));
    audio->pauseAllEffects();
    EXPECT_EQ(sourceState(id), AL_PAUSED);
    audio->resumeAllEffects();
    EXPECT_TRUE(isPlaying(id));
    audio->stopAllEffects();
    EXPECT_FALSE(isPlaying(id));
    audio->preloadEffect(path("other.wav").c_str());
    auto* buffers = Tonal::platform::SimpleAudioEngine::bufferManager();
    EXPECT_EQ(buffers->bufferForFile(path("other.wav"), false), 1);
    audio->unloadEffect(path("other.wav").c_str());
    EXPECT_EQ(buffers->bufferForFile(path("other.wav"), false), -1);
}

// Stopping, with either argument, leaves nothing for resume to restart. A missing track leaves the
// music silent instead of replaying the earlier one.
TEST_F(SimpleAudioEngineTest, BackgroundMusicThroughTheFacade) {
    audio->setBackgroundMusicVolume(0.5f);  // before any track: applied at the first load
    audio->playBackgroundMusic(path("music.wav").c_str(), true);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    EXPECT_TRUE(audio->willPlayBackgroundMusic());
    auto* am = Tonal::platform::SimpleAudioEngine::audioManager();
    EXPECT_FLOAT_EQ(am->backgroundMusic()->audioSourcePlayer()->volume(), 0.5f);
    audio->pauseBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->resumeBackgroundMusic();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->stopBackgroundMusic(true);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->resumeBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->playBackgroundMusic(path("music.wav").c_str(), true);
    audio->stopBackgroundMusic(false);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->playBackgroundMusic(path("missing.wav").c_str(), true);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
}

// Mute drives the listener gain to 0, and unmuting restores the effects volume, 0.6, not 1. The
// handle's duration matches the one second of silence written in SetUp. Once the platform engine
// is disabled, even a cached effect is refused.
TEST_F(SimpleAudioEngineTest, PlatformMuteAndHandles) {
    auto* platformEngine = Tonal::platform::SimpleAudioEngine::sharedEngine();
    audio->setEffectsVolume(0.6f);
    platformEngine->setMute(true);
    EXPECT_TRUE(Tonal::platform::SimpleAudioEngine::audioManager()->mute());
    EXPECT_FLOAT_EQ(listenerGain(), 0.0f);
    platformEngine->setMute(false);
    EXPECT_FLOAT_EQ(listenerGain(), 0.6f);
    auto handle = platformEngine->soundSourceForFile(path("effect.wav"));
    ASSERT_NE(handle, nullptr);
    EXPECT_FLOAT_EQ(handle->durationInSeconds(), 1.0f);
    EXPECT_EQ(platformEngine->soundSourceForFile(path("missing.wav")), nullptr);
    platformEngine->setEnabled(false);
    EXPECT_EQ(audio->playEffect(path("effect.wav").c_str()), Tonal::kTNSoundRefused);
}

// Plain TEST without the fixture, so it ends the engine itself.
TEST(SimpleAudioEngineTypeInfo, IsTheFoldOfTheClassName) {
    uint32_t h = 0;
    // Starts at 0; each character is uppercased and xored in after multiplying by 16777619 modulo
    // 2^32. The first step gives 0 * 16777619 ^ 'N' = 0x4E.
    for (const char* p = "N5Tonal17SimpleAudioEngineE"; *p; ++p)
        h = (h * 16777619u) ^ uint32_t(std::toupper((unsigned char)*p));
    SimpleAudioEngine* audio = SimpleAudioEngine::sharedEngine();
    // Asked twice to show the value is stable across calls.
    EXPECT_EQ(audio->getClassTypeInfo(), h);
    EXPECT_EQ(audio->getClassTypeInfo(), h);
    SimpleAudioEngine::end();
}
