#include "Emulator/runtime/AudioSystemSDLMixer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tests/support/ToneFile.h"

namespace {

using Audio = AudioSystemSDLMixer<short>;
using Clock = std::chrono::steady_clock;

// 16-bit mono PCM at 44,100 Hz, written by hand.
void writeWav(const std::string& path, double seconds, double freq) {
    int n = int(seconds * 44100);
    std::vector<uint8_t> f;
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; i++) f.push_back(uint8_t(v >> (8 * i))); };
    auto u16 = [&](uint16_t v) { f.push_back(uint8_t(v)); f.push_back(uint8_t(v >> 8)); };
    auto tag = [&](const char* t) { f.insert(f.end(), t, t + 4); };
    tag("RIFF"); u32(36 + 2 * n); tag("WAVE");
    tag("fmt "); u32(16); u16(1); u16(1); u32(44100); u32(88200); u16(2); u16(16);
    tag("data"); u32(2 * n);
    for (int i = 0; i < n; i++) u16(uint16_t(int16_t(8000 * std::sin(2 * M_PI * freq * i / 44100))));
    ASSERT_TRUE(vytest::writeFile(path, f.data(), f.size()));
}

bool writeOgg(const std::string& path, double seconds) { return vytest::writeToneOgg(path, seconds, 330, 8000); }

bool waitFor(const std::function<bool()>& pred, double seconds) {
    auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return pred();
}

// Sample k of a 1 kHz sine at 44,100 Hz.
short sineSample(long long k, int amplitude = 16000) {
    return short(std::lround(amplitude * std::sin(2 * M_PI * 1000.0 * double(k) / 44100)));
}

struct SineGen {
    int amplitude = 16000;
    long long k = 0;
    long long produced = 0;
    AudioSystem<short>::Generator gen() {
        return [this](int n, short* out) {
            for (int i = 0; i < n; i++, k++) out[i] = sineSample(k, amplitude);
            produced += n;
        };
    }
};

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// Runs frames at the first board's rate (60 a second) on an absolute schedule, until the count
// or, when given, until done() holds. Returns the longest time between two frames, in seconds:
// what a busy machine did to the schedule.
double runFrames(Audio& a, int frames, const std::function<bool()>& done = nullptr) {
    auto next = Clock::now();
    auto last = next;
    double longest = 0.0;
    for (int f = 0; f < frames && !(done && done()); f++) {
        a.generate(true);
        longest = std::max(longest, secondsSince(last));
        last = Clock::now();
        next += std::chrono::microseconds(16667);
        std::this_thread::sleep_until(next);
    }
    return longest;
}

class AudioSDLMixerTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
    void TearDown() override { AudioSystem<short>::setVolumeSource(nullptr); }
    vytest::TempDir tmp;
};

TEST_F(AudioSDLMixerTest, OpenSequenceAndHookDrainsTheRing) {
    Audio a;
    SineGen g;
    vytest::StdoutCapture cap;
    ASSERT_TRUE(a.init(44100, 2, 816, g.gen()));
    EXPECT_EQ(cap.take(), "AudioSystem::init\nAudioSystem::close\n");
    ASSERT_TRUE(a.deviceOpen());
    int freq = 0, ch = 0;
    Uint16 fmt = 0;
    ASSERT_EQ(Mix_QuerySpec(&freq, &fmt, &ch), 1);
    EXPECT_EQ(freq, 44100);
    EXPECT_EQ(fmt, AUDIO_S16SYS);
    EXPECT_EQ(ch, 2);
    EXPECT_EQ(Mix_AllocateChannels(-1), 10);
    EXPECT_EQ(Mix_GroupCount(1), 10);

    AudioSystem<short>::setVolumeSource([] { return 60; });
    vytest::StdoutCapture quiet;
    a.play();
    EXPECT_EQ(Mix_Volume(0, -1), 15);
    EXPECT_EQ(Mix_Volume(9, -1), 15);
    // The device's callback waits while the audio is locked, so the ring is read as generated.
    SDL_LockAudio();
    a.generate(true);
    int filled = a.buffered();
    SDL_UnlockAudio();
    EXPECT_EQ(filled, 2 * 1632);
    // The music hook pulls the ring empty.
    EXPECT_TRUE(waitFor([&] { return a.buffered() < filled; }, 2.0));
    quiet.take();
}

TEST_F(AudioSDLMixerTest, IntroPlaysOnceThenTheLoopRepeats) {
    std::string wavIntro = tmp.file("intro.wav"), oggIntro = tmp.file("intro.ogg"), loop = tmp.file("loop.wav");
    writeWav(wavIntro, 0.15, 440);
    writeWav(loop, 0.1, 660);
    bool haveOgg = writeOgg(oggIntro, 0.15);
    for (const std::string& intro : {wavIntro, oggIntro}) {
        if (intro == oggIntro && !haveOgg) {
            ADD_FAILURE() << "libsndfile cannot write Ogg Vorbis here";
            continue;
        }
        Audio a;
        SineGen g;
        vytest::StdoutCapture cap;
        a.init(44100, 2, 816, g.gen());
        a.play();
        ASSERT_TRUE(a.playFilesInChannel(0, intro.c_str(), 0, loop.c_str(), 1, nullptr));
        EXPECT_EQ(Audio::queueLength(0), 2);
        Mix_Chunk* first = Mix_GetChunk(0);
        ASSERT_TRUE(waitFor([&] { return Audio::queueLength(0) == 1 && Mix_Playing(0) && Mix_GetChunk(0) != first; },
                            3.0));
        Mix_Chunk* looping = Mix_GetChunk(0);
        // Several loop lengths later it is still the loop track, still queued alone.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        EXPECT_TRUE(Mix_Playing(0));
        EXPECT_EQ(Mix_GetChunk(0), looping);
        EXPECT_EQ(Audio::queueLength(0), 1);
        a.reset();
        EXPECT_EQ(Audio::queueLength(0), -1);
        EXPECT_FALSE(Mix_Playing(0));
        std::string out = cap.take();
        EXPECT_NE(out.find("[SDL_Mixer playFilesInChannel] Channel 0 is playing " + intro + ".\n"), std::string::npos)
            << out;
        EXPECT_NE(out.find("[SDL_Mixer channelDone] Channel 0 finished playback of " + intro + ".\n"),
                  std::string::npos)
            << out;
        EXPECT_NE(out.find("[SDL_Mixer channelDone] Channel 0 is playing next chunk in queue: " + loop + ".\n"),
                  std::string::npos)
            << out;
    }
}

std::vector<Mix_Chunk*> g_freed;
void recordFree(Mix_Chunk* c) {
    g_freed.push_back(c);
    Mix_FreeChunk(c);
}

TEST_F(AudioSDLMixerTest, LoadFailuresCacheAndHalting) {
    std::string a1 = tmp.file("a.wav"), b1 = tmp.file("b.wav"), c1 = tmp.file("c.wav");
    writeWav(a1, 0.5, 440);
    writeWav(b1, 0.5, 550);
    writeWav(c1, 0.5, 660);
    std::string missing = tmp.file("missing.wav");
    Audio a;
    SineGen g;
    vytest::StderrCapture cap;
    a.init(44100, 1, 735, g.gen());
    a.play();
    Audio::freeChunk = recordFree;

    // A second file that fails: false, the first stays queued but does not play.
    EXPECT_FALSE(a.playFilesInChannel(3, b1.c_str(), 0, missing.c_str(), 1, nullptr));
    EXPECT_EQ(Audio::queueLength(3), 1);
    EXPECT_FALSE(Mix_Playing(3));
    // A first file that fails leaves the channel alone.
    EXPECT_FALSE(a.playFilesInChannel(4, missing.c_str(), 0, nullptr));
    EXPECT_EQ(Audio::queueLength(4), -1);
    EXPECT_FALSE(a.preloadFile(missing.c_str()));

    ASSERT_TRUE(a.preloadFile(a1.c_str()));
    Mix_Chunk* cachedA = Audio::cachedChunk(a1.c_str());
    ASSERT_NE(cachedA, nullptr);
    g_freed.clear();
    ASSERT_TRUE(a.playFilesInChannel(2, a1.c_str(), 0, b1.c_str(), 1, nullptr));
    EXPECT_EQ(Mix_GetChunk(2), cachedA);
    // Replacing the queue halts the channel: only the uncached chunk (b) is freed.
    ASSERT_TRUE(a.playFilesInChannel(2, c1.c_str(), 1, nullptr));
    ASSERT_EQ(g_freed.size(), 1u);
    EXPECT_NE(g_freed[0], cachedA);
    EXPECT_EQ(Audio::cachedChunk(a1.c_str()), cachedA);
    // Freeing everything frees the cached chunk too, and the queued ones.
    g_freed.clear();
    a.reset();
    EXPECT_EQ(g_freed.size(), 3u);  // c (channel 2), b (channel 3), a (cache)
    EXPECT_NE(std::find(g_freed.begin(), g_freed.end(), cachedA), g_freed.end());
    EXPECT_EQ(Audio::cachedChunk(a1.c_str()), nullptr);
    Audio::freeChunk = Mix_FreeChunk;

    std::string out = cap.take();
    EXPECT_NE(out.find("[SDL_Mixer ERROR] Mix_LoadWAV: "), std::string::npos) << out;
    EXPECT_NE(out.find("[SDL_Mixer preloadFile() ERROR] Mix_LoadWAV: "), std::string::npos) << out;
}

// A named pipe (no program writes to it), a link to one or a folder in a sound's place is refused
// at once with a line naming it, as a missing file is: an open of the pipe by name would wait for
// ever.
TEST_F(AudioSDLMixerTest, ASoundThatIsNotARegularFileIsRefusedWithoutWaiting) {
    const std::string pipe = tmp.file("pipe.wav"), link = tmp.file("link.wav"), folder = tmp.file("folder.wav");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    ASSERT_EQ(symlink(pipe.c_str(), link.c_str()), 0);
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    Audio a;
    SineGen g;
    a.init(44100, 1, 735, g.gen());
    a.play();
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {{pipe, "not a regular file"}, {link, "not a regular file"}, {folder, "Is a directory"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        vytest::StderrCapture cap;
        EXPECT_FALSE(a.preloadFile(c.path.c_str()));
        EXPECT_FALSE(a.playFilesInChannel(1, c.path.c_str(), 0, nullptr));
        const std::string out = cap.take();
        const std::string line = c.path + ": " + c.reason + "\n";
        int lines = 0;
        for (size_t at = out.find(line); at != std::string::npos; at = out.find(line, at + 1)) ++lines;
        EXPECT_EQ(lines, 2) << out;
    }
}

// Queued and cached tracks at shutdown: closing first, closing twice, or only destroying must
// all free the chunks without touching a mixer that is already shut. A later output opens again
// and plays (the cached chunks were converted for the old device, so close forgets them).
TEST_F(AudioSDLMixerTest, ShutdownWithQueuedTracks) {
    std::string intro = tmp.file("intro.wav"), loop = tmp.file("loop.wav");
    writeWav(intro, 0.5, 440);
    writeWav(loop, 0.5, 660);
    enum class End { CloseThenDestroy, CloseTwiceThenDestroy, DestroyOnly };
    for (End end : {End::CloseThenDestroy, End::CloseTwiceThenDestroy, End::DestroyOnly}) {
        SCOPED_TRACE(int(end));
        vytest::StdoutCapture quiet;
        Audio::freeChunk = recordFree;
        g_freed.clear();
        {
            Audio a;
            SineGen g;
            a.init(44100, 2, 816, g.gen());
            a.play();
            ASSERT_TRUE(a.preloadFile(loop.c_str()));
            ASSERT_TRUE(a.playFilesInChannel(0, intro.c_str(), 0, loop.c_str(), 1, nullptr));
            ASSERT_TRUE(a.playFilesInChannel(1, intro.c_str(), 0, nullptr));
            ASSERT_TRUE(Mix_Playing(0));
            if (end != End::DestroyOnly) {
                a.close();
                EXPECT_FALSE(a.initialised());
                EXPECT_EQ(Audio::queueLength(0), -1);
                EXPECT_EQ(Audio::cachedChunk(loop.c_str()), nullptr);
                EXPECT_EQ(g_freed.size(), 3u);  // two uncached intros and the cached loop
                // A closed output refuses new tracks without touching the mixer.
                EXPECT_FALSE(a.playFilesInChannel(-1, intro.c_str(), 0, nullptr));
                EXPECT_FALSE(a.playFilesInChannel(2, intro.c_str(), 0, nullptr));
            }
            if (end == End::CloseTwiceThenDestroy) a.close();
        }
        EXPECT_EQ(g_freed.size(), 3u);
        Audio::freeChunk = Mix_FreeChunk;
        Audio b;
        SineGen g;
        b.init(44100, 1, 735, g.gen());
        b.play();
        EXPECT_TRUE(b.playFilesInChannel(0, intro.c_str(), 0, nullptr));
        b.close();
        quiet.take();
    }
}

TEST_F(AudioSDLMixerTest, NotInitialised) {
    Audio a;
    vytest::StdoutCapture cap;
    a.play();
    a.generate(true);
    EXPECT_EQ(cap.take(), "AudioSystem not initialized !\nAudioSystem not initialized !\n");
}

TEST_F(AudioSDLMixerTest, NoDeviceGoesOnAtTheDevicePace) {
    setenv("SDL_AUDIODRIVER", "nosuchdriver", 1);
    std::string wav = tmp.file("a.wav");
    Audio a;
    SineGen g;
    vytest::StderrCapture cap;
    EXPECT_FALSE(false);
    const Clock::time_point opened = Clock::now();  // the discarding starts with the output
    a.init(44100, 1, 735, g.gen());
    EXPECT_FALSE(a.deviceOpen());
    std::string out = cap.take();
    EXPECT_NE(out.find("No sound device can be opened ("), std::string::npos) << out;
    vytest::StdoutCapture quiet;
    a.play();
    writeWav(wav, 0.1, 440);
    EXPECT_FALSE(a.playFilesInChannel(0, wav.c_str(), 0, nullptr));
    // The discarded output takes the samples at the device's pace: the generator goes on well
    // past the 4,096 the ring holds (it would stop there with nothing taking them), and never
    // makes more than the device has taken since it opened plus a full ring and a fill.
    runFrames(a, 600, [&] { return g.produced > 15000; });
    const double elapsed = secondsSince(opened);
    quiet.take();
    EXPECT_GT(g.produced, 15000);
    EXPECT_LE(double(g.produced), 44100.0 * elapsed + a.capacity() + 2 * 735) << elapsed << " s";
    // Past the first second, a frame far later than the ring lasts (a busy machine) lets the
    // discarding run the ring dry: no device ran dry, so no underrun (nor overrun) is said.
    vytest::StderrCapture err;
    runFrames(a, 600, [&] { return g.produced > 50000; });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    runFrames(a, 3);
    const std::string said = err.take();
    quiet.take();
    EXPECT_EQ(said.find("sound buffer"), std::string::npos) << said;
}

// Through SDL's disk driver: a 1 kHz sine comes out of the real mixer output sample for sample,
// scaled by the emulated level (volume x 128 / 100) and clipped (so at 1 kHz, with no gap of its
// own). The sequels' levels pass SDL's largest mixing level: there a sample too loud for the
// level is held at full scale with its own sign. The ring is topped up whenever it has room
// rather than on a clock, and the check is on what came out, not on when: a busy machine may
// leave the device short for a moment (an underrun plays silence), but every generated sample
// must play, in order, none lost, repeated or altered.
TEST_F(AudioSDLMixerTest, EndToEndThroughTheDiskDriver) {
    const struct {
        const char* what;
        int (*volume)();
        int level;  // the volume x 128 / 100
        int amplitude;
        double seconds;
    } cases[] = {
        {"full level", [] { return 100; }, 128, 16000, 2.0},
        {"a sequel at volume 3", [] { return 150; }, 192, 30000, 0.5},
        {"a sequel at volume 5", [] { return 250; }, 320, 20000, 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string file = tmp.file("out.raw");
        std::remove(file.c_str());
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "40", 1);
        AudioSystem<short>::setVolumeSource(c.volume);
        const long long total = (long long)(c.seconds * 44100);
        SineGen g;
        g.amplitude = c.amplitude;
        {
            Audio a;
            vytest::StdoutCapture quiet;
            a.init(44100, 1, 735, g.gen());
            ASSERT_TRUE(a.deviceOpen());
            a.play();
            // A fill appends what the ring has room for (at most two frames).
            while (g.produced < total) {
                a.generate(true);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            EXPECT_TRUE(waitFor([&] { return a.buffered() == 0; }, 60.0)) << "the device stopped reading";
            a.close();
            quiet.take();
        }
        auto bytes = vytest::readFile(file);
        std::vector<short> x(bytes.size() / 2);
        std::memcpy(x.data(), bytes.data(), x.size() * 2);
        const auto expected = [&](long long k) {
            return short(std::clamp(sineSample(k, c.amplitude) * c.level / 128, -32768, 32767));
        };
        // Walk the output against the generator: a sample that is the next one generated is taken;
        // a zero that is not is silence the device played (before the start, in an underrun or
        // after the end); anything else is a fault.
        long long k = 0;
        size_t silent = 0, i = 0;
        for (; i < x.size() && k < g.produced; i++) {
            if (x[i] == expected(k)) {
                k++;
            } else if (x[i] == 0) {
                silent++;
            } else {
                break;
            }
        }
        EXPECT_EQ(k, g.produced) << "output sample " << i << " is " << (i < x.size() ? x[i] : 0) << ", not "
                                 << expected(k) << " from sample " << k << " of the sine (" << silent
                                 << " silent samples before it)";
    }
}

// Fed at the board's rate for 10 s, the ring never runs dry after the first frames. The ring
// holds about two of the device's 2,048-frame reads (46 ms each) and each frame tops it up by as
// much as two frames' worth: while no frame comes more than 30 ms after the last, the frames
// bring more than a read takes and the ring cannot run dry. On a machine too busy to keep the
// schedule that closely there is nothing to check.
TEST_F(AudioSDLMixerTest, NoUnderrunAtTheBoardRate) {
    Audio a;
    SineGen g;
    {
        vytest::StdoutCapture quiet;
        a.init(44100, 1, 735, g.gen());
        a.play();
        runFrames(a, 10);
        quiet.take();
    }
    vytest::StdoutCapture cap;
    const double longest = runFrames(a, 590);
    std::string out = cap.take();
    if (longest > 0.030) GTEST_SKIP() << "a frame came " << longest * 1000 << " ms after the last";
    EXPECT_EQ(out.find("sound buffer underrun"), std::string::npos) << out;
}

}  // namespace
