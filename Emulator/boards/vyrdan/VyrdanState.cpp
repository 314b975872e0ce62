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

// The board's own block, after the chips, in stream order, for both directions.
template <typename Stream, typename Board>
void body_fields(Stream& s, Board& b) {
    s.u32(b.flip_screen);
    s.u32(b.coin_reads);
    s.bytes(b.input_ports, 4);
    s.u8(b.coin_latch);
    s.bytes(b.work_ram, 0x7000);
    s.bytes(b.sub_ram, 0x2000);
    s.bytes(b.shared_ram, 0x1000);
    s.words(b.text_ram, 1024);
    s.words(b.bg_ram, 1024);
    s.words(b.fg_ram, 1024);
    s.words(b.scroll_regs, 4);
    s.bytes(b.sprite_ram, 0x1000);
    s.bytes(b.sprite_buffer, 0x1000);
    s.words(b.palette_ram, 2048);
    s.bytes(b.sound_ram, 0x2000);
    s.words(b.bg_bitmap, 512 * 512);
    s.words(b.fg_bitmap, 512 * 512);
    s.words(b.text_bitmap, 256 * 256);
    s.words(b.palette_rgb565, 2048);
}

// Loads the stream. Every block is checked for length before it is read, and the two CPU blocks
// (the only ones that can be refused) are read into copies first, so a short or refused stream
// returns false before anything of the machine has changed.
bool load_blocks(vyrdan_board* b, const uint8_t* data, int size, int* consumed) {
    StateReader r(data, (size_t)size);
    nec_state main = *b->maincpu, sub = *b->subcpu;
    if (!nec_load_state(&main, r) || !nec_load_state(&sub, r)) return false;
    const int rest = (int)Z80_STATE_STREAM_SIZE + b->ym_state_size + kOkiBlock + body_size();
    if (!r.has((size_t)rest)) return false;
    *b->maincpu = main;
    *b->subcpu = sub;

    if (!z80_load_state(b->audiocpu, r) || !ym3812_load_state(b->ym3812, r) ||
        !okim6295_load_state(b->okim6295, r))
        return false;
    body_fields(r, *b);
    if (!r.ok()) return false;
    b->flip_screen &= 2;
    r.alignFrom(0);
    // A stream may end right after the last block, without the alignment bytes.
    *consumed = r.ok() ? (int)r.offset() : size;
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
    StateWriter w(buffer, (size_t)capacity);
    nec_save_state(b->maincpu, w);
    nec_save_state(b->subcpu, w);
    z80_save_state(b->audiocpu, w);
    ym3812_save_state(b->ym3812, w);
    okim6295_save_state(b->okim6295, w);
    body_fields(w, *b);
    w.alignFrom(0);
    return w.ok() ? (int)w.offset() : 0;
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
