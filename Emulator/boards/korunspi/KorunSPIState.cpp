// Sequel board save states: i386, Z80, YMF271, DS2404, EEPROM and both flash blocks, then the
// board's own block; each block is padded to a multiple of 4 from where it began.
#include <cstring>

#include "Emulator/boards/korunspi/KorunSPIBoard.h"
#include "Emulator/common/StateStream.h"

namespace {

using namespace statestream;

// Moves the cursor to the next multiple of 4 counted from start, without touching the bytes.
template <typename P>
inline void align4(P& cursor, P start) {
    size_t n = size_t(cursor - start);
    cursor = start + ((n + 3) & ~size_t(3));
}

constexpr size_t pad4(size_t n) { return (n + 3) & ~size_t(3); }
// The whole stream: every block has a fixed size.
constexpr size_t kStreamSize = pad4(I386_STATE_SIZE) + pad4(Z80_STATE_STREAM_SIZE) + pad4(YMF271_STATE_SIZE) +
                               pad4(DS2404_STATE_SIZE) + pad4(EEPROM_STATE_SIZE) + 2 * pad4(FLASH_STATE_SIZE) +
                               pad4(KORUN_BOARD_BLOCK_SIZE);

void boardWords(korunspi_board* b, uint32_t* out[22]) {
    uint32_t* w[22] = {&b->fifo_in_read, &b->fifo_in_write, &b->fifo_in_ready, &b->fifo_out_read,
                       &b->fifo_out_write, &b->fifo_out_ready, &b->z80_upload, &b->z80_bank,
                       &b->layer_control, &b->layer_enable, &b->dma_length, &b->dma_source,
                       &b->mid_offset, &b->fore_offset, &b->text_offset, &b->fore_tile_base,
                       &b->back_bank, &b->mid_bank, &b->fore_bank, &b->player_inputs,
                       &b->system_inputs, &b->background_size};
    std::memcpy(out, w, sizeof w);
}

void paletteBytesOut(const korunspi_board* b, uint8_t*& c) {
    for (uint32_t e : b->palette) put32(c, e);
}

}  // namespace

size_t korunspi_state_size() { return kStreamSize; }

int korunspi_save_state(korunspi_board* b, uint8_t* buffer) {
    uint8_t* c = buffer;
    uint8_t* start = c;
    i386_save_state(&b->i386, &c);
    align4(c, start);
    start = c;
    z80_save_state(&b->z80, c);
    align4(c, start);
    start = c;
    ymf271_save_state(&b->ymf271, c);
    align4(c, start);
    start = c;
    ds2404_save_state(b->ds2404, c);
    align4(c, start);
    start = c;
    eeprom_save_state(b->eeprom, c);
    align4(c, start);
    start = c;
    flash_save_state(b->flash0, c);
    align4(c, start);
    start = c;
    flash_save_state(b->flash1, c);
    align4(c, start);
    start = c;
    uint32_t* w[22];
    boardWords(b, w);
    for (uint32_t* p : w) put32(c, *p);
    put8(c, b->z80_latch);
    put8(c, uint8_t(b->text.enabled));
    put8(c, uint8_t(b->back.enabled));
    put8(c, uint8_t(b->mid.enabled));
    put8(c, uint8_t(b->fore.enabled));
    put8(c, b->port_400a);
    put8(c, b->coin);
    putBytes(c, b->main_ram, sizeof b->main_ram);
    putBytes(c, b->tile_ram, sizeof b->tile_ram);
    putBytes(c, b->palette_ram, sizeof b->palette_ram);
    putBytes(c, b->sprite_ram, sizeof b->sprite_ram);
    putBytes(c, b->io_page, sizeof b->io_page);
    putBytes(c, b->scroll, sizeof b->scroll);
    paletteBytesOut(b, c);
    putBytes(c, b->z80_ram, sizeof b->z80_ram);
    putBytes(c, b->fifo_in, sizeof b->fifo_in);
    putBytes(c, b->fifo_out, sizeof b->fifo_out);
    align4(c, buffer);
    return int(c - buffer);
}

int korunspi_load_state(korunspi_board* b, const uint8_t* data, int size) {
    // Checked before any block is read, so a short stream changes nothing.
    if (!data || size <= 0 || size_t(size) < kStreamSize) return 0;
    const uint8_t* end = data + size;
    const uint8_t* c = data;
    const uint8_t* start = c;
    auto remaining = [&](const uint8_t* p) { return size_t(end - p); };
    // Every block checks what is left before it reads; a short stream is refused.
    if (remaining(c) < I386_STATE_SIZE || !i386_load_state(&b->i386, &c)) return 0;
    align4(c, start);
    start = c;
    if (c > end || remaining(c) < Z80_STATE_STREAM_SIZE) return 0;
    z80_load_state(&b->z80, c);
    align4(c, start);
    start = c;
    if (c > end || !ymf271_load_state(&b->ymf271, c, end)) return 0;
    align4(c, start);
    start = c;
    if (c > end || !ds2404_load_state(b->ds2404, c, end)) return 0;
    align4(c, start);
    start = c;
    if (c > end || !eeprom_load_state(b->eeprom, c, end)) return 0;
    align4(c, start);
    start = c;
    if (c > end || !flash_load_state(b->flash0, c, end)) return 0;
    align4(c, start);
    start = c;
    if (c > end || !flash_load_state(b->flash1, c, end)) return 0;
    align4(c, start);
    if (c > end || remaining(c) < KORUN_BOARD_BLOCK_SIZE) return 0;
    uint32_t* w[22];
    boardWords(b, w);
    for (uint32_t* p : w) *p = get32(c);
    // Indices the guest can name are brought back inside their buffers.
    b->fifo_in_read %= KORUN_FIFO_SIZE;
    b->fifo_in_write %= KORUN_FIFO_SIZE;
    b->fifo_out_read %= KORUN_FIFO_SIZE;
    b->fifo_out_write %= KORUN_FIFO_SIZE;
    b->z80_bank &= 7;
    b->z80_window = 0x8000 * b->z80_bank;
    korunspi_map_z80_fetch(b);
    b->z80_latch = get8(c);
    b->text.enabled = get8(c);
    b->back.enabled = get8(c);
    b->mid.enabled = get8(c);
    b->fore.enabled = get8(c);
    b->port_400a = get8(c);
    b->coin = get8(c);
    getBytes(c, b->main_ram, sizeof b->main_ram);
    getBytes(c, b->tile_ram, sizeof b->tile_ram);
    getBytes(c, b->palette_ram, sizeof b->palette_ram);
    getBytes(c, b->sprite_ram, sizeof b->sprite_ram);
    getBytes(c, b->io_page, sizeof b->io_page);
    getBytes(c, b->scroll, sizeof b->scroll);
    for (uint32_t& e : b->palette) e = get32(c);
    getBytes(c, b->z80_ram, sizeof b->z80_ram);
    getBytes(c, b->fifo_in, sizeof b->fifo_in);
    getBytes(c, b->fifo_out, sizeof b->fifo_out);
    align4(c, data);
    korunspi_mark_all_dirty(b);
    return int(c - data);
}
