#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Emulator/devices/ds2404.h"
#include "tests/support/TestSupport.h"

namespace {

void command(ds2404_device& d, std::vector<uint8_t> bytes) {
    ds2404_reset(d);
    for (uint8_t b : bytes) ds2404_write(d, b);
}

TEST(Ds2404, ReadMemoryAdvancesOnClock) {
    ds2404_device d;
    for (int i = 0; i < 512; i++) d.sram[i] = uint8_t(i ^ 0x5A);
    command(d, {0xCC, 0xF0, 0x10, 0x00});
    EXPECT_EQ(d.address, 0x0F);
    EXPECT_EQ(ds2404_read(d), 0x0F ^ 0x5A);
    EXPECT_EQ(ds2404_read(d), 0x0F ^ 0x5A) << "reads do not move the address";
    ds2404_clock(d);
    EXPECT_EQ(ds2404_read(d), 0x10 ^ 0x5A);

    // Counter bytes at 0x202-0x206, nothing at 0x200-0x201 and past 0x206.
    for (int i = 0; i < 5; i++) d.rtc[i] = uint8_t(0xC0 + i);
    command(d, {0xCC, 0xF0, 0xFF, 0x01});
    const uint8_t expect[] = {0xFF ^ 0x5A, 0, 0, 0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0};
    for (uint8_t e : expect) {
        ds2404_clock(d);
        EXPECT_EQ(ds2404_read(d), e) << std::hex << d.address;
    }
    ds2404_reset(d);
    EXPECT_EQ(ds2404_read(d), 0) << "outside a memory read";
}

TEST(Ds2404, ScratchpadWriteStopsAtOffset31) {
    ds2404_device d;
    command(d, {0xCC, 0x0F, 0x05, 0x00});
    for (int i = 0; i < 40; i++) ds2404_write(d, uint8_t(i + 1));
    for (int i = 0; i < 5; i++) EXPECT_EQ(d.ram[i], 0) << i;
    for (int i = 5; i < 32; i++) EXPECT_EQ(d.ram[i], i - 4) << i;
    EXPECT_EQ(d.offset, 32);
    // The target address keeps only its low five bits as the offset.
    command(d, {0xCC, 0x0F, 0x3E, 0x01, 0xAA, 0xBB, 0xCC});
    EXPECT_EQ(d.address, 0x13E);
    EXPECT_EQ(d.ram[30], 0xAA);
    EXPECT_EQ(d.ram[31], 0xBB);
}

TEST(Ds2404, CopyScratchpad) {
    struct Case {
        uint8_t ta1, ta2, endOffset;
        uint16_t firstSram;     // first memory byte written, or 0xFFFF
        int sramCount;
        int firstRtc, rtcCount; // counter bytes written and the scratchpad index of the first
        int rtcFrom;
    } cases[] = {
        {0x02, 0x02, 0x03, 0xFFFF, 0, 0, 4, 0},     // counter bytes 0-3
        {0x00, 0x02, 0x03, 0xFFFF, 0, 0, 2, 2},     // 0x200 and 0x201 go nowhere
        {0xF0, 0x01, 0x20, 0x1F0, 16, 0, 5, 18},    // memory, then the counter
        {0x00, 0x00, 0xFF, 0x000, 32, 0, 0, 0},     // only the 32 scratchpad bytes exist
    };
    for (const Case& c : cases) {
        ds2404_device d;
        for (int i = 0; i < 32; i++) d.ram[i] = uint8_t(0x80 + i);
        std::memset(d.sram, 0x11, sizeof d.sram);
        command(d, {0xCC, 0x55, c.ta1, c.ta2, c.endOffset});
        int written = 0;
        for (int a = 0; a < 512; a++) {
            bool inRange = c.firstSram != 0xFFFF && a >= c.firstSram && a < c.firstSram + c.sramCount;
            EXPECT_EQ(d.sram[a], inRange ? 0x80 + (a - c.firstSram) : 0x11) << std::hex << a;
            written += inRange;
        }
        for (int i = 0; i < 5; i++) {
            bool inRange = i >= c.firstRtc && i < c.firstRtc + c.rtcCount;
            EXPECT_EQ(d.rtc[i], inRange ? 0x80 + c.rtcFrom + i - c.firstRtc : 0) << i;
        }
        EXPECT_EQ(written, c.sramCount);
    }
}

TEST(Ds2404, UnknownCommandsPrintAndChangeNothing) {
    ds2404_device d;
    vytest::StdoutCapture out;
    command(d, {0xF0, 0x10, 0x00});
    EXPECT_EQ(d.state[0], uint32_t(DS2404_ROMCMD));
    EXPECT_EQ(d.state_ptr, 0u);
    ds2404_write(d, 0xCC);
    ds2404_write(d, 0x42);
    EXPECT_EQ(d.state[0], uint32_t(DS2404_MEMCMD));
    EXPECT_EQ(out.take(),
              "DS2404: Unknown ROM command F0\n"
              "DS2404: Unknown ROM command 10\n"
              "DS2404: Unknown ROM command 00\n"
              "DS2404: Unknown command 42\n");
}

TEST(Ds2404, StateStreamRoundTrip) {
    ds2404_device d;
    for (int i = 0; i < 512; i++) d.sram[i] = uint8_t(i * 3);
    command(d, {0xCC, 0x0F, 0x04, 0x00, 0x99});
    command(d, {0xCC, 0xF0, 0x34, 0x01});
    for (int i = 0; i < 5; i++) d.rtc[i] = uint8_t(0xA0 + i);

    uint8_t buf[610];
    std::memset(buf, 0xEE, sizeof buf);
    StateWriter cur(buf, sizeof buf);
    ds2404_save_state(d, cur);
    ASSERT_EQ(cur.offset(), 604u);
    EXPECT_EQ(buf[8], DS2404_ADDRESS1);
    EXPECT_EQ(buf[16], DS2404_INIT_COMMAND);
    EXPECT_EQ(buf[20], DS2404_READ_MEMORY);
    EXPECT_EQ(buf[40], 3) << "step";
    EXPECT_EQ(buf[44] | buf[45] << 8, 0x133) << "address";
    EXPECT_EQ(buf[46] | buf[47] << 8, 5) << "offset";
    EXPECT_EQ(buf[52], 0x34);
    EXPECT_EQ(buf[53], 0x01);
    EXPECT_EQ(buf[54 + 7], 21) << "memory";
    EXPECT_EQ(buf[566 + 4], 0x99) << "scratchpad";
    EXPECT_EQ(buf[598], 0xA0) << "counter";
    EXPECT_EQ(buf[603], 0xEE) << "padding is skipped, not written";

    ds2404_device g;
    StateReader shortIn(buf, 603);
    EXPECT_FALSE(ds2404_load_state(g, shortIn));
    StateReader in(buf, sizeof buf);
    ASSERT_TRUE(ds2404_load_state(g, in));
    EXPECT_EQ(in.offset(), 604u);
    uint8_t again[604];
    std::memset(again, 0xEE, sizeof again);
    StateWriter cur2(again, sizeof again);
    ds2404_save_state(g, cur2);
    EXPECT_EQ(0, std::memcmp(again, buf, 604));
    ds2404_clock(g);
    EXPECT_EQ(ds2404_read(g), uint8_t(0x134 * 3));

    // A foreign stream with a step index past the list is harmless.
    buf[40] = 200;
    StateReader foreign(buf, sizeof buf);
    ASSERT_TRUE(ds2404_load_state(g, foreign));
    ds2404_write(g, 0x12);
    ds2404_clock(g);
    EXPECT_EQ(ds2404_read(g), 0);
}

}  // namespace
