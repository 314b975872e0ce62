/*
 * Drives the YMF271 emulation through its public port, update, timer and state functions, and
 * checks the results both in the chip state and in the rendered stereo samples. A fixture owns one
 * heap-allocated chip, a 4 KiB sample memory and static logs that the interrupt and
 * external-memory callbacks append to. SetUp clears these logs and re-initialises the chip, and
 * tests call init again when they need a fresh chip within one test. Register writes go as an
 * address byte on an even port followed by a data byte on the next port. Pitch checks scan the
 * rendered samples with a windowed single-frequency DFT.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "Emulator/sound/ymf271.h"
#include "tests/support/TestSupport.h"

namespace {

// Clock handed to ymf271_init; the timer tests derive their expected periods from it, e.g. timer A
// lasts (1024 - A) x 384 / kClock seconds.
constexpr uint32_t kClock = 16934400;

// Records each state the chip passes to its interrupt callback, in call order; the function-local
// static vector outlives each fixture, so SetUp clears it.
struct IrqLog {
    static std::vector<int>& calls() {
        static std::vector<int> v;
        return v;
    }
    static void irq(int state) { calls().push_back(state); }
};

// External-memory callbacks: every read logs its address and returns the low byte of address x 5,
// so a test can tell which address was fetched (address 3 returns 15); every write logs its
// address and data.
struct ExtLog {
    static std::vector<uint32_t>& reads() {
        static std::vector<uint32_t> v;
        return v;
    }
    static std::vector<std::pair<uint32_t, uint8_t>>& writes() {
        static std::vector<std::pair<uint32_t, uint8_t>> v;
        return v;
    }
    static uint8_t read(uint32_t a) {
        reads().push_back(a);
        return uint8_t(a * 5);
    }
    static void write(uint32_t a, uint8_t d) { writes().push_back({a, d}); }
};

class Ymf271 : public ::testing::Test {
protected:
    // Each test starts from 4 KiB of zeroed sample memory and empty logs, with only the interrupt
    // callback set.
    void SetUp() override {
        IrqLog::calls().clear();
        ExtLog::reads().clear();
        ExtLog::writes().clear();
        mem.assign(0x1000, 0);
        init({nullptr, nullptr, IrqLog::irq});
    }
    // Anything printed during teardown is captured so it stays out of the test log.
    void TearDown() override {
        vytest::StdoutCapture quiet;
        ymf271_end(chip.get());
    }
    // Init followed by reset; init prints the timer callback lines (see
    // InitNamesTimerRoutinesWithFixedNumbers), which are captured here.
    void init(const ymf271_callbacks& cb) {
        vytest::StdoutCapture quiet;
        ymf271_init(chip.get(), cb, mem.data(), mem.size(), kClock);
        ymf271_reset(chip.get());
    }

    // Bank n uses port 2n for the register address and 2n+1 for the data; the bank picks the
    // operator, so a per-slot register lands in slot = group + 12 x bank.
    void fm(int bank, uint8_t address, uint8_t data) {
        ymf271_write(chip.get(), 2 * bank, address);
        ymf271_write(chip.get(), 2 * bank + 1, data);
    }
    // PCM registers sit on ports 8 and 9; the address byte's high nibble picks the register type
    // and the low nibble the register group.
    void pcm(uint8_t address, uint8_t data) {
        ymf271_write(chip.get(), 8, address);
        ymf271_write(chip.get(), 9, data);
    }
    // Ports 0xC and 0xD carry the group sync registers (address = group nibble) and, from 0x10 up,
    // the timer and external-memory registers.
    void timer(uint8_t address, uint8_t data) {
        ymf271_write(chip.get(), 0xC, address);
        ymf271_write(chip.get(), 0xD, data);
    }
    // Direct access to one of the 48 slots, so tests can read or preset fields behind the register
    // interface.
    ymf271_slot& slot(int n) { return chip->slots[n]; }

    // A PCM voice on slot g + 12 * op of group g (sync 3). Its sample registers are those of
    // register group 4 * g ... the chip addresses PCM slot 4 * r for register group r, so the
    // caller names the register group reg that reaches this slot.
    void pcmVoice(int group, int op, int regGroup, uint32_t start, uint32_t end, uint32_t loop, bool twelveBit,
                  uint16_t fns, uint8_t block) {
        ASSERT_EQ(4 * regGroup, group + 12 * op);
        // Group index to address nibble; nibbles 3, 7, 11 and 15 are skipped because they select
        // no group.
        static const int nibble[12] = {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14};
        uint8_t r = uint8_t(nibble[regGroup]);
        // Writes sync 3 into the group's sync register through the timer port, at the group's
        // nibble.
        timer(uint8_t(nibble[group]), 3);
        for (int i = 0; i < 3; i++) {
            // Start, end and loop are 24-bit values written a byte at a time: register types 0-2,
            // 3-5 and 6-8 take bits 0-7, 8-15 and 16-23 of each.
            pcm(uint8_t(r | i << 4), uint8_t(start >> (8 * i)));
            pcm(uint8_t(r | (3 + i) << 4), uint8_t(end >> (8 * i)));
            pcm(uint8_t(r | (6 + i) << 4), uint8_t(loop >> (8 * i)));
        }
        // In register type 9, data 4 selects 12-bit samples and 0 selects 8-bit; the 12-bit case
        // of PcmEndAndLoop depends on this.
        pcm(uint8_t(r | 0x90), twelveBit ? 4 : 0);
        uint8_t a = uint8_t(nibble[group]);
        fm(op, 0xB0 | a, 7);  // waveform 7: PCM
        fm(op, 0x30 | a, 1);  // multiple 1
        // Pitch is the F-number low byte, then the block in the high nibble and the upper F-number
        // bits in the low nibble of register 0xA0; fns 0 with block 0 steps 0x10000, one sample
        // per output frame.
        fm(op, 0x90 | a, uint8_t(fns));
        fm(op, 0xA0 | a, uint8_t(block << 4 | (fns >> 8)));
        fm(op, 0x00 | a, 1);  // key on
        // Presetting the envelope at its top skips the attack, so the first rendered frame already
        // carries the full sample value that the exact-output tests compare against.
        slot(group + 12 * op).volume = 0xFF0000;  // full envelope from the first sample
    }

    // Renders the given number of stereo frames, interleaved left then right, so out[2i] and
    // out[2i+1] hold frame i.
    std::vector<int16_t> render(int frames) {
        std::vector<int16_t> out(2 * frames);
        ymf271_update(chip.get(), frames, out.data());
        return out;
    }

    std::unique_ptr<ymf271_state> chip = std::make_unique<ymf271_state>();
    std::vector<uint8_t> mem;
};

// Frequency of the strongest component between lo and hi Hz of one channel (Hann window).
double peakFrequency(const std::vector<int16_t>& stereo, int channel, double lo, double hi) {
    // Takes the samples of one channel, scaled by a Hann window so leakage from the block edges
    // does not hide the peak.
    size_t n = stereo.size() / 2;
    std::vector<double> x(n);
    for (size_t i = 0; i < n; i++)
        x[i] = stereo[2 * i + channel] * (0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(n - 1)));
    double best = 0, bestF = 0;
    // Brute-force scan in 1 Hz steps assuming a 44100 Hz output rate, one DFT bin per f; the
    // strict > keeps the lowest f on ties and returns 0 for silence.
    for (double f = lo; f <= hi; f += 1.0) {
        double w = 2 * M_PI * f / 44100.0, re = 0, im = 0;
        for (size_t i = 0; i < n; i++) {
            re += x[i] * std::cos(w * double(i));
            im += x[i] * std::sin(w * double(i));
        }
        double m = re * re + im * im;
        if (m > best) {
            best = m;
            bestF = f;
        }
    }
    return bestF;
}

// Checks which slots of group 7 a key-on through each bank reaches under each sync mode; e.g. sync
// 1, bank 1 keys operators 1 and 3, i.e. slots 7 + 12 = 19 and 7 + 36 = 43.
TEST_F(Ymf271, KeyOnRoutingPerSyncMode) {
    struct Case {
        int sync, bank;
        std::set<int> ops;
    } cases[] = {
        {0, 0, {0, 1, 2, 3}}, {0, 1, {1}}, {0, 3, {3}},    {1, 0, {0, 2}}, {1, 1, {1, 3}},
        {1, 2, {2}},          {2, 0, {0, 1, 2}}, {2, 3, {3}}, {3, 0, {0}}, {3, 2, {2}},
    };
    for (const Case& c : cases) {
        // Re-initialising per case clears the previous case's key-ons.
        init({nullptr, nullptr, IrqLog::irq});
        const int group = 7;  // address nibble 9
        timer(0x09, uint8_t(c.sync));
        ASSERT_EQ(chip->groups[group].sync, c.sync);
        fm(c.bank, 0x09, 0x01);
        for (int n = 0; n < 48; n++) {
            bool expect = n % 12 == group && c.ops.count(n / 12);
            EXPECT_EQ(slot(n).active, expect ? 1 : 0) << "sync " << c.sync << " bank " << c.bank << " slot " << n;
        }
    }
}

// All four operators get the same audible settings and output on every channel, so a key-on
// through a bank is heard only if that bank starts a voice in the sync mode; 500 sits well above
// silence.
TEST_F(Ymf271, FirstSlotOfAVoiceDecidesWhetherItRenders) {
    struct Case {
        int sync, bank;
        bool sounds;
    } cases[] = {
        {0, 0, true}, {0, 1, false},  // 4-operator voice: slot 1 only
        {1, 0, true}, {1, 1, true}, {1, 2, false},  // pairs start at slots 1 and 2
        {2, 0, true}, {2, 1, false},  // 3-operator voice: slot 1
    };
    for (const Case& c : cases) {
        init({nullptr, nullptr, IrqLog::irq});
        timer(0x00, uint8_t(c.sync));
        for (int op = 0; op < 4; op++) {
            fm(op, 0x50, 0x1F);
            fm(op, 0x90, 0x1D);
            fm(op, 0xA0, 0x45);
            fm(op, 0xC0, 15);  // every slot outputs
        }
        fm(c.bank, 0x00, 0x01);
        int16_t peak = 0;
        // Largest absolute sample over both channels of 400 frames.
        for (int16_t v : render(400)) peak = std::max<int16_t>(peak, int16_t(std::abs(v)));
        EXPECT_EQ(peak > 500, c.sounds) << "sync " << c.sync << " bank " << c.bank << " peak " << peak;
    }
}

TEST_F(Ymf271, GroupMapAndGroupWideRegisterTypes) {
    // Every register type written through bank 0 in sync 0: the group-wide types reach all four
    // slots, the others only slot g + 12 * bank.
    const std::set<int> groupWide = {0, 9, 10, 12, 13, 14};
    // Register type 15 reaches no slot; every other type changes either all four operators of
    // group 11 or only slot 11, since bank 0 is operator 0.
    for (int type = 0; type < 16; type++) {
        init({nullptr, nullptr, IrqLog::irq});
        std::vector<ymf271_slot> before(chip->slots, chip->slots + 48);
        fm(0, uint8_t(type << 4 | 0xE), 0xFF);  // nibble 14: group 11
        for (int n = 0; n < 48; n++) {
            // Compares the whole slot as bytes, so any field the write touches counts as a change.
            bool changed = std::memcmp(&before[n], &slot(n), sizeof(ymf271_slot)) != 0;
            bool expect = type < 15 && n % 12 == 11 && (n == 11 || groupWide.count(type));
            EXPECT_EQ(changed, expect) << "type " << type << " slot " << n;
        }
    }

    // Nibbles 3, 7, 11 and 15 select no group in any bank.
    init({nullptr, nullptr, IrqLog::irq});
    // Total level 0x7F and a key-on written at each dead nibble through every bank must leave all
    // 48 slots byte-identical.
    std::vector<ymf271_slot> before(chip->slots, chip->slots + 48);
    for (int bank = 0; bank < 4; bank++)
        for (uint8_t nib : {3, 7, 11, 15}) {
            fm(bank, uint8_t(0x40 | nib), 0x7F);
            fm(bank, nib, 0x01);
        }
    EXPECT_EQ(0, std::memcmp(before.data(), chip->slots, sizeof chip->slots));

    // slot = group + 12 * operator for a per-slot register.
    const int nibbleGroup[16] = {0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1};
    // Each bank and nibble writes a distinct tl, bank x 16 + nib, so a misrouted write shows as a
    // wrong value; e.g. bank 2, nibble 9 (group 7) must land in slot 31 as 41.
    for (int bank = 0; bank < 4; bank++) {
        for (int nib = 0; nib < 16; nib++) {
            if (nibbleGroup[nib] >= 0) fm(bank, uint8_t(0x40 | nib), uint8_t(bank * 16 + nib));
        }
    }
    for (int bank = 0; bank < 4; bank++) {
        for (int nib = 0; nib < 16; nib++) {
            if (nibbleGroup[nib] < 0) continue;
            EXPECT_EQ(slot(nibbleGroup[nib] + 12 * bank).tl, bank * 16 + nib);
        }
    }
}

TEST_F(Ymf271, PcmRegisters) {
    // Register group r addresses slot 4 * r.
    pcm(0x05, 0x12);  // start bits 0-7, group 4
    // Nibble 5 is register group 4, hence slot 16; types 0-2 fill the start address from the low
    // byte up, giving 0x563412.
    pcm(0x15, 0x34);
    pcm(0x25, 0x56);
    pcm(0x45, 0x9A);  // end bits 8-15
    pcm(0x85, 0x0B);  // loop bits 16-23
    pcm(0x95, 0xFF);
    const ymf271_slot& s = slot(16);
    EXPECT_EQ(s.startaddr, 0x563412u);
    EXPECT_EQ(s.endaddr, 0x009A00u);
    EXPECT_EQ(s.loopaddr, 0x0B0000u);
    // Data 0xFF in type 9 decodes to fs 3, 12-bit samples, srcnote 3 and srcb 7; data 0 switches
    // back to 8-bit.
    EXPECT_EQ(s.fs, 3);
    EXPECT_EQ(s.bits, 12);
    EXPECT_EQ(s.srcnote, 3);
    EXPECT_EQ(s.srcb, 7);
    pcm(0x95, 0x00);
    EXPECT_EQ(s.bits, 8);

    // Writes to the dead nibbles of every type, and to type 0xA, must change no slot.
    std::vector<ymf271_slot> before(chip->slots, chip->slots + 48);
    for (int type = 0; type < 16; type++)
        for (uint8_t nib : {3, 7, 11, 15}) pcm(uint8_t(type << 4 | nib), 0xFF);
    pcm(0xA0, 0xFF);  // past the last register
    EXPECT_EQ(0, std::memcmp(before.data(), chip->slots, sizeof chip->slots));
}

// Register 0x10 sets timer A's low byte, 0x11 its top two bits and 0x12 timer B; register 0x13
// loads the counters (bits 0 and 1), sets the enable seen as 0x04 and clears status (0x10 for A,
// 0x30 for both).
TEST_F(Ymf271, TimerRegisters) {
    timer(0x10, 0xA5);
    timer(0x11, 0x02);
    EXPECT_EQ(chip->timerA, 0x2A5u);
    timer(0x11, 0x04);  // bits above bit 1: ignored
    EXPECT_EQ(chip->timerA, 0x2A5u);
    timer(0x11, 0x03);
    EXPECT_EQ(chip->timerA, 0x0A5u) << "data 3 leaves bits 8-9 at 0";
    timer(0x11, 0x01);
    timer(0x12, 0x40);
    EXPECT_EQ(chip->timerA, 0x1A5u);
    EXPECT_EQ(chip->timerB, 0x40u);

    // A quarter second is longer than either timer's period, so both status bits set while enable
    // is still 0 and no callback runs.
    ymf271_advance_timers(chip.get(), 0.25);  // both overflow at once; no interrupt enabled
    EXPECT_EQ(chip->status, 3);
    EXPECT_TRUE(IrqLog::calls().empty());

    // Bit 0 copies timerA into the running value timerAVal; timer B stays untouched until bit 1 is
    // written.
    timer(0x13, 0x01);
    EXPECT_EQ(chip->timerAVal, 0x1A5u);
    EXPECT_EQ(chip->timerBVal, 0u);
    timer(0x13, 0x02 | 0x04);
    EXPECT_EQ(chip->timerBVal, 0x40u);
    EXPECT_EQ(chip->enable, 0x04);
    timer(0x13, 0x00);
    EXPECT_EQ(chip->enable, 0x04) << "enables are never cleared";

    // Clearing both status bits logs two calls with state 0, and each timer then has its full
    // period left, e.g. A: (1024 - 0x1A5) x 384 / 16934400, about 13.67 ms.
    timer(0x13, 0x30);
    EXPECT_EQ(chip->status, 0);
    EXPECT_EQ(IrqLog::calls(), std::vector<int>({0, 0}));
    EXPECT_NEAR(chip->timA.period - chip->timA.elapsed, (1024.0 - 0x1A5) * 384 / kClock, 1e-12);
    EXPECT_NEAR(chip->timB.period - chip->timB.elapsed, (256.0 - 0x40) * 6144 / kClock, 1e-12);
    IrqLog::calls().clear();

    // Timer A (enabled) reaches its end after ceil(period / slice) slices of the board.
    const double slice = 1.0 / 13824;
    // A slice of 1 / 13824 s is 1225 clocks, so timer A's 603 x 384 = 231552 clocks take 189.02
    // slices, i.e. overflow on slice 190.
    int slices = 0;
    while (!(chip->status & 1) && slices < 1000) {
        ymf271_advance_timers(chip.get(), slice);
        slices++;
    }
    EXPECT_EQ(slices, int(std::ceil((1024.0 - 0x1A5) * 384 / kClock / slice)));
    EXPECT_EQ(chip->irqstate, 1u);
    EXPECT_EQ(IrqLog::calls(), std::vector<int>({1}));
    // Not re-armed: every later slice overflows again until the program resets the timer.
    ymf271_advance_timers(chip.get(), slice);
    ymf271_advance_timers(chip.get(), slice);
    EXPECT_EQ(IrqLog::calls(), std::vector<int>({1, 1, 1}));
    // 0x10 clears timer A's status and drops the interrupt line; the next slice then sets no
    // status bit.
    timer(0x13, 0x10);
    EXPECT_EQ(chip->irqstate, 0u);
    EXPECT_EQ(chip->status & 1, 0);
    ymf271_advance_timers(chip.get(), slice);
    EXPECT_EQ(chip->status & 1, 0);

    // Timer B overflows without its interrupt enabled: status only.
    IrqLog::calls().clear();
    // One second overflows both timers again; the single interrupt call matches timer A's enabled
    // overflow above, and port 0 reads back the status byte.
    ymf271_advance_timers(chip.get(), 1.0);
    EXPECT_EQ(chip->status, 3);
    EXPECT_EQ(chip->irqstate, 1u);
    EXPECT_EQ(IrqLog::calls(), std::vector<int>({1}));
    EXPECT_EQ(ymf271_read(chip.get(), 0), 3);
}

// The external-memory address is set through registers 0x14 (low), 0x15 (middle) and 0x16 (top,
// bit 7 choosing read mode); without callbacks, reads come from the memory image given to init.
TEST_F(Ymf271, ExternalMemoryPort) {
    for (size_t i = 0; i < mem.size(); i++) mem[i] = uint8_t(i * 3 + 1);
    timer(0x14, 0x10);
    timer(0x15, 0x02);
    timer(0x16, 0x80);  // read mode: the address stays
    EXPECT_EQ(chip->ext_address, 0x210u);
    // Each read on port 2 returns the byte at the address and then advances the address by one.
    EXPECT_EQ(ymf271_read(chip.get(), 2), mem[0x210]);
    EXPECT_EQ(ymf271_read(chip.get(), 2), mem[0x211]);
    EXPECT_EQ(ymf271_read(chip.get(), 2), mem[0x212]);
    // Port 1 reads as 0 here.
    EXPECT_EQ(ymf271_read(chip.get(), 1), 0);

    // Past the end of the memory image reads 0.
    timer(0x14, 0xFF);
    timer(0x15, 0x0F);
    timer(0x16, 0x80);
    EXPECT_EQ(ymf271_read(chip.get(), 2), mem[0xFFF]);
    EXPECT_EQ(ymf271_read(chip.get(), 2), 0);
    // 0xFF in all three registers gives 0x7FFFFF, because bit 7 of the top byte is the mode bit;
    // that address is past the image and reads 0, and the advance then wraps to 0.
    timer(0x14, 0xFF);
    timer(0x15, 0xFF);
    timer(0x16, 0xFF);
    EXPECT_EQ(ymf271_read(chip.get(), 2), 0);
    EXPECT_EQ(chip->ext_address, 0u) << "wraps at 0x800000";

    // With callbacks: write mode advances once on 0x16, then each data write.
    init({ExtLog::read, ExtLog::write, IrqLog::irq});
    timer(0x14, 0xFF);
    timer(0x15, 0xFF);
    // Bit 7 clear selects write mode, which steps 0x7FFFFF to 0 at once; each data byte on 0x17
    // goes to the write callback at the current address, and the address then advances.
    timer(0x16, 0x7F);
    EXPECT_EQ(chip->ext_address, 0x000000u);
    timer(0x17, 0xAB);
    timer(0x17, 0xCD);
    EXPECT_EQ(ExtLog::writes(), (std::vector<std::pair<uint32_t, uint8_t>>{{0, 0xAB}, {1, 0xCD}}));
    // Writing 0x16 again replaces only the top byte, so the read address stays at 2 from the two
    // writes; the read callback returns 2 x 5 and then 3 x 5.
    timer(0x16, 0x80);
    EXPECT_EQ(ymf271_read(chip.get(), 2), uint8_t(0x2 * 5));
    EXPECT_EQ(ymf271_read(chip.get(), 2), uint8_t(0x3 * 5));
    EXPECT_EQ(ExtLog::reads(), (std::vector<uint32_t>{2, 3}));
}

// Each sample comes out on both channels as its 16-bit value shifted right by 2. End and loop are
// offsets from the start: end 3 plays four samples, then playback restarts at the loop offset. An
// 8-bit byte is the signed high byte (0x80 gives -0x8000 >> 2 = -0x2000). 12-bit data packs two
// samples in three bytes, so 0x12 0x34 0x56 gives 0x1230 and 0x5640.
TEST_F(Ymf271, PcmEndAndLoop) {
    struct Case {
        bool twelveBit;
        std::vector<uint8_t> bytes;
        uint32_t end, loop;
        std::vector<int> expect;  // output samples (value >> 2)
    } cases[] = {
        {false, {0x10, 0x20, 0x30, 0x40}, 3, 1, {0x400, 0x800, 0xC00, 0x1000, 0x800, 0xC00, 0x1000, 0x800}},
        {false, {0x80, 0xFF, 0x7F}, 2, 0, {-0x2000, -0x40, 0x1FC0, -0x2000}},
        {true, {0x12, 0x34, 0x56, 0x9A, 0xBC, 0xDE}, 3, 2,
         {0x1230 >> 2, 0x5640 >> 2, int16_t(0x9AB0) >> 2, int16_t(0xDEC0) >> 2, int16_t(0x9AB0) >> 2}},
    };
    for (const Case& c : cases) {
        init({nullptr, nullptr, IrqLog::irq});
        std::fill(mem.begin(), mem.end(), 0);
        std::copy(c.bytes.begin(), c.bytes.end(), mem.begin() + 0x100);
        pcmVoice(0, 0, 0, 0x100, c.end, c.loop, c.twelveBit, 0, 0);
        std::vector<int16_t> out = render(int(c.expect.size()));
        // With fns 0 and block 0 the slot steps exactly one sample (0x10000) per frame, which lets
        // the expected list index samples directly.
        EXPECT_EQ(slot(0).step, 0x10000);
        for (size_t i = 0; i < c.expect.size(); i++) {
            EXPECT_EQ(out[2 * i], c.expect[i]) << i;
            EXPECT_EQ(out[2 * i + 1], c.expect[i]) << i;
        }
    }
}

// The memory is 0x1000 bytes, so starting at 0xFFE leaves two readable 8-bit samples; frame 5
// (out[10], left) lies past the end and must be 0 in both sample widths.
TEST_F(Ymf271, PcmPastTheMemoryReadsZero) {
    std::fill(mem.begin(), mem.end(), 0x40);
    for (bool twelve : {false, true}) {
        init({nullptr, nullptr, IrqLog::irq});
        pcmVoice(0, 0, 0, 0xFFE, 0xFFFFFF, 0, twelve, 0, 0);
        std::vector<int16_t> out = render(6);
        EXPECT_NE(out[0], 0);
        EXPECT_EQ(out[10], 0);
    }
    // A start address far past the end.
    init({nullptr, nullptr, IrqLog::irq});
    // With start 0xFFFFFF and the highest F-number and block, every fetch falls outside the image
    // and the whole output stays 0.
    pcmVoice(0, 0, 0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, true, 0x7FF, 7);
    std::vector<int16_t> out = render(2000);
    for (int16_t v : out) ASSERT_EQ(v, 0);
}

// Voices add up, and the sum is shifted right by 2 and clamped to 16 bits: one 0x7F byte gives
// 0x7F00 >> 2 = 0x1FC0; seven 0x80 bytes give 7 x -0x8000 = -0x38000, shifted to -0xE000 and
// clamped to -32768.
TEST_F(Ymf271, AccumulatorIsShiftedAndClamped) {
    struct Case {
        int voices;
        uint8_t lastByte, otherBytes;
        int expect;
    } cases[] = {
        {1, 0x7F, 0, 0x1FC0},
        {7, 0x06, 0x7F, 32767},  // 6 x 0x7F00 + 0x0600 = 0x30000
        {7, 0x80, 0x80, -32768},
    };
    // The seven PCM-addressable slots of groups 0 and 4 (slot = 4 x register group).
    const int voice[7][3] = {{0, 0, 0}, {0, 1, 3}, {0, 2, 6}, {0, 3, 9}, {4, 0, 1}, {4, 1, 4}, {4, 2, 7}};
    // Each triple is group, operator and register group, with 4 x register group = group + 12 x
    // operator; e.g. {4, 2, 7}: 4 + 24 = 28 = 4 x 7.
    for (const Case& c : cases) {
        init({nullptr, nullptr, IrqLog::irq});
        for (int v = 0; v < c.voices; v++) {
            mem[0x10 + v] = v == c.voices - 1 ? c.lastByte : c.otherBytes;
            // End and loop 0 hold each voice on its single byte, so every frame repeats the same
            // sum; out[0] and out[5] are the left of frame 0 and the right of frame 2.
            pcmVoice(voice[v][0], voice[v][1], voice[v][2], 0x10 + v, 0, 0, false, 0, 0);
        }
        std::vector<int16_t> out = render(3);
        EXPECT_EQ(out[0], c.expect) << c.voices;
        EXPECT_EQ(out[5], c.expect) << c.voices;
    }
}

TEST_F(Ymf271, FmToneAt440HzOnBothChannels) {
    for (int algorithm : {15, 0}) {
        init({nullptr, nullptr, IrqLog::irq});
        timer(0x00, 0);  // group 0, sync 0
        for (int op = 0; op < 4; op++) {
            fm(op, 0x30, 1);     // multiple 1
            fm(op, 0x50, 0x1F);  // fastest attack
            // Algorithm 0 chains 1 -> 3 -> 2 -> 4: mute the modulators to leave the carrier.
            fm(op, 0x40, algorithm == 0 && op < 3 ? 0x7F : 0);
        }
        // Only bank 0 gets algorithm, levels, pitch and key-on; in sync 0 a bank 0 key-on starts
        // all four operators, as KeyOnRoutingPerSyncMode checks.
        fm(0, 0xC0, uint8_t(algorithm));
        fm(0, 0xD0, 0x00);  // channel levels 0 and 1: full
        fm(0, 0x90, 0x1D);
        fm(0, 0xA0, 0x45);  // block 4, F-number 0x51D
        fm(0, 0x00, 0x01);
        // The first 500 frames are dropped so the measured block starts after the attack.
        render(500);
        std::vector<int16_t> out = render(4096);
        int16_t peak = 0;
        for (int16_t v : out) peak = std::max<int16_t>(peak, int16_t(std::abs(v)));
        EXPECT_GT(peak, 1000) << algorithm;
        EXPECT_NEAR(peakFrequency(out, 0, 200, 1500), 440.4, 2.0) << algorithm;
        EXPECT_NEAR(peakFrequency(out, 1, 200, 1500), 440.4, 2.0) << algorithm;
    }
}

TEST_F(Ymf271, PcmSineAtExpectedPitch) {
    // One 64-sample sine cycle of amplitude 100, stored as signed bytes at 0x200.
    for (int i = 0; i < 64; i++) mem[0x200 + i] = uint8_t(int8_t(std::lround(100 * std::sin(2 * M_PI * i / 64))));
    struct Case {
        uint16_t fns;
        uint8_t block;
        int64_t step;
        double hz;
    } cases[] = {
        // (0 x 2 | 0x1000) x 256 / 8: two samples per output sample.
        {0, 1, 0x20000, 44100.0 * 2 / 64},
        // 1.5 samples per output sample; the loop keeps only the fraction of the overshoot, so
        // a pass over the 64 samples takes 43 output samples.
        {0x400, 0, 0x18000, 44100.0 / 43},
    };
    for (const Case& c : cases) {
        init({nullptr, nullptr, IrqLog::irq});
        // Group 0, operator 2 is slot 24, reached through register group 6; end 63 with loop 0
        // replays the whole cycle.
        pcmVoice(0, 2, 6, 0x200, 63, 0, false, c.fns, c.block);
        std::vector<int16_t> out = render(4096);
        EXPECT_EQ(slot(24).step, c.step);
        EXPECT_NEAR(peakFrequency(out, 0, 200, 2000), c.hz, 1.5);
        EXPECT_NEAR(peakFrequency(out, 1, 200, 2000), c.hz, 1.5);
    }
}

// A waveform other than 7 on a PCM-mode slot renders nothing, and its message is printed only once
// over two render calls.
TEST_F(Ymf271, NonPcmWaveformInPcmSlotIsSilentAndReportedOnce) {
    pcmVoice(0, 0, 0, 0, 0xFF, 0, false, 0, 0);
    for (int i = 0; i < 0x100; i++) mem[i] = 0x40;
    fm(0, 0xB0, 0x03);  // waveform 3 on a PCM slot
    vytest::StdoutCapture out;
    std::vector<int16_t> a = render(100);
    std::vector<int16_t> b = render(100);
    EXPECT_EQ(out.take(), "Waveform 3 in update_pcm !!!\n");
    for (int16_t v : a) ASSERT_EQ(v, 0);
    for (int16_t v : b) ASSERT_EQ(v, 0);
}

// Each init prints the two timer callback numbers, and the callbacks point at the overflow
// handlers.
TEST_F(Ymf271, InitNamesTimerRoutinesWithFixedNumbers) {
    for (int i = 0; i < 2; i++) {
        vytest::StdoutCapture out;
        ymf271_init(chip.get(), {nullptr, nullptr, nullptr}, mem.data(), mem.size(), kClock);
        EXPECT_EQ(out.take(), "chip->timA.callBack: 1\nchip->timB.callBack: 2\n");
    }
    EXPECT_EQ(chip->timA.callBack, &ymf271_timer_a_overflow);
    EXPECT_EQ(chip->timB.callBack, &ymf271_timer_b_overflow);
}

TEST_F(Ymf271, StateStreamRoundTrip) {
    // A busy chip: FM in group 0 (with LFO), 2-op pairs in group 1, 3-op plus PCM in group 2,
    // four PCM voices in group 4, running timers.
    for (size_t i = 0; i < mem.size(); i++) mem[i] = uint8_t(i * 7);
    timer(0x00, 0);
    fm(0, 0x20, 0xDA);
    fm(0, 0x10, 0xC0);
    fm(0, 0x50, 0x1F);
    fm(0, 0xC0, 0x05);
    fm(0, 0x90, 0x1D);
    fm(0, 0xA0, 0x45);
    fm(0, 0x00, 0x01);
    // Group 1 in sync 1 is keyed through banks 0 and 1, and group 2 in sync 2 through bank 0.
    timer(0x01, 1);
    fm(0, 0xB1, 0x71);
    fm(0, 0x01, 0x01);
    fm(1, 0x01, 0x01);
    timer(0x02, 2);
    fm(0, 0x02, 0x01);
    // Register group 1 + 3 x op reaches slot 4 + 12 x op, so each of the four operators of group 4
    // plays its own 64 bytes, with the odd operators in 12-bit.
    for (int op = 0; op < 4; op++) pcmVoice(4, op, 1 + 3 * op, 0x40 * op, 0x3F, 0x10, op & 1, 0x123, 1);
    timer(0x10, 0x80);
    timer(0x13, 0x1D);
    ymf271_advance_timers(chip.get(), 0.001);
    render(1000);

    // Eight spare bytes of 0xEE show which bytes the save actually wrote.
    std::vector<uint8_t> buf(YMF271_STATE_SIZE + 8, 0xEE);
    StateWriter cur(buf.data(), buf.size());
    ymf271_save_state(chip.get(), cur);
    ASSERT_EQ(cur.offset(), 5856u);
    EXPECT_EQ(buf[5853], 0xEE);
    EXPECT_EQ(buf[5855], 0xEE) << "the padding is skipped, not written";

    auto other = std::make_unique<ymf271_state>();
    {
        vytest::StdoutCapture quiet;
        // The target starts with clock 1, so the restored clock shows that the clock is carried in
        // the stream.
        ymf271_init(other.get(), {nullptr, nullptr, IrqLog::irq}, mem.data(), mem.size(), 1);
    }
    // A reader one byte shorter than the saved length must fail and stay in a failed state.
    StateReader shortIn(buf.data(), 5855);
    EXPECT_FALSE(ymf271_load_state(other.get(), shortIn));
    EXPECT_FALSE(shortIn.ok());
    StateReader in(buf.data(), buf.size());
    ASSERT_TRUE(ymf271_load_state(other.get(), in));
    EXPECT_EQ(in.offset(), 5856u);
    EXPECT_EQ(other->clock, kClock);

    std::vector<uint8_t> again(YMF271_STATE_SIZE + 8, 0xEE);
    StateWriter cur2(again.data(), again.size());
    ymf271_save_state(other.get(), cur2);
    // Saving the loaded chip reproduces the stream byte for byte, including the bytes left at
    // 0xEE.
    EXPECT_EQ(again, buf);

    // Both chips then render identical samples, and the peak shows that the restored voices still
    // sound.
    std::vector<int16_t> a = render(2000);
    std::vector<int16_t> b(4000);
    ymf271_update(other.get(), 2000, b.data());
    EXPECT_EQ(a, b);
    int16_t peak = 0;
    for (int16_t v : a) peak = std::max<int16_t>(peak, int16_t(std::abs(v)));
    EXPECT_GT(peak, 100);
}

TEST_F(Ymf271, ForeignStateStreamIsHarmless) {
    for (uint8_t fill : {0xFF, 0x80, 0x5A}) {
        std::vector<uint8_t> buf(YMF271_STATE_SIZE, fill);
        StateReader in(buf.data(), buf.size());
        // The loader accepts a full-size stream of any fill; the test then renders and reads the
        // external port with that state and passes if those calls return.
        ASSERT_TRUE(ymf271_load_state(chip.get(), in));
        vytest::StdoutCapture quiet;
        render(3000);
        ymf271_read(chip.get(), 2);
    }
}

TEST_F(Ymf271, ResetSilencesEverySlot) {
    timer(0x00, 0);
    fm(0, 0x00, 0x01);
    render(10);
    ASSERT_EQ(slot(0).active, 1);
    // fns holds slot 0's tl, which is compared again after the reset.
    uint8_t fns = slot(0).tl;
    // Reset stops every slot and zeroes its envelope volume but keeps the register values, so
    // nothing plays afterwards.
    ymf271_reset(chip.get());
    for (int n = 0; n < 48; n++) {
        EXPECT_EQ(slot(n).active, 0);
        EXPECT_EQ(slot(n).volume, 0);
    }
    EXPECT_EQ(slot(0).tl, fns) << "registers keep their values";
    for (int16_t v : render(100)) ASSERT_EQ(v, 0);
}

// Rendering keeps nothing between samples that a register write could not change: one long
// call gives the samples and the state of many short ones, for every algorithm of every mode,
// with the LFO moving pitch and level and the envelopes passing attack, decay 1 and decay 2, and
// with voices that settle on a constant level.
TEST_F(Ymf271, OneLongCallEqualsManyShortCalls) {
    // 128 KiB of varied bytes for the PCM voices to play.
    mem.assign(0x20000, 0);
    for (size_t i = 0; i < mem.size(); i++) mem[i] = uint8_t(i * 37 >> 3);
    static const uint8_t nibble[12] = {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14};
    // Sync mode per group and the algorithm of group g (mode 0 takes two passes for 16 algorithms).
    // still: some groups hold a level (decay 2 rate 0) or keep the LFO still (frequency 0), some both.
    const struct {
        int sync;
        int firstAlgorithm;
        bool still;
    } cases[] = {{0, 0, false}, {0, 12, false}, {1, 0, false}, {2, 0, false}, {3, 0, false}, {-1, 5, false},
                 {0, 2, true},  {1, 1, true},   {2, 3, true},  {3, 0, true}};
    // Programs all 12 groups of chip c: sync -1 gives group g mode g % 4, and mode 3 groups and
    // operator 3 of mode 2 groups get PCM waveform 7. The other registers vary with group and
    // operator so that the groups differ.
    auto setUp = [&](ymf271_state* c, int sync, int firstAlgorithm, bool still) {
        auto w = [c](int port, uint8_t a, uint8_t d) {
            ymf271_write(c, port, a);
            ymf271_write(c, port + 1, d);
        };
        for (int g = 0; g < 12; g++) {
            int mode = sync >= 0 ? sync : g % 4;
            uint8_t a = nibble[g];
            w(0xC, a, uint8_t(mode));
            for (int op = 0; op < 4; op++) {
                bool isPcm = mode == 3 || (mode == 2 && op == 3);
                w(2 * op, 0xB0 | a, isPcm ? 7 : uint8_t((op + g) % 6 | (g % 8) << 4));  // waveform, feedback
                w(2 * op, 0x30 | a, uint8_t(1 + op));
                w(2 * op, 0x50 | a, uint8_t(0x18 + op + (g % 4) * 0x20));  // attack rate, key scale
                w(2 * op, 0x60 | a, uint8_t(0x1C + op));                   // decay 1 rate
                // hold and quietLfo apply only to still cases: groups with g % 4 < 2 get decay 2
                // rate 0, and groups with g % 4 != 1 get LFO frequency 0, so groups 0, 4 and 8 get
                // both.
                const bool hold = still && g % 4 < 2, quietLfo = still && g % 4 != 1;
                w(2 * op, 0x70 | a, hold ? 0 : uint8_t(0x14 + g % 8));     // decay 2 rate
                w(2 * op, 0x80 | a, uint8_t(0x23));                        // decay 1 level
                w(2 * op, 0x20 | a, uint8_t(0x5A + (g % 3) * 0x41));       // LFO wave, PMS, AMS
                w(2 * op, 0x10 | a, quietLfo ? 0 : uint8_t(0xB0 + 4 * g + op));  // LFO frequency
                w(2 * op, 0x40 | a, uint8_t(0x08 + op));
                w(2 * op, 0xC0 | a, uint8_t((firstAlgorithm + g) & 0xF));
                w(2 * op, 0xD0 | a, uint8_t(0x21 + 0x11 * op));
                w(2 * op, 0x90 | a, uint8_t(0x10 * g + op));
                w(2 * op, 0xA0 | a, uint8_t(0x35 + op));
            }
            // Key-on goes last, through every bank, after all registers of the group are set.
            for (int op = 0; op < 4; op++) w(2 * op, a, 0x01);
        }
        // For every register group: end 0x3FFF (types 3 and 4), loop 0x1000 (type 7) and 12-bit
        // samples where the nibble has bit 2 set.
        for (uint8_t r : nibble) {
            w(8, 0x30 | r, 0xFF);
            w(8, 0x40 | r, 0x3F);
            w(8, 0x70 | r, 0x10);
            w(8, 0x90 | r, uint8_t(r & 4));
        }
    };
    const int total = 6000;
    // Chunk sizes cycle through 1, 3, 64, 500, 1023, 1025 and 7 frames, 2623 per cycle; the last
    // chunk is cut to what remains of the 6000.
    const int chunks[] = {1, 3, 64, 500, 1023, 1025, 7};
    for (const auto& c : cases) {
        vytest::StdoutCapture quiet;
        std::unique_ptr<ymf271_state> chips[2] = {std::make_unique<ymf271_state>(), std::make_unique<ymf271_state>()};
        std::vector<int16_t> out[2];
        std::vector<uint8_t> state[2];
        for (int k = 0; k < 2; k++) {
            ymf271_state* chip = chips[k].get();
            ymf271_init(chip, {nullptr, nullptr, nullptr}, mem.data(), mem.size(), kClock);
            ymf271_reset(chip);
            setUp(chip, c.sync, c.firstAlgorithm, c.still);
            out[k].assign(2 * total, 0);
            for (int done = 0, i = 0; done < total; i++) {
                // Chip 0 renders all 6000 frames in one call, while chip 1 renders them in the
                // chunk cycle.
                int n = k == 0 ? total : std::min(chunks[i % 7], total - done);
                ymf271_update(chip, n, out[k].data() + 2 * done);
                done += n;
            }
            // Saving each chip's state after rendering compares the internal state as well as the
            // samples.
            state[k].assign(YMF271_STATE_SIZE, 0);
            StateWriter cursor(state[k].data(), state[k].size());
            ymf271_save_state(chip, cursor);
            ymf271_end(chip);
        }
        EXPECT_TRUE(out[0] == out[1]) << "sync " << c.sync << " algorithm " << c.firstAlgorithm << " still " << c.still;
        EXPECT_TRUE(state[0] == state[1]) << "sync " << c.sync << " algorithm " << c.firstAlgorithm << " still " << c.still;
        int loud = 0;
        for (int16_t v : out[0]) loud += v != 0;
        // More than 6000 of the 12000 channel values must be non-zero, so the comparison covers
        // audible output.
        EXPECT_GT(loud, total) << "sync " << c.sync;
    }
}

}  // namespace
