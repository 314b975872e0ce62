// The first board's memory maps, sound latch, Z80 interrupt sources, coin register and ROM checks,
// exercised through the CPU callbacks directly.
#include "tests/Emulator/boards/vyrdan/VyrdanFixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tests/platform/NoFileAccessOverride.h"

namespace vytest {
namespace {

using MemoryMapTest = VyrdanBoardTest;

TEST_F(MemoryMapTest, MainMapRoutesByteAndWordAccesses) {
    boot();
    // 20-bit addresses: the bit above wraps into work RAM.
    vyrdan_main_write_byte(0x100123, 0x5A);
    EXPECT_EQ(ram()[0x123], 0x5A);
    EXPECT_EQ(vyrdan_main_read_byte(0x00123), 0x5A);
    vyrdan_main_write_word(0x07010, 0xA1B2);
    EXPECT_EQ(b()->sprite_ram[0x10], 0xB2);
    EXPECT_EQ(b()->sprite_ram[0x11], 0xA1);
    vyrdan_main_write_word(0x0A010, 0x1234);
    EXPECT_EQ(vyrdan_sub_read_word(0x04010), 0x1234);  // shared RAM seen by both CPUs

    // Byte views of the text words.
    vyrdan_main_write_word(0x0C002, 0xBEEF);
    EXPECT_EQ(b()->text_ram[1], 0xBEEF);
    EXPECT_EQ(vyrdan_main_read_byte(0x0C003), 0xBE);
    b()->text_dirty[1] = 0;
    vyrdan_main_write_byte(0x0C003, 0x12);
    EXPECT_EQ(b()->text_ram[1], 0x12EF);
    EXPECT_EQ(b()->text_dirty[1], 1);

    // Inputs, flip and scroll registers.
    for (uint32_t a = 0x0B000; a <= 0x0B003; a++) EXPECT_EQ(vyrdan_main_read_byte(a), 0xFF) << std::hex << a;
    vyrdan_main_write_byte(0x0B006, 0x03);
    EXPECT_EQ(b()->flip_screen, 2);
    vyrdan_main_write_byte(0x0B007, 0x00);
    vyrdan_main_write_byte(0x0B000, 0x00);
    EXPECT_EQ(b()->flip_screen, 2);
    EXPECT_EQ(b()->input_ports[0], 0xFF);
    EXPECT_EQ(vyrdan_main_read_byte(0x0B006), 0);
    vyrdan_main_write_word(0x0D062, 0x1234);
    vyrdan_main_write_byte(0x0D067, 0x80);
    EXPECT_EQ(b()->scroll_regs[1], 0x1234);
    EXPECT_EQ(b()->scroll_regs[3], 0x8000);
    EXPECT_EQ(vyrdan_main_read_byte(0x0D062), 0);

    // Program ROM: read, never written.
    vyrdan_rom[VYRDAN_ROM_MAIN][0x10] = 0x77;
    vyrdan_main_write_byte(0xA0010, 0x11);
    EXPECT_EQ(vyrdan_main_read_byte(0xA0010), 0x77);
    EXPECT_EQ(vyrdan_main_read_byte(0xFFFF0), 0xEA);
}

TEST_F(MemoryMapTest, UnmappedAccessLines) {
    boot();
    struct Case {
        std::function<void()> access;
        const char* line;
    };
    const Case cases[] = {
        {[] { EXPECT_EQ(vyrdan_main_read_byte(0x09000), 0); }, ""},
        {[] { vyrdan_main_write_byte(0x09000, 1); }, ""},
        {[] { EXPECT_EQ(vyrdan_sub_read_byte(0x05000), 0); }, "Unmapped read subcpu at offset 0x00005000\n"},
        {[] { vyrdan_sub_write_byte(0x106000, 1); }, "Unmapped write subcpu at offset 0x00006000\n"},
        {[] { EXPECT_EQ(vyrdan_sub_read_byte(0x08000), 0); }, "Unmapped read subcpu at offset 0x00008000\n"},
        {[] { vyrdan_sub_write_byte(0x08000, 1); }, ""},
        {[] { vyrdan_sub_write_byte(0xC0000, 1); }, ""},
        {[] { EXPECT_EQ(vyrdan_z80_read(0x3000), 0); }, "audiocpu unmapped read at 0x3000\n"},
        {[] { EXPECT_EQ(vyrdan_z80_read(0x4000), 0); }, "audiocpu unmapped read at 0x4000\n"},
        {[] { vyrdan_z80_write(0x4010, 1); }, "audiocpu unmapped write at 0x4010\n"},
        {[] { vyrdan_z80_write(0x401B, 1); }, ""},
        {[] { vyrdan_z80_write(0x0100, 1); }, ""},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
        StdoutCapture out;
        cases[i].access();
        EXPECT_EQ(out.take(), cases[i].line) << "case " << i;
    }
}

TEST_F(MemoryMapTest, SubMapTileAndPaletteWords) {
    boot();
    vyrdan_sub_write_word(0x02002, 0x1234);
    vyrdan_sub_write_word(0x02FFE, 0xABCD);
    EXPECT_EQ(b()->bg_ram[1], 0x1234);
    EXPECT_EQ(b()->fg_ram[0x3FF], 0xABCD);
    EXPECT_EQ(vyrdan_sub_read_byte(0x02003), 0x12);

    // Two byte writes to palette word 0x123: the colour follows the whole word after the second.
    vyrdan_sub_write_byte(0x03000 + 0x123 * 2, 0x5A);
    vyrdan_sub_write_byte(0x03000 + 0x123 * 2 + 1, 0x0C);
    EXPECT_EQ(b()->palette_ram[0x123], 0x0C5A);
    EXPECT_EQ(b()->palette_rgb565[0x123], vyrdan_palette_to_rgb565(0x0C5A));

    struct Colour {
        uint16_t word, rgb565;
    };
    const Colour colours[] = {{0x000F, 0xF000}, {0x00F0, 0x0780}, {0x0F00, 0x001E}, {0x0FFF, 0xF79E},
                              {0xF000, 0x0000}, {0x0842, 0x2210}};
    for (const Colour& c : colours) EXPECT_EQ(vyrdan_palette_to_rgb565(c.word), c.rgb565) << std::hex << c.word;
}

TEST_F(MemoryMapTest, FetchBasesPointAtTheRegionBytes) {
    boot();
    ram()[0x6FFF] = 0x42;
    b()->shared_ram[0x20] = 0x43;
    b()->sub_ram[0x1FFF] = 0x44;
    // Each region comes as its bounds and its first byte: the byte at x is base[x - first].
    typedef const uint8_t* (*Lookup)(uint32_t, uint32_t*, uint32_t*);
    struct Case {
        Lookup lookup;
        uint32_t address, first, last;
        int expected;  // -1: no region
    } cases[] = {
        {vyrdan_main_fetch_base, 0xFFFF0, 0xA0000, 0xFFFFF, 0xEA},
        {vyrdan_main_fetch_base, 0x06FFF, 0x00000, 0x06FFF, 0x42},
        {vyrdan_main_fetch_base, 0x0A020, 0x0A000, 0x0AFFF, 0x43},
        {vyrdan_main_fetch_base, 0x07000, 0, 0, -1},
        {vyrdan_main_fetch_base, 0x9FFFF, 0, 0, -1},
        {vyrdan_sub_fetch_base, 0xFFFF0, 0xC0000, 0xFFFFF, 0xEA},
        {vyrdan_sub_fetch_base, 0x01FFF, 0x00000, 0x01FFF, 0x44},
        {vyrdan_sub_fetch_base, 0x04020, 0x04000, 0x04FFF, 0x43},
        {vyrdan_sub_fetch_base, 0x02000, 0, 0, -1},
        {vyrdan_sub_fetch_base, 0xBFFFF, 0, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        uint32_t first = 1, last = 0;
        const uint8_t* base = c.lookup(c.address, &first, &last);
        if (c.expected < 0) {
            EXPECT_EQ(base, nullptr);
            continue;
        }
        ASSERT_NE(base, nullptr);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last);
        EXPECT_EQ(base[c.address - first], c.expected);
    }
}

TEST_F(MemoryMapTest, SoundLatchBetweenMainCpuAndZ80) {
    boot();
    // A word write to 0x0D000 stores the low byte, then the high byte, in the same latch.
    vyrdan_main_write_word(0x0D000, 0x3412);
    EXPECT_EQ(vyrdan_z80_read(0x4010), 0x34);
    vyrdan_main_write_byte(0x0D002, 0x56);
    EXPECT_EQ(vyrdan_z80_read(0x4011), 0x56);

    vyrdan_main_write_byte(0x0D004, 0);  // index 2: command sent
    EXPECT_EQ(vyrdan_main_read_byte(0x0D00A), 1);
    EXPECT_EQ(vyrdan_z80_read(0x4012), 0);
    vyrdan_z80_write(0x4000, 0);  // the Z80 answers
    EXPECT_EQ(vyrdan_main_read_byte(0x0D00A), 0);
    EXPECT_EQ(vyrdan_z80_read(0x4012), 1);
    vyrdan_main_write_byte(0x0D00C, 0);  // index 6 does the same as 2
    EXPECT_EQ(vyrdan_main_read_byte(0x0D00A), 1);

    vyrdan_z80_write(0x4018, 0xAA);
    vyrdan_z80_write(0x4019, 0xBB);
    EXPECT_EQ(vyrdan_main_read_byte(0x0D004), 0xAA);
    EXPECT_EQ(vyrdan_main_read_byte(0x0D006), 0xBB);
    EXPECT_EQ(vyrdan_main_read_byte(0x0D000), 0xFF);
    EXPECT_EQ(vyrdan_main_read_byte(0x0D008), 0xFF);

    // Command 20 marks "no lives left" only while both players have none.
    ram()[0xBD5] = 1;
    vyrdan_main_write_byte(0x0D000, 20);
    EXPECT_FALSE(vyrdan_latch.sound_cmd20_no_lives);
    ram()[0xBD5] = 0;
    ram()[0xBFB] = 0;
    vyrdan_main_write_byte(0x0D002, 19);
    EXPECT_FALSE(vyrdan_latch.sound_cmd20_no_lives);
    vyrdan_main_write_byte(0x0D002, 20);
    EXPECT_TRUE(vyrdan_latch.sound_cmd20_no_lives);
}

TEST_F(MemoryMapTest, Z80InterruptVectors) {
    boot();
    z80_state* z = b()->audiocpu;
    EXPECT_EQ(z->irq_line, 0);
    // Command alone: RST 18h.
    vyrdan_main_write_byte(0x0D008, 0);
    EXPECT_EQ(z->irq_line, 1);
    EXPECT_EQ(z->irq_vector, 0xDF);
    // Both sources: RST 10h, held through the command's acknowledge until the YM clears it.
    vyrdan_ym3812_irq(1);
    EXPECT_EQ(z->irq_vector, 0xD7);
    vyrdan_z80_write(0x4003, 0);
    EXPECT_EQ(z->irq_line, 1);
    EXPECT_EQ(z->irq_vector, 0xD7);
    vyrdan_ym3812_irq(0);
    EXPECT_EQ(z->irq_line, 0);
    // The YM alone, then a reset of both sources.
    vyrdan_ym3812_irq(1);
    EXPECT_EQ(z->irq_vector, 0xD7);
    vyrdan_update_sound_irq(0);
    EXPECT_EQ(z->irq_line, 0);
}

TEST_F(MemoryMapTest, CoinRegisterAndZ80Map) {
    boot();
    board->setPlayerInput(1, 0x2000);
    EXPECT_EQ(vyrdan_z80_read(0x4013), 0xFE);
    EXPECT_EQ(vyrdan_z80_read(0x4013), 0xFE);
    EXPECT_EQ(vyrdan_z80_read(0x4013), 0xFE);
    EXPECT_EQ(vyrdan_z80_read(0x4013), 0);
    EXPECT_EQ(vyrdan_z80_read(0x4013), 0);
    board->setPlayerInput(1, 0x2000);  // still held: armed again
    EXPECT_EQ(vyrdan_z80_read(0x4013), 0xFE);
    board->setPlayerInput(1, 0);
    EXPECT_EQ(b()->coin_reads, 0);
    EXPECT_EQ(vyrdan_z80_read(0x4013), 0);
    board->setPlayerInput(2, 0x2000);  // player 2's coin has no effect
    EXPECT_EQ(vyrdan_z80_read(0x4013), 0);

    // Z80 RAM starts zeroed and mirrors every 0x800 bytes.
    for (int i = 0; i < 0x2000; i++) ASSERT_EQ(b()->sound_ram[i], 0) << i;
    vyrdan_z80_write(0x2001, 0x99);
    EXPECT_EQ(b()->sound_ram[1], 0x99);
    EXPECT_EQ(vyrdan_z80_read(0x2001), 0x99);
    EXPECT_EQ(vyrdan_z80_read(0x0000), 0xF3);
    // Banked audio ROM at 0x8000: bank 0 after reset, bank 1 after a write of 1 to 0x4007.
    vyrdan_rom[VYRDAN_ROM_AUDIO][0x10005] = 0x21;
    vyrdan_rom[VYRDAN_ROM_AUDIO][0x18005] = 0x22;
    EXPECT_EQ(vyrdan_z80_read(0x8005), 0x21);
    vyrdan_z80_write(0x4007, 3);
    EXPECT_EQ(vyrdan_z80_read(0x8005), 0x22);
    vyrdan_z80_write(0x4007, 2);
    EXPECT_EQ(vyrdan_z80_read(0x8005), 0x21);
    // The sample ROM is read with a 16-bit address.
    vyrdan_rom[VYRDAN_ROM_OKI][0x1234] = 0x66;
    EXPECT_EQ(vyrdan_okim6295_rom_read(0x51234), 0x66);
}

enum class RomFault { Missing, Short, Folder, Unreadable };

struct RomFaultCase {
    int rom;
    RomFault fault;
};

// Each fault is named for what it is, so the player knows whether to copy, resize or unlock it.
std::string romFaultText(const RomFaultCase& f) {
    switch (f.fault) {
    case RomFault::Missing: return "is missing";
    case RomFault::Short:
        return "is " + std::to_string(vyrdan_rom_size[f.rom] - 1) + " bytes, expected " +
               std::to_string(vyrdan_rom_size[f.rom]);
    case RomFault::Folder: return "is a folder";
    case RomFault::Unreadable: return std::string("cannot be read (") + std::strerror(EACCES) + ")";
    }
    return "";
}

TEST_F(MemoryMapTest, MissingOrShortRomRefusesTheBoot) {
    const RomFaultCase faults[] = {{VYRDAN_ROM_MAIN, RomFault::Missing}, {VYRDAN_ROM_AUDIO, RomFault::Short},
                                   {VYRDAN_ROM_GFX4, RomFault::Short},   {VYRDAN_ROM_OKI, RomFault::Missing},
                                   {VYRDAN_ROM_GFX1, RomFault::Folder},  {VYRDAN_ROM_SUB, RomFault::Unreadable}};
    for (const RomFaultCase& f : faults) {
        std::string path = dir.path() + "/roms/vyrdan/" + vyrdan_rom_file[f.rom];
        testRomSet().write(dir.path());
        if (f.fault != RomFault::Short) std::remove(path.c_str());
        if (f.fault == RomFault::Short) {
            std::vector<uint8_t> shortFile(vyrdan_rom_size[f.rom] - 1, 0);
            writeFile(path, shortFile.data(), shortFile.size());
        } else if (f.fault == RomFault::Folder) {
            ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
        } else if (f.fault == RomFault::Unreadable) {
            writeFile(path, "x", 1);
            ASSERT_EQ(::chmod(path.c_str(), 0), 0);
        }
        shutdown();
        board.reset(new VyrdanEmulator());
        StderrCapture out;
        {
            NoFileAccessOverride asUser;  // root would read the file all the same
            Emulator::Boot(board.get(), "vyrdan");
        }
        std::string text = out.take();
        if (f.fault == RomFault::Folder) ::rmdir(path.c_str());
        EXPECT_EQ(board->board(), nullptr);
        EXPECT_FALSE(board->isReady());
        const std::string reason = std::string("ROM file ") + vyrdan_rom_file[f.rom] + " " + romFaultText(f);
        EXPECT_NE(text.find(reason + ", boot refused\n"), std::string::npos) << text;
        EXPECT_EQ(board->getBootFailure(), reason);
        // A refused board runs nothing and shows black.
        board->runFrame(1, 0, 0);
        std::fill(screen.begin(), screen.end(), 0x1234);
        board->render(screen.data(), 224);
        EXPECT_EQ(screen[0], 0);
        unsigned char state[16];
        int size = sizeof state;
        EXPECT_FALSE(board->saveState(state, &size, 1, nullptr));
    }
    testRomSet().write(dir.path());
    boot();
    EXPECT_NE(b(), nullptr);
}

// The player who tries the first game again gets the reason again; the terminal gets the line once
// a run for the same file and reason, and again for another reason.
TEST_F(MemoryMapTest, ARefusedBootIsSaidOnceARunForTheSameFileAndReason) {
    const std::string path = dir.path() + "/roms/vyrdan/" + vyrdan_rom_file[VYRDAN_ROM_GFX2];
    const std::string missing = std::string("ROM file ") + vyrdan_rom_file[VYRDAN_ROM_GFX2] + " is missing";
    const std::string folder = std::string("ROM file ") + vyrdan_rom_file[VYRDAN_ROM_GFX2] + " is a folder";
    const struct {
        bool folder;  // the file is a folder, else missing
        int lines;
    } tries[] = {{false, 1}, {false, 0}, {false, 0}, {true, 1}, {true, 0}, {false, 0}};
    testRomSet().write(dir.path());
    int n = 0;
    for (const auto& t : tries) {
        SCOPED_TRACE(n++);
        std::remove(path.c_str());
        ::rmdir(path.c_str());
        if (t.folder) ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
        shutdown();
        board.reset(new VyrdanEmulator());
        StderrCapture out;
        Emulator::Boot(board.get(), "vyrdan");
        const std::string text = out.take();
        const std::string& reason = t.folder ? folder : missing;
        EXPECT_EQ(board->getBootFailure(), reason);
        EXPECT_EQ(occurrences(text, ", boot refused\n"), size_t(t.lines)) << text;
        if (t.lines) EXPECT_NE(text.find("vyrdan_init : " + reason + ", boot refused\n"), std::string::npos) << text;
    }
    ::rmdir(path.c_str());
    testRomSet().write(dir.path());
}

}  // namespace
}  // namespace vytest
