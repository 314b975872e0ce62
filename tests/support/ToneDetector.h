// Finds tones in rendered sound: the power of one frequency (Goertzel) and the strongest of a
// range of frequencies, for the tests of the sound chips, the boards and the audio output.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vytest {

// Power of `hz` in frames [first, first + count) of channel `channel` of interleaved sound with
// `channels` channels at `rate` frames a second; frames past the end of the samples are left out.
inline double tonePower(const std::vector<int16_t>& s, double hz, double rate, size_t first = 0,
                        size_t count = SIZE_MAX, int channels = 1, int channel = 0) {
    double w = 2 * M_PI * hz / rate, c = 2 * std::cos(w), s1 = 0, s2 = 0;
    for (size_t i = first; i - first < count && i * size_t(channels) + size_t(channel) < s.size(); i++) {
        double s0 = s[i * size_t(channels) + size_t(channel)] + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return s1 * s1 + s2 * s2 - c * s1 * s2;
}

// The same as an amplitude per frame: the square root of the power over the number of frames.
inline double toneMagnitude(const std::vector<int16_t>& s, double hz, double rate, size_t first, size_t count,
                            int channels = 1, int channel = 0) {
    return std::sqrt(std::max(0.0, tonePower(s, hz, rate, first, count, channels, channel))) / double(count);
}

// The frequency from `from` up to `to` (both included) in steps of `step` for which measure(hz)
// is largest; the lowest of equal ones, and 0 when none is above 0.
template <class Measure>
double strongestFrequency(double from, double to, double step, Measure measure) {
    double best = 0, bestHz = 0;
    for (double hz = from; hz <= to; hz += step) {
        double m = measure(hz);
        if (m > best) best = m, bestHz = hz;
    }
    return bestHz;
}

// The strongest frequency of mono sound at `rate` by its power.
inline double strongestFrequency(const std::vector<int16_t>& s, double rate, double from, double to, double step) {
    return strongestFrequency(from, to, step, [&](double hz) { return tonePower(s, hz, rate); });
}

}  // namespace vytest
