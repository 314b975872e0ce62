// What comes out of the device: OpenAL Soft's wave-file backend records the mixed output, and
// the music's level in it must not follow the effects volume (the music has a context of its own).
#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "Tonal/SimpleAudioEngine.h"
#include "platform/MainThreadQueue.h"
#include "tests/Tonal/TonalTestFiles.h"
#include "tests/support/TestSupport.h"

using Tonal::SimpleAudioEngine;

namespace {

void runFor(double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        vy::drainMainThreadQueue();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// RMS of the first channel over consecutive windows of the given length.
std::vector<double> windowRms(const std::string& path, int windowFrames, int* rate) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    std::vector<double> out;
    if (!f) return out;
    *rate = info.samplerate;
    std::vector<float> frames(size_t(windowFrames) * size_t(info.channels));
    for (;;) {
        sf_count_t n = sf_readf_float(f, frames.data(), windowFrames);
        if (n < windowFrames) break;
        double sum = 0.0;
        for (sf_count_t i = 0; i < n; ++i) {
            double s = frames[size_t(i) * size_t(info.channels)];
            sum += s * s;
        }
        out.push_back(std::sqrt(sum / double(n)));
    }
    sf_close(f);
    return out;
}

}  // namespace

TEST(TonalWaveOutput, EffectsVolumeLeavesTheMusicLevelUnchanged) {
    // OpenAL reads its configuration on first use, which comes after this.
    const std::string home = std::getenv("VY_TEST_HOME");
    const std::string out = home + "/device-out.wav";
    const std::string conf = home + "/alsoft.conf";
    {
        std::ofstream c(conf);
        c << "[general]\nfrequency = 44100\nchannels = stereo\nsample-type = int16\n"
          << "[wave]\nfile = " << out << "\n";
    }
    setenv("ALSOFT_CONF", conf.c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);

    vytest::TempDir dir;
    tonaltest::WavSpec spec;
    spec.channels = 2;
    ASSERT_TRUE(tonaltest::writeWav(dir.file("music.wav"), spec, tonaltest::square16(44100 * 2, 2, 8000)));

    SimpleAudioEngine* audio = SimpleAudioEngine::sharedEngine();
    audio->setEffectsVolume(1.0f);
    audio->playBackgroundMusic(dir.file("music.wav").c_str(), true);
    ASSERT_TRUE(audio->isBackgroundMusicPlaying());
    runFor(0.4);
    audio->setEffectsVolume(0.1f);
    EXPECT_FLOAT_EQ(audio->getEffectsVolume(), 0.1f);
    runFor(0.4);
    audio->setEffectsVolume(0.0f);
    runFor(0.4);
    SimpleAudioEngine::end();  // closes the device, which completes the file

    int rate = 0;
    std::vector<double> rms = windowRms(out, 2205, &rate);  // 50 ms windows
    ASSERT_EQ(rate, 44100);
    // The music's stretch: from the first window with sound to the last, less one at each edge.
    auto loud = [](double v) { return v > 0.01; };
    auto first = std::find_if(rms.begin(), rms.end(), loud);
    auto last = std::find_if(rms.rbegin(), rms.rend(), loud).base();
    ASSERT_GT(last - first, 16) << "expected about a second of music in the output";
    std::vector<double> inner(first + 1, last - 1);
    std::vector<double> sorted = inner;
    std::sort(sorted.begin(), sorted.end());
    double median = sorted[sorted.size() / 2];
    EXPECT_GT(median, 0.1);
    for (size_t i = 0; i < inner.size(); ++i)
        EXPECT_NEAR(inner[i], median, median * 0.05) << "window " << i << " of " << inner.size();
}
