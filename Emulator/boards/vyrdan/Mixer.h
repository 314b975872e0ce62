// The first board's sound mixer: up to 16 mono 16-bit sources mixed into one stream whose
// loudness is normalised frame by frame.
#pragma once

#include <cstdint>
#include <functional>

class Mixer {
public:
    static constexpr int kMaxSources = 16;
    static constexpr int kMaxSamples = 32768;
    // Renders count samples into the buffer.
    using Source = std::function<void(int count, int16_t* buffer)>;

    Mixer();
    void reset();
    // The caller keeps to 16 sources; a seventeenth is ignored.
    void addSource(Source source, int32_t volume);
    // Fills count samples of out (count must not exceed kMaxSamples; 0 or less does nothing).
    void mix(int count, int16_t* out);

    int sourceCount() const { return source_count; }

    // Normalisation never scales a frame as if its RMS were below this (about a tenth of one
    // full-level FM channel), so near-silence stays near-silent instead of being pushed to full
    // scale: the gain tops out at about 181.
    static constexpr float kRmsFloor = 128.0f;

private:
    int32_t source_count = 0;
    int16_t scratch[kMaxSources][kMaxSamples];
    int32_t accumulator[kMaxSamples];
    int32_t volumes[kMaxSources];
    Source sources[kMaxSources];
    float gain = 1.41421354f;
};
