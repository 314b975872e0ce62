/*
 * The mixer sums up to kMaxSources sample sources into one 16-bit buffer. Each source fills its
 * own scratch block, and the blocks are scaled by their volumes into a 32-bit accumulator. The mix
 * is then normalised by its RMS level so it lands near full scale. reset clears the source table,
 * and addSource appends to it until it is full, after which further sources are dropped silently.
 */
#include "Emulator/boards/Mixer.h"

#include <cstring>

Mixer::Mixer() { reset(); }

void Mixer::reset() {
    for (auto& s : sources) s = nullptr;
    for (auto& v : volumes) v = 0;
    source_count = 0;
    gain = 1.41421354f;
}

void Mixer::addSource(Source source, int32_t volume) {
    if (source_count >= kMaxSources) return;
    sources[source_count] = std::move(source);
    volumes[source_count] = volume;
    source_count++;
}

void Mixer::mix(int count, int16_t* out) {
    if (count <= 0) return;
    // Longer requests are cut to kMaxSamples, so only that many output samples are written.
    if (count > kMaxSamples) count = kMaxSamples;
    for (int j = 0; j < source_count; j++)
        if (sources[j]) sources[j](count, scratch[j]);

    std::memset(accumulator, 0, sizeof(int32_t) * (size_t)count);
    for (int j = 0; j < source_count; j++) {
        const int64_t vol = volumes[j];
        const int16_t* src = scratch[j];
        // The volume acts as a fraction with 17 fractional bits; for example, a sample of 1000 at
        // volume 65536 adds 1000 * 65536 >> 17 = 500.
        for (int k = 0; k < count; k++) accumulator[k] += (int32_t)((int64_t)src[k] * vol) >> 17;
    }

    float s = 0.0f;
    for (int k = 0; k < count; k++) {
        float a = (float)accumulator[k];
        s += a * a;
    }
    s /= (float)count;
    // Square root approximated on the float's bit pattern.
    int32_t bits;
    std::memcpy(&bits, &s, sizeof bits);
    // Halving the exponent bits approximates the square root. For example, 4.0 has bits
    // 0x40800000, and ((0x40800000 - 0x00800000) >> 1) + 0x20000000 = 0x40000000, which is 2.0.
    bits = ((bits - (1 << 23)) >> 1) + (1 << 29);
    float r;
    std::memcpy(&r, &bits, sizeof r);
    // The floor stops silence or near-silence from being boosted without limit and keeps the
    // division below away from zero.
    if (r < kRmsFloor) r = kRmsFloor;
    // The scale maps an accumulator value equal to r * gain to 32767.
    const float factor = (float)(32767.0 / (double)(r * gain));

    for (int k = 0; k < count; k++) {
        float v = (float)accumulator[k] * factor;
        // Clamped as a float first: the conversion of an out-of-range float is undefined.
        if (v > 32767.0f) v = 32767.0f;
        if (v < -32767.0f) v = -32767.0f;
        out[k] = (int16_t)(int32_t)v;
    }
}
