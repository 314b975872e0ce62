#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Emulator/devices/flash.h"
#include "tests/support/TestSupport.h"

namespace {

struct Cycle {
    uint32_t address;
    uint8_t value;
};

void send(flash_device& f, std::initializer_list<Cycle> cycles) {
    for (const Cycle& c : cycles) flash_write(f, c.address, c.value);
}

const std::initializer_list<Cycle> kChipErase = {{0x555, 0xAA}, {0x2AA, 0x55}, {0x555, 0x80},
                                                 {0x555, 0xAA}, {0x2AA, 0x55}, {0x555, 0x10}};

class Flash : public ::testing::Test {
protected:
    void SetUp() override {
        flash_create(f);
        for (size_t i = 0; i < f.data.size(); i++) f.data[i] = uint8_t(i * 7 + (i >> 16));
    }
    void TearDown() override { flash_destroy(f); }
    flash_device f;
};

TEST_F(Flash, IdentifierReadsIntelAndUnlockSequences) {
    EXPECT_EQ(flash_read(f, 0), f.data[0]) << "a fresh device reads its array";

    flash_write(f, 0, 0x90);
    EXPECT_EQ(flash_read(f, 0), 0x89u);
    EXPECT_EQ(flash_read(f, 1), 0xA2u);
    EXPECT_EQ(flash_read(f, 2), 0u);
    EXPECT_EQ(flash_read(f, 3), 0u) << "master flag";
    flash_write(f, 0, 0xFF);
    EXPECT_EQ(flash_read(f, 1), f.data[1]);

    // Master flag through FM_SETMASTER, visible at identifier position 3.
    send(f, {{0, 0x60}, {0, 0xF1}, {0, 0x90}});
    EXPECT_EQ(flash_read(f, 3), 1u);
    send(f, {{0, 0x60}, {0, 0xD0}, {0, 0x90}});
    EXPECT_EQ(flash_read(f, 3), 0u);

    struct Case {
        uint8_t maker, device;
        uint32_t at0, at1, at2;
    } cases[] = {{0x89, 0xA2, 0x89, 0xA2, 0}, {4, 0x35, 4, 0, 0x35}};
    for (const Case& c : cases) {
        flash_create(f);
        f.maker_id = c.maker;
        f.device_id = c.device;
        send(f, {{0x5555, 0xAA}, {0x2AAA, 0x55}, {0x5555, 0x90}});
        EXPECT_EQ(f.mode, uint32_t(FM_READAMDID3));
        EXPECT_EQ(flash_read(f, 0), c.at0);
        EXPECT_EQ(flash_read(f, 1), c.at1);
        EXPECT_EQ(flash_read(f, 2), c.at2);
        flash_write(f, 0, 0xF0);
        EXPECT_EQ(f.mode, uint32_t(FM_NORMAL));
    }
}

TEST_F(Flash, ProgramThenStatusUntilReadArray) {
    for (uint8_t setup : {0x10, 0x40}) {
        f.data[0x1234] = 0x0F;
        f.status = 0;
        send(f, {{0, setup}, {0x1234, 0x5A}});
        EXPECT_EQ(f.data[0x1234], 0x5A) << "programming stores the byte, it does not AND";
        EXPECT_EQ(flash_read(f, 0x1234), 0x80u);
        EXPECT_EQ(flash_read(f, 0x9999), 0x80u);
        flash_write(f, 0, 0xFF);
        EXPECT_EQ(flash_read(f, 0x1234), 0x5Au);
    }
    // 0x50 resets the status to ready, 0x70 only selects the status.
    f.status = 0x11;
    flash_write(f, 0, 0x70);
    EXPECT_EQ(flash_read(f, 0), 0x11u);
    flash_write(f, 0, 0x50);
    EXPECT_EQ(flash_read(f, 0), 0x80u);
}

TEST_F(Flash, BlockErase) {
    vytest::StdoutCapture out;
    send(f, {{0, 0x20}, {0x12345, 0x33}});
    EXPECT_EQ(f.mode, uint32_t(FM_CLEARPART1)) << "an unexpected byte keeps the mode";
    flash_write(f, 0x12345, 0xD0);
    std::string text = out.take();
    EXPECT_EQ(text, "unexpected 33 in FM_CLEARPART1\nflash_timer_adjust: 1000 msec\n");

    uint8_t before = uint8_t(0xFFFF * 7);
    EXPECT_EQ(f.data[0xFFFF], before);
    for (uint32_t a = 0x10000; a < 0x20000; a++) ASSERT_EQ(f.data[a], 0xFF) << a;
    EXPECT_EQ(f.data[0x20000], uint8_t(0x20000 * 7 + 2));
    EXPECT_EQ(flash_read(f, 0x12345), 0u) << "status 0 in read-status mode";
}

TEST_F(Flash, ChipEraseTogglesStatusInsideEraseSector) {
    for (uint32_t sectorMode : {0u, 1u}) {
        flash_create(f);
        f.data[5] = 1;
        f.sector_mode = sectorMode;
        vytest::StdoutCapture out;
        send(f, kChipErase);
        EXPECT_EQ(out.take(), sectorMode ? "flash_timer_adjust: 1000 msec\n" : "flash_timer_adjust: 16000 msec\n");
        for (uint8_t b : f.data) ASSERT_EQ(b, 0xFF);

        EXPECT_EQ(flash_read(f, 0x0), 0x4Cu);
        EXPECT_EQ(flash_read(f, 0xFFFF), 0x08u);
        EXPECT_EQ(flash_read(f, 0x100), 0x4Cu);
        EXPECT_EQ(flash_read(f, 0x10000), 0xFFu) << "outside the erase sector the array is read";

        // Nothing leaves the erasing mode: later writes have no effect.
        send(f, {{0, 0xFF}, {0, 0x10}, {0x20000, 0x00}});
        EXPECT_EQ(f.mode, uint32_t(FM_ERASING));
        EXPECT_EQ(f.data[0x20000], 0xFF);
    }
}

TEST_F(Flash, SectorEraseSizeDependsOnSectorMode) {
    struct Case {
        uint32_t sectorMode;
        uint32_t first, last;  // erased range
        const char* line;
    } cases[] = {{0, 0x30000, 0x3FFFF, "flash_timer_adjust: 1000 msec\n"},
                 {1, 0x34000, 0x34FFF, "flash_timer_adjust: 125 msec\n"}};
    for (const Case& c : cases) {
        flash_create(f);
        std::memset(f.data.data(), 0x12, f.data.size());
        f.sector_mode = c.sectorMode;
        vytest::StdoutCapture out;
        send(f, {{0xAAA, 0xAA}, {0x555, 0x55}, {0xAAA, 0x80}, {0xAAA, 0xAA}, {0x555, 0x55}, {0x34567, 0x30}});
        EXPECT_EQ(out.take(), c.line);
        EXPECT_EQ(f.erase_sector, c.first);
        EXPECT_EQ(f.data[c.first - 1], 0x12);
        EXPECT_EQ(f.data[c.first], 0xFF);
        EXPECT_EQ(f.data[c.last], 0xFF);
        EXPECT_EQ(f.data[c.last + 1], 0x12);
        EXPECT_EQ(flash_read(f, c.first + 1), 0x4Cu);
        EXPECT_EQ(flash_read(f, 0), 0x12u);
    }
}

TEST_F(Flash, UnlockCyclesAtOtherAddressesAreIgnoredOrRejected) {
    vytest::StdoutCapture out;
    flash_write(f, 0x556, 0xAA);
    EXPECT_EQ(f.mode, uint32_t(FM_NORMAL));
    EXPECT_EQ(out.take(), "") << "0xAA elsewhere changes nothing and prints nothing";

    struct Case {
        std::vector<Cycle> cycles;
        uint32_t mode;
        const char* text;
    } cases[] = {
        {{{0x555, 0xAA}, {0x2AB, 0x55}}, FM_NORMAL, "unexpected 000002ab=55 in FM_READAMDID1\n"},
        {{{0x555, 0xAA}, {0x2AA, 0x55}, {0x556, 0x90}}, FM_NORMAL, "unexpected 00000556=90 in FM_READAMDID2\n"},
        {{{0x555, 0xAA}, {0x2AA, 0x55}, {0x5555, 0xB0}}, FM_NORMAL, "unexpected 00005555=b0 in FM_READAMDID2\n"},
        {{{0x555, 0xAA}, {0x2AA, 0x55}, {0x555, 0x80}, {0x554, 0xAA}}, FM_ERASEAMD1,
         "unexpected 00000554=aa in FM_ERASEAMD1\n"},
        {{{0x555, 0xAA}, {0x2AA, 0x55}, {0x555, 0x80}, {0x555, 0xAA}, {0x2AA, 0x55}, {0x554, 0x10}}, FM_ERASEAMD3,
         "unexpected 00000554=10 in FM_ERASEAMD3\n"},
        {{{0, 0x60}, {4, 0x77}}, FM_NORMAL, "unexpected 00000004=77 in FM_SETMASTER:\n"},
        {{{0, 0x33}}, FM_NORMAL, "Unknown flash mode byte 33\n"},
    };
    for (const Case& c : cases) {
        flash_create(f);
        vytest::StdoutCapture cap;
        for (const Cycle& cy : c.cycles) flash_write(f, cy.address, cy.value);
        EXPECT_EQ(cap.take(), c.text);
        EXPECT_EQ(f.mode, c.mode) << c.text;
    }
}

TEST_F(Flash, UnlockedByteProgram) {
    f.data[0x4321] = 0xF0;
    send(f, {{0x555, 0xAA}, {0x2AA, 0x55}, {0x555, 0xA0}, {0x4321, 0x0C}});
    EXPECT_EQ(f.data[0x4321], 0x0C);
    EXPECT_EQ(f.mode, uint32_t(FM_NORMAL));
    EXPECT_EQ(flash_read(f, 0x4321), 0x0Cu);
}

TEST_F(Flash, BankSelectionMovesEveryPosition) {
    f.maker_id = 0x62;
    f.device_id = 0x13;
    send(f, {{0x5555, 0xAA}, {0x2AAA, 0x55}, {0x5555, 0xB0}, {0, 3}});
    EXPECT_EQ(f.bank, 3u);
    EXPECT_EQ(flash_read(f, 0x10), f.data[0x30010]);
    send(f, {{0, 0x10}, {0x10, 0xC5}, {0, 0xFF}});
    EXPECT_EQ(f.data[0x30010], 0xC5);

    // A bank past the chip reads 0 and programs nothing.
    send(f, {{0x5555, 0xAA}, {0x2AAA, 0x55}, {0x5555, 0xB0}, {0, 0x40}});
    std::vector<uint8_t> before = f.data;
    EXPECT_EQ(flash_read(f, 0x10), 0u);
    send(f, {{0, 0x10}, {0x10, 0x00}, {0, 0xFF}});
    EXPECT_EQ(f.data, before);
}

TEST_F(Flash, SixteenBitCells) {
    f.m_bits = 16;
    send(f, {{0, 0x40}, {0x100, 0xEF}, {0, 0xFF}});
    EXPECT_EQ(f.data[0x200], 0xEF);
    EXPECT_EQ(f.data[0x201], 0x00) << "the cell takes the written byte";
    EXPECT_EQ(flash_read(f, 0x100), 0x00EFu);
    send(f, {{0, 0x20}, {0x8000, 0xD0}, {0, 0xFF}});
    EXPECT_EQ(flash_read(f, 0x8000), 0xFFFFu) << "block of byte offset 0x10000";
    EXPECT_EQ(f.data[0xFFFF], uint8_t(0xFFFF * 7));
    EXPECT_EQ(flash_read(f, FLASH_SIZE / 2), 0u) << "past the end";
}

TEST_F(Flash, StateStreamRoundTrip) {
    f.sector_mode = 0x01020304;
    f.erase_sector = 0x0A0B0C0D;
    f.mode = FM_ERASEAMD2;
    f.master = 1;
    f.bank = 7;
    f.status = 0x4C;
    uint8_t buf[40];
    std::memset(buf, 0xEE, sizeof buf);
    StateWriter cur(buf, sizeof buf);
    flash_save_state(f, cur);
    ASSERT_EQ(cur.offset(), 32u);
    const uint8_t expect[32] = {0, 0, 0, 0, 0, 0, 0x10, 0, 4, 3, 2, 1, 0x0D, 0x0C, 0x0B, 0x0A,
                                10, 0, 0, 0, 1, 0, 0, 0, 7, 0, 0, 0, 8, 0xA2, 0x89, 0x4C};
    EXPECT_EQ(0, std::memcmp(buf, expect, 32));
    EXPECT_EQ(buf[32], 0xEE);

    flash_device g;
    flash_create(g);
    StateReader shortIn(buf, 31);
    EXPECT_FALSE(flash_load_state(g, shortIn)) << "a truncated block is refused";
    EXPECT_FALSE(shortIn.ok());
    EXPECT_EQ(shortIn.offset(), 0u);
    StateReader in(buf, sizeof buf);
    ASSERT_TRUE(flash_load_state(g, in));
    EXPECT_EQ(in.offset(), 32u);
    uint8_t again[32];
    StateWriter cur2(again, sizeof again);
    flash_save_state(g, cur2);
    EXPECT_EQ(0, std::memcmp(again, buf, 32));
}

TEST_F(Flash, LoadChecksPresenceAndSize) {
    vytest::TempDir dir;
    std::vector<uint8_t> before = f.data;
    {
        vytest::StderrCapture out;
        EXPECT_FALSE(flash_load(f, dir.file("missing.bin").c_str()));
        EXPECT_NE(out.take().find("missing.bin"), std::string::npos);
    }
    EXPECT_EQ(f.data, before) << "a missing file leaves the cells";

    std::vector<uint8_t> shortFile(1000, 0xAB);
    ASSERT_TRUE(vytest::writeFile(dir.file("short.bin"), shortFile.data(), shortFile.size()));
    {
        vytest::StderrCapture out;
        EXPECT_FALSE(flash_load(f, dir.file("short.bin").c_str()));
        EXPECT_NE(out.take().find("short.bin"), std::string::npos);
    }
    EXPECT_EQ(f.data[999], 0xAB);
    EXPECT_EQ(f.data[1000], 0) << "a shorter file leaves the rest 0";
    EXPECT_EQ(f.data[FLASH_SIZE - 1], 0);

    std::vector<uint8_t> full(FLASH_SIZE + 16);
    for (size_t i = 0; i < full.size(); i++) full[i] = uint8_t(i >> 4);
    ASSERT_TRUE(vytest::writeFile(dir.file("full.bin"), full.data(), full.size()));
    EXPECT_TRUE(flash_load(f, dir.file("full.bin").c_str()));
    EXPECT_TRUE(std::equal(f.data.begin(), f.data.end(), full.begin()));
}

}  // namespace
