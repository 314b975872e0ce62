// Interpolation curves and the modifiers that drive the library's objects with them.
#include <gtest/gtest.h>

#include <limits>

#include "Tonal/TNAudioManager.h"
#include "platform/MainThreadQueue.h"
#include "Tonal/TNPropertyModifier.h"
#include "Tonal/TNSoundEngine.h"
#include "Tonal/TNSoundSource.h"
#include "tests/Tonal/TonalTestAL.h"
#include "tests/Tonal/TonalTestFiles.h"
#include "tests/support/TestSupport.h"

using namespace Tonal;
using namespace tonaltest;

// Linear is clamped above (1.5 gives 1) but not below (-0.5 stays -0.5), and NaN gives the end
// value. The S-curve at 0.25 gives 0.15625, which equals 3t²−2t³ (0.1875−0.03125). Exponential at
// 0.5 gives 0.03025 going up but 0.03125 going down, so the two directions are not mirror images.
// Unknown type 7 gives 0.
TEST(TNFloatInterpolator, Curves) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        int type;
        float start, end, t, expected;
    } cases[] = {
        {kTNInterpolationLinear, 0, 1, 0.25f, 0.25f},
        {kTNInterpolationLinear, 0, 1, 1.0f, 1.0f},
        {kTNInterpolationLinear, 0, 1, 1.5f, 1.0f},
        {kTNInterpolationLinear, 0, 1, -0.5f, -0.5f},  // not clamped below 0
        {kTNInterpolationLinear, 0, 1, nan, 1.0f},
        {kTNInterpolationSCurve, 0, 1, 0.5f, 0.5f},
        {kTNInterpolationSCurve, 0, 1, 0.25f, 0.15625f},
        {kTNInterpolationExponential, 0, 1, 0.0f, 0.0f},
        {kTNInterpolationExponential, 0, 1, 0.5f, 0.03025f},
        {kTNInterpolationExponential, 0, 1, 1.0f, 1.0f},
        {kTNInterpolationExponential, 1, 0, 0.0f, 1.0f},
        {kTNInterpolationExponential, 1, 0, 0.5f, 0.03125f},
        {7, 0, 1, 0.5f, 0.0f},
    };
    for (const Case& c : cases) {
        TNFloatInterpolator interpolator(c.type, c.start, c.end);
        EXPECT_FLOAT_EQ(interpolator.interpolate(c.t), c.expected)
            << "type " << c.type << " " << c.start << "->" << c.end << " t=" << c.t;
    }
}

TEST(TNPropertyModifier, ValuesAndTheBaseHooks) {
    // A null target: modify must run without touching anything. The base hooks read 0 for the
    // target property and "NSObject" for the allowed type, and stop-when-complete starts false.
    TNPropertyModifier modifier(nullptr, kTNInterpolationLinear, 0.0f, 2.0f);
    EXPECT_FLOAT_EQ(modifier.endValue(), 2.0f);
    modifier.setEndValue(4.0f);
    EXPECT_FLOAT_EQ(modifier.endValue(), 4.0f);
    modifier.setStartValue(1.0f);
    EXPECT_FLOAT_EQ(modifier.startValue(), 1.0f);
    modifier.setInterpolationType(kTNInterpolationSCurve);
    EXPECT_EQ(modifier.interpolationType(), kTNInterpolationSCurve);
    EXPECT_FALSE(modifier.stopTargetWhenComplete());
    modifier.modify(0.5f);
    modifier.modify(1.0f);
    EXPECT_FLOAT_EQ(modifier._getTargetProperty(), 0.0f);
    EXPECT_STREQ(modifier._allowableType(), "NSObject");
}

namespace {

class ModifierTargets : public ::testing::Test {
protected:
    // Writes a 2 s stereo file for the music tests and loads 1 s of silence into buffer 0 of the
    // shared engine, so sound sources have something to play.
    void SetUp() override {
        WavSpec spec;
        spec.channels = 2;
        ASSERT_TRUE(writeWav(dir.file("music.wav"), spec, square16(88200, 2, 8000)));
        am = TNAudioManager::sharedManager();
        std::vector<uint8_t> pcm = silence16(1.0f);
        ASSERT_TRUE(am->soundEngine()->loadBufferFromData(0, pcm.data(), AL_FORMAT_MONO16, ALsizei(pcm.size()), 44100));
    }
    void TearDown() override {
        TNAudioManager::end();
        vy::drainMainThreadQueue();
    }
    vytest::TempDir dir;
    TNAudioManager* am = nullptr;
};

}  // namespace

TEST_F(ModifierTargets, LongSourceFaderPausesItsSourceAtTheEnd) {
    am->playBackgroundMusic(dir.file("music.wav"), true);
    // Linear 1.0→0.2 at t=0.5 gives 1.0 + 0.5·(0.2−1.0) = 0.6, and the music keeps playing
    // mid-fade.
    TNLongAudioSourceFader fader(am->backgroundMusic(), kTNInterpolationLinear, 1.0f, 0.2f);
    fader.setStopTargetWhenComplete(true);
    fader.modify(0.5f);
    EXPECT_FLOAT_EQ(am->backgroundMusic()->volume(), 0.6f);
    EXPECT_TRUE(am->isBackgroundMusicPlaying());
    // At the end the long source is paused rather than stopped, so a plain resume brings it back.
    fader.modify(1.0f);
    EXPECT_FLOAT_EQ(am->backgroundMusic()->volume(), 0.2f);
    EXPECT_FALSE(am->isBackgroundMusicPlaying());
    EXPECT_TRUE(am->backgroundMusic()->paused());
    am->resumeBackgroundMusic();
    EXPECT_TRUE(am->isBackgroundMusicPlaying());
}

TEST_F(ModifierTargets, SoundSourceModifiersStopTheirSourceAtTheEnd) {
    TNSoundEngine* engine = am->soundEngine();
    auto handle = engine->soundSourceForSound(0, 0);
    ASSERT_NE(handle, nullptr);
    // Looping keeps the 1 s buffer from ending on its own. So a stop at t=1 comes from the
    // modifier, and a play at the midpoint is still running.
    handle->setLooping(true);
    struct Case {
        std::unique_ptr<TNPropertyModifier> modifier;
        std::function<float()> read;
        float mid;
    };
    std::vector<Case> cases;
    // Midpoints: fader 1→0 gives 0.5, panner −1→1 gives 0, pitch 1→2 gives 1.5. Each case restarts
    // the same handle before modifying.
    cases.push_back({std::make_unique<TNSoundSourceFader>(handle.get(), kTNInterpolationLinear, 1.0f, 0.0f),
                     [&] { return handle->gain(); }, 0.5f});
    cases.push_back({std::make_unique<TNSoundSourcePanner>(handle.get(), kTNInterpolationLinear, -1.0f, 1.0f),
                     [&] { return handle->pan(); }, 0.0f});
    cases.push_back({std::make_unique<TNSoundSourcePitchBender>(handle.get(), kTNInterpolationLinear, 1.0f, 2.0f),
                     [&] { return handle->pitch(); }, 1.5f});
    for (Case& c : cases) {
        SCOPED_TRACE(c.modifier->_allowableType());
        c.modifier->setStopTargetWhenComplete(true);
        ASSERT_TRUE(handle->play());
        c.modifier->modify(0.5f);
        EXPECT_FLOAT_EQ(c.read(), c.mid);
        EXPECT_TRUE(handle->isPlaying());
        c.modifier->modify(1.0f);
        EXPECT_FLOAT_EQ(c.read(), c.modifier->endValue());
        EXPECT_FALSE(handle->isPlaying());
    }
}

TEST_F(ModifierTargets, EngineFaderStopsEverySound) {
    TNSoundEngine* engine = am->soundEngine();
    // Two looping sounds that must both be stopped by the fader.
    ALuint a = engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, true);
    ALuint b = engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, true);
    TNSoundEngineFader fader(engine, kTNInterpolationLinear, 1.0f, 0.5f);
    fader.modify(0.5f);
    // Halfway from 1.0 to 0.5 is 0.75.
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.75f);
    fader.modify(1.0f);  // without stop-when-complete: nothing stops
    EXPECT_TRUE(isPlaying(a));
    // Applying t=1 again after setting the flag is what stops every sound; the gain stays at the
    // end value.
    fader.setStopTargetWhenComplete(true);
    fader.modify(1.0f);
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.5f);
    EXPECT_FALSE(isPlaying(a));
    EXPECT_FALSE(isPlaying(b));
}
