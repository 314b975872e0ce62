// The state-stream writer and reader, and the one convention every component's block follows
// with them: a short block is refused, the record is kept and the reader fails.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "Emulator/common/StateStream.h"
#include "Emulator/devices/ds2404.h"
#include "Emulator/devices/eeprom.h"
#include "Emulator/devices/flash.h"
#include "Emulator/i386/i386.h"
#include "Emulator/nec/nec.h"
#include "Emulator/sound/okim6295.h"
#include "Emulator/sound/ym3812.h"
#include "Emulator/sound/ymf271.h"
#include "Emulator/z80/z80.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(StateStream, WriterAndReaderAreLittleEndianAndStopAtTheirEnd) {
    uint8_t buf[8];
    std::memset(buf, 0xEE, sizeof buf);
    StateWriter w(buf, 7);
    w.u32(0x04030201);
    w.u16(0x0605);
    EXPECT_TRUE(w.ok());
    w.u16(0x0807);  // one byte too many: nothing of it is written
    EXPECT_FALSE(w.ok());
    w.u8(0x55);  // a failed writer stays failed
    EXPECT_EQ(w.offset(), 6u);
    const uint8_t written[8] = {1, 2, 3, 4, 5, 6, 0xEE, 0xEE};
    EXPECT_EQ(0, std::memcmp(buf, written, 8));

    StateReader r(buf, 7);
    EXPECT_EQ(r.u32(), 0x04030201u);
    EXPECT_EQ(r.u16(), 0x0605u);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.u16(), 0u);  // past the end: 0, and the reader fails
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.u8(), 0u);  // even though one byte remains, a failed reader reads nothing more
    EXPECT_EQ(r.offset(), 6u);

    StateReader empty(nullptr, 0);
    EXPECT_EQ(empty.u64(), 0u);
    EXPECT_FALSE(empty.ok());
}

TEST(StateStream, AlignmentSkipsBytesWithoutWritingThem) {
    uint8_t buf[12];
    std::memset(buf, 0xEE, sizeof buf);
    StateWriter w(buf, sizeof buf);
    w.u8(1);
    const size_t start = w.offset();
    w.u8(2);
    w.alignFrom(start);  // from offset 1: on to offset 5
    w.u16(0x0403);
    w.alignFrom(0);
    EXPECT_TRUE(w.ok());
    EXPECT_EQ(w.offset(), 8u);
    const uint8_t expect[8] = {1, 2, 0xEE, 0xEE, 0xEE, 3, 4, 0xEE};
    EXPECT_EQ(0, std::memcmp(buf, expect, 8));
    w.skip(5);  // past the end
    EXPECT_FALSE(w.ok());
}

// Every component block: a copy of its stream with its first (free) field changed, cut one byte
// short, is refused, and the record saves the stream it saved before.
TEST(StateStream, EveryLoadRefusesAShortBlockAndKeepsItsRecord) {
    vytest::StdoutCapture quiet;
    struct Case {
        const char* name;
        std::function<void(StateWriter&)> save;
        std::function<bool(StateReader&)> load;
    };
    nec_state nec;
    nec_init(&nec);
    nec_reset(&nec);
    z80_state z80;
    z80_init(&z80);
    auto i386 = std::make_unique<i386_state>();
    std::memset(static_cast<void*>(i386.get()), 0, sizeof(i386_state));
    i386->eip = 0x1234;
    _ym3812_state ym;
    ym3812_init(&ym, 3579545, 44100);
    _okim6295_state oki;
    okim6295_init(&oki, 1000000);
    std::vector<uint8_t> pcm(1 << 16);
    auto ymf = std::make_unique<ymf271_state>();
    ymf271_init(ymf.get(), {nullptr, nullptr, nullptr}, pcm.data(), pcm.size(), 16934400);
    ds2404_device ds;
    eeprom_device eeprom;
    eeprom_attach(eeprom, &eeprom_board_config);
    flash_device flash;
    flash_create(flash);

    const Case cases[] = {
        {"nec", [&](StateWriter& w) { nec_save_state(&nec, w); }, [&](StateReader& r) { return nec_load_state(&nec, r); }},
        {"z80", [&](StateWriter& w) { z80_save_state(&z80, w); }, [&](StateReader& r) { return z80_load_state(&z80, r); }},
        {"i386", [&](StateWriter& w) { i386_save_state(i386.get(), w); },
         [&](StateReader& r) { return i386_load_state(i386.get(), r); }},
        {"ym3812", [&](StateWriter& w) { ym3812_save_state(&ym, w); }, [&](StateReader& r) { return ym3812_load_state(&ym, r); }},
        {"okim6295", [&](StateWriter& w) { okim6295_save_state(&oki, w); },
         [&](StateReader& r) { return okim6295_load_state(&oki, r); }},
        {"ymf271", [&](StateWriter& w) { ymf271_save_state(ymf.get(), w); },
         [&](StateReader& r) { return ymf271_load_state(ymf.get(), r); }},
        {"ds2404", [&](StateWriter& w) { ds2404_save_state(ds, w); }, [&](StateReader& r) { return ds2404_load_state(ds, r); }},
        {"eeprom", [&](StateWriter& w) { eeprom_save_state(eeprom, w); },
         [&](StateReader& r) { return eeprom_load_state(eeprom, r); }},
        {"flash", [&](StateWriter& w) { flash_save_state(flash, w); }, [&](StateReader& r) { return flash_load_state(flash, r); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> before(8192, 0);
        StateWriter w(before.data(), before.size());
        c.save(w);
        ASSERT_TRUE(w.ok());
        const size_t length = w.offset();

        std::vector<uint8_t> other = before;
        other[0] ^= 0x5A;
        StateReader shortIn(other.data(), length - 1);
        EXPECT_FALSE(c.load(shortIn));
        EXPECT_FALSE(shortIn.ok());

        std::vector<uint8_t> after(8192, 0);
        StateWriter again(after.data(), after.size());
        c.save(again);
        EXPECT_EQ(again.offset(), length);
        EXPECT_TRUE(before == after) << "the record changed";

        // A writer too short for the block fails too.
        std::vector<uint8_t> small(length - 1);
        StateWriter cut(small.data(), small.size());
        c.save(cut);
        EXPECT_FALSE(cut.ok());

        // The whole block is taken.
        StateReader whole(other.data(), length);
        EXPECT_TRUE(c.load(whole));
        EXPECT_EQ(whole.offset(), length);
    }
    ymf271_end(ymf.get());
    ym3812_end(&ym);
}

}  // namespace
