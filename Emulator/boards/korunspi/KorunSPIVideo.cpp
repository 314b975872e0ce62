// Sequel board video: three 16x16 tile layers and an 8x8 text layer kept as decoded pixel
// caches, 512 sprites in four priority lists, a 6,144-colour palette with translucent entries,
// and the three DMA transfers that fill the video memory from main RAM.
#include <algorithm>
#include <cstring>

#include <immintrin.h>

#include "Emulator/boards/korunspi/KorunSPIBoard.h"

namespace {

// Reads a little-endian word. The index wraps modulo the number of tile RAM words, so any layer
// offset plus tile index stays inside the buffer.
inline uint32_t tileWord(const korunspi_board* b, uint32_t index) {
    const uint8_t* p = b->tile_ram + 4 * (index % (KORUN_TILE_RAM_SIZE / 4));
    return uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24);
}

// The row count is always 32, so the pixel cache is (tw*cols) by (th*32): 512x256 for the 8x8,
// 64-column text layer and 512x512 for the 16x16, 32-column layers. Every tile starts dirty, so
// the first updateLayer decodes all of them.
void newTilemap(KorunTilemap& t, int tw, int th, int cols) {
    t.tile_w = tw;
    t.tile_h = th;
    t.columns = cols;
    t.rows = 32;
    t.pixels.assign(size_t(tw * cols) * size_t(th * 32), 0);
    t.dirty.assign(size_t(cols) * 32, 1);
    t.enabled = 0;
}

// Reads a 32-bit word of main RAM at an i386 address; outside main RAM reads 0 (DMA sources
// the game points elsewhere copy nothing from the host's other buffers).
inline uint32_t ramWord(const korunspi_board* b, uint32_t a) { return korunspi_ram32(b, a); }

// Copies n words from S into tile RAM at word dst, marking tiles of t dirty by word index.
void copyLayer(korunspi_board* b, uint32_t src, uint32_t dst, uint32_t n, KorunTilemap* t) {
    // Only words whose value changes are written and flagged in t->dirty, so a transfer that
    // repeats the current data leaves the layer's cache untouched.
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t w = ramWord(b, src + 4 * i);
        uint32_t idx = dst + i;
        // Later indices would also lie past tile RAM, so the loop ends rather than skipping.
        if (idx >= KORUN_TILE_RAM_SIZE / 4) break;
        uint8_t* p = b->tile_ram + 4 * idx;
        uint32_t old = uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24);
        if (w == old) continue;
        p[0] = uint8_t(w); p[1] = uint8_t(w >> 8); p[2] = uint8_t(w >> 16); p[3] = uint8_t(w >> 24);
        if (t && i < t->dirty.size()) t->dirty[i] = 1;
    }
}

// A byte copy clipped at the end of tile RAM. dstWord is a word index, and no layer is marked
// dirty.
void copyPlain(korunspi_board* b, uint32_t src, uint32_t dstWord, uint32_t bytes) {
    const uint32_t d = 4 * dstWord;
    if (d >= KORUN_TILE_RAM_SIZE) return;
    korunspi_ram_copy(b, b->tile_ram + d, src, std::min<uint32_t>(bytes, KORUN_TILE_RAM_SIZE - d));
}

void markAll(KorunTilemap& t) {
    for (auto& d : t.dirty) d = 1;
}

// Rebuilds the dirty tiles of one layer. which: 0 text, 1 back, 2 mid, 3 fore.
void updateLayer(korunspi_board* b, KorunTilemap& t, int which) {
    // The back layer always reads its entries from word 0 of tile RAM. The others use their
    // offsets, which the tilemap DMA also writes to.
    uint32_t area = which == 0 ? b->text_offset : which == 1 ? 0 : which == 2 ? b->mid_offset : b->fore_offset;
    const std::vector<uint8_t>& gfx = which == 0 ? korunspi_rom.text_gfx : korunspi_rom.bg_gfx;
    const int tw = t.tile_w, th = t.tile_h, width = t.width();
    const size_t tileBytes = size_t(tw) * size_t(th);
    // The number of whole tiles in the graphics. A zero tile size gives 0 instead of dividing by
    // zero.
    const size_t tileCount = tileBytes ? gfx.size() / tileBytes : 0;
    const int tiles = t.columns * t.rows;
    for (int i = 0; i < tiles; ++i) {
        if (!t.dirty[i]) continue;
        // The flag is cleared as the tile is decoded, so the next render skips it until a DMA or
        // bank change marks it again.
        t.dirty[i] = 0;
        int x = i % t.columns, y = i / t.columns;
        uint32_t word = tileWord(b, area + uint32_t(i) / 2);
        // Each word holds two 16-bit entries: even tiles use the low half and odd tiles the high
        // half.
        uint32_t entry = (i & 1) ? (word >> 16) : (word & 0xFFFF);
        uint32_t tile, base, transparent;
        bool opaque = false;
        // Text entry: bits 0-11 select the tile and bits 12-15 a group of 32 colours. For example,
        // 0x3005 gives tile 5 with base 0x1600 + 96 = 0x1660, and pen 31 stays transparent.
        if (which == 0) {
            tile = entry & 0xFFF;
            base = 0x1600 + 32 * (entry >> 12);
            transparent = 31;
        } else {
            // Background entry: a 13-bit tile and a 3-bit colour of 64 entries. For example, on
            // the mid layer with mid_bank clear, 0xA001 gives tile 0x2001 and base 0x1400 + 5*64 =
            // 0x1540.
            tile = entry & 0x1FFF;
            uint32_t colour = entry >> 13;
            transparent = 63;
            if (which == 1) {
                if (b->back_bank) tile |= 0x4000;
                base = 0x1000 + 64 * colour;
                // The back layer is opaque: pen 63 is drawn as a colour and 0xFFFF is never
                // stored.
                opaque = true;
            } else if (which == 2) {
                tile |= b->mid_bank ? 0x6000 : 0x2000;
                base = 0x1400 + 64 * colour;
            } else {
                tile |= b->fore_tile_base;
                if (b->fore_bank) tile |= 0x4000;
                if (b->layer_control & (1u << 27)) tile |= 0x2000;
                base = 0x1200 + 64 * colour;
            }
        }
        // A tile beyond the loaded graphics draws as transparent (or pen 0 for the back layer).
        const uint8_t* src = tile < tileCount ? gfx.data() + tile * tileBytes : nullptr;
        for (int r = 0; r < th; ++r) {
            uint16_t* dst = &t.pixels[size_t(y * th + r) * width + x * tw];
            for (int c = 0; c < tw; ++c) {
                uint32_t pen = src ? src[r * tw + c] : (opaque ? 0 : transparent);
                // Transparent pixels are stored as 0xFFFF, which the draw paths' bound test
                // against KORUN_PALETTE_ENTRIES skips.
                if (!opaque && pen == transparent)
                    dst[c] = 0xFFFF;
                else
                    dst[c] = uint16_t(base + pen);
            }
        }
    }
}

// Bit 16 of a palette entry, set in korunspi_build_tilemaps and kept by the palette DMA, marks it
// translucent. A translucent entry gives the sum of both colours shifted right by one and masked
// with 0x7BDE; any other entry gives its low 16 bits.
inline uint16_t blend(uint32_t entry, uint16_t under) {
    if (!(entry & 0x10000)) return uint16_t(entry);
    return uint16_t(((entry >> 1) & 0x7BDE) + ((under >> 1) & 0x7BDE));
}

// AVX2 paths: the palette is read with gathers, sixteen pixels at a time. Used when the CPU has
// AVX2; the plain loops below stay the reference and the fallback.
__attribute__((target("avx2"))) inline __m256i reverseToMemory(__m256i lo, __m256i hi) {
    // lo, hi: 32-bit values of pixels 0-7 and 8-15. The screen is mirrored, so pixel k goes to
    // the word 15 - k of the run; pack to words and reverse.
    const __m256i packed = _mm256_packus_epi32(lo, hi);  // quads: 0-3, 8-11, 4-7, 12-15
    const __m256i quads = _mm256_permute4x64_epi64(packed, 0x27);  // 12-15, 8-11, 4-7, 0-3
    // Reverses the four words inside each 8-byte quad. With the quad order above, pixel 0 ends in
    // the last word and pixel 15 in the first.
    const __m256i reverseWords = _mm256_setr_epi8(6, 7, 4, 5, 2, 3, 0, 1, 14, 15, 12, 13, 10, 11, 8, 9, 6, 7, 4, 5,
                                                  2, 3, 0, 1, 14, 15, 12, 13, 10, 11, 8, 9);
    return _mm256_shuffle_epi8(quads, reverseWords);
}

// The translucent case of blend applied to 16 words at once.
__attribute__((target("avx2"))) inline __m256i blendWords(__m256i colour, __m256i under) {
    const __m256i mask = _mm256_set1_epi16(0x7BDE);
    return _mm256_add_epi16(_mm256_and_si256(_mm256_srli_epi16(colour, 1), mask),
                            _mm256_and_si256(_mm256_srli_epi16(under, 1), mask));
}

// 16 pixels of a layer line: src[0..15] to d[0], d[-1], .. d[-15].
template <bool Back>
__attribute__((target("avx2"))) inline void layerRun16(const uint32_t* pal, const uint16_t* src, uint16_t* d) {
    const __m256i lo = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src)));
    const __m256i hi = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 8)));
    const __m256i limit = _mm256_set1_epi32(KORUN_PALETTE_ENTRIES);
    // Only lanes whose pen is inside the palette are valid. The 0xFFFF transparent marker fails
    // this test, and the masked gathers below skip those lanes, so nothing is read past the
    // palette.
    const __m256i validLo = _mm256_cmpgt_epi32(limit, lo), validHi = _mm256_cmpgt_epi32(limit, hi);
    // The run covers 16 words ending at d, because pixels go leftwards from it.
    __m256i* out = reinterpret_cast<__m256i*>(d - 15);
    const int* base = reinterpret_cast<const int*>(pal);
    const __m256i zero = _mm256_setzero_si256(), low16 = _mm256_set1_epi32(0xFFFF);
    // A run that is fully transparent on an overlay layer writes nothing.
    if (!Back && _mm256_testz_si256(validLo, validLo) && _mm256_testz_si256(validHi, validHi)) return;
    // Invalid lanes gather 0, so out-of-range back-layer pens become 0, as in the scalar path.
    const __m256i eLo = _mm256_mask_i32gather_epi32(zero, base, lo, validLo, 4);
    const __m256i eHi = _mm256_mask_i32gather_epi32(zero, base, hi, validHi, 4);
    const __m256i colour = reverseToMemory(_mm256_and_si256(eLo, low16), _mm256_and_si256(eHi, low16));
    if (Back) {
        _mm256_storeu_si256(out, colour);
        return;
    }
    const __m256i flag = _mm256_set1_epi32(0x10000);
    // All-ones lanes for entries with the translucent bit, narrowed to 0xFFFF words below so
    // packus keeps them as masks.
    const __m256i tLo = _mm256_cmpeq_epi32(_mm256_and_si256(eLo, flag), flag);
    const __m256i tHi = _mm256_cmpeq_epi32(_mm256_and_si256(eHi, flag), flag);
    const __m256i valid = reverseToMemory(_mm256_srli_epi32(validLo, 16), _mm256_srli_epi32(validHi, 16));
    const __m256i under = _mm256_loadu_si256(out);
    __m256i v = colour;
    // The blend runs only when at least one lane is translucent.
    if (!_mm256_testz_si256(_mm256_or_si256(tLo, tHi), _mm256_or_si256(tLo, tHi))) {
        const __m256i translucent = reverseToMemory(_mm256_srli_epi32(tLo, 16), _mm256_srli_epi32(tHi, 16));
        v = _mm256_blendv_epi8(colour, blendWords(colour, under), translucent);
    }
    // Invalid (transparent) lanes keep the word already in the frame.
    _mm256_storeu_si256(out, _mm256_blendv_epi8(under, v, valid));
}

// n pixels of a layer line: src[x] to d[-x] (the frame runs right to left).
template <bool Back>
__attribute__((target("avx2"))) void layerLineAvx2(const uint32_t* pal, const uint16_t* src, int n, uint16_t* d) {
    int x = 0;
    // Whole 16-pixel runs go through the vector path, and the remaining fewer than 16 pixels go
    // through the scalar one.
    for (; x + 16 <= n; x += 16) layerRun16<Back>(pal, src + x, d - x);
    for (; x < n; ++x) {
        const uint16_t pen = src[x];
        uint16_t* p = d - x;
        if (Back)
            *p = pen < KORUN_PALETTE_ENTRIES ? uint16_t(pal[pen]) : 0;
        else if (pen < KORUN_PALETTE_ENTRIES)
            *p = blend(pal[pen], *p);
    }
}

// One whole 16-pixel sprite row: line[] pens (63 transparent), out the word of column 0.
__attribute__((target("avx2"))) inline void spriteRowAvx2(const uint32_t* pal, const uint8_t* line, bool fx,
                                                  bool translucent, uint16_t* out) {
    const __m128i pens = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line));
    const __m128i clear = _mm_cmpeq_epi8(pens, _mm_set1_epi8(63));
    // A row of 16 transparent pens leaves the frame untouched.
    if (_mm_movemask_epi8(clear) == 0xFFFF) return;
    const int* base = reinterpret_cast<const int*>(pal);
    const __m256i eLo = _mm256_i32gather_epi32(base, _mm256_cvtepu8_epi32(pens), 4);
    const __m256i eHi = _mm256_i32gather_epi32(base, _mm256_cvtepu8_epi32(_mm_srli_si128(pens, 8)), 4);
    const __m256i low16 = _mm256_set1_epi32(0xFFFF);
    // In pen order, pen k is column k (or 15 - k when flipped); columns run down in memory.
    __m256i colour = reverseToMemory(_mm256_and_si256(eLo, low16), _mm256_and_si256(eHi, low16));
    // Pen-63 bytes sign-extend to 0xFFFF words that keep the frame's pixel.
    __m256i keep = _mm256_cvtepi8_epi16(clear);  // pen order
    const __m256i reverseWords = _mm256_setr_epi8(14, 15, 12, 13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1, 14, 15, 12,
                                                  13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1);
    // The shuffle reverses words within each 128-bit lane and 0x4E swaps the lanes, so together
    // they reverse all 16 words, bringing keep into the same memory order as colour.
    keep = _mm256_permute4x64_epi64(_mm256_shuffle_epi8(keep, reverseWords), 0x4E);
    __m256i translucentMask = _mm256_setzero_si256();
    if (translucent) {
        const __m256i flag = _mm256_set1_epi32(0x10000);
        const __m256i tLo = _mm256_cmpeq_epi32(_mm256_and_si256(eLo, flag), flag);
        const __m256i tHi = _mm256_cmpeq_epi32(_mm256_and_si256(eHi, flag), flag);
        translucentMask = reverseToMemory(_mm256_srli_epi32(tLo, 16), _mm256_srli_epi32(tHi, 16));
    }
    // The same full reversal undoes the mirror, so all three vectors follow pen order.
    if (fx) {
        // Flipped: pen k lands on column 15 - k, i.e. memory order is pen order.
        colour = _mm256_permute4x64_epi64(_mm256_shuffle_epi8(colour, reverseWords), 0x4E);
        keep = _mm256_permute4x64_epi64(_mm256_shuffle_epi8(keep, reverseWords), 0x4E);
        translucentMask = _mm256_permute4x64_epi64(_mm256_shuffle_epi8(translucentMask, reverseWords), 0x4E);
    }
    // Column 0 is the highest address of the row's 16 words, because columns run leftwards on the
    // mirrored screen.
    __m256i* dst = reinterpret_cast<__m256i*>(out - 15);
    const __m256i under = _mm256_loadu_si256(dst);
    if (translucent) colour = _mm256_blendv_epi8(colour, blendWords(colour, under), translucentMask);
    // Lanes with pen 63 keep the frame's pixel; all others take the sprite colour.
    _mm256_storeu_si256(dst, _mm256_blendv_epi8(colour, under, keep));
}

// Rows r0..r1-1 of an unclipped-width tile; out is the frame word of row r0, column 0 (a tile
// partly above the top edge has no row 0 in the frame, so nothing points there).
__attribute__((target("avx2"))) void tileRowsAvx2(const uint32_t* pal, const uint8_t* src, bool fx, bool fy,
                                                 bool translucent, uint16_t* out, int row, int r0, int r1) {
    // fy picks source row 15 - r, and each frame row is row words below the last.
    for (int r = r0; r < r1; ++r)
        spriteRowAvx2(pal, src + 16 * (fy ? 15 - r : r), fx, translucent, out + size_t(r - r0) * row);
}

// CPU support is detected once, when the program starts.
const bool kHaveAvx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
// Set through korunspi_video_set_avx2. The vector paths run only when this and kHaveAvx2 are both
// true.
bool g_useAvx2 = true;

void drawLayer(korunspi_board* b, const KorunTilemap& t, uint16_t* frame, int row, int scrollIndex, bool back) {
    uint32_t sx = 0, sy = 0;
    // The scroll pair is two 16-bit little-endian values at scroll + 4*scrollIndex. The text layer
    // passes -1 and is drawn unscrolled.
    if (scrollIndex >= 0) {
        const uint8_t* p = b->scroll + 4 * scrollIndex;
        sx = uint32_t(p[0] | p[1] << 8);
        sy = uint32_t(p[2] | p[3] << 8);
    }
    // Cache sizes are powers of two (512 x 512, 512 x 256).
    const uint32_t wmask = uint32_t(t.width()) - 1, hmask = uint32_t(t.tile_h * t.rows) - 1;
    const uint32_t* pal = b->palette;
    // A row is one or two runs of the cache line (it wraps at most once: the cache is wider
    // than the screen), so the inner loops index without masking.
    const uint32_t start = sx & wmask;
    // Pixels before the cache line wraps. For example, a 512-wide cache with sx = 400 gives first
    // = 112, and the other 208 pixels come from the line's start. With sx = 100, first = 320 and
    // the second run is empty.
    const int first = int(wmask + 1 - start) < 320 ? int(wmask + 1 - start) : 320;
    for (int y = 0; y < 240; ++y) {
        // Masking with the cache height wraps the layer vertically.
        const uint16_t* line = &t.pixels[size_t((sy + uint32_t(y)) & hmask) * (wmask + 1)];
        for (int part = 0; part < 2; ++part) {
            const uint16_t* src = part == 0 ? line + start : line;
            const int n = part == 0 ? first : 320 - first;
            if (n == 0) continue;
            // The frame word of the run's first pixel; the run goes leftwards from it and never
            // past the row's start (pointers stay inside the frame).
            uint16_t* d = frame + size_t(y) * row + size_t(319 - (part == 0 ? 0 : first));
            if (g_useAvx2 && kHaveAvx2) {
                if (back)
                    layerLineAvx2<true>(pal, src, n, d);
                else
                    layerLineAvx2<false>(pal, src, n, d);
                continue;
            }
            // Four pixels per pass, then the rest one by one.
            int x = 0;
            if (back) {
                // Back layer: every pixel is written, and pens out of range (none are stored for
                // this layer) would become 0.
                auto put = [pal](uint16_t pen, uint16_t* p) {
                    *p = pen < KORUN_PALETTE_ENTRIES ? uint16_t(pal[pen]) : 0;
                };
                for (; x + 4 <= n; x += 4) {
                    put(src[x], d - x);
                    put(src[x + 1], d - x - 1);
                    put(src[x + 2], d - x - 2);
                    put(src[x + 3], d - x - 3);
                }
                for (; x < n; ++x) put(src[x], d - x);
            } else {
                auto put = [pal](uint16_t pen, uint16_t* p) {
                    if (pen < KORUN_PALETTE_ENTRIES) *p = blend(pal[pen], *p);  // 0xFFFF: transparent
                };
                for (; x + 4 <= n; x += 4) {
                    put(src[x], d - x);
                    put(src[x + 1], d - x - 1);
                    put(src[x + 2], d - x - 2);
                    put(src[x + 3], d - x - 3);
                }
                for (; x < n; ++x) put(src[x], d - x);
            }
        }
    }
}

void drawTile(korunspi_board* b, uint16_t* frame, int row, uint32_t tile, int colour, bool fx, bool fy, int x0, int y0) {
    const std::vector<uint8_t>& gfx = korunspi_rom.spr_gfx;
    // A sprite tile is 256 bytes of 8-bit pens. Tiles past the loaded graphics, or wholly off
    // screen, draw nothing.
    if (size_t(tile) * 256 + 256 > gfx.size()) return;
    if (x0 >= 320 || y0 >= 240 || x0 + 16 <= 0 || y0 + 16 <= 0) return;
    const uint8_t* src = gfx.data() + size_t(tile) * 256;
    // colour selects a group of 64 entries, and groups 28, 30 and 63 are blended with the frame.
    const uint32_t* pal = b->palette + 64 * colour;
    const bool translucent = colour == 28 || colour == 30 || colour == 63;
    // The visible rows and columns of the tile, clipped once.
    const int r0 = y0 < 0 ? -y0 : 0, r1 = y0 + 16 > 240 ? 240 - y0 : 16;
    const int c0 = x0 < 0 ? -x0 : 0, c1 = x0 + 16 > 320 ? 320 - x0 : 16;
    // The vector path writes all 16 columns at once, so it is taken only when none are clipped.
    if (c0 == 0 && c1 == 16 && g_useAvx2 && kHaveAvx2) {
        tileRowsAvx2(pal, src, fx, fy, translucent, frame + size_t(y0 + r0) * row + (319 - x0), row, r0, r1);
        return;
    }
    for (int r = r0; r < r1; ++r) {
        const uint8_t* line = src + 16 * (fy ? 15 - r : r);
        uint16_t* out = frame + size_t(y0 + r) * row;
        for (int c = c0; c < c1; ++c) {
            uint8_t pen = line[fx ? 15 - c : c];
            if (pen == 63) continue;
            // Columns are mirrored like the layers: column c of a tile at x0 lands at 319 - x0 -
            // c.
            uint16_t* d = out + (319 - x0 - c);  // a visible column: inside the row
            *d = translucent ? blend(pal[pen], *d) : uint16_t(pal[pen]);
        }
    }
}

void drawSprites(korunspi_board* b, int list, uint16_t* frame, int row) {
    for (int n = 0; n < b->sprite_count[list]; ++n) {
        uint32_t w0 = b->sprite_list[list][n][0], w1 = b->sprite_list[list][n][1];
        // w0 holds the colour (bits 0-5), width-1 (8-10), fx (11), height-1 (12-14), fy (15) and
        // the tile (16-31). Bit 12 of w1 adds tile bit 16, which VYFI masks off.
        int colour = w0 & 0x3F;
        int w = ((w0 >> 8) & 7) + 1, h = ((w0 >> 12) & 7) + 1;
        bool fx = (w0 >> 11) & 1, fy = (w0 >> 15) & 1;
        uint32_t tile = (w0 >> 16) | ((w1 & 0x1000) << 4);
        if (b->game == KORUN_GAME_VYFI) tile &= 0xFFFF;
        int x = int(w1 & 0x3FF);
        // x is a signed 10-bit value and y a signed 9-bit value; for example, x = 0x3F0 becomes
        // -16.
        if (x & 0x200) x -= 0x400;
        int y = int((w1 >> 16) & 0x1FF);
        if (y & 0x100) y -= 0x200;
        for (int k = 0; k < w; ++k) {
            int cx = x + 16 * (fx ? w - 1 - k : k);
            for (int j = 0; j < h; ++j) {
                int cy = y + 16 * (fy ? h - 1 - j : j);
                // Tiles are numbered down each column first. Flipping changes where a tile is
                // placed, not its number.
                uint32_t t = tile + uint32_t(k * h + j);
                drawTile(b, frame, row, t, colour, fx, fy, cx, cy);
                // A tile crossing x = 511 is also drawn 512 to the left. For example, cx = 500
                // repeats at -12, so wrapped sprites appear at the left edge.
                if (cx + 16 > 511) drawTile(b, frame, row, t, colour, fx, fy, cx - 512, cy);
            }
        }
    }
}

}  // namespace

// Resets the four caches and all video memory. It then sets the translucent bit on the listed
// palette ranges, which palette DMA keeps, and picks the fore layer's tile base from
// background_size: up to 0x300000 gives 0x2000, above 0x600000 gives 0x8000, otherwise 0x4000.
void korunspi_build_tilemaps(korunspi_board* b) {
    newTilemap(b->text, 8, 8, 64);
    newTilemap(b->back, 16, 16, 32);
    newTilemap(b->mid, 16, 16, 32);
    newTilemap(b->fore, 16, 16, 32);
    std::memset(b->tile_ram, 0, sizeof b->tile_ram);
    std::memset(b->palette_ram, 0, sizeof b->palette_ram);
    std::memset(b->sprite_ram, 0, sizeof b->sprite_ram);
    std::memset(b->palette, 0, sizeof b->palette);
    static const int kTranslucent[][2] = {{1840, 1855}, {1920, 1951}, {4032, 4095}, {4960, 4991},
                                          {5040, 5055}, {5104, 5119}, {5552, 5567}, {5616, 5631},
                                          {6000, 6015}, {6128, 6143}};
    for (const auto& r : kTranslucent)
        for (int i = r[0]; i <= r[1]; ++i) b->palette[i] |= 0x10000;
    b->fore_tile_base = b->background_size <= 0x300000 ? 0x2000 : b->background_size > 0x600000 ? 0x8000 : 0x4000;
}

// Forces every tile of every layer to be decoded again on the next render; the state loader calls
// it after restoring tile RAM.
void korunspi_mark_all_dirty(korunspi_board* b) {
    markAll(b->text);
    markAll(b->back);
    markAll(b->mid);
    markAll(b->fore);
}

// A zero source copies nothing. Bit 31 of layer_control selects the spaced layout, where unmarked
// plain blocks sit between the layers and every source offset doubles. Each background copy is 512
// words (two entries per word) and the text copy is 1,024.
void korunspi_tilemap_dma(korunspi_board* b) {
    uint32_t s = b->dma_source;
    if (!s) return;
    if (!(b->layer_control & 0x80000000u)) {
        copyLayer(b, s, 0, 512, &b->back);
        copyLayer(b, s + 0x800, b->fore_offset, 512, &b->fore);
        copyLayer(b, s + 0x1000, b->mid_offset, 512, &b->mid);
        copyLayer(b, s + 0x1800, b->text_offset, 1024, &b->text);
    } else {
        copyLayer(b, s, 0, 512, &b->back);
        copyPlain(b, s + 0x800, 0x200, 512);
        copyLayer(b, s + 0x1000, b->fore_offset, 512, &b->fore);
        copyPlain(b, s + 0x1800, 0x600, 512);
        copyLayer(b, s + 0x2000, b->mid_offset, 512, &b->mid);
        copyPlain(b, s + 0x2800, 0x600, 512);
        copyLayer(b, s + 0x3000, b->text_offset, 1024, &b->text);
    }
}

void korunspi_palette_dma(korunspi_board* b) {
    // n is a byte count: dma_length 0x17FF gives n = 0x3000, which is 3,072 words, the whole
    // palette RAM. A dma_length of 0 gives n = 2 and copies nothing.
    uint32_t s = b->dma_source, n = 2 * b->dma_length + 2;
    if (!s || n < 4) return;
    // Palette RAM holds 3,072 words; longer transfers stop there.
    uint32_t words = n / 4;
    if (words > KORUN_PALETTE_RAM_SIZE / 4) words = KORUN_PALETTE_RAM_SIZE / 4;
    for (uint32_t i = 0; i < words; ++i) {
        uint32_t w = ramWord(b, s + 4 * i);
        uint8_t* p = b->palette_ram + 4 * i;
        uint32_t old = uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24);
        if (w == old) continue;
        p[0] = uint8_t(w); p[1] = uint8_t(w >> 8); p[2] = uint8_t(w >> 16); p[3] = uint8_t(w >> 24);
        for (int h = 0; h < 2; ++h) {
            uint32_t c = (w >> (16 * h)) & 0x7FFF;
            // Each half-word's three 5-bit fields are moved: bits 0-4 go to 11-15, bits 5-9 to
            // 6-10 and bits 10-14 to 0-4. For example, 0x001F becomes 0xF800.
            uint32_t rgb = (c & 0x1F) << 11 | ((c >> 5) & 0x1F) << 6 | ((c >> 10) & 0x1F);
            uint32_t& e = b->palette[2 * i + h];
            // The translucent bit set at build time survives every palette load.
            e = (e & 0x10000) | rgb;
        }
    }
}

void korunspi_sprite_dma(korunspi_board* b) {
    uint32_t s = b->dma_source & ~3u;
    // The zero test uses the unaligned source, so a source of 1 to 3 copies from address 0.
    if (!b->dma_source) return;
    korunspi_ram_copy(b, b->sprite_ram, s, KORUN_SPRITE_RAM_SIZE);
}

// A set bit disables a layer: bit 0 back, bit 1 mid, bit 2 fore. An unchanged value returns at
// once.
void korunspi_set_layer_enable(korunspi_board* b, uint32_t value) {
    if (value == b->layer_enable) return;
    b->layer_enable = value;
    b->back.enabled = (value & 1) ? 0 : 1;
    b->mid.enabled = (value & 2) ? 0 : 1;
    b->fore.enabled = (value & 4) ? 0 : 1;
}

// Banks are stored as the raw masked bit (1, 2 or 4) and compared the same way. A change marks the
// whole layer dirty, because every tile number depends on it.
void korunspi_set_layer_banks(korunspi_board* b, uint32_t bits) {
    if ((bits & 1) != b->back_bank) { b->back_bank = bits & 1; markAll(b->back); }
    if ((bits & 2) != b->mid_bank) { b->mid_bank = bits & 2; markAll(b->mid); }
    if ((bits & 4) != b->fore_bank) { b->fore_bank = bits & 4; markAll(b->fore); }
}

// Dirty tiles are decoded and sprite lists cleared even when skip is set, so the caches stay
// current on frames that are not drawn.
void korunspi_render(korunspi_board* b, uint16_t* frame, int row, bool skip) {
    const uint32_t e = b->layer_enable;
    updateLayer(b, b->back, 1);
    updateLayer(b, b->mid, 2);
    updateLayer(b, b->fore, 3);
    updateLayer(b, b->text, 0);
    for (int& c : b->sprite_count) c = 0;
    if (skip) return;
    // Bit 0 replaces the back layer with black.
    if (e & 1) {
        for (int y = 0; y < 240; ++y) std::memset(frame + size_t(y) * row, 0, 320 * sizeof(uint16_t));
    } else {
        drawLayer(b, b->back, frame, row, 0, true);
    }
    if (!(e & 0x10)) {
        // Bit 4 leaves every list empty. Sprites are collected from 511 down to 0, so within a
        // list lower-numbered sprites draw later. Tile 0 means an unused slot, and w0 bits 6-7
        // choose the list.
        for (int i = 511; i >= 0; --i) {
            const uint8_t* p = b->sprite_ram + 8 * i;
            uint32_t w0 = uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24);
            uint32_t w1 = uint32_t(p[4] | p[5] << 8 | p[6] << 16 | uint32_t(p[7]) << 24);
            uint32_t tile = (w0 >> 16) | ((w1 & 0x1000) << 4);
            if (!tile) continue;
            int list = (w0 >> 6) & 3;
            int n = b->sprite_count[list]++;
            b->sprite_list[list][n][0] = w0;
            b->sprite_list[list][n][1] = w1;
        }
    }
    drawSprites(b, 0, frame, row);
    // Draw order: list 0, then list 1 below the mid layer unless bit 2 is set, in which case it
    // goes above mid and the fore layer is hidden. Then list 2, fore, list 3, and the text layer
    // last and always.
    if (!(e & 4)) drawSprites(b, 1, frame, row);
    if (!(e & 2)) drawLayer(b, b->mid, frame, row, 1, false);
    if (e & 4) drawSprites(b, 1, frame, row);
    drawSprites(b, 2, frame, row);
    if (!(e & 4)) drawLayer(b, b->fore, frame, row, 2, false);
    drawSprites(b, 3, frame, row);
    drawLayer(b, b->text, frame, row, -1, false);
}

// Switches between the vector and scalar paths; it has effect only where the CPU has AVX2.
void korunspi_video_set_avx2(bool on) { g_useAvx2 = on; }
