// The menu music functions over a recording audio facade, and the volume scales.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/services/MenuMusic.h"

namespace {

// Records each facade call as a string in calls, in call order, so a test can compare the exact
// sequence that reached the audio layer; the volume setters record only that they were called, not
// the value.
class RecordingAudio : public MenuAudio {
public:
    // The loop flag adds " loop" to the record, so playEffect("a.wav", false) records "effect
    // a.wav" and a looping call records "effect a.wav loop".
    void playEffect(const char* f, bool loop) override { add("effect " + std::string(f) + (loop ? " loop" : "")); }
    void setEffectsVolume(float) override { add("effects volume"); }
    void playBackgroundMusic(const char* f, bool loop) override {
        add("play " + std::string(f) + (loop ? " loop" : ""));
    }
    void stopBackgroundMusic(bool release) override { add(release ? "stop release" : "stop"); }
    void pauseBackgroundMusic() override { add("pause"); }
    void resumeBackgroundMusic() override { add("resume"); }
    void setBackgroundMusicVolume(float) override { add("music volume"); }
    void add(const std::string& call) { calls.push_back(call); }
    std::vector<std::string> calls;
};

class MenuMusicTest : public ::testing::Test {
protected:
    // The recorder is installed first so that stopMusic reaches it and leaves the music stopped,
    // whatever an earlier test left behind; the "stop" it records is then cleared so each test
    // sees only its own calls.
    void SetUp() override {
        setMenuAudio(&audio);
        stopMusic();
        audio.calls.clear();
    }
    // Uninstalls the recorder, which is a fixture member and is destroyed with the fixture.
    void TearDown() override { setMenuAudio(nullptr); }
    RecordingAudio audio;
};

using Calls = std::vector<std::string>;

// The steps share one music state and run in order: each row holds the call, the exact facade
// calls it must produce (empty for none) and the state expected after it.
TEST_F(MenuMusicTest, MusicStateDecidesWhatReachesTheFacade) {
    struct Step {
        void (*call)();
        Calls calls;
        MusicState state;
    };
    const Step steps[] = {
        {[] { resumeMusic(); }, {}, kMusicStopped},  // resume after stop: nothing
        {[] { pauseMusic(); }, {}, kMusicStopped},
        {[] { playMusic(""); }, {}, kMusicStopped},  // an empty name leaves the state
        {[] { playMusic("menu.wav"); }, {"play menu.wav loop"}, kMusicPlaying},
        {[] { pauseMusic(); }, {"pause"}, kMusicPaused},
        {[] { pauseMusic(); }, {}, kMusicPaused},  // twice, then one resume resumes
        {[] { resumeMusic(); }, {"resume"}, kMusicPlaying},
        {[] { resumeMusic(); }, {}, kMusicPlaying},
        {[] { stopMusic(); }, {"stop"}, kMusicStopped},
        {[] { stopMusic(); }, {"stop"}, kMusicStopped},  // whatever the state
        {[] { resumeMusic(); }, {}, kMusicStopped},
    };
    // Counts from 0 and feeds SCOPED_TRACE, so a failure names the row that broke.
    int index = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(index++);
        s.call();
        EXPECT_EQ(audio.calls, s.calls);
        EXPECT_EQ(getMusicState(), s.state);
        // Cleared after each row so the next row's expectation covers only the calls that row
        // made.
        audio.calls.clear();
    }
}

// Both an empty string and a null pointer must produce no facade call at all; a real name then
// plays once without " loop".
TEST_F(MenuMusicTest, EffectsPlayOnceAndAnEmptyNameMakesNoCall) {
    playSoundEffect("");
    playSoundEffect(nullptr);
    EXPECT_TRUE(audio.calls.empty());
    playSoundEffect("select_effect.wav");
    setSoundEffectsVolume(0.5f);
    setMusicVolume(0.5f);
    EXPECT_EQ(audio.calls, (Calls{"effect select_effect.wav", "effects volume", "music volume"}));
}

// The same level maps to different volumes per scale; for example level 3 gives 0.3 on
// SettingsScreen, 0.6 on SplashScreen and 60 on SplashEmulated, and level 6 gives 0 on
// SettingsScreen, SequelGame and FirstGame.
TEST(VolumeScaleTest, EachPlaceScalesTheLevelItsOwnWay) {
    struct Case {
        VolumeScale scale;
        int level;
        float volume;
    };
    const Case cases[] = {
        {VolumeScale::SettingsScreen, 3, 3 * 0.1f}, {VolumeScale::SplashScreen, 3, 3 * 0.2f},
        {VolumeScale::SplashEmulated, 3, 60.0f},    {VolumeScale::GameSelect, 3, 3 / 10.0f},
        {VolumeScale::SequelGame, 2, 100.0f},       {VolumeScale::FirstGame, 5, 15.0f},
        {VolumeScale::SettingsScreen, 6, 0.0f},     {VolumeScale::SequelGame, 6, 0.0f},
        {VolumeScale::FirstGame, 6, 0.0f},          {VolumeScale::GameSelect, 5, 0.5f},
    };
    for (const Case& c : cases) {
        // Trace key: the scale's enum value times 10 plus the level, so scale 2 at level 3 shows
        // as 23; it stays unique while levels stay below 10.
        SCOPED_TRACE(int(c.scale) * 10 + c.level);
        // The floats are compared exactly, with no tolerance, so the expected values are written
        // as float expressions such as 3 * 0.1f instead of rounded literals.
        EXPECT_EQ(volumeForLevel(c.level, c.scale), c.volume);
    }
}

}  // namespace
