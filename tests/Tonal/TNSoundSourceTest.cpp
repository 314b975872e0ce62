// Handles on single sources, background loading and interrupt groups, on the null backend.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>

#include "Tonal/TNAsynchBufferLoader.h"
#include "Tonal/TNAudioInterruptTargetGroup.h"
#include "Tonal/TNNotificationCenter.h"
#include "Tonal/TNSoundEngine.h"
#include "Tonal/TNSoundSource.h"
#include "tests/Tonal/TonalTestAL.h"
#include "tests/Tonal/TonalTestFiles.h"
#include "tests/support/TestSupport.h"

using namespace Tonal;
using namespace tonaltest;

namespace {

// Each test gets a new engine with entry 0 holding 1 s of mono 16-bit silence at 44100 Hz.
class TNSoundSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine = std::make_unique<TNSoundEngine>();
        ASSERT_TRUE(engine->functioning());
        std::vector<uint8_t> pcm = silence16(1.0f);
        ASSERT_TRUE(engine->loadBufferFromData(0, pcm.data(), AL_FORMAT_MONO16, ALsizei(pcm.size()), 44100));
    }
    std::unique_ptr<TNSoundEngine> engine;
};

// Counts one notification, posted from any thread.
class NotificationWaiter {
public:
    // Registers with this object as the observer key. The count is guarded by the mutex because a
    // background loader may post from another thread.
    explicit NotificationWaiter(const char* name) {
        TNNotificationCenter::defaultCenter().addObserver(this, name, [this] {
            std::lock_guard<std::mutex> lock(m_);
            ++count_;
            cv_.notify_all();
        });
    }
    // Unregisters so the callback cannot touch this object after it is destroyed.
    ~NotificationWaiter() { TNNotificationCenter::defaultCenter().removeObserver(this); }
    // True once at least one notification arrived, false if none came within 10 s.
    bool wait() {
        std::unique_lock<std::mutex> lock(m_);
        return cv_.wait_for(lock, std::chrono::seconds(10), [&] { return count_ > 0; });
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    int count_ = 0;
};

}  // namespace

// While muted, the AL source gain stays 0 and the handle stores any new gain without applying it.
// Unmuting applies the stored 0.5.
TEST_F(TNSoundSourceTest, MutedHandleKeepsItsGainForUnmute) {
    auto handle = engine->soundSourceForSound(0, 0);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->soundId(), 0);
    EXPECT_FLOAT_EQ(handle->gain(), 1.0f);
    handle->setGain(0.8f);
    handle->setMute(true);
    EXPECT_TRUE(handle->mute());
    EXPECT_FLOAT_EQ(handle->gain(), 0.8f);
    float alGain = -1.0f;
    alGetSourcef(handle->sourceId(), AL_GAIN, &alGain);
    EXPECT_FLOAT_EQ(alGain, 0.0f);
    handle->setGain(0.5f);
    alGetSourcef(handle->sourceId(), AL_GAIN, &alGain);
    EXPECT_FLOAT_EQ(alGain, 0.0f);
    handle->setMute(false);
    alGetSourcef(handle->sourceId(), AL_GAIN, &alGain);
    EXPECT_FLOAT_EQ(alGain, 0.5f);
    EXPECT_FLOAT_EQ(handle->gain(), 0.5f);
}

// Each setter reads back through its getter. The duration comes from the fixture's 1 s buffer, and
// no transport call leaves an AL error.
TEST_F(TNSoundSourceTest, PropertiesAndTransport) {
    auto handle = engine->soundSourceForSound(0, 0);
    ASSERT_NE(handle, nullptr);
    handle->setPitch(1.5f);
    handle->setPan(-0.25f);
    handle->setLooping(true);
    EXPECT_FLOAT_EQ(handle->pitch(), 1.5f);
    EXPECT_FLOAT_EQ(handle->pan(), -0.25f);
    EXPECT_TRUE(handle->looping());
    EXPECT_FLOAT_EQ(handle->durationInSeconds(), 1.0f);
    EXPECT_TRUE(handle->play());
    EXPECT_TRUE(handle->isPlaying());
    EXPECT_TRUE(handle->pause());
    EXPECT_EQ(sourceState(handle->sourceId()), AL_PAUSED);
    EXPECT_TRUE(handle->rewind());
    EXPECT_TRUE(handle->stop());
    EXPECT_FALSE(handle->isPlaying());
    EXPECT_EQ(handle->lastError(), AL_NO_ERROR);
}

// Disabling stops the playing loop, and play answers false until the handle is enabled again.
TEST_F(TNSoundSourceTest, DisabledHandleDoesNotPlay) {
    auto handle = engine->soundSourceForSound(0, 0);
    ASSERT_NE(handle, nullptr);
    handle->setLooping(true);
    ASSERT_TRUE(handle->play());
    handle->setEnabled(false);
    EXPECT_FALSE(handle->isPlaying());
    EXPECT_FALSE(handle->play());
    EXPECT_FALSE(handle->isPlaying());
    handle->setEnabled(true);
    EXPECT_TRUE(handle->play());
}

// While a handle holds a source, 64 plays rotate over the 31 other sources and never pick it. Once
// the handle is released, its source is back in the rotation within one full round of 32.
TEST_F(TNSoundSourceTest, LiveHandleKeepsItsSourceOutOfRotation) {
    auto handle = engine->soundSourceForSound(0, 0);
    ASSERT_NE(handle, nullptr);
    const ALuint held = handle->sourceId();
    std::set<ALuint> played;
    for (int i = 0; i < 64; ++i) played.insert(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false));
    EXPECT_EQ(played.count(held), 0u);
    EXPECT_EQ(played.size(), 31u);
    handle.reset();
    played.clear();
    for (int i = 0; i < 32; ++i) played.insert(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false));
    EXPECT_EQ(played.count(held), 1u);
}

// Entries 5000 and -1 are outside the table, so both requests answer null.
TEST_F(TNSoundSourceTest, HandleForABufferOutsideTheTableIsNull) {
    EXPECT_EQ(engine->soundSourceForSound(5000, 0), nullptr);
    EXPECT_EQ(engine->soundSourceForSound(-1, 0), nullptr);
    // The refused handle gave its source back: a full group's worth of handles can still be had.
    std::vector<std::unique_ptr<TNSoundSource>> all;
    // All 32 handles succeed, which shows the refused requests did not keep a source.
    for (int i = 0; i < 32; ++i) all.push_back(engine->soundSourceForSound(0, 0));
    for (auto& h : all) EXPECT_NE(h, nullptr);
    // Every source is now held by a handle, so both a 33rd handle and a play find none.
    EXPECT_EQ(engine->soundSourceForSound(0, 0), nullptr);
    EXPECT_EQ(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), kTNSoundNoSource);
}

// The engine is destroyed first; the handle then answers false and 0 instead of using it.
TEST_F(TNSoundSourceTest, HandleOutlivingItsEngineAnswersNothing) {
    auto handle = engine->soundSourceForSound(0, 0);
    ASSERT_NE(handle, nullptr);
    engine.reset();
    EXPECT_FALSE(handle->play());
    EXPECT_FALSE(handle->isPlaying());
    EXPECT_FLOAT_EQ(handle->gain(), 0.0f);
}

// An empty list completes at once, posting the notice and setting progress to 1 from the 0.3 set
// just before.
TEST_F(TNSoundSourceTest, BackgroundLoadingOfNothingCompletesAtOnce) {
    NotificationWaiter done(kTNN_AsynchLoadComplete);
    engine->setAsynchLoadProgress(0.3f);
    engine->loadBuffersAsynchronously({});
    ASSERT_TRUE(done.wait());
    EXPECT_FLOAT_EQ(engine->asynchLoadProgress(), 1.0f);
}

// The missing file leaves entry 2 invalid but the other two still load. Id 70 grows the table from
// 64 to 80.
TEST_F(TNSoundSourceTest, BackgroundLoadingFillsEachBuffer) {
    vytest::TempDir dir;
    WavSpec spec;
    ASSERT_TRUE(writeWav(dir.file("a.wav"), spec, silence16(0.5f)));
    ASSERT_TRUE(writeWav(dir.file("b.wav"), spec, silence16(0.25f)));
    NotificationWaiter done(kTNN_AsynchLoadComplete);
    engine->loadBuffersAsynchronously({TNBufferLoadRequest(1, dir.file("a.wav")),
                                       TNBufferLoadRequest(2, dir.file("missing.wav")),
                                       TNBufferLoadRequest(70, dir.file("b.wav"))});
    ASSERT_TRUE(done.wait());
    EXPECT_FLOAT_EQ(engine->asynchLoadProgress(), 1.0f);
    EXPECT_FLOAT_EQ(engine->bufferDurationInSeconds(1), 0.5f);
    EXPECT_FALSE(engine->validateBufferId(2));
    EXPECT_FLOAT_EQ(engine->bufferDurationInSeconds(70), 0.25f);
    EXPECT_EQ(engine->bufferTotal(), 80);
}

namespace {

// Test double that counts every setter call, so the test can see when the group sends a setting.
struct Member : TNAudioInterruptProtocol {
    bool mute_ = false, enabled_ = true;
    int calls = 0;
    bool mute() override { return mute_; }
    void setMute(bool v) override { mute_ = v; ++calls; }
    bool enabled() override { return enabled_; }
    void setEnabled(bool v) override { enabled_ = v; ++calls; }
};

}  // namespace

// Adding a member pushes the group's current mute to it, whether it joined before or after the
// change. Setting the same value again sends nothing. A removed member no longer gets the group's
// settings.
TEST_F(TNSoundSourceTest, InterruptGroupPassesItsSettingsToMembers) {
    TNAudioInterruptTargetGroup group;
    Member early, twin;
    group.addAudioInterruptTarget(&early);
    group.setMute(true);
    EXPECT_TRUE(group.mute());
    EXPECT_TRUE(early.mute());
    auto handle = engine->soundSourceForSound(0, 0);
    ASSERT_NE(handle, nullptr);
    group.addAudioInterruptTarget(handle.get());
    EXPECT_TRUE(handle->mute());
    group.addAudioInterruptTarget(&twin);
    EXPECT_TRUE(twin.mute());
    int before = early.calls;
    group.setMute(true);  // unchanged: nothing sent
    EXPECT_EQ(early.calls, before);
    group.removeAudioInterruptTarget(handle.get());
    group.setEnabled(false);
    EXPECT_FALSE(early.enabled());
    EXPECT_FALSE(twin.enabled());
    EXPECT_TRUE(handle->enabled());
}
