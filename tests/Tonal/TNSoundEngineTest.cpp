// The effects engine on OpenAL Soft's null backend: source rotation, groups, the buffer table,
// gain and mute, transport.
#include <gtest/gtest.h>

#include <AL/alc.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <vector>

#include "Tonal/TNNotificationCenter.h"
#include "Tonal/TNSoundEngine.h"
#include "Tonal/TNSoundSource.h"
#include "Tonal/TNUtilities.h"
#include "tests/Tonal/TonalTestAL.h"
#include "tests/Tonal/TonalTestFiles.h"
#include "tests/support/TestSupport.h"

using namespace Tonal;
using namespace tonaltest;

namespace {

// Each test gets a new engine; SetUp stops the test unless the engine works and owns exactly 32
// sources, and the rotation and group counts below depend on that total.
class TNSoundEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine = std::make_unique<TNSoundEngine>();
        ASSERT_TRUE(engine->functioning());
        ASSERT_EQ(engine->sourceTotal(), 32);
    }
    // Loads mono 16-bit silence at 44100 Hz into table entry id and returns whether the engine
    // accepted it.
    bool loadSilence(int id, float seconds = 1.0f) {
        std::vector<uint8_t> pcm = silence16(seconds);
        return engine->loadBufferFromData(id, pcm.data(), AL_FORMAT_MONO16, ALsizei(pcm.size()), 44100);
    }
    // Plays in a loop so the source stays playing until something stops it, which lets the tests
    // read its state at any later point.
    ALuint playLooping(int id, int group = 0) { return engine->playSound(id, group, 1.0f, 0.0f, 1.0f, true); }

    std::unique_ptr<TNSoundEngine> engine;
};

}  // namespace

// The 32 looping plays take every source, each under a different name. With 31 of them stopped,
// the next play still goes to names[0]: the rotation takes the next slot in order rather than
// looking for a silent source.
TEST_F(TNSoundEngineTest, The33rdPlayTakesTheFirstPlaysSourceEvenWhenOthersFellSilent) {
    ASSERT_TRUE(loadSilence(0));
    ASSERT_TRUE(loadSilence(1));
    std::vector<ALuint> names;
    for (int i = 0; i < 32; ++i) names.push_back(playLooping(0));
    EXPECT_EQ(std::set<ALuint>(names.begin(), names.end()).size(), 32u);
    for (ALuint n : names) ASSERT_TRUE(isPlaying(n));
    for (int i = 1; i < 32; ++i) engine->stopSound(names[size_t(i)]);
    // Recorded so the next play can be shown to have swapped the first source's buffer.
    ALint firstBuffer = attachedBuffer(names[0]);

    ALuint again = engine->playSound(1, 0, 1.0f, 0.0f, 1.0f, false);
    EXPECT_EQ(again, names[0]);
    EXPECT_NE(attachedBuffer(again), firstBuffer);  // the first play was stopped and replaced
    EXPECT_EQ(engine->playSound(1, 0, 1.0f, 0.0f, 1.0f, false), names[1]);
}

// The sizes 3 and 29 add up to all 32 sources. Non-interruptible group 0 never takes a busy slot.
// If a search fails, the group's next search still starts where the last one did.
TEST_F(TNSoundEngineTest, FullNonInterruptibleGroupAnswersNoSourceAndKeepsItsStartIndex) {
    ASSERT_TRUE(loadSilence(0));
    engine->defineSourceGroups({3, 29});
    ASSERT_EQ(engine->sourceGroupTotal(), 2);
    engine->setSourceGroupNonInterruptible(0, true);
    std::vector<ALuint> slot;
    for (int i = 0; i < 3; ++i) slot.push_back(playLooping(0));  // slots 0, 1, 2
    engine->stopSound(slot[0]);
    // Slot 0 is free, so the search starting at slot 0 takes it and the next search start moves to
    // slot 1.
    EXPECT_EQ(playLooping(0), slot[0]);  // slot 0 again; the next search starts at slot 1
    // Slots 1, 2 and 0 are all busy, so both plays fail without moving the start. After
    // stopAllSounds the next play therefore gets slot 1.
    EXPECT_EQ(playLooping(0), kTNSoundNoSource);
    EXPECT_EQ(playLooping(0), kTNSoundNoSource);
    engine->stopAllSounds();
    EXPECT_EQ(playLooping(0), slot[1]);
    // Group 1 takes the sources after group 0's.
    ALuint g1 = playLooping(0, 1);
    // No group 1 source may be one of group 0's three.
    EXPECT_EQ(slot.end(), std::find(slot.begin(), slot.end(), g1));
}

// The default engine has one group and only entry 0 is loaded. Bad ids come back as
// kTNSoundRefused and bad groups as kTNSoundNoSource.
TEST_F(TNSoundEngineTest, RefusedAndSourcelessPlays) {
    ASSERT_TRUE(loadSilence(0));
    struct Case {
        const char* what;
        int id, group;
        ALuint result;
    } cases[] = {
        {"id never loaded", 5, 0, kTNSoundRefused},
        {"negative id", -1, 0, kTNSoundRefused},
        {"id past the table", 1000, 0, kTNSoundRefused},
        {"group -1", 0, -1, kTNSoundNoSource},
        {"group = group count", 0, 1, kTNSoundNoSource},
        {"group far outside", 0, 1 << 20, kTNSoundNoSource},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(engine->playSound(c.id, c.group, 1.0f, 0.0f, 1.0f, false), c.result);
    }
}

// Every group operation refuses an id outside the table instead of reading past it.
TEST_F(TNSoundEngineTest, GroupOperationsRefuseIdsOutsideTheTable) {
    // Only group 0 exists, so 1 is already one past the end.
    for (int g : {-1, 1, 7, -100000, 1 << 24}) {
        SCOPED_TRACE(g);
        engine->setSourceGroupEnabled(g, true);
        // The setter had no effect, so the query still answers false.
        EXPECT_FALSE(engine->sourceGroupEnabled(g));
        engine->setSourceGroupNonInterruptible(g, true);
        engine->stopSourceGroup(g);
        EXPECT_EQ(engine->soundSourceForSound(0, g), nullptr);
    }
    // Definitions that do not fit the source table leave the groups as they were.
    engine->defineSourceGroups({20, 20});
    engine->defineSourceGroups({4, 0});
    engine->defineSourceGroups({-3});
    EXPECT_EQ(engine->sourceGroupTotal(), 1);
}

// Worked through from 64 entries: id 63 fits. Id 64 needs 65 entries, giving 80. Id 80 needs 81,
// giving 96. Id 100 needs 101, giving 112. Id 5 does not shrink the table.
TEST_F(TNSoundEngineTest, BufferTableGrowsBy16UntilTheIdFits) {
    EXPECT_EQ(engine->bufferTotal(), 64);
    struct Case {
        int id, total;
    } cases[] = {{63, 64}, {64, 80}, {80, 96}, {100, 112}, {5, 112}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_TRUE(loadSilence(c.id, 0.1f));
        EXPECT_EQ(engine->bufferTotal(), c.total);
        EXPECT_TRUE(engine->validateBufferId(c.id));
    }
    // A negative id is refused even when the data is valid.
    EXPECT_FALSE(engine->loadBufferFromData(-1, "x", AL_FORMAT_MONO8, 1, 8000));
}

// Reloading id 0 stops source a and detaches its buffer, so attachedBuffer reads 0. Source b plays
// id 1 and keeps going, and id 0's duration becomes the new 0.5 s.
TEST_F(TNSoundEngineTest, ReloadingALoadedIdStopsTheSourcesPlayingIt) {
    ASSERT_TRUE(loadSilence(0));
    ASSERT_TRUE(loadSilence(1));
    ALuint a = playLooping(0);
    ALuint b = playLooping(1);
    ASSERT_TRUE(isPlaying(a));
    ASSERT_TRUE(loadSilence(0, 0.5f));
    EXPECT_FALSE(isPlaying(a));
    EXPECT_EQ(attachedBuffer(a), 0);
    EXPECT_TRUE(isPlaying(b));
    EXPECT_FLOAT_EQ(engine->bufferDurationInSeconds(0), 0.5f);
}

// Each case uses 88200 bytes at 44100 Hz. Mono16 has 2 bytes per frame, giving 44100 frames = 1 s.
// Stereo16 has 4, giving 0.5 s. Mono8 has 1, giving 2 s. Stereo8 has 2, giving 1 s. Size and rate
// stay the same across formats.
TEST_F(TNSoundEngineTest, BufferQueries) {
    std::vector<uint8_t> pcm(88200, 0);
    struct Case {
        ALenum format;
        float seconds;
    } cases[] = {{AL_FORMAT_MONO16, 1.0f}, {AL_FORMAT_STEREO16, 0.5f}, {AL_FORMAT_MONO8, 2.0f}, {AL_FORMAT_STEREO8, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        ASSERT_TRUE(engine->loadBufferFromData(3, pcm.data(), c.format, ALsizei(pcm.size()), 44100));
        EXPECT_FLOAT_EQ(engine->bufferDurationInSeconds(3), c.seconds);
        EXPECT_EQ(engine->bufferSizeInBytes(3), 88200);
        EXPECT_EQ(engine->bufferFrequencyInHertz(3), 44100);
    }
    // Every query on an unloaded or out-of-range id answers -1.
    EXPECT_FLOAT_EQ(engine->bufferDurationInSeconds(4), -1.0f);
    EXPECT_EQ(engine->bufferSizeInBytes(-2), -1);
    EXPECT_EQ(engine->bufferFrequencyInHertz(500), -1);
    // Loading nothing marks the entry failed.
    EXPECT_FALSE(engine->loadBufferFromData(3, nullptr, AL_FORMAT_MONO16, 0, 44100));
    EXPECT_FALSE(engine->validateBufferId(3));
}

// A missing file fails the load and leaves the entry invalid, so a play of it is refused the same
// way as an id that was never loaded.
TEST_F(TNSoundEngineTest, LoadBufferReadsFilesAndMarksUnreadableOnesFailed) {
    vytest::TempDir dir;
    WavSpec spec;
    ASSERT_TRUE(writeWav(dir.file("e.wav"), spec, silence16(0.25f)));
    EXPECT_TRUE(engine->loadBuffer(0, dir.file("e.wav")));
    EXPECT_FLOAT_EQ(engine->bufferDurationInSeconds(0), 0.25f);
    EXPECT_FALSE(engine->loadBuffer(1, dir.file("missing.wav")));
    EXPECT_FALSE(engine->validateBufferId(1));
    EXPECT_EQ(engine->playSound(1, 0, 1.0f, 0.0f, 1.0f, false), kTNSoundRefused);
}

// Mute writes 0 to the listener gain but keeps the stored master gain, and unmuting writes the
// stored gain back.
TEST_F(TNSoundEngineTest, MasterGainIsTheListenerGainAndSurvivesMute) {
    engine->setMasterGain(0.4f);
    EXPECT_FLOAT_EQ(listenerGain(), 0.4f);
    engine->setMute(true);
    EXPECT_FLOAT_EQ(listenerGain(), 0.0f);
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.4f);
    engine->setMute(false);
    EXPECT_FLOAT_EQ(listenerGain(), 0.4f);
    // A gain set while muted is the one unmuting restores.
    engine->setMute(true);
    // While muted, the new gain is only stored; the listener stays at 0.
    engine->setMasterGain(0.7f);
    EXPECT_FLOAT_EQ(listenerGain(), 0.0f);
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.7f);
    engine->setMute(false);
    EXPECT_FLOAT_EQ(listenerGain(), 0.7f);
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.7f);
}

// A second refused play shows the refusal lasts while the group is silenced. Setting it back to
// false lets plays through again.
TEST_F(TNSoundEngineTest, SilencedGroupRefusesPlaysUntilReleased) {
    ASSERT_TRUE(loadSilence(0));
    ALuint playing = playLooping(0);
    engine->setSourceGroupEnabled(0, true);  // "enabled" true silences the group
    EXPECT_TRUE(engine->sourceGroupEnabled(0));
    EXPECT_FALSE(isPlaying(playing));
    EXPECT_EQ(playLooping(0), kTNSoundRefused);
    EXPECT_EQ(playLooping(0), kTNSoundRefused);
    engine->setSourceGroupEnabled(0, false);
    EXPECT_NE(playLooping(0), kTNSoundRefused);
}

// Only paused sources resume. After stopAllSounds a resume starts nothing, and a source stopped
// while the others were paused stays stopped.
TEST_F(TNSoundEngineTest, TransportResumesOnlyPausedSources) {
    ASSERT_TRUE(loadSilence(0));
    ALuint a = playLooping(0);
    ALuint b = playLooping(0);
    engine->stopAllSounds();
    engine->resumeAllSounds();
    EXPECT_FALSE(isPlaying(a));
    EXPECT_FALSE(isPlaying(b));

    a = playLooping(0);
    b = playLooping(0);
    engine->pauseAllSounds();
    EXPECT_EQ(sourceState(a), AL_PAUSED);
    engine->stopSound(b);
    engine->resumeAllSounds();
    EXPECT_TRUE(isPlaying(a));
    EXPECT_FALSE(isPlaying(b));
    engine->pauseSound(a);
    // Resuming a stopped source does nothing.
    engine->resumeSound(b);
    EXPECT_FALSE(isPlaying(b));
    engine->resumeSound(a);
    EXPECT_TRUE(isPlaying(a));
}

// Disabling the engine stops what is playing and refuses new plays until it is enabled again.
TEST_F(TNSoundEngineTest, DisabledEngineRefusesAndStops) {
    ASSERT_TRUE(loadSilence(0));
    ALuint a = playLooping(0);
    engine->setEnabled(false);
    EXPECT_FALSE(isPlaying(a));
    EXPECT_EQ(playLooping(0), kTNSoundRefused);
    engine->setEnabled(true);
    EXPECT_NE(playLooping(0), kTNSoundRefused);
}

// Without a current OpenAL context a play fails with 0xFEEDFAC and says so on the library's centre.
TEST_F(TNSoundEngineTest, PlayWithoutAContextReportsABadContext) {
    ASSERT_TRUE(loadSilence(0));
    int posted = 0;
    // Counts each bad-context notice posted while the test runs.
    TNNotificationCenter::defaultCenter().addObserver(this, kTNN_BadAlContext, [&] { ++posted; });
    // With no current context, the play below cannot get a source.
    alcMakeContextCurrent(nullptr);
    EXPECT_EQ(playLooping(0), kTNSoundNoSource);
    EXPECT_EQ(posted, 1);
    // With the engine's context restored, plays work again and post nothing more.
    alcMakeContextCurrent(engine->openALContext());
    EXPECT_NE(playLooping(0), kTNSoundNoSource);
    EXPECT_EQ(posted, 1);
    // Removed because the observer's lambda captures this test's local counter.
    TNNotificationCenter::defaultCenter().removeObserver(this);
}

// With VY_RESOURCE_DIR set to the temp folder, a relative name that names an existing file there
// becomes its full path. Absent names, folders, absolute paths and the empty string come back
// unchanged.
TEST(TNUtilities, RelativeNamesResolveInsideTheResourceFolder) {
    vytest::TempDir dir;
    ASSERT_TRUE(vytest::writeFile(dir.file("top.wav"), "x", 1));
    ASSERT_TRUE(std::filesystem::create_directories(dir.file("sfx")));
    ASSERT_TRUE(vytest::writeFile(dir.file("sfx/deep.wav"), "x", 1));
    // The last argument 1 overwrites any value already set.
    setenv("VY_RESOURCE_DIR", dir.path().c_str(), 1);
    struct Case {
        std::string in, out;
    } cases[] = {
        {"top.wav", dir.file("top.wav")},
        {"sfx/deep.wav", dir.file("sfx/deep.wav")},
        {"absent.wav", "absent.wav"},
        {"sfx", "sfx"},  // a folder is not a resource
        {"/abs/olute.wav", "/abs/olute.wav"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(TNUtilities::fullPathFromRelativePath(c.in), c.out) << c.in;
    // Unset so later tests in the process do not see the temp folder.
    unsetenv("VY_RESOURCE_DIR");
}
