#include "Emulator/boards/vyrdan/Mixer.h"

#include <cstring>

// The x86-64 baseline has SSE2; the vector loops perform the same IEEE single-precision
// operations in the same order as the plain ones, so the samples are identical either way.
#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__))
#define VY_MIXER_SSE2 1
#include <emmintrin.h>
#endif

namespace {

// accumulator[k] += (src[k] x volume) >> 17, as the 32-bit value of the 64-bit product.
void accumulate(int32_t* acc, const int16_t* src, int32_t volume, int count) {
    int k = 0;
#if VY_MIXER_SSE2
    if (volume >= 0 && volume <= 0xFFFF) {
        // 16 x 16-bit products: the low halves are the same signed or unsigned; the signed high
        // half is one source value short per volume bit 15.
        const __m128i vol = _mm_set1_epi16((int16_t)(uint16_t)volume);
        const __m128i fix = volume & 0x8000 ? _mm_set1_epi16(-1) : _mm_setzero_si128();
        for (; k + 8 <= count; k += 8) {
            const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + k));
            const __m128i lo = _mm_mullo_epi16(s, vol);
            const __m128i hi = _mm_add_epi16(_mm_mulhi_epi16(s, vol), _mm_and_si128(s, fix));
            __m128i* a = reinterpret_cast<__m128i*>(acc + k);
            _mm_storeu_si128(a, _mm_add_epi32(_mm_loadu_si128(a), _mm_srai_epi32(_mm_unpacklo_epi16(lo, hi), 17)));
            _mm_storeu_si128(a + 1,
                             _mm_add_epi32(_mm_loadu_si128(a + 1), _mm_srai_epi32(_mm_unpackhi_epi16(lo, hi), 17)));
        }
    }
#endif
    const int64_t vol = volume;
    for (; k < count; k++) acc[k] += (int32_t)((int64_t)src[k] * vol) >> 17;
}

// Sum of the squares in single precision, added strictly in sample order.
float sum_of_squares(const int32_t* acc, int count) {
    float s = 0.0f;
    int k = 0;
#if VY_MIXER_SSE2
    __m128 sum = _mm_setzero_ps();
    for (; k + 4 <= count; k += 4) {
        __m128 f = _mm_cvtepi32_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(acc + k)));
        f = _mm_mul_ps(f, f);
        sum = _mm_add_ss(sum, f);
        sum = _mm_add_ss(sum, _mm_shuffle_ps(f, f, 1));
        sum = _mm_add_ss(sum, _mm_shuffle_ps(f, f, 2));
        sum = _mm_add_ss(sum, _mm_shuffle_ps(f, f, 3));
    }
    s = _mm_cvtss_f32(sum);
#endif
    for (; k < count; k++) {
        float a = (float)acc[k];
        s += a * a;
    }
    return s;
}

// out[k] = accumulator[k] x factor, clamped as a float to +-32767 (the conversion of an
// out-of-range float is undefined), then truncated.
void scale(const int32_t* acc, float factor, int16_t* out, int count) {
    int k = 0;
#if VY_MIXER_SSE2
    const __m128 f = _mm_set1_ps(factor), top = _mm_set1_ps(32767.0f), bottom = _mm_set1_ps(-32767.0f);
    for (; k + 8 <= count; k += 8) {
        __m128 a = _mm_mul_ps(_mm_cvtepi32_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(acc + k))), f);
        __m128 b = _mm_mul_ps(_mm_cvtepi32_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(acc + k + 4))), f);
        a = _mm_max_ps(_mm_min_ps(a, top), bottom);
        b = _mm_max_ps(_mm_min_ps(b, top), bottom);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_packs_epi32(_mm_cvttps_epi32(a), _mm_cvttps_epi32(b)));
    }
#endif
    for (; k < count; k++) {
        float v = (float)acc[k] * factor;
        if (v > 32767.0f) v = 32767.0f;
        if (v < -32767.0f) v = -32767.0f;
        out[k] = (int16_t)(int32_t)v;
    }
}

}  // namespace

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
    if (count > kMaxSamples) count = kMaxSamples;
    for (int j = 0; j < source_count; j++)
        if (sources[j]) sources[j](count, scratch[j]);

    std::memset(accumulator, 0, sizeof(int32_t) * (size_t)count);
    for (int j = 0; j < source_count; j++) accumulate(accumulator, scratch[j], volumes[j], count);

    float s = sum_of_squares(accumulator, count);
    s /= (float)count;
    // Square root approximated on the float's bit pattern.
    int32_t bits;
    std::memcpy(&bits, &s, sizeof bits);
    bits = ((bits - (1 << 23)) >> 1) + (1 << 29);
    float r;
    std::memcpy(&r, &bits, sizeof r);
    if (r < kRmsFloor) r = kRmsFloor;
    const float factor = (float)(32767.0 / (double)(r * gain));
    scale(accumulator, factor, out, count);
}
