/*
 * Tests Mixer, which takes samples from up to 16 weighted sources, sums each sample as (v *
 * weight) >> 17, scales the sum by its root mean square towards full scale and clamps the result
 * to plus or minus 32767. The sources are callbacks that fill a buffer of count samples: constant
 * repeats a pattern and sine makes a wave of a given amplitude and period. mixOnce fills its
 * output with 0x7777 before mixing, so any sample the mixer leaves unwritten shows up. peak
 * returns the largest magnitude. The cases cover silence, level independence, clamping, empty
 * calls, weighting, near-silence damping and the source limit.
 */
#include "Emulator/boards/vyrdan/Mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Repeats the pattern cyclically: sample k takes samples[k % size].
Mixer::Source constant(std::vector<int16_t> samples) {
    return [samples](int count, int16_t* out) {
        for (int k = 0; k < count; k++) out[k] = samples[k % samples.size()];
    };
}

Mixer::Source sine(double amplitude, double period) {
    return [=](int count, int16_t* out) {
        for (int k = 0; k < count; k++) out[k] = int16_t(std::lround(amplitude * std::sin(2 * M_PI * k / period)));
    };
}

std::vector<int16_t> mixOnce(Mixer& m, int count) {
    std::vector<int16_t> out(count, 0x7777);
    m.mix(count, out.data());
    return out;
}

int peak(const std::vector<int16_t>& v) {
    int p = 0;
    for (int16_t s : v) p = std::max(p, std::abs(int(s)));
    return p;
}

TEST(Mixer, ZerosStayZeros) {
    auto m = std::make_unique<Mixer>();
    for (auto v : mixOnce(*m, 735)) ASSERT_EQ(v, 0);  // no source at all
    m->addSource(constant({0}), 0xFFFF);
    m->addSource(constant({0}), 0xFFFF);
    for (auto v : mixOnce(*m, 735)) ASSERT_EQ(v, 0);
}

TEST(Mixer, SineComesOutNearFullScaleAtAnyLevel) {
    for (double amp : {600.0, 3000.0, 32000.0}) {  // above the near-silence floor
        auto m = std::make_unique<Mixer>();
        m->addSource(sine(amp, 49.0), 0xFFFF);  // 15 whole periods in 735 samples
        auto out = mixOnce(*m, 735);
        // The gain comes from the input's RMS: want = acc x 32767 / (r x sqrt 2) turns a sine of
        // any amplitude into one that peaks near 32767.
        EXPECT_GE(peak(out), 31000) << amp;
        EXPECT_LE(peak(out), 32767) << amp;
        // Still a sine: the output is the input scaled.
        double sxy = 0, sxx = 0, syy = 0;
        for (int k = 0; k < 735; k++) {
            double y = std::sin(2 * M_PI * k / 49.0);
            sxy += out[k] * y, sxx += double(out[k]) * out[k], syy += y * y;
        }
        // A normalised correlation above 0.999 with a unit sine of the same period shows that the
        // shape survives the scaling.
        EXPECT_GT(sxy / std::sqrt(sxx * syy), 0.999) << amp;
    }
}

TEST(Mixer, ClampsAtPlusMinus32767) {
    // One large spike in a quiet frame scales far beyond the range.
    std::vector<int16_t> frame(735, 0);
    for (int k = 0; k + 1 < 735; k += 2) frame[k] = 2000, frame[k + 1] = -2000;
    frame[100] = 32767;
    frame[101] = -32768;
    auto m = std::make_unique<Mixer>();
    m->addSource(constant(frame), 0xFFFF);
    auto out = mixOnce(*m, 735);
    // 32767 passes unchanged, but -32768 comes out as -32767, so the clamp is symmetric.
    EXPECT_EQ(out[100], 32767);
    EXPECT_EQ(out[101], -32767);
    EXPECT_EQ(*std::min_element(out.begin(), out.end()), -32767);
}

TEST(Mixer, CountZeroLeavesOutputUntouched) {
    auto m = std::make_unique<Mixer>();
    int calls = 0;
    m->addSource([&](int, int16_t*) { calls++; }, 0xFFFF);
    int16_t out[4] = {1, 2, 3, 4};
    m->mix(0, out);
    // A count of 0 and a negative count both return before any source is called.
    m->mix(-5, out);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[3], 4);
}

TEST(Mixer, TwoSourcesSummedAtHalfWeightThenNormalised) {
    // Source values chosen so that (v x 0xFFFF) >> 17 rounds down visibly.
    std::vector<int16_t> a = {1001, -3, 2500, -700, 0, 77};
    std::vector<int16_t> b = {-1, 1201, 333, -2999, 5, 0};
    auto m = std::make_unique<Mixer>();
    m->addSource(constant(a), 0xFFFF);
    m->addSource(constant(b), 0x8000);
    const int n = 600;
    auto out = mixOnce(*m, n);
    std::vector<int32_t> acc(n);
    double s = 0;
    for (int k = 0; k < n; k++) {
        // Expected sum for each sample, with each source weighted and shifted right by 17. A
        // weight of 0x8000 divides by four, rounding down, so -2999 gives -750.
        acc[k] = ((a[k % 6] * 0xFFFF) >> 17) + ((b[k % 6] * 0x8000) >> 17);
        s += double(acc[k]) * acc[k];
    }
    double r = std::sqrt(s / n);
    for (int k = 0; k < n; k++) {
        // The RMS r of the sum sets the gain, so a signal whose RMS is its peak divided by sqrt 2
        // maps that peak to 32767.
        double want = acc[k] * 32767.0 / (r * 1.41421354);
        // The bit-pattern square root is within about 6% of the true one.
        EXPECT_NEAR(out[k], std::clamp(want, -32767.0, 32767.0), std::fabs(want) * 0.07 + 1) << k;
    }
    // 1001 x 0xFFFF = 65600535, and 65600535 >> 17 gives 500, with the .49 fraction dropped.
    EXPECT_EQ((a[0] * 0xFFFF) >> 17, 500);  // halving with 0xFFFF rounds down
}

TEST(Mixer, NearSilenceIsNotPumpedToFullScale) {
    struct Case {
        const char* what;
        Mixer::Source src;
        int maxPeak;
    } cases[] = {
        {"1-LSB noise", constant({3, -3, 0, 3, 0, -3, -3}), 1000},  // +1 / -2 after the halving
        {"DC", constant({6}), 1000},
        {"decaying tail", sine(40.0, 49.0), 8192},
    };
    // After the shift, 3 becomes 1 and -3 becomes -2 (the shift rounds toward minus infinity), 6
    // becomes 2, and the amplitude-40 sine peaks near 20. Each output must stay below its bound
    // without being zero.
    for (auto& c : cases) {
        auto m = std::make_unique<Mixer>();
        m->addSource(c.src, 0xFFFF);
        auto out = mixOnce(*m, 735);
        EXPECT_LT(peak(out), c.maxPeak) << c.what;
        EXPECT_GT(peak(out), 0) << c.what;  // attenuated, not muted
    }
}

TEST(Mixer, SeventeenthSourceIsIgnored) {
    auto m = std::make_unique<Mixer>();
    for (int i = 0; i < 17; i++) m->addSource(constant({100}), 0xFFFF);
    // The 17th addSource is dropped, leaving 16 counted sources and every mixed sample positive.
    EXPECT_EQ(m->sourceCount(), 16);
    for (auto v : mixOnce(*m, 10)) EXPECT_GT(v, 0);
}

}  // namespace
