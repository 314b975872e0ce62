// Address maps, ports, FIFOs, the Z80 upload and bank, code-fetch regions, and the reset.
#include "KorunSPIFixture.h"

#include <algorithm>
#include <cstring>

using namespace korunspi_test;

namespace {

class KorunSPIMemory : public KorunSPITest {};

TEST_F(KorunSPIMemory, LayerControlWritesFollowWidthAndOffsetRules) {
    struct Case {
        const char* what;
        int width;
        uint32_t address, value;
        uint32_t control, midOffset, foreOffset, textOffset;
    } cases[] = {
        {"dword", 4, 0x418, 0x80000012, 0x80000012, 0x800, 0x400, 0xC00},
        {"word at +2", 2, 0x41A, 0x8000, 0x80000000, 0x800, 0x400, 0xC00},
        {"byte at +3", 1, 0x41B, 0x08, 0x08000000, 0x400, 0x200, 0x600},
        {"word at +0 ignored", 2, 0x418, 0xFFFF, 0, 0x400, 0x200, 0x600},
        {"byte at +1 ignored", 1, 0x419, 0xFF, 0, 0x400, 0x200, 0x600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh board per case keeps one case's write from leaking into the next.
        BoardPtr b = makeBoard(KORUN_GAME_VYFI);
        if (c.width == 4) korunspi_i386_write_dword(c.address, c.value);
        if (c.width == 2) korunspi_i386_write_word(c.address, c.value);
        if (c.width == 1) korunspi_i386_write_byte(c.address, c.value);
        EXPECT_EQ(b->layer_control, c.control);
        EXPECT_EQ(b->mid_offset, c.midOffset);
        EXPECT_EQ(b->fore_offset, c.foreOffset);
        EXPECT_EQ(b->text_offset, c.textOffset);
        // Reading back at the base address gives the stored control, whatever width wrote it.
        EXPECT_EQ(korunspi_i386_read_dword(0x418), c.control);
    }
}

// Offsets are expected to be reselected only when the control value changes, so a hand-set
// mid_offset survives a repeat of the same write.
TEST_F(KorunSPIMemory, SameLayerControlValueDoesNotReselectOffsets) {
    BoardPtr b = makeBoard(KORUN_GAME_VYFI);
    korunspi_i386_write_word(0x41A, 0x8000);
    b->mid_offset = 0x123;  // a second identical write must leave everything alone
    korunspi_i386_write_word(0x41A, 0x8000);
    EXPECT_EQ(b->mid_offset, 0x123u);
}

TEST_F(KorunSPIMemory, InputPorts) {
    BoardPtr b = makeBoard(KORUN_GAME_VYFI);
    b->player_inputs = 0x12345678;
    EXPECT_EQ(korunspi_i386_read_dword(0x604), 0x12345678u);
    EXPECT_EQ(korunspi_i386_read_byte(0x604), 0x78u);
    // Byte reads at +2 and +3 answer 0xFF, while a word read at +2 answers the upper half, 0x1234.
    EXPECT_EQ(korunspi_i386_read_byte(0x606), 0xFFu);
    EXPECT_EQ(korunspi_i386_read_byte(0x607), 0xFFu);
    EXPECT_EQ(korunspi_i386_read_word(0x606), 0x1234u);
    EXPECT_EQ(korunspi_i386_read_dword(0x608), 0xFFFFFFFFu);

    // Bit 6 of the system port comes from the EEPROM whatever the register holds; reads at a
    // non-zero offset return the stored register.
    b->system_inputs = 0xFFFFFFBF;
    // The register's bit 6 is clear here; the next read with it set must give the same value,
    // because that bit comes from the EEPROM.
    uint32_t low = korunspi_i386_read_dword(0x60C);
    b->system_inputs = 0xFFFFFFFF;
    EXPECT_EQ(korunspi_i386_read_dword(0x60C), low);
    EXPECT_EQ(low & ~0x40u, 0xFFFFFFBFu);
    b->system_inputs = 0xA1B2C3BF;
    EXPECT_EQ(korunspi_i386_read_byte(0x60D), 0xC3u);
    EXPECT_EQ(korunspi_i386_read_word(0x60E), 0xA1B2u);
}

TEST_F(KorunSPIMemory, Port600LowersTheInterruptLine) {
    BoardPtr b = makeBoard(KORUN_GAME_VYFI);
    i386_set_irq_line(&b->i386, 0, 1);
    EXPECT_EQ(b->i386.irq_line, 1);
    EXPECT_EQ(korunspi_i386_read_dword(0x600), 0xFFFFFFFFu);
    EXPECT_EQ(b->i386.irq_line, 0);
}

TEST_F(KorunSPIMemory, SoundFifoInReachesTheZ80AndUnderflowReadsZero) {
    BoardPtr b = makeBoard(KORUN_GAME_VYFI);
    korunspi_flag.use_hd_music = 0;
    // The status at 0x4009 reads 1 while the FIFO is empty and 3 once it holds bytes.
    EXPECT_EQ(korunspi_z80_read(0x4009), 1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(korunspi_z80_read(0x4008), 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Sound FIFOIN underflow at"), std::string::npos);
    korunspi_i386_write_byte(0x680, 0x41);
    // A word write at +2 counts as a FIFO write, as do byte and dword writes at +0.
    korunspi_i386_write_word(0x682, 0x42);
    // Only the low byte of a wide write is queued: 0x143 queues 0x43.
    korunspi_i386_write_dword(0x680, 0x143);
    korunspi_i386_write_byte(0x681, 0x99);  // not a FIFO write
    EXPECT_EQ(korunspi_z80_read(0x4009), 3);
    EXPECT_EQ(korunspi_z80_read(0x4008), 0x41);
    EXPECT_EQ(korunspi_z80_read(0x4008), 0x42);
    EXPECT_EQ(korunspi_z80_read(0x4008), 0x43);
    EXPECT_EQ(korunspi_z80_read(0x4009), 1);
}

TEST_F(KorunSPIMemory, FifoOutOverflowLeavesReadyAndUnderflowReadsOn) {
    BoardPtr b = makeBoard(KORUN_GAME_VYFI);
    EXPECT_EQ(korunspi_i386_read_byte(0x684), 1u);
    testing::internal::CaptureStdout();
    // Writing 512 bytes from the Z80 side is expected to overflow the FIFO, log it, and leave the
    // read and write indices equal with ready still 1.
    for (int i = 0; i < 512; ++i) korunspi_z80_write(0x4008, uint8_t(i));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Sound FIFOOUT overflow at"), std::string::npos);
    EXPECT_EQ(b->fifo_out_read, b->fifo_out_write);
    EXPECT_EQ(b->fifo_out_ready, 1u);
    EXPECT_EQ(korunspi_i386_read_byte(0x684), 3u);
    // The i386 reads on at the read index even though the indices are equal.
    testing::internal::CaptureStdout();
    // With equal indices the i386 still reads at the read index and logs an underflow, getting the
    // first bytes written, 0 and then 1.
    EXPECT_EQ(korunspi_i386_read_byte(0x680), 0u);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Sound FIFOOUT underflow"), std::string::npos);
    EXPECT_EQ(korunspi_i386_read_byte(0x680), 1u);
    // A byte read at 0x681 answers 0 rather than the next queued byte, 2.
    EXPECT_EQ(korunspi_i386_read_byte(0x681), 0u);
}

TEST_F(KorunSPIMemory, Z80UploadResetAndBank) {
    BoardPtr b = makeBoard(KORUN_GAME_VYFI);
    // These ten bytes are written before the reset so the zeroed upload index can be checked.
    for (int i = 0; i < 10; ++i) korunspi_i386_write_byte(0x688, 0xEE);
    korunspi_flag.z80_running = 0;
    testing::internal::CaptureStdout();
    korunspi_i386_write_dword(0x68C, 0x00000001);
    // Because rfind starts at position 0, this checks that the captured output begins with the
    // reset message.
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("I386 >> Z80 RESET", 0), 0u);
    EXPECT_EQ(korunspi_flag.z80_running, 1);
    EXPECT_EQ(b->z80_upload, 0u);
    korunspi_i386_write_byte(0x688, 0x3E);
    korunspi_i386_write_word(0x68A, 0x1234);
    // Each width at 0x688 and a word at 0x68A append one byte, the value's low byte, at the upload
    // index.
    korunspi_i386_write_dword(0x688, 0x77);
    korunspi_i386_write_byte(0x689, 0x55);  // ignored
    EXPECT_EQ(b->z80_ram[0], 0x3E);
    EXPECT_EQ(b->z80_ram[1], 0x34);
    EXPECT_EQ(b->z80_ram[2], 0x77);
    EXPECT_EQ(b->z80_upload, 3u);
    EXPECT_EQ(korunspi_z80_read(0x0001), 0x34);
    korunspi_i386_write_byte(0x68C, 0);
    EXPECT_EQ(korunspi_flag.z80_running, 0);

    // The upload index runs past the end of Z80 RAM without writing there.
    b->z80_upload = 0x3FFFF;
    korunspi_i386_write_byte(0x688, 0xAB);
    korunspi_i386_write_byte(0x688, 0xCD);
    EXPECT_EQ(b->z80_ram[0x3FFFF], 0xAB);
    EXPECT_EQ(b->z80_upload, 0x40001u);

    b->z80_ram[0x28000] = 0x5A;
    b->z80_ram[0x3FFFF] = 0xA5;
    // 0xFD & 7 is 5, and the window at 0x8000 shows z80_ram from bank*0x8000, so 0x8000 reads
    // 0x28000.
    korunspi_z80_write(0x401B, 0xFD);  // only the low three bits count
    EXPECT_EQ(b->z80_bank, 5u);
    EXPECT_EQ(korunspi_z80_read(0x8000), 0x5A);
    korunspi_z80_write(0x401B, 7);
    // With bank 7, 0xFFFF maps to 7*0x8000 + 0x7FFF = 0x3FFFF.
    EXPECT_EQ(korunspi_z80_read(0xFFFF), 0xA5);
    korunspi_z80_write(0x9000, 1);  // the bank window is read-only
    EXPECT_EQ(b->z80_ram[0x39000], 0);
    korunspi_z80_write(0x4004, 0x05);
    EXPECT_EQ(b->z80_latch, 0xA5);
    EXPECT_EQ(korunspi_z80_read(0x400A), 0xFD);
    // 0x5000 is expected to read 0.
    EXPECT_EQ(korunspi_z80_read(0x5000), 0);
}

TEST_F(KorunSPIMemory, EepromAndBankBitsThroughPort68E) {
    BoardPtr b = makeBoard(KORUN_GAME_VYFI);
    // Clearing the dirty flags first lets the check below show that a back bank change marks the
    // back layer dirty.
    b->back.dirty.assign(b->back.dirty.size(), 0);
    korunspi_i386_write_byte(0x68E, 0x01 | 0x20);
    EXPECT_EQ(b->back_bank, 1u);
    EXPECT_EQ(b->back.dirty[100], 1u);
    EXPECT_EQ(b->eeprom.reset_line, 0u);  // chip select is the inverse of bit 5
    korunspi_i386_write_word(0x68E, 0x0006);
    EXPECT_EQ(b->back_bank, 0u);
    // Bank fields hold the masked bit itself rather than a shifted number: bit 1 gives mid_bank 2
    // and bit 2 gives fore_bank 4.
    EXPECT_EQ(b->mid_bank, 2u);
    EXPECT_EQ(b->fore_bank, 4u);
    EXPECT_EQ(b->eeprom.reset_line, 1u);
}

TEST_F(KorunSPIMemory, SpriteDmaPort560OnlyInTheLaterGames) {
    for (int game : {KORUN_GAME_VYFI, KORUN_GAME_VYFI2, KORUN_GAME_VYJET}) {
        SCOPED_TRACE(game);
        BoardPtr b = makeBoard(game);
        korunspi_set_ram32(b.get(), 0x10000, 0xCAFEBABE);
        korunspi_i386_write_dword(0x494, 0x10000);
        // Writing port 0x560 starts a copy from dma_source into sprite RAM; game 8 is expected to
        // leave sprite RAM untouched.
        korunspi_i386_write_dword(0x560, 0);
        // Sprite RAM bytes are assembled little-endian to compare with the word placed in main
        // RAM.
        uint32_t first = uint32_t(b->sprite_ram[0] | b->sprite_ram[1] << 8 | b->sprite_ram[2] << 16 | uint32_t(b->sprite_ram[3]) << 24);
        EXPECT_EQ(first, game == KORUN_GAME_VYFI ? 0u : 0xCAFEBABEu);
    }
}

TEST_F(KorunSPIMemory, DmaRegistersStoreAtOffsetAndWidth) {
    BoardPtr b = makeBoard(KORUN_GAME_VYFI);
    korunspi_i386_write_dword(0x494, 0x11223344);
    korunspi_i386_write_byte(0x495, 0xAA);
    korunspi_i386_write_word(0x496, 0xBBCC);
    // Each width stores into its own byte lanes: 0x44 from the dword, 0xAA at +1, and 0xBBCC at
    // +2.
    EXPECT_EQ(b->dma_source, 0xBBCCAA44u);
    // The DMA source register reads back as 0, so tests inspect dma_source directly.
    EXPECT_EQ(korunspi_i386_read_dword(0x494), 0u);
}

TEST_F(KorunSPIMemory, MainRamIoPageRomAndUnmappedReads) {
    BoardPtr b = makeBoard(KORUN_GAME_VYFI);
    for (uint32_t i = 0; i < 16; ++i) korunspi_rom.program[i] = uint8_t(0x10 + i);
    korunspi_rom.program[0x1FFFFC] = 0x99;
    korunspi_i386_write_dword(0x3FFFC, 0xDEADBEEF);
    EXPECT_EQ(b->main_ram[KORUN_RAM_SIZE - 4], 0xEF);
    EXPECT_EQ(korunspi_i386_read_word(0x3FFFE), 0xDEADu);
    korunspi_i386_write_word(0x100, 0x5566);
    EXPECT_EQ(b->io_page[0x100], 0x66);
    // ROM is mapped at 0x200000 and read little-endian: bytes 0x14 to 0x17 give 0x17161514.
    EXPECT_EQ(korunspi_i386_read_dword(0x200004), 0x17161514u);
    EXPECT_EQ(korunspi_i386_read_word(0x200002), 0x1312u);
    // The program is expected to appear again at the top of the address space, so 0xFFFFFFFC reads
    // program[0x1FFFFC].
    EXPECT_EQ(korunspi_i386_read_byte(0xFFFFFFFC), 0x99u);
    korunspi_i386_write_byte(0x200000, 0);  // ROM ignores writes
    EXPECT_EQ(korunspi_rom.program[0], 0x10);
    // Past RAM at 0x40000 and in the I/O range at 0x500, reads answer 0.
    EXPECT_EQ(korunspi_i386_read_dword(0x40000), 0u);
    EXPECT_EQ(korunspi_i386_read_dword(0x500), 0u);
    korunspi_i386_write_dword(0x50000, 1);  // no effect, nothing to check but no crash
}

TEST_F(KorunSPIMemory, SoundRomWindow) {
    BoardPtr b = makeBoard(KORUN_GAME_VYFI);
    auto& rom = b->sound_rom;
    rom[0x20] = 0x34; rom[0x21] = 0x12;                    // word 0x10
    rom[2 * 0x80004] = 0x78; rom[2 * 0x80004 + 1] = 0x56;  // word (4 | 0x80000)
    rom[0x200004] = 0x9A;
    rom[0x40] = 0x66;
    // Below 0x100000 the window offset is taken as a word index, so offset 0x10 reads bytes 0x20
    // and 0x21 as 0x1234.
    EXPECT_EQ(korunspi_i386_read_dword(0xA00000 + 0x10), 0x1234u);
    // Offsets 0x100004 and 0x180004 both land on word 0x80004, so bit 19 plays no part there.
    EXPECT_EQ(korunspi_i386_read_dword(0xA00000 + 0x100004), 0x5678u);
    EXPECT_EQ(korunspi_i386_read_dword(0xA00000 + 0x180004), 0x5678u);
    // From 0x200000 the offset addresses a single byte, and a byte read at 0x100 answers
    // rom[0x40].
    EXPECT_EQ(korunspi_i386_read_dword(0xA00000 + 0x200004), 0x9Au);
    EXPECT_EQ(korunspi_i386_read_byte(0xA00000 + 0x100), 0x66u);
    // Past the image the window answers 0.
    EXPECT_EQ(korunspi_i386_read_dword(0xA00000 + 0x280000), 0u);
    EXPECT_EQ(korunspi_i386_read_dword(0xA00000 + 0x9FFFFC), 0u);
    // 0x13FFFFF is the last address of the window, which starts at 0xA00000.
    EXPECT_EQ(korunspi_i386_read_byte(0x13FFFFF), 0u);
    // A word read answers 0 even where a dword read at the same address gives 0x1234.
    EXPECT_EQ(korunspi_i386_read_word(0xA00010), 0u);
}

TEST_F(KorunSPIMemory, FetchRegionsAreBoundedByTheirBuffers) {
    BoardPtr b = makeBoard(KORUN_GAME_VYFI);
    korunspi_rom.program[0x3F0A] = 0xC3;
    korunspi_rom.program[0x1FFFF0] = 0xEA;
    b->main_ram[0x100] = 0x90;
    b->io_page[0x17] = 0xF4;
    struct Case {
        uint32_t address;
        uint32_t first, last;
        uint8_t expected;
    } cases[] = {
        {0x00203F0A, 0x200000, 0x3FFFFF, 0xC3},
        {0xFFFFFFF0, 0xFFE00000, 0xFFFFFFFF, 0xEA},
        {0x00000900, 0x800, 0x3FFFF, 0x90},
        {0x00000017, 0, 0x417, 0xF4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        i386_fetch_region r = korunspi_fetch_region(c.address);
        // Each region's base is indexed by address minus first. The regions are ROM, its
        // top-of-space copy, RAM from 0x800, and the I/O page up to 0x417.
        ASSERT_NE(r.base, nullptr);
        EXPECT_EQ(r.first, c.first);
        EXPECT_EQ(r.last, c.last);
        EXPECT_EQ(r.base[c.address - r.first], c.expected);
        EXPECT_EQ(korunspi_get_fetch_base(c.address), r.base);
    }
    // Each hole sits just outside a region, inside the sound window, or between regions, and must
    // give no fetch base.
    for (uint32_t hole : {0x418u, 0x7FFu, 0x40000u, 0x1FFFFFu, 0x400000u, 0xA00000u, 0xFFDFFFFFu}) {
        SCOPED_TRACE(hole);
        EXPECT_EQ(korunspi_get_fetch_base(hole), nullptr);
    }
}

// The DMA copies' readers (one test for a whole access, a copy for a run) read what byte reads
// read, inside RAM, outside it, across its edges and across the wrap of the address space.
TEST_F(KorunSPIMemory, WideAndBulkRamReadsMatchByteReadsAtEveryEdge) {
    BoardPtr b = makeBoard(KORUN_GAME_VYFI);
    // The i*7+3 pattern makes neighbouring bytes differ, so a shifted or misordered read shows up.
    for (size_t i = 0; i < sizeof b->main_ram; ++i) b->main_ram[i] = uint8_t(i * 7 + 3);
    // The addresses sit around 0x800, around the end of RAM at 0x40000, and near 0xFFFFFFFF, where
    // a + k wraps to 0.
    for (uint32_t a : {0u, 0x7FCu, 0x7FDu, 0x7FEu, 0x7FFu, 0x800u, 0x1235u, 0x3FFFCu, 0x3FFFDu, 0x3FFFFu, 0x40000u,
                       0xFFFFFFFDu, 0xFFFFFFFFu}) {
        SCOPED_TRACE(a);
        auto byte = [&](uint32_t k) { return uint32_t(korunspi_ram8(b.get(), a + k)); };
        EXPECT_EQ(korunspi_ram16(b.get(), a), byte(0) | byte(1) << 8);
        EXPECT_EQ(korunspi_ram32(b.get(), a), byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24);
        for (uint32_t n : {1u, 5u, 0x1000u}) {
            // The buffer is prefilled with 0xAA, so a byte the copy skips differs from the byte
            // read unless that byte is also 0xAA.
            std::vector<uint8_t> got(n, 0xAA);
            // Each run starts n/2 before a so it straddles the edge. For a = 0 and n = 5 it starts
            // at 0xFFFFFFFE and wraps through 0x2.
            korunspi_ram_copy(b.get(), got.data(), a - n / 2, n);
            for (uint32_t k = 0; k < n; ++k)
                ASSERT_EQ(got[k], korunspi_ram8(b.get(), a - n / 2 + k)) << n << " " << k;
        }
    }
}

TEST_F(KorunSPIMemory, IdleLoopReadSetsTheIdleFlagOnlyFromItsAddressAndPc) {
    struct Case {
        int game;
        uint32_t address, pc;
    } cases[] = {{8, 0x298D0, 0x203F0A}, {9, 0x282AC, 0x204372}, {10, 0x2894C, 0x206082}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.game);
        BoardPtr b = makeBoard(c.game);
        korunspi_flag.i386_idle = 0;
        // The flag is expected only for a dword read when fetch_linear equals the loop's pc
        // exactly; one byte past it, or a word read, must not set it.
        b->i386.fetch_linear = c.pc + 1;
        korunspi_i386_read_dword(c.address);
        EXPECT_EQ(korunspi_flag.i386_idle, 0);
        b->i386.fetch_linear = c.pc;
        korunspi_i386_read_word(c.address);
        EXPECT_EQ(korunspi_flag.i386_idle, 0);
        korunspi_i386_read_dword(c.address);
        EXPECT_EQ(korunspi_flag.i386_idle, 1);
    }
}

TEST_F(KorunSPIMemory, GameIdFromSetName) {
    EXPECT_EQ(korunspi_game_from_name("vyfi"), 8);
    EXPECT_EQ(korunspi_game_from_name("vyfi2"), 9);
    EXPECT_EQ(korunspi_game_from_name("vyjet"), 10);
    // Unknown, empty and null names all give 0.
    EXPECT_EQ(korunspi_game_from_name("vyrdan"), 0);
    EXPECT_EQ(korunspi_game_from_name(""), 0);
    EXPECT_EQ(korunspi_game_from_name(nullptr), 0);
    // A default-constructed board is enough here, because the name is rejected before anything is
    // prepared.
    korunspi_board b;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(korunspi_init(&b, "vyfi3"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("unknown ROM set"), std::string::npos);
}

// ---- Reset ------------------------------------------------------------------------------------

class KorunSPIReset : public KorunSPITest {};

TEST_F(KorunSPIReset, StartStateNameFollowsPlayersSlaveAndDifficulty) {
    struct Case {
        int game, players;
        bool slave;
        int difficulty;
        const char* name;
    } cases[] = {
        {8, 1, true, 0, "roms/vyfi/vyfi_saveState_medium"},
        {8, 2, true, 1, "roms/vyfi/vyfi_2p_saveState_very_hard"},
        {9, 1, true, 0, "roms/vyfi2/vyfi2_slave_saveState_medium"},
        {10, 2, true, 0, "roms/vyjet/vyjet_2p_slave_saveState_medium"},
        // A stored count outside 1 and 2 is read as the nearest of them: the game over reports
        // one score per player.
        {9, 3, false, 2, "roms/vyfi2/vyfi2_2p_saveState_very_hard"},
        {8, 2000000000, false, 0, "roms/vyfi/vyfi_2p_saveState_medium"},
        {10, -4, false, 0, "roms/vyjet/vyjet_saveState_medium"},
        {10, 0, true, 1, "roms/vyjet/vyjet_slave_saveState_very_hard"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runner.events.clear();
        // These keys reach the board through the fake's setting_int and setting_bool maps.
        runner.ints["nb_simultaneous_players"] = c.players;
        runner.bools["slaveMode"] = c.slave;
        runner.difficulty = c.difficulty;
        BoardPtr b = makeBoard(c.game);
        // Per the cases, game 8 never takes the _slave part, and difficulties 1 and 2 both pick
        // very_hard.
        korunspi_reset(b.get());
        EXPECT_EQ(korunspi_flag.start_state, c.name);
        EXPECT_EQ(korunspi_flag.players, std::clamp(c.players, 1, 2));
        ASSERT_FALSE(runner.events.empty());
        // Loading the chosen state file is expected to be the first thing the runner is told.
        EXPECT_EQ(runner.events[0], std::string("load ") + c.name);
    }
}

TEST_F(KorunSPIReset, WritesStageCreditsAndHighScorePerGame) {
    struct Case {
        int game;
        uint32_t level, inLevel, credits, highScore;
        int character;
    } cases[] = {
        {8, 0x29B90, 0x29D0E, 0x29B7E, 0x29D14, 2},
        {9, 0x282D4, 0x2880A, 0x28290, 0x28824, 0},
        {10, 0x28970, 0x28EF6, 0x28930, 0x28F18, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.game);
        for (int difficulty : {0, 1, 2, 3}) {
            runner.difficulty = difficulty;
            runner.stage = 4;
            runner.stageIndex = 3;
            runner.highScore = 5000;
            BoardPtr b = makeBoard(c.game);
            // Credits start at 42 so difficulty 3, which expects 42, shows the reset leaves them
            // alone there.
            korunspi_set_ram8(b.get(), c.credits, 42);
            korunspi_flag.in_level = 0;
            korunspi_reset(b.get());
            EXPECT_EQ(korunspi_ram8(b.get(), c.level), 4);
            EXPECT_EQ(korunspi_ram8(b.get(), c.level + 1), 3);
            EXPECT_EQ(korunspi_ram16(b.get(), c.inLevel), 1);
            EXPECT_EQ(korunspi_flag.prev_stage, 4);
            EXPECT_EQ(korunspi_flag.prev_stage_index, 3);
            EXPECT_EQ(korunspi_flag.selected_character, c.character);
            // Only game 9 is expected to enter the level at reset; game 8 alone selects character
            // 2.
            EXPECT_EQ(korunspi_flag.in_level, c.game == 9 ? 1 : 0);
            // Credits by difficulty: 0 gives 2, 1 gives 1, 2 gives 9, and 3 keeps the RAM value.
            const int expected[4] = {2, 1, 9, 42};
            EXPECT_EQ(korunspi_ram8(b.get(), c.credits), expected[difficulty]);
            EXPECT_EQ(korunspi_ram32(b.get(), c.highScore), 5000u);
        }
        // Training mode: 99 credits, unlimited; a stored score below the RAM's is kept out.
        runner.playMode = 2;
        runner.highScore = 10;
        BoardPtr b = makeBoard(c.game);
        korunspi_set_ram32(b.get(), c.highScore, 20);
        testing::internal::CaptureStdout();
        korunspi_reset(b.get());
        EXPECT_NE(testing::internal::GetCapturedStdout().find("INF CREDITS"), std::string::npos);
        EXPECT_EQ(korunspi_ram8(b.get(), c.credits), 99);
        EXPECT_EQ(korunspi_flag.unlimited_credits, 1);
        EXPECT_EQ(korunspi_ram32(b.get(), c.highScore), 20u);
        // Normal mode is restored so the next game's difficulty loop does not run in training
        // mode.
        runner.playMode = 0;
    }
}

TEST_F(KorunSPIReset, IntroModeLoadsNoStateAndLivesSetting) {
    runner.intro = true;
    runner.ints["nbLives"] = 3;
    BoardPtr b = makeBoard(KORUN_GAME_VYFI);
    korunspi_reset(b.get());
    // No load line is expected, because intro mode loads no start state.
    EXPECT_TRUE(runner.events.empty());
    EXPECT_EQ(korunspi_flag.lives_setting, 3);
    EXPECT_EQ(korunspi_flag.z80_running, 1);
    runner.ints["nbLives"] = 4;
    korunspi_reset(b.get());
    // A setting of 4 expects lives_setting 5, so the value is not copied straight through.
    EXPECT_EQ(korunspi_flag.lives_setting, 5);
}

TEST_F(KorunSPIReset, CopiesFlashIntoSoundRomAndProgramsFlashByteZero) {
    BoardPtr b = makeBoard(KORUN_GAME_VYFI);
    // flash0's byte 0 is set to 0xFF so the check below shows it is replaced by program[0x1FFFFC]
    // rather than copied.
    b->flash0.data[0] = 0xFF;
    b->flash0.data[0x1234] = 0x11;
    b->flash1.data[0xFFFFF] = 0x22;
    b->sound_rom[0x200000] = 0x33;  // beyond the flash copy: kept
    korunspi_rom.program[0x1FFFFC] = 0x5A;
    korunspi_reset(b.get());
    EXPECT_EQ(b->sound_rom[0], 0x5A);
    EXPECT_EQ(b->sound_rom[0x1234], 0x11);
    // flash1's last byte 0xFFFFF lands at sound_rom 0x1FFFFF.
    EXPECT_EQ(b->sound_rom[0x1FFFFF], 0x22);
    EXPECT_EQ(b->sound_rom[0x200000], 0x33);
    // Reset also sets the inputs to released, the coin to 0xFF and port 0x400A to 0xFD.
    EXPECT_EQ(b->player_inputs, 0xFFFFFFFFu);
    EXPECT_EQ(b->system_inputs, 0xFFFFFFBFu);
    EXPECT_EQ(b->coin, 0xFF);
    EXPECT_EQ(b->port_400a, 0xFD);
}

TEST_F(KorunSPIReset, ShowsBankZeroWhileTheBankNumberStays) {
    BoardPtr b = makeBoard(KORUN_GAME_VYFI);
    b->z80_ram[0] = 0x11;
    b->z80_ram[0x18000] = 0x33;
    korunspi_z80_write(0x401B, 3);
    // Bank 3 maps 0x8000 to z80_ram 0x18000.
    EXPECT_EQ(korunspi_z80_read(0x8000), 0x33);
    // Intro mode lets this reset run without loading a state file.
    runner.intro = true;
    korunspi_reset(b.get());
    EXPECT_EQ(b->z80_bank, 3u);
    EXPECT_EQ(korunspi_z80_read(0x8000), 0x11);
}

}  // namespace
