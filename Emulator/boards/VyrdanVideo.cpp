// The first game's screen: background, sprites (first pass), foreground, sprites (second pass) and
// text, drawn already turned for the side-mounted monitor: screen line y, column x lands at
// frame-buffer index (255 - y) x row + x.
#include <cstring>

#include "Emulator/boards/VyrdanBoard.h"

namespace {

constexpr uint16_t kTransparent = 0xFFFF;

// Decodes the dirty 16 x 16 tiles of a 32 x 32 tile layer into its 512 x 512 bitmap.
template <bool Transparent>
void decode_tiles(const uint16_t* words, uint8_t* dirty, uint16_t* bitmap, const uint8_t* gfx, int base) {
    for (int t = 0; t < 1024; t++) {
        if (!dirty[t]) continue;
        dirty[t] = 0;
        uint16_t w = words[t];
        const uint8_t* tile = gfx + (size_t)(w & 0xFFF) * 256;  // at most 4095 x 256 + 255 < 1 MB
        const uint16_t colour = (uint16_t)(base + ((w >> 12) << 4));
        uint16_t* dst = bitmap + (t / 32) * 16 * 512 + (t % 32) * 16;
        for (int k = 0; k < 16; k++, dst += 512) {
            for (int l = 0; l < 16; l++) {
                const uint8_t pen = tile[k + 16 * l];
                dst[l] = (Transparent && pen == 15) ? kTransparent : (uint16_t)(colour + pen);
            }
        }
    }
}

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
        for (int k = 0; k < 8; k++) {
            for (int l = 0; l < 8; l++) {
                uint8_t pen = c[k + 8 * l];
                dst[k * 256 + l] = pen == 15 ? kTransparent : (uint16_t)(colour + pen);
            }
        }
    }
}

template <bool Transparent>
inline void copy_span(uint16_t* dst, const uint16_t* src, int count, const uint16_t* pal) {
    for (int x = 0; x < count; x++) {
        const uint16_t p = src[x];
        if (!Transparent) dst[x] = pal[p & 0x7FF];
        else if (p != kTransparent) dst[x] = pal[p & 0x7FF];
    }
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
        const int fk = flip_columns ? 15 : 0, fl = flip_lines ? 15 : 0;
        const uint8_t* data = gfx + number * 256;  // at most 4095 x 256 + 255 < 1 MB
        const uint16_t* pal = b->palette_rgb565 + 512 + ((w0 >> 8) & 0xF) * 16;  // + pen: below 2048
        // Only the lines and columns that land on the screen: line y + l in 0..255, column
        // x + k - 16 in 0..223.
        const int l0 = y < 0 ? -y : 0, l1 = y > 240 ? 256 - y : 16;
        const int k0 = x < 16 ? 16 - x : 0, k1 = x > 224 ? 240 - x : 16;
        for (int l = l0; l < l1; l++) {
            uint16_t* dst = out + (255 - (y + l)) * row;
            const uint8_t* src = data + (l ^ fl);
            for (int k = k0; k < k1; k++) {
                const uint8_t pen = src[(k ^ fk) * 16];
                if (pen != 15) dst[x - 16 + k] = pal[pen];
            }
        }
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
