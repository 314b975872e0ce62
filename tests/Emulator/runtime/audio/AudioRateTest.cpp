// The sequels' output: 816 sample frames a frame at 54 frames a second (44,064 a second) played by
// a 44,100 Hz device, in simulated time.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "Emulator/runtime/AudioSystemSDLMixer.h"
#include "tests/support/SilentAudio.h"
#include "tests/support/TestSupport.h"

namespace {

using NoDevice = vytest::SilentAudio;

// A continuous tone on each channel (441 and 882 Hz: whole periods of 100 and 50 samples), as a
// chip would render it frame after frame.
struct Tone {
    static constexpr int kPeriod[2] = {100, 50};
    static constexpr double kAmp[2] = {12000.0, 8000.0};
    std::vector<short> wave[2];
    long long frames = 0;
    int calls = 0, otherCounts = 0;
    Tone() {
        for (int c = 0; c < 2; c++)
            for (int i = 0; i < kPeriod[c]; i++)
                wave[c].push_back(short(std::lround(kAmp[c] * std::sin(2 * M_PI * i / kPeriod[c]))));
    }
    AudioSystem<short>::Generator gen() {
        return [this](int n, short* out) {
            ++calls;
            if (n != 816) ++otherCounts;
            for (int i = 0; i < n; i++, frames++)
                for (int c = 0; c < 2; c++) out[2 * i + c] = wave[c][size_t(frames % kPeriod[c])];
        };
    }
    // Largest step between neighbouring samples of a channel, with a margin for the stretch.
    static int maxStep(int c) { return int(kAmp[c] * 2 * M_PI / kPeriod[c] * 1.02) + 2; }
};

TEST(AudioRate, SequelOutputNeverRunsDryAtTheDevicesPace) {
    struct Case {
        const char* what;
        double deviceRate;  // sample frames a second, by the emulation's clock
    } cases[] = {
        {"device at 44,100 Hz", 44100.0},
        {"device clock 0.2% fast", 44100.0 * 1.002},
        {"device clock 0.2% slow", 44100.0 * 0.998},
    };
    const int period = AudioSystemSDLMixer<short>::kDeviceFrames;
    const int frames = 10 * 60 * 54;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NoDevice a;
        Tone tone;
        vytest::StdoutCapture out;
        a.init(44100, 2, 816, tone.gen());
        ASSERT_TRUE(a.lockToFrameRate(54.0f));
        std::vector<short> read(size_t(period) * 2);
        int shortReads = 0, jumps = 0, reads = 0;
        short last[2] = {0, 0};
        bool haveLast = false;
        long long frame = 0, device = 0;
        // Frames at k / 54 s, device reads of a period at j x period / rate s, in time order.
        while (frame < frames) {
            double frameTime = double(frame) / 54.0, readTime = double(device) * period / c.deviceRate;
            if (frameTime <= readTime) {
                a.generate(true);
                ++frame;
                continue;
            }
            ++device;
            int got = a.read(read.data(), int(read.size()));
            if (readTime < 1.0) continue;  // the first second fills the ring
            ++reads;
            if (got < int(read.size())) ++shortReads;
            for (int i = 0; i + 1 < got; i += 2) {
                for (int ch = 0; ch < 2; ch++) {
                    if (haveLast && std::abs(read[i + ch] - last[ch]) > Tone::maxStep(ch)) ++jumps;
                    last[ch] = read[i + ch];
                }
                haveLast = true;
            }
        }
        std::string printed = out.take();
        EXPECT_GT(reads, 12000);
        EXPECT_EQ(shortReads, 0) << "of " << reads << " device reads";
        EXPECT_EQ(jumps, 0) << "the tone arrives whole, without gaps or repeats";
        EXPECT_EQ(tone.calls, frames);
        EXPECT_EQ(tone.otherCounts, 0) << "the chip renders one frame's 816 sample frames every frame";
        EXPECT_EQ(printed.find("overrun"), std::string::npos);
        EXPECT_EQ(printed.find("underrun"), std::string::npos) << printed;
    }
}

// Without fill (rollback frames, the pre-run) a locked output still renders one frame and keeps
// nothing; an output that is not initialised, or a rate that is not positive, is not locked.
TEST(AudioRate, LockedOutputWithoutFillAndRefusedLocks) {
    NoDevice a;
    Tone tone;
    vytest::StdoutCapture out;
    EXPECT_FALSE(a.lockToFrameRate(54.0f));
    a.init(44100, 2, 816, tone.gen());
    EXPECT_FALSE(a.lockToFrameRate(0.0f));
    EXPECT_FLOAT_EQ(a.lockedFrameRate(), 0.0f);
    ASSERT_TRUE(a.lockToFrameRate(54.0f));
    a.generate(false);
    a.generate(false);
    EXPECT_EQ(tone.calls, 2);
    EXPECT_EQ(tone.otherCounts, 0);
    EXPECT_EQ(a.buffered(), 0);
    // A new init is a new output: not locked until asked again.
    a.init(44100, 2, 816, tone.gen());
    EXPECT_FLOAT_EQ(a.lockedFrameRate(), 0.0f);
}

}  // namespace
