// The first game's state stream: the three CPUs, the two sound chips, then the board's registers,
// memories and decoded bitmaps, little-endian, ending on a multiple of 4. The start states of the
// bundle are files in this layout.
#include <cstdio>
#include <cstring>

#include "Emulator/common/StateStream.h"
#include "Emulator/boards/vyrdan/VyrdanBoard.h"
#include "log/Log.h"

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

// One name for both directions of each component's block, so that the stream's order below is
// listed once.
void block_io(StateWriter& w, const nec_state& c) { nec_save_state(&c, w); }
void block_io(StateReader& r, nec_state& c) { nec_load_state(&c, r); }
void block_io(StateWriter& w, const z80_state& c) { z80_save_state(&c, w); }
void block_io(StateReader& r, z80_state& c) { z80_load_state(&c, r); }
void block_io(StateWriter& w, const _ym3812_state& c) { ym3812_save_state(&c, w); }
void block_io(StateReader& r, _ym3812_state& c) { ym3812_load_state(&c, r); }
void block_io(StateWriter& w, const _okim6295_state& c) { okim6295_save_state(&c, w); }
void block_io(StateReader& r, _okim6295_state& c) { okim6295_load_state(&c, r); }

// The whole stream, for both directions, ending on a multiple of 4 (alignment bytes are skipped).
// The CPU records are passed apart so that a load can read them into copies. A refused block
// fails the reader, and the blocks after it then read nothing.
template <typename Stream, typename Cpu, typename Board>
void stream_blocks(Stream& s, Cpu& main, Cpu& sub, Board& b) {
    block_io(s, main);
    block_io(s, sub);
    block_io(s, *b.audiocpu);
    block_io(s, *b.ym3812);
    block_io(s, *b.okim6295);
    body_fields(s, b);
    s.alignFrom(0);
}

// The blocks' length, before the alignment bytes.
int stream_size(const vyrdan_board* b) {
    int ym = b ? b->ym_state_size : 0;
    return NEC_STATE_SIZE * 2 + (int)Z80_STATE_STREAM_SIZE + ym + kOkiBlock + body_size();
}

}  // namespace

int vyrdan_state_size() { return (stream_size(vyrdan_current) + 3) & ~3; }

int vyrdan_save_state(vyrdan_board* b, uint8_t* buffer, int capacity) {
    if (!b || !buffer || capacity < vyrdan_state_size()) return 0;
    StateWriter w(buffer, (size_t)capacity);
    const vyrdan_board& board = *b;
    stream_blocks(w, *board.maincpu, *board.subcpu, board);
    return w.ok() ? (int)w.offset() : 0;
}

int vyrdan_load_state(vyrdan_board* b, const uint8_t* data, int size) {
    if (!b || !data || size <= 0) return 0;
    // The length is checked before any block is read, and the two CPU blocks (the only ones that
    // can be refused) are read into copies, so a short or refused stream changes nothing. A stream
    // may end right after the last block, without the alignment bytes.
    StateReader r(data, (size_t)size);
    nec_state main = *b->maincpu, sub = *b->subcpu;
    if (r.has((size_t)stream_size(b))) stream_blocks(r, main, sub, *b);
    else r.fail();
    const int consumed = r.ok() ? (int)r.offset() : size;
    if (r.offset() < (size_t)stream_size(b)) {
        vy::log::warning("vyrdan_load_state: stream of %d bytes is short or refused, state not loaded\n", size);
        return 0;
    }
    *b->maincpu = main;
    *b->subcpu = sub;
    b->flip_screen &= 2;
    std::memset(b->bg_dirty, 1, sizeof b->bg_dirty);
    std::memset(b->fg_dirty, 1, sizeof b->fg_dirty);
    std::memset(b->text_dirty, 1, sizeof b->text_dirty);
    return consumed;
}
