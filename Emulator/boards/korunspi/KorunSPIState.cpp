// Sequel board save states: i386, Z80, YMF271, DS2404, EEPROM and both flash blocks, then the
// board's own block; each block is padded to a multiple of 4 from where it began.
#include <initializer_list>

#include "Emulator/boards/korunspi/KorunSPIBoard.h"
#include "Emulator/common/StateStream.h"

namespace {

constexpr size_t pad4(size_t n) { return (n + 3) & ~size_t(3); }
// The whole stream: every block has a fixed size.
constexpr size_t kStreamSize = pad4(I386_STATE_SIZE) + pad4(Z80_STATE_STREAM_SIZE) + pad4(YMF271_STATE_SIZE) +
                               pad4(DS2404_STATE_SIZE) + pad4(EEPROM_STATE_SIZE) + 2 * pad4(FLASH_STATE_SIZE) +
                               pad4(KORUN_BOARD_BLOCK_SIZE);

// The board's own block in stream order, for both directions.
template <typename Stream, typename Board>
void board_fields(Stream& s, Board& b) {
    for (auto* w : {&b.fifo_in_read, &b.fifo_in_write, &b.fifo_in_ready, &b.fifo_out_read, &b.fifo_out_write,
                    &b.fifo_out_ready, &b.z80_upload, &b.z80_bank, &b.layer_control, &b.layer_enable,
                    &b.dma_length, &b.dma_source, &b.mid_offset, &b.fore_offset, &b.text_offset,
                    &b.fore_tile_base, &b.back_bank, &b.mid_bank, &b.fore_bank, &b.player_inputs,
                    &b.system_inputs, &b.background_size})
        s.u32(*w);
    s.u8(b.z80_latch);
    s.u8(b.text.enabled);
    s.u8(b.back.enabled);
    s.u8(b.mid.enabled);
    s.u8(b.fore.enabled);
    s.u8(b.port_400a);
    s.u8(b.coin);
    s.bytes(b.main_ram, sizeof b.main_ram);
    s.bytes(b.tile_ram, sizeof b.tile_ram);
    s.bytes(b.palette_ram, sizeof b.palette_ram);
    s.bytes(b.sprite_ram, sizeof b.sprite_ram);
    s.bytes(b.io_page, sizeof b.io_page);
    s.bytes(b.scroll, sizeof b.scroll);
    for (auto& e : b.palette) s.u32(e);
    s.bytes(b.z80_ram, sizeof b.z80_ram);
    s.bytes(b.fifo_in, sizeof b.fifo_in);
    s.bytes(b.fifo_out, sizeof b.fifo_out);
}

// One name for both directions of each component's block, so that the stream's order below is
// listed once.
void block_io(StateWriter& w, const i386_state& c) { i386_save_state(&c, w); }
void block_io(StateReader& r, i386_state& c) { i386_load_state(&c, r); }
void block_io(StateWriter& w, const z80_state& c) { z80_save_state(&c, w); }
void block_io(StateReader& r, z80_state& c) { z80_load_state(&c, r); }
void block_io(StateWriter& w, const ymf271_state& c) { ymf271_save_state(&c, w); }
void block_io(StateReader& r, ymf271_state& c) { ymf271_load_state(&c, r); }
void block_io(StateWriter& w, const ds2404_device& c) { ds2404_save_state(c, w); }
void block_io(StateReader& r, ds2404_device& c) { ds2404_load_state(c, r); }
void block_io(StateWriter& w, const eeprom_device& c) { eeprom_save_state(c, w); }
void block_io(StateReader& r, eeprom_device& c) { eeprom_load_state(c, r); }
void block_io(StateWriter& w, const flash_device& c) { flash_save_state(c, w); }
void block_io(StateReader& r, flash_device& c) { flash_load_state(c, r); }

// The whole stream, for both directions: each block is followed by the bytes up to a multiple of
// 4 from where it began. A refused block fails the reader, and the blocks after it then read
// nothing.
template <typename Stream, typename Board>
void stream_blocks(Stream& s, Board& b) {
    auto block = [&](auto& component) {
        const size_t start = s.offset();
        block_io(s, component);
        s.alignFrom(start);
    };
    block(b.i386);
    block(b.z80);
    block(b.ymf271);
    block(b.ds2404);
    block(b.eeprom);
    block(b.flash0);
    block(b.flash1);
    const size_t start = s.offset();
    board_fields(s, b);
    s.alignFrom(start);
}

}  // namespace

size_t korunspi_state_size() { return kStreamSize; }

int korunspi_save_state(korunspi_board* b, uint8_t* buffer, size_t capacity) {
    if (!b || !buffer) return 0;
    StateWriter w(buffer, capacity);
    stream_blocks(w, static_cast<const korunspi_board&>(*b));
    return w.ok() ? int(w.offset()) : 0;
}

int korunspi_load_state(korunspi_board* b, const uint8_t* data, int size) {
    // Checked before any block is read, so a short stream changes nothing; the i386 block, read
    // first, is the only one that can refuse its fields.
    if (!b || !data || size <= 0 || size_t(size) < kStreamSize) return 0;
    StateReader r(data, size_t(size));
    stream_blocks(r, *b);
    if (!r.ok()) return 0;
    // Indices the guest can name are brought back inside their buffers.
    b->fifo_in_read %= KORUN_FIFO_SIZE;
    b->fifo_in_write %= KORUN_FIFO_SIZE;
    b->fifo_out_read %= KORUN_FIFO_SIZE;
    b->fifo_out_write %= KORUN_FIFO_SIZE;
    b->z80_bank &= 7;
    b->z80_window = 0x8000 * b->z80_bank;
    korunspi_map_z80_fetch(b);
    korunspi_mark_all_dirty(b);
    return int(r.offset());
}
