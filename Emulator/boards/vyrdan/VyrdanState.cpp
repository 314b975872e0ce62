// The first game's state stream: the three CPUs, the two sound chips, then the board's registers,
// memories and decoded bitmaps, little-endian, ending on a multiple of 4. The start states of the
// bundle are files in this layout.
#include <cstdio>
#include <cstring>

#include "Emulator/common/StateStream.h"
#include "Emulator/boards/vyrdan/VyrdanBoard.h"

namespace {

constexpr int kOkiBlock = 100;

int body_size() {
    return 4 + 4 + 4 + 1 + 0x7000 + 0x2000 + 0x1000 + 0x800 * 3 + 8 + 0x1000 * 2 + 0x1000 + 0x2000 +
           0x80000 * 2 + 0x20000 + 0x1000;
}

void put_words(uint8_t*& p, const uint16_t* words, int count) {
    for (int i = 0; i < count; i++) {
        *p++ = (uint8_t)words[i];
        *p++ = (uint8_t)(words[i] >> 8);
    }
}

void get_words(const uint8_t*& p, uint16_t* words, int count) {
    for (int i = 0; i < count; i++, p += 2) words[i] = (uint16_t)(p[0] | p[1] << 8);
}

void put32(uint8_t*& p, int32_t v) { statestream::put32(p, uint32_t(v)); }

int32_t get32(const uint8_t*& p) { return int32_t(statestream::get32(p)); }

// Loads the stream. Every block is checked for length before it is read, and the two CPU blocks
// (the only ones that can be refused) are read into copies first, so a short or refused stream
// returns false before anything of the machine has changed.
bool load_blocks(vyrdan_board* b, const uint8_t* data, int size, int* consumed) {
    const uint8_t* p = data;
    const uint8_t* end = data + size;
    auto has = [&](int n) { return end - p >= n; };

    nec_state main = *b->maincpu, sub = *b->subcpu;
    if (!has(NEC_STATE_SIZE) || nec_load_state(&main, &p) < 0) return false;
    if (!has(NEC_STATE_SIZE) || nec_load_state(&sub, &p) < 0) return false;
    const int rest = (int)Z80_STATE_STREAM_SIZE + b->ym_state_size + kOkiBlock + body_size();
    if (!has(rest)) return false;
    *b->maincpu = main;
    *b->subcpu = sub;

    if (!has((int)Z80_STATE_STREAM_SIZE)) return false;
    z80_load_state(b->audiocpu, p);
    if (!has(b->ym_state_size)) return false;
    uint8_t* q = const_cast<uint8_t*>(p);  // the chip loaders only read through the cursor
    ym3812_load_state(b->ym3812, q);
    p = q;
    if (!has(kOkiBlock)) return false;
    q = const_cast<uint8_t*>(p);
    okim6295_load_state(b->okim6295, q);
    p = q;
    if (!has(body_size())) return false;
    b->flip_screen = get32(p) & 2;
    b->coin_reads = get32(p);
    std::memcpy(b->input_ports, p, 4);
    p += 4;
    b->coin_latch = *p++;
    auto bytes = [&](uint8_t* dst, int n) {
        std::memcpy(dst, p, (size_t)n);
        p += n;
    };
    bytes(b->work_ram, 0x7000);
    bytes(b->sub_ram, 0x2000);
    bytes(b->shared_ram, 0x1000);
    get_words(p, b->text_ram, 1024);
    get_words(p, b->bg_ram, 1024);
    get_words(p, b->fg_ram, 1024);
    get_words(p, b->scroll_regs, 4);
    bytes(b->sprite_ram, 0x1000);
    bytes(b->sprite_buffer, 0x1000);
    get_words(p, b->palette_ram, 2048);
    bytes(b->sound_ram, 0x2000);
    get_words(p, b->bg_bitmap, 512 * 512);
    get_words(p, b->fg_bitmap, 512 * 512);
    get_words(p, b->text_bitmap, 256 * 256);
    get_words(p, b->palette_rgb565, 2048);
    int length = (int)(p - data);
    length = (length + 3) & ~3;
    if (length > size) length = size;  // a stream may end right after the last block
    *consumed = length;
    return true;
}

}  // namespace

int vyrdan_state_size() {
    int ym = vyrdan_current ? vyrdan_current->ym_state_size : 0;
    int n = NEC_STATE_SIZE * 2 + (int)Z80_STATE_STREAM_SIZE + ym + kOkiBlock + body_size();
    return (n + 3) & ~3;
}

int vyrdan_save_state(vyrdan_board* b, uint8_t* buffer, int capacity) {
    if (!b || !buffer || capacity < vyrdan_state_size()) return 0;
    uint8_t* p = buffer;
    nec_save_state(b->maincpu, &p);
    nec_save_state(b->subcpu, &p);
    z80_save_state(b->audiocpu, p);
    ym3812_save_state(b->ym3812, p);
    okim6295_save_state(b->okim6295, p);
    put32(p, b->flip_screen);
    put32(p, b->coin_reads);
    std::memcpy(p, b->input_ports, 4);
    p += 4;
    *p++ = b->coin_latch;
    auto bytes = [&](const uint8_t* src, int n) {
        std::memcpy(p, src, (size_t)n);
        p += n;
    };
    bytes(b->work_ram, 0x7000);
    bytes(b->sub_ram, 0x2000);
    bytes(b->shared_ram, 0x1000);
    put_words(p, b->text_ram, 1024);
    put_words(p, b->bg_ram, 1024);
    put_words(p, b->fg_ram, 1024);
    put_words(p, b->scroll_regs, 4);
    bytes(b->sprite_ram, 0x1000);
    bytes(b->sprite_buffer, 0x1000);
    put_words(p, b->palette_ram, 2048);
    bytes(b->sound_ram, 0x2000);
    put_words(p, b->bg_bitmap, 512 * 512);
    put_words(p, b->fg_bitmap, 512 * 512);
    put_words(p, b->text_bitmap, 256 * 256);
    put_words(p, b->palette_rgb565, 2048);
    int length = (int)(p - buffer);
    return (length + 3) & ~3;
}

int vyrdan_load_state(vyrdan_board* b, const uint8_t* data, int size) {
    if (!b || !data || size <= 0) return 0;
    int consumed = 0;
    if (!load_blocks(b, data, size, &consumed)) {
        std::printf("vyrdan_load_state: stream of %d bytes is short or refused, state not loaded\n", size);
        return 0;
    }
    std::memset(b->bg_dirty, 1, sizeof b->bg_dirty);
    std::memset(b->fg_dirty, 1, sizeof b->fg_dirty);
    std::memset(b->text_dirty, 1, sizeof b->text_dirty);
    return consumed;
}
