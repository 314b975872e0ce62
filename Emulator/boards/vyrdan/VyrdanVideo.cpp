// The first game's screen: background, sprites (first pass), foreground, sprites (second pass) and
// text, drawn already turned for the side-mounted monitor: screen line y, column x lands at
// frame-buffer index (255 - y) x row + x.
//
// Every step has a plain loop; on x86 the same step also has vector forms picked at run time (SSE2
// and byte shuffles, then 256-bit registers). They must draw the same pixels and
// leave the same bitmaps; tests compare them through vyrdan_video_set_vector_level.
#include <cstddef>
#include <cstring>

#include "Emulator/boards/vyrdan/VyrdanBoard.h"
#include "Emulator/boards/vyrdan/VyrdanVideoPaths.h"

#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__))
#define VYRDAN_VIDEO_X86 1
#include <immintrin.h>
#endif

namespace {

constexpr uint16_t kTransparent = 0xFFFF;

#if VYRDAN_VIDEO_X86
// Asked during static initialisation, so the CPU model is filled in first.
const int kCpuLevel = (__builtin_cpu_init(), __builtin_cpu_supports("avx2") ? 2 : __builtin_cpu_supports("ssse3") ? 1 : 0);
#else
constexpr int kCpuLevel = 0;
#endif
int g_level = kCpuLevel;

// ---- Plain loops ----

// Decodes the dirty 16 x 16 tiles of a 32 x 32 tile layer into its 512 x 512 bitmap. A tile holds
// bitmap row k, column l at byte k + 16 x l.
template <bool Transparent>
void decode_tiles_plain(const uint16_t* words, uint8_t* dirty, uint16_t* bitmap, const uint8_t* gfx, int base) {
    for (int t = 0; t < 1024; t++) {
        if (!dirty[t]) continue;
        dirty[t] = 0;
        const uint16_t w = words[t];
        const uint8_t* tile = gfx + (size_t)(w & 0xFFF) * 256;  // at most 4095 x 256 + 255 < 1 MB
        const uint16_t colour = (uint16_t)(base + ((w >> 12) << 4));
        uint16_t* tile_dst = bitmap + (t / 32) * 16 * 512 + (t % 32) * 16;
        for (int k = 0; k < 16; k++) {
            uint16_t* dst = tile_dst + k * 512;  // never a pointer past the bitmap's last row
            for (int l = 0; l < 16; l++) {
                const uint8_t pen = tile[k + 16 * l];
                dst[l] = (Transparent && pen == 15) ? kTransparent : (uint16_t)(colour + pen);
            }
        }
    }
}

// The 8 x 8 characters of the text layer: bitmap row k, column l at byte k + 8 x l.
inline const uint8_t* text_char(const uint8_t* gfx, uint16_t w) {
    return gfx + ((w & 0xFF) | ((w >> 14) << 8)) * 64;  // at most 1023 x 64 + 63 < 128 KB
}
inline uint16_t text_colour(uint16_t w) { return (uint16_t)(768 + ((w >> 8) & 0xF) * 16); }
inline uint16_t* text_cell(vyrdan_board* b, int t) { return b->text_bitmap + (t / 32) * 8 * 256 + (t % 32) * 8; }

void decode_text_plain(vyrdan_board* b) {
    const uint8_t* gfx = vyrdan_rom[VYRDAN_ROM_GFX1];
    for (int t = 0; t < 1024; t++) {
        if (!b->text_dirty[t]) continue;
        b->text_dirty[t] = 0;
        const uint8_t* c = text_char(gfx, b->text_ram[t]);
        const uint16_t colour = text_colour(b->text_ram[t]);
        uint16_t* dst = text_cell(b, t);
        for (int k = 0; k < 8; k++) {
            for (int l = 0; l < 8; l++) {
                const uint8_t pen = c[k + 8 * l];
                dst[k * 256 + l] = pen == 15 ? kTransparent : (uint16_t)(colour + pen);
            }
        }
    }
}

template <bool Transparent>
inline void copy_pixel(uint16_t* dst, uint16_t p, const uint16_t* pal) {
    if (!Transparent || p != kTransparent) *dst = pal[p & 0x7FF];
}

template <bool Transparent>
inline void copy_span_plain(uint16_t* dst, const uint16_t* src, int count, const uint16_t* pal) {
    int x = 0;
    for (; x + 4 <= count; x += 4) {
        if (Transparent) {
            // Four transparent pixels in a row (common on the text layer) leave the line alone.
            uint64_t four;
            std::memcpy(&four, src + x, sizeof four);
            if (four == ~uint64_t{0}) continue;
        }
        copy_pixel<Transparent>(dst + x, src[x], pal);
        copy_pixel<Transparent>(dst + x + 1, src[x + 1], pal);
        copy_pixel<Transparent>(dst + x + 2, src[x + 2], pal);
        copy_pixel<Transparent>(dst + x + 3, src[x + 3], pal);
    }
    for (; x < count; x++) copy_pixel<Transparent>(dst + x, src[x], pal);
}

// The screen lines of one layer: line y shows row(y) from column cx on, wrapping to column 0 of
// the row after `first` pixels. span(dst, row, column, count) copies one run.
template <typename Span>
inline void copy_lines(vyrdan_board* b, const uint16_t* bitmap, int width, int scroll_y, int cx, Span span) {
    const int row = b->target_row;
    const int first = cx + 224 <= width ? 224 : width - cx;
    for (int y = 0; y < 256; y++) {
        const uint16_t* src = bitmap + ((y + scroll_y) & 511) * width;
        uint16_t* dst = b->target + (255 - y) * row;
        span(dst, src, cx, first);
        if (first < 224) span(dst + first, src, 0, 224 - first);
    }
}

template <bool Transparent>
void draw_layer_plain(vyrdan_board* b, const uint16_t* bitmap, int width, int scroll_y, int cx) {
    const uint16_t* pal = b->palette_rgb565;
    copy_lines(b, bitmap, width, scroll_y, cx, [pal](uint16_t* dst, const uint16_t* src, int col, int n) {
        copy_span_plain<Transparent>(dst, src + col, n, pal);
    });
}

// One sprite's visible lines l0..l1-1 and columns k0..k1-1. The graphic holds column k, line l at
// byte k x 16 + l; pen 15 is transparent.
template <bool FlipColumns>
inline void draw_sprite_plain(uint16_t* out, int row, const uint8_t* data, const uint16_t* pal, int x, int y, int l0,
                              int l1, int k0, int k1, bool flip_lines) {
    const int fl = flip_lines ? 15 : 0;
    const int count = k1 - k0;
    for (int l = l0; l < l1; l++) {
        uint16_t* dst = out + (255 - (y + l)) * row + (x - 16 + k0);
        const uint8_t* src = data + (l ^ fl) + (FlipColumns ? (15 - k0) * 16 : k0 * 16);
        for (int k = 0; k < count; k++) {
            const uint8_t pen = FlipColumns ? src[-16 * k] : src[16 * k];
            const uint16_t colour = pal[pen];
            dst[k] = pen == 15 ? dst[k] : colour;
        }
    }
}

#if VYRDAN_VIDEO_X86
// ---- SSE2 and byte shuffles (level 1) ----

// A 16 x 16 byte transpose: load(i) gives row i, emit(j, v) receives column j (byte i of v = byte j
// of row i). Rows are paired first (bytes, then words of four rows), so only a quarter of the
// matrix's registers stay live between stages; every output is handed on as soon as it exists.
template <typename Load, typename Emit>
inline void transpose16(Load load, Emit emit) {
    __m128i c[4][4];  // c[g][q]: dword m = column 4q + m of rows 4g..4g + 3
    #pragma GCC unroll 8
    for (int g = 0; g < 4; g++) {
        const __m128i a0 = load(4 * g), a1 = load(4 * g + 1), a2 = load(4 * g + 2), a3 = load(4 * g + 3);
        const __m128i b0 = _mm_unpacklo_epi8(a0, a1), b1 = _mm_unpackhi_epi8(a0, a1);
        const __m128i b2 = _mm_unpacklo_epi8(a2, a3), b3 = _mm_unpackhi_epi8(a2, a3);
        c[g][0] = _mm_unpacklo_epi16(b0, b2);
        c[g][1] = _mm_unpackhi_epi16(b0, b2);
        c[g][2] = _mm_unpacklo_epi16(b1, b3);
        c[g][3] = _mm_unpackhi_epi16(b1, b3);
    }
    #pragma GCC unroll 8
    for (int q = 0; q < 4; q++) {
        const __m128i d0 = _mm_unpacklo_epi32(c[0][q], c[1][q]), d1 = _mm_unpackhi_epi32(c[0][q], c[1][q]);
        const __m128i e0 = _mm_unpacklo_epi32(c[2][q], c[3][q]), e1 = _mm_unpackhi_epi32(c[2][q], c[3][q]);
        emit(4 * q, _mm_unpacklo_epi64(d0, e0));
        emit(4 * q + 1, _mm_unpackhi_epi64(d0, e0));
        emit(4 * q + 2, _mm_unpacklo_epi64(d1, e1));
        emit(4 * q + 3, _mm_unpackhi_epi64(d1, e1));
    }
}

// Eight pens widened to bitmap words: colour + pen, or kTransparent for pen 15.
template <bool Transparent>
inline __m128i pens_to_words(__m128i pens16, __m128i colour) {
    const __m128i v = _mm_add_epi16(pens16, colour);
    if (!Transparent) return v;
    return _mm_or_si128(v, _mm_cmpeq_epi16(pens16, _mm_set1_epi16(15)));
}

template <bool Transparent>
void decode_tiles_sse2(const uint16_t* words, uint8_t* dirty, uint16_t* bitmap, const uint8_t* gfx, int base) {
    for (int t = 0; t < 1024; t++) {
        if (!dirty[t]) continue;
        dirty[t] = 0;
        const uint16_t w = words[t];
        const uint8_t* tile = gfx + (size_t)(w & 0xFFF) * 256;
        uint16_t* dst = bitmap + (t / 32) * 16 * 512 + (t % 32) * 16;
        const __m128i zero = _mm_setzero_si128(), c = _mm_set1_epi16((short)(base + ((w >> 12) << 4)));
        transpose16([tile](int l) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(tile + 16 * l)); },
                    [dst, zero, c](int k, __m128i row) {
                        __m128i* d = reinterpret_cast<__m128i*>(dst + 512 * k);
                        _mm_storeu_si128(d, pens_to_words<Transparent>(_mm_unpacklo_epi8(row, zero), c));
                        _mm_storeu_si128(d + 1, pens_to_words<Transparent>(_mm_unpackhi_epi8(row, zero), c));
                    });
    }
}

void decode_text_sse2(vyrdan_board* b) {
    const uint8_t* gfx = vyrdan_rom[VYRDAN_ROM_GFX1];
    for (int t = 0; t < 1024; t++) {
        if (!b->text_dirty[t]) continue;
        b->text_dirty[t] = 0;
        const uint8_t* c = text_char(gfx, b->text_ram[t]);
        uint16_t* dst = text_cell(b, t);
        // Three rounds of interleaving on 8-byte rows; result j holds rows 2j (low half) and 2j + 1.
        __m128i x[8], a[4], m[4], r[4];
        for (int l = 0; l < 8; l++) x[l] = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(c + 8 * l));
        for (int i = 0; i < 4; i++) a[i] = _mm_unpacklo_epi8(x[i], x[i + 4]);
        for (int i = 0; i < 2; i++) {
            m[2 * i] = _mm_unpacklo_epi8(a[i], a[i + 2]);
            m[2 * i + 1] = _mm_unpackhi_epi8(a[i], a[i + 2]);
        }
        for (int i = 0; i < 2; i++) {
            r[2 * i] = _mm_unpacklo_epi8(m[i], m[i + 2]);
            r[2 * i + 1] = _mm_unpackhi_epi8(m[i], m[i + 2]);
        }
        const __m128i zero = _mm_setzero_si128(), cv = _mm_set1_epi16((short)text_colour(b->text_ram[t]));
        for (int j = 0; j < 4; j++) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 2 * j * 256), pens_to_words<true>(_mm_unpacklo_epi8(r[j], zero), cv));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + (2 * j + 1) * 256), pens_to_words<true>(_mm_unpackhi_epi8(r[j], zero), cv));
        }
    }
}

// The 16 palette words of a sprite colour split into low and high bytes, for byte shuffles.
__attribute__((target("ssse3"))) inline void split_palette(const uint16_t* pal, __m128i& low_bytes, __m128i& high_bytes) {
    const __m128i lo_hi_split = _mm_setr_epi8(0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15);
    const __m128i p0 = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pal)), lo_hi_split);
    const __m128i p1 = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pal + 8)), lo_hi_split);
    low_bytes = _mm_unpacklo_epi64(p0, p1);
    high_bytes = _mm_unpackhi_epi64(p0, p1);
}

// The palette split into 128 slices of 16 entries, each as its low and high bytes, once per
// drawing (the palette does not change while the screen is drawn).
struct PaletteSlices {
    alignas(16) uint8_t low[128][16];
    alignas(16) uint8_t high[128][16];
};
PaletteSlices g_slices;

__attribute__((target("ssse3"))) void slice_palette(const uint16_t* pal) {
    for (int i = 0; i < 128; i++) {
        __m128i lo, hi;
        split_palette(pal + 16 * i, lo, hi);
        _mm_store_si128(reinterpret_cast<__m128i*>(g_slices.low[i]), lo);
        _mm_store_si128(reinterpret_cast<__m128i*>(g_slices.high[i]), hi);
    }
}

// A decoded tile or character row holds colour x 16 + pen, so eight pixels of one row starting at
// a column that is a multiple of 8 share one palette slice: byte shuffles look up all eight.
// Eight whose indexes are not in one slice (a bitmap loaded from a state stream may hold anything)
// take the plain lookups; transparent pixels (0xFFFF) keep the line, eight of them are skipped.
template <bool Transparent>
__attribute__((target("ssse3"))) inline void copy_span_sliced(uint16_t* dst, const uint16_t* row, int col, int count,
                                                              const uint16_t* pal) {
    const uint16_t* src = row + col;
    int x = (8 - (col & 7)) & 7;
    if (x > count) x = count;
    for (int i = 0; i < x; i++) copy_pixel<Transparent>(dst + i, src[i], pal);
    const __m128i index_mask = _mm_set1_epi16(0x7FF), slice_mask = _mm_set1_epi16(0x7F0), pen_mask = _mm_set1_epi16(15);
    for (; x + 8 <= count; x += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
        const __m128i m = _mm_and_si128(v, index_mask);
        __m128i clear = _mm_setzero_si128();
        int lane = 0;
        if (Transparent) {
            clear = _mm_cmpeq_epi16(v, _mm_set1_epi16(-1));
            const int bits = _mm_movemask_epi8(clear);
            if (bits == 0xFFFF) continue;
            lane = __builtin_ctz(~bits) >> 1;  // the first pixel that is drawn names the slice
        }
        const int slice = src[x + lane] & 0x7F0;
        const __m128i same = _mm_or_si128(_mm_cmpeq_epi16(_mm_and_si128(m, slice_mask), _mm_set1_epi16((short)slice)), clear);
        if (_mm_movemask_epi8(same) != 0xFFFF) {
            for (int i = 0; i < 8; i++) copy_pixel<Transparent>(dst + x + i, src[x + i], pal);
            continue;
        }
        const __m128i pens = _mm_packus_epi16(_mm_and_si128(m, pen_mask), _mm_setzero_si128());
        const __m128i lo = _mm_shuffle_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(g_slices.low[slice >> 4])), pens);
        const __m128i hi = _mm_shuffle_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(g_slices.high[slice >> 4])), pens);
        __m128i w = _mm_unpacklo_epi8(lo, hi);
        __m128i* d = reinterpret_cast<__m128i*>(dst + x);
        if (Transparent) w = _mm_or_si128(_mm_and_si128(clear, _mm_loadu_si128(d)), _mm_andnot_si128(clear, w));
        _mm_storeu_si128(d, w);
    }
    for (; x < count; x++) copy_pixel<Transparent>(dst + x, src[x], pal);
}

template <bool Transparent>
__attribute__((target("ssse3"))) void draw_layer_sliced(vyrdan_board* b, const uint16_t* bitmap, int width,
                                                        int scroll_y, int cx) {
    const int row = b->target_row;
    const uint16_t* pal = b->palette_rgb565;
    const int first = cx + 224 <= width ? 224 : width - cx;
    for (int y = 0; y < 256; y++) {
        const uint16_t* src = bitmap + ((y + scroll_y) & 511) * width;
        uint16_t* dst = b->target + (255 - y) * row;
        copy_span_sliced<Transparent>(dst, src, cx, first, pal);
        if (first < 224) copy_span_sliced<Transparent>(dst + first, src, 0, 224 - first, pal);
    }
}

// copy_span_sliced sixteen pixels a step, the two eights each with its own slice; the rest of
// the span (from a multiple of 8 on) goes to copy_span_sliced.
template <bool Transparent>
__attribute__((target("avx2"))) inline void copy_span_sliced_wide(uint16_t* dst, const uint16_t* row, int col,
                                                                  int count, const uint16_t* pal) {
    const uint16_t* src = row + col;
    int x = (8 - (col & 7)) & 7;
    if (x > count) x = count;
    for (int i = 0; i < x; i++) copy_pixel<Transparent>(dst + i, src[i], pal);
    const __m256i index_mask = _mm256_set1_epi16(0x7FF), slice_mask = _mm256_set1_epi16(0x7F0);
    const __m256i pen_mask = _mm256_set1_epi16(15);
    for (; x + 16 <= count; x += 16) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + x));
        const __m256i m = _mm256_and_si256(v, index_mask);
        __m256i clear = _mm256_setzero_si256();
        int first = 0, second = 8;
        if (Transparent) {
            clear = _mm256_cmpeq_epi16(v, _mm256_set1_epi16(-1));
            const unsigned drawn = ~(unsigned)_mm256_movemask_epi8(clear);
            if (!drawn) continue;
            // The first drawn pixel of each eight names its slice (any, when none is drawn).
            first = __builtin_ctz((drawn & 0xFFFF) | 0x10000) >> 1;
            second = 8 + (__builtin_ctz((drawn >> 16) | 0x8000) >> 1);
        }
        const int s0 = src[x + first] & 0x7F0, s1 = src[x + second] & 0x7F0;
        const __m256i slices = _mm256_inserti128_si256(_mm256_set1_epi16((short)s0), _mm_set1_epi16((short)s1), 1);
        const __m256i same = _mm256_or_si256(_mm256_cmpeq_epi16(_mm256_and_si256(m, slice_mask), slices), clear);
        if (_mm256_movemask_epi8(same) != -1) {
            for (int i = 0; i < 16; i++) copy_pixel<Transparent>(dst + x + i, src[x + i], pal);
            continue;
        }
        const __m256i pens = _mm256_packus_epi16(_mm256_and_si256(m, pen_mask), _mm256_setzero_si256());
        const __m256i low = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(g_slices.low[s0 >> 4]))),
            _mm_load_si128(reinterpret_cast<const __m128i*>(g_slices.low[s1 >> 4])), 1);
        const __m256i high = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(g_slices.high[s0 >> 4]))),
            _mm_load_si128(reinterpret_cast<const __m128i*>(g_slices.high[s1 >> 4])), 1);
        __m256i w = _mm256_unpacklo_epi8(_mm256_shuffle_epi8(low, pens), _mm256_shuffle_epi8(high, pens));
        __m256i* d = reinterpret_cast<__m256i*>(dst + x);
        if (Transparent) w = _mm256_blendv_epi8(w, _mm256_loadu_si256(d), clear);
        _mm256_storeu_si256(d, w);
    }
    copy_span_sliced<Transparent>(dst + x, row, col + x, count - x, pal);
}

template <bool Transparent>
__attribute__((target("avx2"))) void draw_layer_sliced_wide(vyrdan_board* b, const uint16_t* bitmap, int width,
                                                            int scroll_y, int cx) {
    const int row = b->target_row;
    const uint16_t* pal = b->palette_rgb565;
    const int first = cx + 224 <= width ? 224 : width - cx;
    for (int y = 0; y < 256; y++) {
        const uint16_t* src = bitmap + ((y + scroll_y) & 511) * width;
        uint16_t* dst = b->target + (255 - y) * row;
        copy_span_sliced_wide<Transparent>(dst, src, cx, first, pal);
        if (first < 224) copy_span_sliced_wide<Transparent>(dst + first, src, 0, 224 - first, pal);
    }
}

// The vector sprite paths store whole 16-pixel windows of a screen line, always inside the line:
// columns wx..wx + 15, where the sprite's column k shows in lane k - shift. Lanes that show no
// column of the sprite get pen 15, so they keep what is under them.
struct SpriteWindow {
    int wx, shift;
    explicit SpriteWindow(int x) : wx(x - 16), shift(0) {
        if (wx < 0) shift = -wx, wx = 0;
        else if (wx > 224 - 16) shift = 224 - 16 - wx, wx = 224 - 16;
    }
};

// Byte shuffle control taking a line's pens (graphic column c in byte c) to the window's lanes:
// lane j shows column k = j + shift, read from graphic column k (15 - k with the column flip).
// Lanes past the sprite's edge read 0 and get the pen-15 fill.
__attribute__((target("ssse3"))) inline __m128i window_control(int shift, bool flip_columns, __m128i& fill) {
    const __m128i k = _mm_add_epi8(_mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
                                   _mm_set1_epi8((char)shift));
    const __m128i outside = _mm_or_si128(_mm_cmplt_epi8(k, _mm_setzero_si128()), _mm_cmpgt_epi8(k, _mm_set1_epi8(15)));
    fill = _mm_and_si128(outside, _mm_set1_epi8(15));
    const __m128i column = flip_columns ? _mm_sub_epi8(_mm_set1_epi8(15), k) : k;
    return _mm_or_si128(column, outside);  // bit 7 set: the shuffle gives 0
}

// Where a sprite's lines go: line l of the graphic (before the line flip) is stored at offset
// first + l x step of the frame when l0 <= l < l1 after the flip. Offsets, not pointers: the lines
// of a sprite partly off the screen lie outside the frame, and only shown lines become pointers.
struct SpriteLines {
    uint16_t* out;
    ptrdiff_t first;
    ptrdiff_t step;
    int j0;
    unsigned count;
    SpriteLines(uint16_t* frame, int row, int y, int wx, int l0, int l1, bool flip_lines) : out(frame) {
        const ptrdiff_t line0 = (ptrdiff_t)(255 - y) * row + wx;  // line l at line0 - l x row
        first = flip_lines ? line0 - 15 * (ptrdiff_t)row : line0;
        step = flip_lines ? row : -(ptrdiff_t)row;
        j0 = flip_lines ? 16 - l1 : l0;
        count = (unsigned)(l1 - l0);
    }
    bool shown(int j) const { return (unsigned)(j - j0) < count; }
    uint16_t* at(int j) const { return out + (first + j * step); }
};

// One sprite's visible lines l0..l1-1 by byte shuffles: the graphic transposed so that each
// register holds one line's 16 pens, the 16-colour palette looked up by shuffles, and pen 15 keeps
// what is under it. A shuffle sees only a pen's low four bits, so a graphic with a byte above 15 is
// left to the plain loop (returns false, nothing drawn).
__attribute__((target("ssse3"))) bool draw_sprite_shuffled(uint16_t* out, int row, const uint8_t* data,
                                                           const uint16_t* pal, int x, int y, int l0, int l1,
                                                           bool flip_lines, bool flip_columns) {
    __m128i r[16];  // r[l]: graphic line l's pens, graphic column c in byte c
    __m128i any = _mm_setzero_si128();
    transpose16(
        [&](int c) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * c));
            any = _mm_or_si128(any, v);
            return v;
        },
        [&](int l, __m128i v) { r[l] = v; });
    const __m128i zero = _mm_setzero_si128();
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(any, _mm_set1_epi8((char)0xF0)), zero)) != 0xFFFF) return false;
    __m128i low_bytes, high_bytes;
    split_palette(pal, low_bytes, high_bytes);
    const SpriteWindow win(x);
    __m128i fill;
    const __m128i control = window_control(win.shift, flip_columns, fill);
    const SpriteLines lines(out, row, y, win.wx, l0, l1, flip_lines);
    const __m128i fifteen = _mm_set1_epi8(15);
    for (int j = 0; j < 16; j++) {
        if (!lines.shown(j)) continue;
        const __m128i pens = _mm_or_si128(_mm_shuffle_epi8(r[j], control), fill);
        const __m128i lo = _mm_shuffle_epi8(low_bytes, pens), hi = _mm_shuffle_epi8(high_bytes, pens);
        const __m128i keep = _mm_cmpeq_epi8(pens, fifteen);
        const __m128i w0 = _mm_unpacklo_epi8(lo, hi), w1 = _mm_unpackhi_epi8(lo, hi);
        const __m128i m0 = _mm_unpacklo_epi8(keep, keep), m1 = _mm_unpackhi_epi8(keep, keep);
        __m128i* d0 = reinterpret_cast<__m128i*>(lines.at(j));
        __m128i* d1 = d0 + 1;
        _mm_storeu_si128(d0, _mm_or_si128(_mm_and_si128(m0, _mm_loadu_si128(d0)), _mm_andnot_si128(m0, w0)));
        _mm_storeu_si128(d1, _mm_or_si128(_mm_and_si128(m1, _mm_loadu_si128(d1)), _mm_andnot_si128(m1, w1)));
    }
    return true;
}

// ---- 256-bit registers (level 2) ----

// The 16 x 16 byte transpose with rows i and i + 8 sharing a register, so three rounds of
// interleaving serve both halves at once; the last round is a lane shuffle. out[m]: column 2m in
// the low half, column 2m + 1 in the high half. Row i starts at first + step x i.
__attribute__((target("avx2"))) inline void transpose16_wide(const uint8_t* first, ptrdiff_t step, __m256i out[8]) {
    __m256i r[8];
    #pragma GCC unroll 8
    for (int i = 0; i < 8; i++)
        r[i] = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(first + step * i))),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + step * (i + 8))), 1);
    __m256i c[2][4];  // c[g][q]: dword m of a half = column 4q + m of rows 4g..4g + 3 of that half
    #pragma GCC unroll 8
    for (int g = 0; g < 2; g++) {
        const __m256i b0 = _mm256_unpacklo_epi8(r[4 * g], r[4 * g + 1]), b1 = _mm256_unpackhi_epi8(r[4 * g], r[4 * g + 1]);
        const __m256i b2 = _mm256_unpacklo_epi8(r[4 * g + 2], r[4 * g + 3]), b3 = _mm256_unpackhi_epi8(r[4 * g + 2], r[4 * g + 3]);
        c[g][0] = _mm256_unpacklo_epi16(b0, b2);
        c[g][1] = _mm256_unpackhi_epi16(b0, b2);
        c[g][2] = _mm256_unpacklo_epi16(b1, b3);
        c[g][3] = _mm256_unpackhi_epi16(b1, b3);
    }
    #pragma GCC unroll 8
    for (int q = 0; q < 4; q++) {
        // Quadwords: column 4q (+1) of rows 0-7, of rows 8-15 in the high half; 0xD8 pairs them.
        out[2 * q] = _mm256_permute4x64_epi64(_mm256_unpacklo_epi32(c[0][q], c[1][q]), 0xD8);
        out[2 * q + 1] = _mm256_permute4x64_epi64(_mm256_unpackhi_epi32(c[0][q], c[1][q]), 0xD8);
    }
}

template <bool Transparent>
__attribute__((target("avx2"))) inline __m256i pens_to_words_wide(__m128i pens, __m256i colour) {
    const __m256i p = _mm256_cvtepu8_epi16(pens);
    const __m256i v = _mm256_add_epi16(p, colour);
    if (!Transparent) return v;
    return _mm256_or_si256(v, _mm256_cmpeq_epi16(p, _mm256_set1_epi16(15)));
}

template <bool Transparent>
__attribute__((target("avx2"))) void decode_tiles_wide(const uint16_t* words, uint8_t* dirty, uint16_t* bitmap,
                                                       const uint8_t* gfx, int base) {
    for (int t = 0; t < 1024; t++) {
        if (!dirty[t]) continue;
        dirty[t] = 0;
        const uint16_t w = words[t];
        const uint8_t* tile = gfx + (size_t)(w & 0xFFF) * 256;
        uint16_t* dst = bitmap + (t / 32) * 16 * 512 + (t % 32) * 16;
        const __m256i c = _mm256_set1_epi16((short)(base + ((w >> 12) << 4)));
        __m256i rows[8];
        transpose16_wide(tile, 16, rows);
        #pragma GCC unroll 8
        for (int m = 0; m < 8; m++) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 512 * (2 * m)),
                                pens_to_words_wide<Transparent>(_mm256_castsi256_si128(rows[m]), c));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 512 * (2 * m + 1)),
                                pens_to_words_wide<Transparent>(_mm256_extracti128_si256(rows[m], 1), c));
        }
    }
}

// draw_sprite_shuffled with two lines a register.
__attribute__((target("avx2"))) bool draw_sprite_wide(uint16_t* out, int row, const uint8_t* data, const uint16_t* pal,
                                                      int x, int y, int l0, int l1, bool flip_lines, bool flip_columns) {
    __m256i pairs[8];  // pairs[m]: graphic line 2m (low half) and 2m + 1 (high half)
    transpose16_wide(data, 16, pairs);
    __m256i any = pairs[0];
#pragma GCC unroll 8
    for (int m = 1; m < 8; m++) any = _mm256_or_si256(any, pairs[m]);
    if (!_mm256_testz_si256(any, _mm256_set1_epi8((char)0xF0))) return false;
    __m128i low_bytes, high_bytes;
    split_palette(pal, low_bytes, high_bytes);
    const __m256i low2 = _mm256_broadcastsi128_si256(low_bytes), high2 = _mm256_broadcastsi128_si256(high_bytes);
    const SpriteWindow win(x);
    __m128i fill1;
    const __m256i control = _mm256_broadcastsi128_si256(window_control(win.shift, flip_columns, fill1));
    const __m256i fill = _mm256_broadcastsi128_si256(fill1);
    const SpriteLines lines(out, row, y, win.wx, l0, l1, flip_lines);
    const __m256i fifteen = _mm256_set1_epi8(15);
#pragma GCC unroll 8
    for (int m = 0; m < 8; m++) {
        const __m256i pens = _mm256_or_si256(_mm256_shuffle_epi8(pairs[m], control), fill);
        const __m256i lo = _mm256_shuffle_epi8(low2, pens), hi = _mm256_shuffle_epi8(high2, pens);
        const __m256i keep = _mm256_cmpeq_epi8(pens, fifteen);
        const __m256i w0 = _mm256_unpacklo_epi8(lo, hi), w1 = _mm256_unpackhi_epi8(lo, hi);
        const __m256i k0 = _mm256_unpacklo_epi8(keep, keep), k1 = _mm256_unpackhi_epi8(keep, keep);
        if (lines.shown(2 * m)) {
            __m256i* d = reinterpret_cast<__m256i*>(lines.at(2 * m));
            _mm256_storeu_si256(d, _mm256_blendv_epi8(_mm256_permute2x128_si256(w0, w1, 0x20), _mm256_loadu_si256(d),
                                                      _mm256_permute2x128_si256(k0, k1, 0x20)));
        }
        if (lines.shown(2 * m + 1)) {
            __m256i* d = reinterpret_cast<__m256i*>(lines.at(2 * m + 1));
            _mm256_storeu_si256(d, _mm256_blendv_epi8(_mm256_permute2x128_si256(w0, w1, 0x31), _mm256_loadu_si256(d),
                                                      _mm256_permute2x128_si256(k0, k1, 0x31)));
        }
    }
    return true;
}
#endif  // VYRDAN_VIDEO_X86

// ---- Steps, each on the highest level in effect ----

template <bool Transparent>
void decode_tiles(const uint16_t* words, uint8_t* dirty, uint16_t* bitmap, const uint8_t* gfx, int base) {
#if VYRDAN_VIDEO_X86
    if (g_level >= 2) return decode_tiles_wide<Transparent>(words, dirty, bitmap, gfx, base);
    if (g_level >= 1) return decode_tiles_sse2<Transparent>(words, dirty, bitmap, gfx, base);
#endif
    decode_tiles_plain<Transparent>(words, dirty, bitmap, gfx, base);
}

void decode_text(vyrdan_board* b) {
#if VYRDAN_VIDEO_X86
    if (g_level >= 1) return decode_text_sse2(b);
#endif
    decode_text_plain(b);
}

// One layer of `width` x 512 (the text: 256 x 256, read as rows 0-255): screen line y shows bitmap
// row (y + scroll_y) & 511 from column cx on, wrapping at the bitmap's width.
template <bool Transparent>
void draw_layer(vyrdan_board* b, const uint16_t* bitmap, int width, int scroll_y, int cx) {
#if VYRDAN_VIDEO_X86
    if (g_level >= 2) return draw_layer_sliced_wide<Transparent>(b, bitmap, width, scroll_y, cx);
    if (g_level >= 1) return draw_layer_sliced<Transparent>(b, bitmap, width, scroll_y, cx);
#endif
    draw_layer_plain<Transparent>(b, bitmap, width, scroll_y, cx);
}

}  // namespace

int vyrdan_video_set_vector_level(int level) {
    g_level = level < 0 ? 0 : level > kCpuLevel ? kCpuLevel : level;
    return g_level;
}

void vyrdan_draw_sprites(int mask) {
    vyrdan_board* b = vyrdan_current;
    const uint8_t* gfx = vyrdan_rom[VYRDAN_ROM_GFX4];
    uint16_t* out = b->target;
    const int row = b->target_row;
    const uint16_t* sprites = reinterpret_cast<const uint16_t*>(b->sprite_buffer);
    for (int i = 0x7FC; i >= 0; i -= 4) {
        uint16_t w0 = sprites[i], w1 = sprites[i + 1], w2 = sprites[i + 2];
        if (!((w2 >> 8) & mask)) continue;
        uint32_t number = w1 & 0xFFF;
        if (number == 0) continue;
        int x = w0 & 0xFF;
        int y = (w2 & 0xFF) - ((w2 & 0x100) ? 256 : 0);
        bool flip_lines = (w0 >> 13) & 1;
        bool flip_columns = (w0 >> 14) & 1;
        if (b->flip_screen) {
            x = 240 - x;
            y = 240 - y;
            flip_lines = !flip_lines;
            flip_columns = !flip_columns;
        }
        const uint8_t* data = gfx + number * 256;  // at most 4095 x 256 + 255 < 1 MB
        const uint16_t* pal = b->palette_rgb565 + 512 + ((w0 >> 8) & 0xF) * 16;  // + pen: below 2048
        // Only the lines and columns that land on the screen: line y + l in 0..255, column
        // x + k - 16 in 0..223.
        const int l0 = y < 0 ? -y : 0, l1 = y > 240 ? 256 - y : 16;
        const int k0 = x < 16 ? 16 - x : 0, k1 = x > 224 ? 240 - x : 16;
        if (l0 >= l1 || k0 >= k1) continue;
#if VYRDAN_VIDEO_X86
        if (g_level >= 2 && draw_sprite_wide(out, row, data, pal, x, y, l0, l1, flip_lines, flip_columns)) continue;
        if (g_level >= 1 && draw_sprite_shuffled(out, row, data, pal, x, y, l0, l1, flip_lines, flip_columns)) continue;
#endif
        if (flip_columns) draw_sprite_plain<true>(out, row, data, pal, x, y, l0, l1, k0, k1, flip_lines);
        else draw_sprite_plain<false>(out, row, data, pal, x, y, l0, l1, k0, k1, flip_lines);
    }
}

void vyrdan_draw_screen() {
    vyrdan_board* b = vyrdan_current;
#if VYRDAN_VIDEO_X86
    if (g_level >= 1) slice_palette(b->palette_rgb565);
#endif
    decode_tiles<false>(b->bg_ram, b->bg_dirty, b->bg_bitmap, vyrdan_rom[VYRDAN_ROM_GFX2], 0);
    draw_layer<false>(b, b->bg_bitmap, 512, b->scroll_regs[0], (16 + b->scroll_regs[1]) & 511);
    vyrdan_draw_sprites(0x40);
    decode_tiles<true>(b->fg_ram, b->fg_dirty, b->fg_bitmap, vyrdan_rom[VYRDAN_ROM_GFX3], 256);
    draw_layer<true>(b, b->fg_bitmap, 512, b->scroll_regs[2], (16 + b->scroll_regs[3]) & 511);
    vyrdan_draw_sprites(0x80);
    decode_text(b);
    draw_layer<true>(b, b->text_bitmap, 256, 0, 16);
    std::memcpy(b->sprite_buffer, b->sprite_ram, sizeof b->sprite_buffer);
}
