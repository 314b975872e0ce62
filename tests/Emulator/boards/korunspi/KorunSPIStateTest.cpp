// The state stream: block order and offsets, round trips and refused short streams.
#include "KorunSPIFixture.h"

#include <vector>

using namespace korunspi_test;

namespace {

// Each test builds its own boards through the shared fixture's makeBoard and compares raw save
// streams byte for byte.
class KorunSPIState : public KorunSPITest {};

// Offset of the board block: the seven component blocks, each padded to 4.
constexpr size_t kBoardBlock = 700 + 88 + 5856 + 604 + 92 + 32 + 32;

// Reads a little-endian 32-bit word at offset o; the top byte is widened before the shift by 24 so
// a byte of 0x80 or more cannot reach int's sign bit, e.g. bytes 78 56 34 12 give 0x12345678.
uint32_t le32(const std::vector<uint8_t>& s, size_t o) {
    return uint32_t(s[o] | s[o + 1] << 8 | s[o + 2] << 16 | uint32_t(s[o + 3]) << 24);
}

// The buffer is 64 bytes longer than the state and prefilled with 0xEE, so any byte the save skips
// still reads 0xEE; the stream is then trimmed to the count the save returns.
std::vector<uint8_t> save(korunspi_board* b) {
    std::vector<uint8_t> s(korunspi_state_size() + 64, 0xEE);
    int n = korunspi_save_state(b, s.data(), s.size());
    s.resize(size_t(n));
    return s;
}

TEST_F(KorunSPIState, BoardBlockFieldsSitAtTheirOffsets) {
    BoardPtr b = makeBoard(KORUN_GAME_VYJET);
    b->fifo_in_write = 7;
    b->z80_bank = 5;
    b->dma_source = 0x12345678;
    korunspi_set_layer_enable(b.get(), 2);
    b->player_inputs = 0xFFFFFFFE;
    b->coin = 0xFC;
    b->main_ram[0] = 0x11;
    b->tile_ram[0] = 0x22;
    b->palette_ram[0] = 0x33;
    b->sprite_ram[0] = 0x44;
    b->io_page[0] = 0x55;
    b->scroll[11] = 0x66;
    b->palette[6143] = 0x1ABCD;
    b->z80_ram[0x3FFFF] = 0x77;
    b->fifo_out[511] = 0x88;
    std::vector<uint8_t> s = save(b.get());
    // The stream ends with the board block, 0x8E084 bytes long after the seven component blocks.
    ASSERT_EQ(s.size(), kBoardBlock + 0x8E084);
    const size_t o = kBoardBlock;
    EXPECT_EQ(le32(s, o + 4), 7u);
    EXPECT_EQ(le32(s, o + 28), 5u);
    EXPECT_EQ(le32(s, o + 36), 2u);
    EXPECT_EQ(le32(s, o + 44), 0x12345678u);
    EXPECT_EQ(le32(s, o + 48), 0x400u);
    EXPECT_EQ(le32(s, o + 76), 0xFFFFFFFEu);
    EXPECT_EQ(le32(s, o + 80), 0xFFFFFFBFu);
    EXPECT_EQ(le32(s, o + 84), 0x900000u);
    EXPECT_EQ(s[o + 89], 0);
    EXPECT_EQ(s[o + 90], 1);
    EXPECT_EQ(s[o + 91], 0);  // mid layer disabled by bit 1
    EXPECT_EQ(s[o + 92], 1);
    EXPECT_EQ(s[o + 93], 0xFD);
    EXPECT_EQ(s[o + 94], 0xFC);
    EXPECT_EQ(s[o + 0x5F], 0x11);
    EXPECT_EQ(s[o + 0x3F85F], 0x22);
    EXPECT_EQ(s[o + 0x4385F], 0x33);
    EXPECT_EQ(s[o + 0x4685F], 0x44);
    EXPECT_EQ(s[o + 0x4785F], 0x55);
    EXPECT_EQ(s[o + 0x47C77 + 11], 0x66);
    // Palette entries are 4 bytes each, so entry 6143 starts 24572 bytes past the palette's start,
    // and bit 16 of 0x1ABCD survives in the stored word.
    EXPECT_EQ(le32(s, o + 0x47C83 + 4 * 6143), 0x1ABCDu);
    EXPECT_EQ(s[o + 0x4DC83 + 0x3FFFF], 0x77);
    EXPECT_EQ(s[o + 0x8DE83 + 511], 0x88);
    EXPECT_EQ(s[o + 0x8E083], 0xEE);  // the padding byte is skipped, not written
}

TEST_F(KorunSPIState, SaveLoadSaveIsIdenticalAndRestoresTheBankWindow) {
    BoardPtr a = makeBoard(KORUN_GAME_VYFI);
    for (uint32_t i = 0; i < KORUN_RAM_SIZE; i += 97) a->main_ram[i] = uint8_t(i * 7);
    a->z80_bank = 5;
    a->z80_ram[0x28000] = 0x3C;
    korunspi_set_layer_enable(a.get(), 2);
    a->fifo_in_write = 3;
    std::vector<uint8_t> first = save(a.get());

    BoardPtr b = makeBoard(KORUN_GAME_VYFI);
    // Clearing the dirty flags first lets the check below show that loading marks the back layer
    // dirty again.
    b->back.dirty.assign(b->back.dirty.size(), 0);
    EXPECT_EQ(korunspi_load_state(b.get(), first.data(), int(first.size())), int(first.size()));
    EXPECT_EQ(save(b.get()), first);
    // Bank 5 of 0x8000 bytes begins at 0x28000, so after the load the Z80 window at 0x8000 must
    // show that bank's first byte.
    EXPECT_EQ(korunspi_z80_read(0x8000), 0x3C);
    EXPECT_EQ(b->back.dirty[0], 1u);
    EXPECT_EQ(b->mid.enabled, 0u);
    EXPECT_EQ(b->layer_enable, 2u);
}

TEST_F(KorunSPIState, ShortOrCorruptStreamsAreRefusedAndChangeNothing) {
    BoardPtr a = makeBoard(KORUN_GAME_VYFI);
    a->main_ram[5] = 9;
    std::vector<uint8_t> s = save(a.get());
    BoardPtr b = makeBoard(KORUN_GAME_VYFI);
    b->main_ram[5] = 1;
    std::vector<uint8_t> before = save(b.get());
    // Empty, tiny, component blocks only, last word missing, last byte missing: each must return 0
    // and leave a later save identical to the one taken before.
    for (size_t len : {size_t(0), size_t(10), kBoardBlock, s.size() - 4, s.size() - 1}) {
        SCOPED_TRACE(len);
        std::vector<uint8_t> cut(s.begin(), s.begin() + long(len));
        EXPECT_EQ(korunspi_load_state(b.get(), cut.empty() ? nullptr : cut.data(), int(len)), 0);
        EXPECT_EQ(save(b.get()), before);
    }
    // Out-of-range indices in the stream are brought back inside their buffers.
    std::vector<uint8_t> bad = s;
    // Four 0xFF bytes give index 0xFFFFFFFF, and four 0x7F bytes give bank 0x7F7F7F7F.
    for (int k = 0; k < 4; ++k) bad[kBoardBlock + 4 + k] = 0xFF;       // FIFO-in write index
    for (int k = 0; k < 4; ++k) bad[kBoardBlock + 28 + k] = 0x7F;      // Z80 bank
    ASSERT_GT(korunspi_load_state(b.get(), bad.data(), int(bad.size())), 0);
    EXPECT_LT(b->fifo_in_write, KORUN_FIFO_SIZE);
    EXPECT_LT(b->z80_bank, 8u);
    // These accesses run on the board loaded with clamped indices; only their completing is
    // checked.
    korunspi_i386_write_byte(0x680, 1);
    korunspi_z80_read(0xFFFF);
}

}  // namespace
