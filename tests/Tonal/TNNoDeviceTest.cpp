// With OpenAL's backend forced to fail (no output device), the library stays quiet and safe.
#include <gtest/gtest.h>

#include "Tonal/SimpleAudioEngine.h"
#include "Tonal/TNAudioManager.h"
#include "platform/MainThreadQueue.h"
#include "Tonal/TNSoundEngine.h"
#include "Tonal/TNSoundSource.h"
#include "tests/Tonal/TonalTestFiles.h"
#include "tests/support/TestSupport.h"

using namespace Tonal;

// With no device, construction completes but reports zero sources and groups. Every load and play
// is refused, and enabling group 0 leaves it disabled.
TEST(TNNoDevice, EngineReportsNotFunctioningAndRefusesEverything) {
    TNSoundEngine engine;
    EXPECT_FALSE(engine.functioning());
    EXPECT_EQ(engine.sourceTotal(), 0);
    EXPECT_EQ(engine.sourceGroupTotal(), 0);
    vytest::TempDir dir;
    tonaltest::WavSpec spec;
    // The file holds 400 valid zero bytes, so the load fails because of the engine and not the
    // file.
    ASSERT_TRUE(tonaltest::writeWav(dir.file("e.wav"), spec, std::vector<uint8_t>(400, 0)));
    EXPECT_FALSE(engine.loadBuffer(0, dir.file("e.wav")));
    char pcm[4] = {};
    EXPECT_FALSE(engine.loadBufferFromData(0, pcm, AL_FORMAT_MONO16, 4, 44100));
    EXPECT_EQ(engine.playSound(0, 0, 1.0f, 0.0f, 1.0f, false), kTNSoundRefused);
    EXPECT_EQ(engine.soundSourceForSound(0, 0), nullptr);
    engine.defineSourceGroups({1});
    engine.setSourceGroupEnabled(0, true);
    EXPECT_FALSE(engine.sourceGroupEnabled(0));
    // Gain, mute, stop, pause and resume have nothing to act on and must return quietly.
    engine.setMasterGain(0.5f);
    engine.setMute(true);
    engine.setMute(false);
    engine.stopAllSounds();
    engine.pauseAllSounds();
    engine.resumeAllSounds();
    engine.stopSound(1);
    EXPECT_FALSE(engine.validateBufferId(0));
    // An invalid buffer reports a duration of -1.
    EXPECT_FLOAT_EQ(engine.bufferDurationInSeconds(0), -1.0f);
}

TEST(TNNoDevice, FacadeAndMusicStaySilentAndSafe) {
    vytest::TempDir dir;
    tonaltest::WavSpec spec;
    ASSERT_TRUE(tonaltest::writeWav(dir.file("e.wav"), spec, std::vector<uint8_t>(4000, 0)));
    SimpleAudioEngine* audio = SimpleAudioEngine::sharedEngine();
    audio->setEffectsVolume(0.5f);
    audio->setBackgroundMusicVolume(0.5f);
    // Played twice, so a refusal on the first call is not cached into a different result on the
    // second.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(audio->playEffect(dir.file("e.wav").c_str()), kTNSoundRefused);
    audio->preloadEffect(dir.file("e.wav").c_str());
    audio->unloadEffect(dir.file("e.wav").c_str());
    audio->playBackgroundMusic(dir.file("e.wav").c_str(), true);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->pauseBackgroundMusic();
    audio->resumeBackgroundMusic();
    audio->rewindBackgroundMusic();
    audio->stopBackgroundMusic();
    audio->stopAllEffects();
    // The platform facade finds no sound source for the file.
    EXPECT_EQ(platform::SimpleAudioEngine::sharedEngine()->soundSourceForFile(dir.file("e.wav")), nullptr);
    EXPECT_FALSE(TNAudioManager::sharedManager()->soundEngine()->functioning());
    // Ending the facade and draining clears the shared singletons before any other test runs in
    // this process.
    SimpleAudioEngine::end();
    vy::drainMainThreadQueue();
}
