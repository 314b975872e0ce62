#include "Emulator/sound/okim6295.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tests/support/ToneDetector.h"

namespace {

// The published 49-step ADPCM step-size table.
const int kSteps[49] = {16,  17,  19,  21,  23,  25,  28,  31,  34,   37,   41,   45,   50,   55,   60,   66,   73,
                        80,  88,  97,  107, 118, 130, 143, 157, 173,  190,  209,  230,  253,  279,  307,  337,  371,
                        408, 449, 494, 544, 598, 658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552};
const int kIndexShift[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

std::vector<uint8_t> g_rom(0x40000, 0);
uint8_t rom_read(uint32_t a) { return g_rom[a & 0x3FFFF]; }

void setHeader(int sample, uint32_t start, uint32_t end) {
    uint8_t* h = &g_rom[sample * 8];
    h[0] = uint8_t(start >> 16);
    h[1] = uint8_t(start >> 8);
    h[2] = uint8_t(start);
    h[3] = uint8_t(end >> 16);
    h[4] = uint8_t(end >> 8);
    h[5] = uint8_t(end);
}

int publishedDiff(int step, int n) {
    int v = kSteps[step];
    int d = v / 8 + ((n & 4) ? v : 0) + ((n & 2) ? v / 2 : 0) + ((n & 1) ? v / 4 : 0);
    return (n & 8) ? -d : d;
}

// Encodes a 12-bit signal as ADPCM nibbles, tracking the decoder as the chip runs it.
std::vector<uint8_t> encode(const std::vector<int>& x) {
    std::vector<uint8_t> out((x.size() + 1) / 2, 0);
    int signal = -2, step = 0;
    for (size_t i = 0; i < x.size(); i++) {
        int d = x[i] - signal, v = kSteps[step], n = 0;
        if (d < 0) n = 8, d = -d;
        if (d >= v) n |= 4, d -= v;
        if (d >= v / 2) n |= 2, d -= v / 2;
        if (d >= v / 4) n |= 1;
        signal = std::clamp(signal + publishedDiff(step, n), -2048, 2047);
        step = std::clamp(step + kIndexShift[n & 7], 0, 48);
        out[i / 2] |= uint8_t((i & 1) ? n : n << 4);
    }
    return out;
}

struct Chip {
    _okim6295_state s;
    explicit Chip(bool resetRom = true) {
        if (resetRom) std::fill(g_rom.begin(), g_rom.end(), 0);
        s.rom_read = rom_read;
        vytest::StdoutCapture quiet;
        okim6295_init(&s, 1000000);
        okim6295_set_pin7(&s, 1);
        quiet.take();
    }
    std::string cmd(std::initializer_list<int> bytes) {
        vytest::StdoutCapture out;
        for (int b : bytes) okim6295_write(&s, 0, uint8_t(b));
        return out.take();
    }
    std::vector<int16_t> render(int n) {
        std::vector<int16_t> v(n);
        okim6295_render(&s, v.data(), n);
        return v;
    }
};

// A steady 473 Hz tone (16 chip samples a period) as sample 1.
void loadTone(int nibbles, int amplitude = 1500) {
    std::vector<int> x(nibbles);
    for (int i = 0; i < nibbles; i++) x[i] = int(std::lround(amplitude * std::sin(2 * M_PI * i / 16.0)));
    auto bytes = encode(x);
    std::copy(bytes.begin(), bytes.end(), g_rom.begin() + 0x400);
    setHeader(1, 0x400, 0x400 + uint32_t(bytes.size()) - 1);
}

TEST(Okim6295Tables, DifferenceTableIsThePublishedOne) {
    Chip chip;
    const int32_t* t = okim6295_diff_table();
    for (int s = 0; s < 49; s++)
        for (int n = 0; n < 16; n++) ASSERT_EQ(t[16 * s + n], publishedDiff(s, n)) << s << "," << n;
}

TEST(Okim6295Commands, PlayStopAndMessages) {
    Chip chip;
    setHeader(1, 0x100, 0x180);
    setHeader(2, 0x200, 0x200);  // start == end: invalid
    // Sample 1 on voice 0 at volume index 15 (multiplier 0): plays silently, shows in the status.
    EXPECT_EQ(chip.cmd({0x81, 0x1F}), "");
    EXPECT_EQ(okim6295_read_status(&chip.s, 0), 0xF1);
    EXPECT_EQ(chip.s.voices[0].volume, 0);
    EXPECT_EQ(chip.s.voices[0].nibble_count, (0x180 - 0x100) * 2 + 2);
    EXPECT_EQ(chip.s.voices[0].signal, -2);
    EXPECT_EQ(chip.s.pending_command, -1);
    // Again while it plays: message, voice untouched.
    EXPECT_EQ(chip.cmd({0x81, 0x10}), "OKIM6295 requested to play sample 01 on non-stopped voice\n");
    EXPECT_EQ(chip.s.voices[0].volume, 0);
    // Voices 1-3 at once.
    chip.cmd({0x81, 0xE2});
    EXPECT_EQ(okim6295_read_status(&chip.s, 0), 0xFF);
    EXPECT_EQ(chip.s.voices[3].volume, 16);
    // 0x08 stops voice 0 only; 0x78 stops all.
    chip.cmd({0x08});
    EXPECT_EQ(okim6295_read_status(&chip.s, 0), 0xFE);
    chip.cmd({0x78});
    EXPECT_EQ(okim6295_read_status(&chip.s, 0), 0xF0);
    // Invalid sample: message and the selected voice stops.
    chip.cmd({0x81, 0x40});
    EXPECT_EQ(chip.cmd({0x82, 0x40}), "OKIM6295 requested to play invalid sample 02\n");
    EXPECT_EQ(okim6295_read_status(&chip.s, 0), 0xF0);
}

TEST(Okim6295Commands, VolumeSteps) {
    const int expect[16] = {32, 22, 16, 11, 8, 6, 4, 3, 2, 0, 0, 0, 0, 0, 0, 0};
    Chip chip;
    setHeader(1, 0x100, 0x180);
    for (int v = 0; v < 16; v++) {
        chip.cmd({0x81, 0x10 | v, 0x08});
        EXPECT_EQ(chip.s.voices[0].volume, expect[v]) << v;
    }
}

TEST(Okim6295Decode, NibblesHighFirst) {
    Chip chip;
    setHeader(1, 0x100, 0x101);
    g_rom[0x100] = 0x17;
    g_rom[0x101] = 0x3F;
    chip.cmd({0x81, 0x10});
    EXPECT_EQ(chip.s.voices[0].nibble_count, 4);
    chip.render(735);
    // 1, 7, 3, 15 from signal -2 at step 0: +6, +30, +29, -56.
    EXPECT_EQ(chip.s.voices[0].signal, 7);
    EXPECT_EQ(chip.s.voices[0].step_index, 15);
    EXPECT_EQ(chip.s.voices[0].position, 4);
    EXPECT_EQ(chip.s.voices[0].playing, 0);
}

TEST(Okim6295Decode, ZeroNibblesFromAFreshVoice) {
    // Nibble 0 at step 0 adds 16 / 8 = 2 and keeps step 0: from -2 the first one gives 0.
    Chip chip;
    setHeader(1, 0x100, 0x140);
    chip.cmd({0x81, 0x10});
    chip.render(6);  // one chip-rate sample's worth of output
    ASSERT_GE(chip.s.voices[0].position, 1);
    EXPECT_EQ(chip.s.voices[0].signal, -2 + 2 * chip.s.voices[0].position);
    EXPECT_EQ(chip.s.voices[0].step_index, 0);
}

TEST(Okim6295Render, SteadyToneHasNoFrameSeams) {
    Chip chip;
    loadTone(8000);
    chip.cmd({0x81, 0x10});
    chip.render(735);  // warm-up
    const int frames = 24;
    std::vector<int16_t> y;
    for (int f = 0; f < frames; f++) {
        auto v = chip.render(735);
        y.insert(y.end(), v.begin(), v.end());
    }
    int interior = 0, seam = 0;
    for (size_t k = 0; k + 1 < y.size(); k++) {
        int d = std::abs(y[k + 1] - y[k]);
        if ((k + 1) % 735 == 0)
            seam = std::max(seam, d);
        else
            interior = std::max(interior, d);
    }
    ASSERT_GT(interior, 200);
    EXPECT_LE(seam, interior) << "a jump at a frame boundary";
    // The tone comes out at the chip's own rate: 7575 / 16 Hz.
    EXPECT_NEAR(vytest::strongestFrequency(y, 44100, 400, 549.5, 0.5), 7575.0 / 16, 3);
    // And the voice advances at that rate, not faster.
    EXPECT_NEAR(chip.s.voices[0].position, 7575.0 * 735 * (frames + 1) / 44100, 4);
}

TEST(Okim6295Render, LargeCountsAndZero) {
    Chip chip;
    loadTone(8000);
    chip.cmd({0x81, 0x10});
    std::vector<int16_t> big(32768, 0x55);
    okim6295_render(&chip.s, big.data(), 32768);
    int nonzero = 0;
    for (int16_t v : big) nonzero += v != 0;
    EXPECT_GT(nonzero, 30000);
    int16_t untouched = 0x1234;
    okim6295_render(&chip.s, &untouched, 0);
    EXPECT_EQ(untouched, 0x1234);
}

TEST(Okim6295State, HundredByteStream) {
    Chip chip;
    setHeader(1, 0x100, 0x180);
    chip.cmd({0x81, 0x23, 0x85});  // voice 1 plays; 5 pending
    chip.render(735);
    chip.s.aux_value = 77;
    chip.s.aux_flag = 1;
    std::vector<uint8_t> buf(128, 0xEE);
    StateWriter cur(buf.data(), buf.size());
    okim6295_save_state(&chip.s, cur);
    EXPECT_EQ(cur.offset(), 100u);
    // The two bytes that pad to 100 hold the output phase: 735 x 7575 mod 44100.
    EXPECT_EQ(buf[98] | buf[99] << 8, 11025);
    EXPECT_EQ(buf[96], 1);  // pin 7

    _okim6295_state other;
    StateReader in(buf.data(), buf.size());
    EXPECT_TRUE(okim6295_load_state(&other, in));
    EXPECT_EQ(in.offset(), 100u);
    EXPECT_EQ(other.pending_command, 5);
    EXPECT_EQ(other.aux_value, 77);
    EXPECT_EQ(other.aux_flag, 1);
    EXPECT_EQ(other.resample_phase, 11025);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(other.voices[i].playing, chip.s.voices[i].playing);
        EXPECT_EQ(other.voices[i].position, chip.s.voices[i].position);
        EXPECT_EQ(other.voices[i].signal, chip.s.voices[i].signal);
        EXPECT_EQ(other.voices[i].step_index, chip.s.voices[i].step_index);
        EXPECT_EQ(other.voices[i].volume, chip.s.voices[i].volume);
    }
}

// A state saved while voices play, loaded into a reset chip: the voices decode exactly what the
// uninterrupted run decodes, frame by frame (the sound CPU reads their status), and once the
// resampler's history has passed the output is the same sample for sample.
TEST(Okim6295State, LoadedStateResumesLikeTheUninterruptedRun) {
    struct Case {
        std::vector<int> before;  // output counts rendered before the save
    } cases[] = {{{735}}, {{735, 735}}, {{735, 735, 735, 735}}, {{700, 735, 1}}, {{4099}}};
    const int frames = 10;
    for (const auto& c : cases) {
        struct Frame {
            std::vector<int16_t> out;
            uint8_t status;
            okim6295_voice voices[4];
        };
        auto run = [&](Chip& chip) {
            std::vector<Frame> f(frames);
            for (auto& x : f) {
                x.out = chip.render(735);
                x.status = okim6295_read_status(&chip.s, 0);
                std::copy(chip.s.voices, chip.s.voices + 4, x.voices);
            }
            return f;
        };
        std::vector<uint8_t> state(100);
        std::vector<Frame> original;
        {
            Chip a;
            loadTone(8000, 1800);
            // Sample 2: a short burst that ends within the frames compared.
            setHeader(2, 0x400, 0x400 + 600);
            a.cmd({0x81, 0x10, 0x82, 0x20});
            for (int n : c.before) a.render(n);
            ASSERT_EQ(okim6295_read_status(&a.s, 0), 0xF3);
            StateWriter cur(state.data(), state.size());
            okim6295_save_state(&a.s, cur);
            original = run(a);
        }
        Chip b(false);
        vytest::StdoutCapture quiet;
        okim6295_reset(&b.s);
        quiet.take();
        StateReader cur(state.data(), state.size());
        ASSERT_TRUE(okim6295_load_state(&b.s, cur));
        std::vector<Frame> resumed = run(b);
        bool stopped = false;
        for (int f = 0; f < frames; f++) {
            SCOPED_TRACE("frame " + std::to_string(f) + " after " + std::to_string(c.before.size()));
            ASSERT_EQ(resumed[f].status, original[f].status);
            stopped |= (original[f].status & 2) == 0;
            for (int v = 0; v < 4; v++) {
                EXPECT_EQ(resumed[f].voices[v].position, original[f].voices[v].position) << v;
                EXPECT_EQ(resumed[f].voices[v].signal, original[f].voices[v].signal) << v;
                EXPECT_EQ(resumed[f].voices[v].step_index, original[f].voices[v].step_index) << v;
            }
            // The loaded chip's resampler starts from a silent history: its first 200 or so
            // samples (the queue's lead and the filter's span, under 5 ms) differ.
            size_t from = f == 0 ? 256 : 0;
            EXPECT_TRUE(std::equal(resumed[f].out.begin() + from, resumed[f].out.end(), original[f].out.begin() + from));
        }
        EXPECT_TRUE(stopped) << "the short sample ends within the frames compared";
    }
}

// Fails only under ASan, which sees a table read out of bounds.
TEST(Okim6295State, DamagedStreamStaysWithinTablesUnderASan) {
    Chip chip;
    std::vector<uint8_t> buf(100);
    for (size_t i = 0; i < buf.size(); i++) buf[i] = uint8_t(i * 97 + 13);
    StateReader cur(buf.data(), buf.size());
    ASSERT_TRUE(okim6295_load_state(&chip.s, cur));
    chip.render(735);  // checked under ASan
    SUCCEED();
}

// The resampler keeps the last input it filtered; a rebuild starts it from silence, and so does
// a load, which puts the output at the loaded phase (the samples before it are not in the state).
TEST(Okim6295Render, ResamplerRebuiltOnInitResetAndPin7NotOnLoad) {
    enum Action { None, Reset, Pin7, Init, Load };
    struct Case {
        Action action;
        bool silent;
    } cases[] = {{None, false}, {Reset, true}, {Pin7, true}, {Init, true}, {Load, true}};
    for (const auto& c : cases) {
        Chip chip;
        loadTone(8000, 2000);
        std::vector<uint8_t> stopped(100);
        StateWriter cur(stopped.data(), stopped.size());
        okim6295_save_state(&chip.s, cur);  // nothing playing yet
        chip.cmd({0x81, 0x10});
        chip.render(735);
        chip.cmd({0x78});
        vytest::StdoutCapture quiet;
        switch (c.action) {
        case Reset: okim6295_reset(&chip.s); break;
        case Pin7: okim6295_set_pin7(&chip.s, 1); break;
        case Init: okim6295_init(&chip.s, 1000000); break;
        case Load:
        {
            StateReader in(stopped.data(), stopped.size());
            okim6295_load_state(&chip.s, in);
            break;
        }
        default: break;
        }
        quiet.take();
        auto y = chip.render(735);
        bool silent = std::all_of(y.begin(), y.end(), [](int16_t v) { return v == 0; });
        EXPECT_EQ(silent, c.silent) << "action " << c.action;
    }
}

TEST(Okim6295Render, Pin7LowUsesDivider165) {
    Chip chip;
    vytest::StdoutCapture quiet;
    okim6295_set_pin7(&chip.s, 0);
    quiet.take();
    loadTone(8000);
    chip.cmd({0x81, 0x10});
    for (int f = 0; f < 10; f++) chip.render(735);
    EXPECT_NEAR(chip.s.voices[0].position, 6060.0 * 735 * 10 / 44100, 4);
}

}  // namespace
