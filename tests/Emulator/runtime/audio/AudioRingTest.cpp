#include "Emulator/runtime/AudioSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace {

// An output with no real device: records what the ring asks of it. Its open succeeds unless the
// case says there is no device.
class FakeAudio : public AudioSystem<short> {
public:
    int opens = 0, closes = 0, hooks = 0, resumes = 0, pauses = 0, frees = 0;
    bool device = true;
    using AudioSystem<short>::write;

protected:
    bool openOutput() override { return ++opens, device; }
    void closeOutput() override { ++closes; }
    void frameHook() override { ++hooks; }
    void resumeOutput() override { ++resumes; }
    void pauseOutput() override { ++pauses; }
    void freeChunks() override { ++frees; }
};

struct Recorder {
    std::vector<int> counts;
    short next = 1;
    AudioSystem<short>::Generator gen(int channels) {
        return [this, channels](int n, short* out) {
            counts.push_back(n);
            for (int i = 0; i < n * channels; i++) out[i] = next++;
        };
    }
};

void initQuiet(FakeAudio& a, int rate, int channels, int spf, AudioSystem<short>::Generator g) {
    vytest::StdoutCapture quiet;
    a.init(rate, channels, spf, std::move(g));
    quiet.take();
}

TEST(AudioRing, FillCountFollowsFreeSpace) {
    struct Case {
        int channels, spf, prefill, expect;
    } cases[] = {
        {1, 735, 0, 1470},     // at most two frames
        {1, 735, 3000, 1095},  // (4096 - 3000) / 1 - 1
        {2, 816, 0, 1632},
        {2, 816, 7000, 595},   // (8192 - 7000) / 2 - 1
        {1, 735, 4095, 0},     // full to capacity - channels: still called, with 0
        {2, 816, 8190, 0},
    };
    for (const auto& c : cases) {
        FakeAudio a;
        Recorder r;
        initQuiet(a, 44100, c.channels, c.spf, r.gen(c.channels));
        EXPECT_EQ(a.capacity(), c.channels * 4096);
        std::vector<short> pre(c.prefill, 0);
        a.write(pre.data(), c.prefill);
        a.generate(true);
        ASSERT_EQ(r.counts.size(), 1u);
        EXPECT_EQ(r.counts[0], c.expect) << c.channels << "/" << c.prefill;
        EXPECT_EQ(a.buffered(), c.prefill + c.expect * c.channels);
    }
}

TEST(AudioRing, NonFillGeneratesOneFrameAndDropsIt) {
    FakeAudio a;
    Recorder r;
    initQuiet(a, 44100, 2, 816, r.gen(2));
    a.generate(false);
    a.generate(false);
    EXPECT_EQ(r.counts, (std::vector<int>{816, 816}));
    EXPECT_EQ(a.buffered(), 0);
    // The frame hook runs only while the output plays.
    EXPECT_EQ(a.hooks, 0);
    vytest::StdoutCapture quiet;
    a.play();
    a.generate(false);
    EXPECT_EQ(a.hooks, 1);
}

TEST(AudioRing, WrapsAndKeepsOrder) {
    FakeAudio a;
    Recorder r;
    initQuiet(a, 44100, 1, 735, r.gen(1));
    std::vector<short> in(3000), out(4096);
    for (int i = 0; i < 3000; i++) in[i] = short(i);
    a.write(in.data(), 3000);
    EXPECT_EQ(a.read(out.data(), 2000), 2000);
    for (int i = 0; i < 3000; i++) in[i] = short(10000 + i);
    a.write(in.data(), 2500);  // crosses the end of the ring
    EXPECT_EQ(a.buffered(), 3500);
    // A read larger than what is buffered returns what there is.
    ASSERT_EQ(a.read(out.data(), 4096), 3500);
    for (int i = 0; i < 1000; i++) ASSERT_EQ(out[i], short(2000 + i));
    for (int i = 0; i < 2500; i++) ASSERT_EQ(out[1000 + i], short(10000 + i));
    EXPECT_EQ(a.buffered(), 0);
}

// The write passes the read index: a warning of the log, like the underrun.
void overrun(FakeAudio& a) {
    std::vector<short> in(4000, 7), out(4000);
    a.write(in.data(), 4000);
    a.read(out.data(), 4000);
    a.write(in.data(), 106);  // write index wraps to 10, read index 4000
    a.write(in.data(), 4000);  // passes the read index
}

TEST(AudioRing, OverrunIsReportedAndWritten) {
    FakeAudio a;
    Recorder r;
    initQuiet(a, 44100, 1, 735, r.gen(1));
    vytest::StderrCapture err;
    vytest::StdoutCapture out;
    overrun(a);
    EXPECT_EQ(out.take(), "");
    EXPECT_EQ(err.take(), "sound buffer overrun\n");
}

// A second of samples through the ring, as a game that has been playing for a while.
void playOneSecond(FakeAudio& a) {
    std::vector<short> chunk(4000, 5), out(4000);
    for (int played = 0; played < 44100; played += 4000) {
        a.write(chunk.data(), 4000);
        a.read(out.data(), 4000);
    }
}

TEST(AudioRing, UnderrunPrintedOncePerRunWithSilence) {
    FakeAudio a;
    Recorder r;
    initQuiet(a, 44100, 1, 735, r.gen(1));
    std::vector<short> out(100, 99);
    short s[3] = {1, 2, 3};
    {
        vytest::StderrCapture quiet;
        // Before the game's first samples: silence, and no underrun (the game has not started).
        EXPECT_EQ(a.read(out.data(), 100), 50);
        EXPECT_EQ(out[0], 0);
        EXPECT_EQ(out[49], 0);
        playOneSecond(a);
        a.write(s, 3);
        EXPECT_EQ(a.read(out.data(), 100), 3);
        a.read(out.data(), 100);
        a.read(out.data(), 100);
        EXPECT_EQ(quiet.take(), "");
    }
    vytest::StderrCapture cap;
    a.write(s, 3);  // the game still writes: the dry reads before were an underrun
    EXPECT_EQ(a.read(out.data(), 100), 3);
    a.read(out.data(), 100);  // a new run of empty reads
    a.write(s, 3);
    EXPECT_EQ(cap.take(), "sound buffer underrun\nsound buffer underrun\n");
}

// Without a sound device the ring is drained at the device's pace with nobody to hear it: a late
// drain or a late frame is no gap in any sound, and neither line is said.
TEST(AudioRing, NeitherOverrunNorUnderrunWithoutADevice) {
    const struct {
        bool device;
        const char* said;
    } cases[] = {{true, "sound buffer overrun\nsound buffer underrun\n"}, {false, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device ? "a device" : "no device");
        FakeAudio a, b;
        a.device = b.device = c.device;
        Recorder r;
        initQuiet(a, 44100, 1, 735, r.gen(1));
        initQuiet(b, 44100, 1, 735, r.gen(1));
        std::vector<short> out(100);
        short s[3] = {1, 2, 3};
        vytest::StderrCapture err;
        vytest::StdoutCapture printed;
        overrun(a);
        playOneSecond(b);
        b.write(s, 3);
        b.read(out.data(), 100);
        b.read(out.data(), 100);  // dry while the game goes on
        b.write(s, 3);
        EXPECT_EQ(printed.take(), "");
        EXPECT_EQ(err.take(), c.said);
    }
}

// A game that pauses or stops stops writing while the device still reads: the ring runs dry,
// and that is no underrun, whatever comes after. Nor is a ring found empty in the first second
// after the output starts, while the device's own buffers fill.
TEST(AudioRing, APausedStoppingOrStartingGameIsNoUnderrun) {
    std::vector<short> out(100);
    short s[3] = {1, 2, 3};
    for (int ending = 0; ending < 4; ++ending) {
        SCOPED_TRACE(ending);
        FakeAudio a;
        Recorder r;
        initQuiet(a, 44100, 1, 735, r.gen(1));
        vytest::StderrCapture cap;
        a.play();
        if (ending < 3) playOneSecond(a);
        a.write(s, 3);
        a.read(out.data(), 100);
        a.read(out.data(), 100);  // dry: the game is going away (or only starting)
        if (ending == 0) a.pause();
        if (ending == 1) a.reset();
        if (ending == 2) a.init(44100, 1, 735, r.gen(1));
        a.play();
        a.write(s, 3);  // the next game's first samples
        a.read(out.data(), 100);
        a.read(out.data(), 100);
        a.write(s, 3);
        EXPECT_EQ(cap.take().find("underrun"), std::string::npos);
    }
}

TEST(AudioRing, NotInitialisedPaths) {
    FakeAudio a;
    vytest::StdoutCapture cap;
    a.play();
    a.pause();
    a.reset();
    a.generate(true);
    std::string line = "AudioSystem not initialized !\n";
    EXPECT_EQ(cap.take(), line + line + line + line);
    EXPECT_EQ(a.resumes + a.pauses + a.frees + a.opens, 0);
    // After close, the same.
    Recorder r;
    initQuiet(a, 44100, 1, 735, r.gen(1));
    vytest::StdoutCapture cap2;
    a.close();
    a.generate(true);
    EXPECT_EQ(cap2.take(), "AudioSystem::close\nAudioSystem not initialized !\n");
    EXPECT_TRUE(r.counts.empty());
    EXPECT_EQ(a.closes, 1);
}

TEST(AudioRing, PlayPauseIdempotentAndReset) {
    FakeAudio a;
    Recorder r;
    initQuiet(a, 44100, 1, 735, r.gen(1));
    EXPECT_TRUE(a.outputPaused());
    vytest::StdoutCapture cap;
    a.play();
    a.play();
    a.pause();
    a.pause();
    a.play();
    short s[10] = {};
    a.write(s, 10);
    a.reset();
    EXPECT_EQ(cap.take(),
              "AudioSystem::play\nAudioSystem::pause\nAudioSystem::play\nAudioSystem::reset\nAudioSystem::pause\n");
    EXPECT_EQ(a.resumes, 2);
    EXPECT_EQ(a.pauses, 2);
    EXPECT_EQ(a.frees, 1);
    EXPECT_EQ(a.buffered(), 0);
    EXPECT_TRUE(a.outputPaused());
}

TEST(AudioRing, VolumeMapping) {
    struct Case {
        int level, emulated, channel;
    } cases[] = {{20, 25, 5}, {40, 51, 10}, {60, 76, 15}, {80, 102, 20}, {100, 128, 25}, {0, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(AudioSystem<short>::emulatedVolume(c.level), c.emulated) << c.level;
        EXPECT_EQ(AudioSystem<short>::channelVolume(c.level), c.channel) << c.level;
    }
    EXPECT_EQ(AudioSystem<short>::volume(), 100);
    AudioSystem<short>::setVolumeSource([] { return 40; });
    EXPECT_EQ(AudioSystem<short>::volume(), 40);
    AudioSystem<short>::setVolumeSource(nullptr);
    EXPECT_EQ(AudioSystem<short>::volume(), 100);
}

}  // namespace
