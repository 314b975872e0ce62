// The first game's screen: background, sprites (first pass), foreground, sprites (second pass) and
// text, drawn already turned for the side-mounted monitor: screen line y, column x lands at
// frame-buffer index (255 - y) x row + x.
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__))
#include <tmmintrin.h>
#endif

#include "Emulator/boards/VyrdanBoard.h"

namespace {

constexpr uint16_t kTransparent = 0xFFFF;

#if defined(__SSE2__)
// Rows r[i] of a 16 x 16 byte matrix become its columns: four rounds of interleaving row i with
// row i + 8.
inline void transpose16(__m128i r[16]) {
    __m128i t[16];
    for (int round = 0; round < 4; round++) {
        for (int i = 0; i < 8; i++) {
            t[2 * i] = _mm_unpacklo_epi8(r[i], r[i + 8]);
            t[2 * i + 1] = _mm_unpackhi_epi8(r[i], r[i + 8]);
        }
        for (int i = 0; i < 16; i++) r[i] = t[i];
    }
}

// Eight pens widened to bitmap words: colour + pen, or kTransparent for pen 15.
template <bool Transparent>
inline __m128i pens_to_words(__m128i pens16, __m128i colour) {
    const __m128i v = _mm_add_epi16(pens16, colour);
    if (!Transparent) return v;
    return _mm_or_si128(v, _mm_cmpeq_epi16(pens16, _mm_set1_epi16(15)));
}
#endif

// Decodes the dirty 16 x 16 tiles of a 32 x 32 tile layer into its 512 x 512 bitmap. A tile holds
// bitmap row k, column l at byte k + 16 x l.
template <bool Transparent>
void decode_tiles(const uint16_t* words, uint8_t* dirty, uint16_t* bitmap, const uint8_t* gfx, int base) {
    for (int t = 0; t < 1024; t++) {
        if (!dirty[t]) continue;
        dirty[t] = 0;
        uint16_t w = words[t];
        const uint8_t* tile = gfx + (size_t)(w & 0xFFF) * 256;  // at most 4095 x 256 + 255 < 1 MB
        const uint16_t colour = (uint16_t)(base + ((w >> 12) << 4));
        uint16_t* dst = bitmap + (t / 32) * 16 * 512 + (t % 32) * 16;
#if defined(__SSE2__)
        __m128i r[16];
        for (int l = 0; l < 16; l++) r[l] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tile + 16 * l));
        transpose16(r);
        const __m128i zero = _mm_setzero_si128(), c = _mm_set1_epi16((short)colour);
        for (int k = 0; k < 16; k++, dst += 512) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), pens_to_words<Transparent>(_mm_unpacklo_epi8(r[k], zero), c));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 8), pens_to_words<Transparent>(_mm_unpackhi_epi8(r[k], zero), c));
        }
#else
        for (int k = 0; k < 16; k++, dst += 512) {
            for (int l = 0; l < 16; l++) {
                const uint8_t pen = tile[k + 16 * l];
                dst[l] = (Transparent && pen == 15) ? kTransparent : (uint16_t)(colour + pen);
            }
        }
#endif
    }
}

// The 8 x 8 characters of the text layer: bitmap row k, column l at byte k + 8 x l.
void decode_text(vyrdan_board* b) {
    const uint8_t* gfx = vyrdan_rom[VYRDAN_ROM_GFX1];
    for (int t = 0; t < 1024; t++) {
        if (!b->text_dirty[t]) continue;
        b->text_dirty[t] = 0;
        uint16_t w = b->text_ram[t];
        uint32_t ch = (w & 0xFF) | ((w >> 14) << 8);  // at most 1023 x 64 + 63 < 128 KB
        const uint8_t* c = gfx + ch * 64;
        uint16_t colour = (uint16_t)(768 + ((w >> 8) & 0xF) * 16);
        uint16_t* dst = b->text_bitmap + (t / 32) * 8 * 256 + (t % 32) * 8;
#if defined(__SSE2__)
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
        const __m128i zero = _mm_setzero_si128(), cv = _mm_set1_epi16((short)colour);
        for (int j = 0; j < 4; j++) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 2 * j * 256), pens_to_words<true>(_mm_unpacklo_epi8(r[j], zero), cv));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + (2 * j + 1) * 256), pens_to_words<true>(_mm_unpackhi_epi8(r[j], zero), cv));
        }
#else
        for (int k = 0; k < 8; k++) {
            for (int l = 0; l < 8; l++) {
                uint8_t pen = c[k + 8 * l];
                dst[k * 256 + l] = pen == 15 ? kTransparent : (uint16_t)(colour + pen);
            }
        }
#endif
    }
}

template <bool Transparent>
inline void copy_pixel(uint16_t* dst, uint16_t p, const uint16_t* pal) {
    if (!Transparent || p != kTransparent) *dst = pal[p & 0x7FF];
}

template <bool Transparent>
inline void copy_span(uint16_t* dst, const uint16_t* src, int count, const uint16_t* pal) {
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

// One 512 x 512 layer: each screen line is one or two runs of a bitmap row (the columns wrap).
template <bool Transparent>
void draw_layer(vyrdan_board* b, const uint16_t* bitmap, uint16_t scroll_y, uint16_t scroll_x) {
    const int row = b->target_row;
    const int cx = (16 + scroll_x) & 511;
    const int first = cx + 224 <= 512 ? 224 : 512 - cx;
    for (int y = 0; y < 256; y++) {
        const uint16_t* src = bitmap + ((y + scroll_y) & 511) * 512;
        uint16_t* dst = b->target + (255 - y) * row;
        copy_span<Transparent>(dst, src + cx, first, b->palette_rgb565);
        if (first < 224) copy_span<Transparent>(dst + first, src, 224 - first, b->palette_rgb565);
    }
}

// One sprite's visible lines l0..l1-1 and columns k0..k1-1. The graphic holds column k, line l at
// byte k x 16 + l; pen 15 is transparent.
template <bool FlipColumns>
inline void draw_sprite(uint16_t* out, int row, const uint8_t* data, const uint16_t* pal, int x, int y, int l0,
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

#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__))
// A sprite whose 16 columns are all on the screen, 16 pixels a line (visible lines l0..l1-1): the
// graphic transposed so that each register holds one line's 16 pens, the 16-colour palette looked
// up by byte shuffles, and pen 15 keeps what is under it.
__attribute__((target("ssse3"))) void draw_sprite_whole(uint16_t* out, int row, const uint8_t* data,
                                                        const uint16_t* pal, int x, int y, int l0, int l1,
                                                        bool flip_lines, bool flip_columns) {
    __m128i r[16];
    for (int k = 0; k < 16; k++)
        r[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * (flip_columns ? 15 - k : k)));
    transpose16(r);
    const __m128i lo_hi_split = _mm_setr_epi8(0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15);
    const __m128i p0 = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pal)), lo_hi_split);
    const __m128i p1 = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pal + 8)), lo_hi_split);
    const __m128i low_bytes = _mm_unpacklo_epi64(p0, p1), high_bytes = _mm_unpackhi_epi64(p0, p1);
    const __m128i fifteen = _mm_set1_epi8(15);
    for (int l = l0; l < l1; l++) {
        const __m128i pens = r[flip_lines ? 15 - l : l];
        const __m128i lo = _mm_shuffle_epi8(low_bytes, pens), hi = _mm_shuffle_epi8(high_bytes, pens);
        const __m128i keep = _mm_cmpeq_epi8(pens, fifteen);
        uint16_t* dst = out + (255 - (y + l)) * row + (x - 16);
        __m128i* d0 = reinterpret_cast<__m128i*>(dst);
        __m128i* d1 = reinterpret_cast<__m128i*>(dst + 8);
        const __m128i k0 = _mm_unpacklo_epi8(keep, keep), k1 = _mm_unpackhi_epi8(keep, keep);
        const __m128i w0 = _mm_unpacklo_epi8(lo, hi), w1 = _mm_unpackhi_epi8(lo, hi);
        _mm_storeu_si128(d0, _mm_or_si128(_mm_and_si128(k0, _mm_loadu_si128(d0)), _mm_andnot_si128(k0, w0)));
        _mm_storeu_si128(d1, _mm_or_si128(_mm_and_si128(k1, _mm_loadu_si128(d1)), _mm_andnot_si128(k1, w1)));
    }
}

// Asked during static initialisation, so the CPU model is filled in first.
const bool kHaveByteShuffle = (__builtin_cpu_init(), __builtin_cpu_supports("ssse3"));
#else
constexpr bool kHaveByteShuffle = false;
void draw_sprite_whole(uint16_t*, int, const uint8_t*, const uint16_t*, int, int, int, int, bool, bool) {}
#endif

}  // namespace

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
        if (kHaveByteShuffle && k0 == 0 && k1 == 16)
            draw_sprite_whole(out, row, data, pal, x, y, l0, l1, flip_lines, flip_columns);
        else if (flip_columns) draw_sprite<true>(out, row, data, pal, x, y, l0, l1, k0, k1, flip_lines);
        else draw_sprite<false>(out, row, data, pal, x, y, l0, l1, k0, k1, flip_lines);
    }
}

void vyrdan_draw_screen() {
    vyrdan_board* b = vyrdan_current;
    decode_tiles<false>(b->bg_ram, b->bg_dirty, b->bg_bitmap, vyrdan_rom[VYRDAN_ROM_GFX2], 0);
    draw_layer<false>(b, b->bg_bitmap, b->scroll_regs[0], b->scroll_regs[1]);
    vyrdan_draw_sprites(0x40);
    decode_tiles<true>(b->fg_ram, b->fg_dirty, b->fg_bitmap, vyrdan_rom[VYRDAN_ROM_GFX3], 256);
    draw_layer<true>(b, b->fg_bitmap, b->scroll_regs[2], b->scroll_regs[3]);
    vyrdan_draw_sprites(0x80);
    decode_text(b);
    uint16_t* out = b->target;
    const int row = b->target_row;
    for (int y = 0; y < 256; y++)
        copy_span<true>(out + (255 - y) * row, b->text_bitmap + y * 256 + 16, 224, b->palette_rgb565);
    std::memcpy(b->sprite_buffer, b->sprite_ram, sizeof b->sprite_buffer);
}
