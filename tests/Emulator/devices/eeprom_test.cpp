#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Emulator/devices/eeprom.h"
#include "tests/support/TestSupport.h"

namespace {

// Drives the chip as the board's port does: data in, clock, then the reset line (chip select
// inverted), in that order.
struct Port {
    eeprom_device& e;
    void write(int dataIn, int clock, int select) {
        eeprom_set_data_in(e, dataIn);
        eeprom_clock(e, clock);
        eeprom_set_reset_line(e, select ? 0 : 1);
    }
    void bit(int b) {
        write(b, 0, 1);
        write(b, 1, 1);
    }
    void bits(const std::string& s) {
        for (char c : s) bit(c == '1');
    }
    void deselect() { write(0, 0, 0); }
    // The 16 data bits that follow the leading dummy bit.
    uint16_t shiftOut() {
        uint16_t v = 0;
        for (int i = 0; i < 16; i++) {
            bit(0);
            v = uint16_t(v << 1 | eeprom_data_out(e));
        }
        return v;
    }
};

std::string bin(uint32_t v, int n) {
    std::string s;
    for (int i = n - 1; i >= 0; i--) s += (v >> i & 1) ? '1' : '0';
    return s;
}

class Eeprom : public ::testing::Test {
protected:
    void SetUp() override {
        eeprom_attach(e, &eeprom_board_config);
        port.write(0, 0, 1);
    }
    void writeCell(uint32_t address, uint16_t value) {
        port.bits("101" + bin(address, 6) + bin(value, 16));
        port.deselect();
        port.write(0, 0, 1);
    }
    eeprom_device e;
    Port port{e};
};

TEST_F(Eeprom, StartsLockedAndRefusesWrites) {
    EXPECT_EQ(e.locked, 1u);
    vytest::StdoutCapture out;
    writeCell(3, 0x1234);
    EXPECT_EQ(out.take(), "EEPROM write 1234 to address 03\nError: EEPROM is locked\n");
    EXPECT_EQ(e.cells[3], 0xFFFF);
}

TEST_F(Eeprom, UnlockWriteReadWithDummyBitAndMultiRead) {
    vytest::StdoutCapture out;
    port.bits("100110000");  // unlock
    writeCell(3, 0xA5C3);
    writeCell(4, 0x0F0F);

    port.bits("110" + bin(3, 6));
    EXPECT_EQ(eeprom_data_out(e), 0) << "leading dummy 0 bit";
    EXPECT_EQ(port.shiftOut(), 0xA5C3);
    // The 17th clock moves on to the next cell; its first bit follows at once.
    EXPECT_EQ(port.shiftOut(), 0x0F0F);
    EXPECT_EQ(out.take(),
              "EEPROM unlock\n"
              "EEPROM write a5c3 to address 03\n"
              "EEPROM write 0f0f to address 04\n"
              "EEPROM read a5c3 from address 03\n"
              "EEPROM read 0f0f from address 04\n");
}

TEST_F(Eeprom, ReadOfFreshCellAndAddressWrap) {
    vytest::StdoutCapture out;
    port.bits("110000011");
    EXPECT_EQ(eeprom_data_out(e), 0);
    for (int i = 0; i < 16; i++) {
        port.bit(0);
        EXPECT_EQ(eeprom_data_out(e), 1) << i;
    }
    port.deselect();
    port.write(0, 0, 1);
    port.bits("0110" + bin(63, 6));  // a leading 0 before the start bit is skipped
    port.shiftOut();
    port.bit(0);
    EXPECT_EQ(out.take(),
              "EEPROM read ffff from address 03\n"
              "EEPROM read ffff from address 3f\n"
              "EEPROM read ffff from address 00\n");
}

TEST_F(Eeprom, LockAgainAndErase) {
    port.bits("100110000");
    writeCell(9, 0x1234);
    vytest::StdoutCapture out;
    port.bits("111" + bin(9, 6));  // erase stores 0
    port.deselect();
    port.write(0, 0, 1);
    EXPECT_EQ(e.cells[9], 0);
    port.bits("100001111");  // lock
    writeCell(9, 0x5555);
    EXPECT_EQ(out.take(),
              "EEPROM erase address 09\n"
              "EEPROM lock\n"
              "EEPROM write 5555 to address 09\nError: EEPROM is locked\n");
    EXPECT_EQ(e.cells[9], 0);
}

TEST_F(Eeprom, ResetWithPendingBitsAndBusyCount) {
    port.bits("10");
    vytest::StdoutCapture out;
    port.deselect();
    EXPECT_EQ(out.take(), "EEPROM reset, buffer = 10\n");
    EXPECT_EQ(eeprom_data_out(e), 0) << "busy once after reset";
    EXPECT_EQ(eeprom_data_out(e), 1);

    // Raising the reset line again with nothing pending prints nothing; clocks while it is
    // raised are ignored.
    vytest::StdoutCapture quiet;
    port.deselect();
    eeprom_set_data_in(e, 1);
    eeprom_clock(e, 1);
    EXPECT_EQ(e.serial_count, 0u);
    EXPECT_EQ(quiet.take(), "");

    // A read in progress ends at reset.
    port.write(0, 0, 1);
    port.bits("110000000");
    ASSERT_EQ(e.reading, 1u);
    port.deselect();
    EXPECT_EQ(e.reading, 0u);
}

TEST_F(Eeprom, ClockEdges) {
    struct Case {
        int previous, level;
        bool clocks;
    } cases[] = {{0, 1, true}, {1, 1, false}, {2, 1, false}, {1, 3, true}, {3, 3, true}, {1, 0, false}};
    for (const Case& c : cases) {
        eeprom_attach(e, &eeprom_board_config);
        eeprom_set_reset_line(e, 0);
        eeprom_set_data_in(e, 1);
        e.serial_count = 0;
        e.last_clock = uint32_t(c.previous);
        eeprom_clock(e, c.level);
        EXPECT_EQ(e.serial_count, c.clocks ? 1u : 0u) << c.previous << "->" << c.level;
        EXPECT_EQ(e.last_clock, uint32_t(c.level));
    }
}

TEST_F(Eeprom, SerialBufferOverflow) {
    port.bits(std::string(39, '0'));
    EXPECT_EQ(e.serial_count, 39u);
    vytest::StdoutCapture out;
    port.bit(1);
    EXPECT_EQ(out.take(), "error: EEPROM serial buffer overflow\n");
    EXPECT_EQ(e.serial_count, 39u);
    EXPECT_EQ(std::strlen(e.serial_buffer), 39u);
}

TEST_F(Eeprom, StateStreamRoundTrip) {
    port.bits("100110000");
    writeCell(5, 0xBEEF);
    port.bits("110" + bin(5, 6));
    port.bit(0);
    port.bit(0);
    port.deselect();
    port.write(1, 0, 1);
    port.bits("1101");  // pending bits travel in the stream

    uint8_t buf[100];
    std::memset(buf, 0xEE, sizeof buf);
    StateWriter cur(buf, sizeof buf);
    eeprom_save_state(e, cur);
    ASSERT_EQ(cur.offset(), 92u);
    auto word = [&](int off) { return uint32_t(buf[off] | buf[off + 1] << 8 | buf[off + 2] << 16 | buf[off + 3] << 24); };
    EXPECT_EQ(word(16), 5u) << "read address";
    EXPECT_EQ(word(24), 1u) << "data in";
    EXPECT_EQ(word(28), 0u) << "reset line";
    EXPECT_EQ(word(32), 1u) << "last clock";
    EXPECT_EQ(word(36), 0u) << "reading";
    EXPECT_EQ(word(40), 0u) << "locked";
    EXPECT_EQ(word(44), 1u) << "busy count";
    EXPECT_EQ(buf[48], 6);
    EXPECT_EQ(buf[49], 16);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf + 50)), "1101");
    EXPECT_EQ(buf[90], 0xEE);
    EXPECT_EQ(buf[91], 0xEE);

    eeprom_device g;
    eeprom_attach(g, &eeprom_board_config);
    StateReader shortIn(buf, 91);
    EXPECT_FALSE(eeprom_load_state(g, shortIn));
    StateReader in(buf, sizeof buf);
    ASSERT_TRUE(eeprom_load_state(g, in));
    EXPECT_EQ(in.offset(), 92u);
    EXPECT_EQ(g.address_bits, 6);
    EXPECT_EQ(g.data_bits, 16);
    uint8_t again[92];
    std::memset(again, 0xEE, sizeof again);
    StateWriter cur2(again, sizeof again);
    eeprom_save_state(g, cur2);
    EXPECT_EQ(0, std::memcmp(again, buf, 92));
    EXPECT_EQ(g.cells[5], 0xFFFF) << "cells are not in the stream";
}

// The serial length is not in the stream: a load empties the buffer as a chip select does, so
// the loading chip's own pending bits never decide where the next command's bits land.
TEST_F(Eeprom, StateLoadEmptiesTheSerialBuffer) {
    vytest::StdoutCapture quiet;
    port.bits("100110000");  // unlock
    writeCell(7, 0x5A5A);
    uint8_t buf[92];
    StateWriter cur(buf, sizeof buf);
    eeprom_save_state(e, cur);  // nothing pending

    port.bits("0000000000");  // ten stray bits pending in the loading chip
    ASSERT_EQ(e.serial_count, 10u);
    StateReader in(buf, sizeof buf);
    ASSERT_TRUE(eeprom_load_state(e, in));
    EXPECT_EQ(e.serial_count, 0u);
    port.bits("110" + bin(7, 6));
    ASSERT_EQ(e.reading, 1u) << "the read command after the load is recognised";
    EXPECT_EQ(port.shiftOut(), 0x5A5A);
}

}  // namespace
