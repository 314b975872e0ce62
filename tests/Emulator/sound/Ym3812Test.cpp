#include "Emulator/sound/ym3812.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tests/support/ToneDetector.h"

namespace {

constexpr uint32_t kClock = 3579545;
constexpr uint32_t kRate = 44100;

std::vector<int> g_irq;
void record_irq(int state) { g_irq.push_back(state); }

struct Chip {
    _ym3812_state w;
    Chip() {
        g_irq.clear();
        vytest::StdoutCapture quiet;
        ym3812_init(&w, kClock, kRate, record_irq);
        quiet.take();
    }
    ~Chip() {
        vytest::StdoutCapture quiet;
        ym3812_end(&w);
        quiet.take();
    }
    void reg(int r, int v) {
        ym3812_write(&w, 0, (uint8_t)r);
        ym3812_write(&w, 1, (uint8_t)v);
    }
    uint8_t status() { return ym3812_read(&w, 0); }
    std::vector<int16_t> render(int n) {
        std::vector<int16_t> out(n);
        ym3812_render(&w, out.data(), n);
        return out;
    }
    // Channel 0 as a pure carrier: operator 1 never attacks (AR 0), operator 2 at full level,
    // fastest attack, held at its peak (EG-TYP set, no decay).
    void carrier(int fnum, int block, int waveform = 0) {
        reg(0x01, 0x20);
        reg(0x20, 0x21);  // op 1: multiple 1
        reg(0x40, 0x3F);
        reg(0x60, 0x00);
        reg(0x23, 0x21);  // op 2: EG-TYP, multiple 1
        reg(0x43, 0x00);
        reg(0x63, 0xF0);
        reg(0x83, 0x00);
        reg(0xE3, waveform);
        reg(0xC0, 0x00);
        reg(0xA0, fnum & 0xFF);
        reg(0xB0, 0x20 | (block << 2) | ((fnum >> 8) & 3));
    }
};

// Register programs whose samples and final state were recorded from the chip model; any change
// to rendering (a speed-up in particular) must leave them bit for bit the same.
// Each step writes a register, renders samples, or overflows timer A.
struct Step {
    char op;  // 'w' register write, 'r' render a samples, 'a' timer A overflow
    int a, b;
};

// FNV-1a over every rendered sample, then over the state stream saved at the end.
uint64_t run_program(const std::vector<Step>& program) {
    vytest::StdoutCapture quiet;
    _ym3812_state w;
    ym3812_init(&w, kClock, kRate, nullptr);
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const void* p, size_t n) {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        for (size_t i = 0; i < n; i++) h = (h ^ b[i]) * 1099511628211ull;
    };
    for (const Step& s : program) {
        if (s.op == 'w') {
            ym3812_write(&w, 0, (uint8_t)s.a);
            ym3812_write(&w, 1, (uint8_t)s.b);
        } else if (s.op == 'a') {
            ym3812_timer_a_over(&w);
        } else {
            std::vector<int16_t> out(s.a);
            ym3812_render(&w, out.data(), s.a);
            mix(out.data(), out.size() * sizeof(int16_t));
        }
    }
    std::vector<uint8_t> state(8192);
    StateWriter cur(state.data(), state.size());
    ym3812_save_state(&w, cur);
    mix(state.data(), cur.offset());
    ym3812_end(&w);
    return h;
}

// Both operators of a channel: multiple/flags, level, attack/decay, sustain/release, waveform.
void voice(std::vector<Step>& p, int ch, int am_vib_eg_ksr_mul, int ksl_tl, int ar_dr, int sl_rr, int wave, int fb_con) {
    static const int base[9] = {0, 1, 2, 8, 9, 10, 16, 17, 18};
    for (int o = 0; o < 2; o++) {
        int off = base[ch] + 3 * o;
        p.push_back({'w', 0x20 + off, o ? am_vib_eg_ksr_mul & 0xFF : am_vib_eg_ksr_mul >> 8});
        p.push_back({'w', 0x40 + off, o ? ksl_tl & 0xFF : ksl_tl >> 8});
        p.push_back({'w', 0x60 + off, o ? ar_dr & 0xFF : ar_dr >> 8});
        p.push_back({'w', 0x80 + off, o ? sl_rr & 0xFF : sl_rr >> 8});
        p.push_back({'w', 0xE0 + off, o ? wave & 0xFF : wave >> 8});
    }
    p.push_back({'w', 0xC0 + ch, fb_con});
}

void key(std::vector<Step>& p, int ch, int block_fnum, bool on) {
    p.push_back({'w', 0xA0 + ch, block_fnum & 0xFF});
    p.push_back({'w', 0xB0 + ch, (on ? 0x20 : 0) | (block_fnum >> 8)});
}

struct Program {
    const char* name;
    std::vector<Step> steps;
    uint64_t digest;
};

std::vector<Program> programs() {
    std::vector<Program> all;
    {
        // Envelopes in every state at many rates, key scaling, notes keyed off mid-frame.
        std::vector<Step> p{{'w', 0x01, 0x20}, {'w', 0x08, 0x40}};
        for (int ch = 0; ch < 9; ch++) {
            voice(p, ch, (0x01 + ch % 3) << 8 | (ch & 1 ? 0x31 : 0x01), (ch * 5) << 8 | (ch & 3) << 6, (0xF2 + ch) << 8 | (0x81 + 0x11 * ch),
                  ((ch * 0x13) & 0xFF) << 8 | (0x20 + ch) << 0, ch % 4 << 8 | (3 - ch % 4), (ch & 7) << 1 | (ch == 4));
            key(p, ch, (ch % 8) << 10 | (0x120 + 61 * ch), true);
        }
        p.push_back({'r', 735, 0});
        for (int ch = 0; ch < 9; ch += 2) key(p, ch, (ch % 8) << 10 | (0x120 + 61 * ch), false);
        p.push_back({'r', 3000, 0});
        for (int ch = 0; ch < 9; ch += 3) key(p, ch, 0x1C00 | 0x3FF, true);
        p.push_back({'r', 1470, 0});
        for (int ch = 0; ch < 9; ch++) key(p, ch, 0x1C00 | 0x3FF, false);
        p.push_back({'r', 20000, 0});
        all.push_back({"envelopes", p, 0xb5b093372734b7cbull});
    }
    {
        // Vibrato and tremolo at both depths, on F-numbers that carry into the block bits.
        std::vector<Step> p;
        for (int ch = 0; ch < 9; ch++) {
            voice(p, ch, 0xC1C2 ^ (ch & 1 ? 0x4000 : 0x0040), 0x0800 | ch, 0xF4F2, 0x1414, 0, 0x0A | (ch & 1));
            key(p, ch, (ch % 8) << 10 | (ch < 4 ? 0x3FF : 0x380 + ch), true);
        }
        p.push_back({'r', 5000, 0});
        p.push_back({'w', 0xBD, 0xC0});
        p.push_back({'r', 5000, 0});
        p.push_back({'w', 0xBD, 0x80});
        p.push_back({'r', 2500, 0});
        p.push_back({'w', 0xBD, 0x40});
        p.push_back({'r', 2500, 0});
        all.push_back({"vibrato and tremolo", p, 0x8978920b3bb591a3ull});
    }
    {
        // The five rhythm instruments with noise, keyed on and off, then rhythm mode left.
        std::vector<Step> p{{'w', 0x01, 0x20}};
        for (int ch = 6; ch < 9; ch++) {
            voice(p, ch, 0x0101 | (ch == 7 ? 0x8080 : 0), 0x0000, 0xF6F5, 0x3535, (ch - 5) << 8 | (ch - 6), 0x06);
            key(p, ch, 0x0800 | (0x1A0 + 40 * ch), false);
        }
        p.push_back({'w', 0xBD, 0x3F});
        p.push_back({'r', 1500, 0});
        p.push_back({'w', 0xBD, 0x35});
        p.push_back({'r', 800, 0});
        p.push_back({'w', 0xBD, 0x2A});
        p.push_back({'r', 2200, 0});
        p.push_back({'w', 0xBD, 0x20});
        p.push_back({'r', 3000, 0});
        p.push_back({'w', 0xBD, 0x1F});
        p.push_back({'r', 1000, 0});
        all.push_back({"rhythm", p, 0xa14c5c769bedfd84ull});
    }
    {
        // Composite sine mode: each timer A overflow keys every channel on and at once off, which
        // restarts the phases of the releasing notes.
        std::vector<Step> p{{'w', 0x08, 0x80}, {'w', 0x02, 0xF0}};
        for (int ch = 0; ch < 9; ch++) {
            voice(p, ch, 0x0102, 0x1000, 0xF8F4, 0x4643, 0, 0x04);
            key(p, ch, 0x1000 | (0x200 + 17 * ch), true);
        }
        p.push_back({'r', 400, 0});
        for (int ch = 0; ch < 9; ch++) key(p, ch, 0x1000 | (0x200 + 17 * ch), false);
        for (int i = 0; i < 6; i++) {
            p.push_back({'a', 0, 0});
            p.push_back({'r', 300 + 97 * i, 0});
        }
        all.push_back({"composite sine", p, 0xb10b77b1fb7d3de9ull});
    }
    return all;
}

TEST(Ym3812Sound, RecordedProgramsKeepTheirSamplesAndState) {
    for (const Program& p : programs()) EXPECT_EQ(run_program(p.steps), p.digest) << p.name;
}

TEST(Ym3812Sound, RenderSplitAnywhereMatchesOneCall) {
    // Envelopes, vibrato, tremolo and rhythm all moving across the split points.
    auto setUp = [](Chip& c) {
        c.reg(0x01, 0x20);
        c.reg(0xBD, 0xE0 | 0x1F);
        for (int op : {0x00, 0x03, 0x01, 0x04, 0x10, 0x13, 0x11, 0x14, 0x12, 0x15}) {
            c.reg(0x20 + op, 0xC1 ^ (op & 0x41));
            c.reg(0x40 + op, op & 0x0F);
            c.reg(0x60 + op, 0xD3 + (op & 3));
            c.reg(0x80 + op, 0x25);
            c.reg(0xE0 + op, op & 3);
        }
        for (int ch : {0, 1, 6, 7, 8}) {
            c.reg(0xA0 + ch, 0x40 + 29 * ch);
            c.reg(0xB0 + ch, 0x31);
        }
    };
    Chip one, split;
    setUp(one);
    setUp(split);
    std::vector<int16_t> whole = one.render(4000), parts;
    for (int n : {1, 127, 128, 129, 2, 255, 1000, 2358}) {
        auto x = split.render(n);
        parts.insert(parts.end(), x.begin(), x.end());
    }
    EXPECT_EQ(parts, whole);
}

TEST(Ym3812Tables, PublishedValues) {
    Chip chip;
    const int32_t* e = ym3812_exp_table();
    EXPECT_EQ(e[0], 4084);
    EXPECT_EQ(e[1], -4084);
    EXPECT_EQ(e[2], 4074);
    // Each 512-entry block is the previous one halved.
    EXPECT_EQ(e[512], 4084 >> 1);
    EXPECT_EQ(e[512 * 11 + 1], -(4084 >> 11));
    const uint32_t* s = ym3812_logsin_table();
    EXPECT_EQ(s[0], 4274u);
    EXPECT_EQ(s[512], 4275u);
    // Half, absolute and pulse sines.
    EXPECT_EQ(s[1024 + 0x200], 6144u);
    EXPECT_EQ(s[1024 + 5], s[5]);
    EXPECT_EQ(s[2048 + 0x205], s[5]);
    EXPECT_EQ(s[3072 + 0x100], 6144u);
    EXPECT_EQ(s[3072 + 0x205], s[5]);
    EXPECT_EQ(chip.w.chip->fn_table[1], 4617u);
    EXPECT_EQ(chip.w.chip->eg_timer_step, 73881u);
    EXPECT_EQ(chip.w.chip->eg_timer_overflow, 0x10000u);
}

TEST(Ym3812Registers, OperatorOffsetMap) {
    const int expect[32] = {0, 2, 4, 1, 3, 5, -1, -1, 6, 8, 10, 7, 9, 11, -1, -1,
                            12, 14, 16, 13, 15, 17, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    for (int i = 0; i < 32; i++) EXPECT_EQ(ym3812_operator_for_offset(i), expect[i]) << i;
    // Offset 0x11 is operator 14 (channel 7, operator 1); 0x15 is operator 17 (channel 8, 2).
    Chip chip;
    chip.reg(0x51, 0x15);
    EXPECT_EQ(chip.w.chip->ch[7].op[0].total_level, 0x15 << 2);
    chip.reg(0x55, 0x2A);
    EXPECT_EQ(chip.w.chip->ch[8].op[1].total_level, 0x2A << 2);
    // Unused offsets change nothing.
    ym3812_chip before = *chip.w.chip;
    chip.reg(0x46, 0x3F);
    chip.reg(0x56, 0x3F);
    EXPECT_EQ(std::memcmp(&before.ch, &chip.w.chip->ch, sizeof before.ch), 0);
}

TEST(Ym3812Registers, UnknownRegisterMessageAndTimerPeriods) {
    Chip chip;
    vytest::StdoutCapture out;
    chip.reg(0x05, 0x12);
    chip.reg(0x00, 0x00);
    EXPECT_EQ(out.take(), "YM3812: write to unknown register: 05\nYM3812: write to unknown register: 00\n");
    chip.reg(0x02, 0xFF);
    chip.reg(0x03, 0x00);
    EXPECT_EQ(chip.w.chip->T[0], 4u);
    EXPECT_EQ(chip.w.chip->T[1], 4096u);
    // Starting the timers hands the wrapper the periods in seconds.
    chip.reg(0x04, 0x03);
    EXPECT_TRUE(chip.w.timer[0].enabled);
    EXPECT_TRUE(chip.w.timer[1].enabled);
    EXPECT_DOUBLE_EQ(chip.w.timer[0].period, 4 * 72.0 / kClock);
    EXPECT_DOUBLE_EQ(chip.w.timer[1].period, 4096 * 72.0 / kClock);
    chip.reg(0x04, 0x00);
    EXPECT_FALSE(chip.w.timer[0].enabled);
    EXPECT_FALSE(chip.w.timer[1].enabled);
}

TEST(Ym3812Timers, StatusAndInterrupt) {
    struct Case {
        uint8_t ctrl;
        int timer;
        uint8_t status;
        std::vector<int> irqs;
    } cases[] = {
        {0x01, 0, 0xC6, {1}},  // timer A, unmasked
        {0x41, 0, 0x06, {}},   // timer A masked
        {0x02, 1, 0xA6, {1}},  // timer B, unmasked
        {0x22, 1, 0x06, {}},   // timer B masked
    };
    for (const auto& c : cases) {
        Chip chip;
        chip.reg(0x04, c.ctrl);
        chip.w.timer[c.timer].overflow(&chip.w);
        EXPECT_EQ(chip.status(), c.status) << std::hex << int(c.ctrl);
        EXPECT_EQ(g_irq, c.irqs) << std::hex << int(c.ctrl);
        // The overflow re-arms the timer with the same period.
        EXPECT_TRUE(chip.w.timer[c.timer].enabled);
        // Flag reset clears the flags and drops the line.
        chip.reg(0x04, 0x80);
        EXPECT_EQ(chip.status(), 0x06);
        if (!c.irqs.empty()) {
            EXPECT_EQ(g_irq.back(), 0);
        }
    }
    Chip chip;
    EXPECT_EQ(ym3812_read(&chip.w, 1), 0xFF);
}

TEST(Ym3812Timers, WrapperKeepsElapsedWhileRunning) {
    Chip chip;
    chip.reg(0x04, 0x01);
    chip.w.timer[0].elapsed = 0.5;
    chip.w.timer[0].overflow(&chip.w);  // re-arms an enabled timer: elapsed stays
    EXPECT_DOUBLE_EQ(chip.w.timer[0].elapsed, 0.5);
}

TEST(Ym3812Keys, KeyOnTwiceKeepsPhase) {
    Chip chip;
    chip.carrier(0x244, 4);
    chip.render(100);
    uint32_t phase = chip.w.chip->ch[0].op[1].phase;
    ASSERT_NE(phase, 0u);
    chip.reg(0xB0, 0x20 | (4 << 2) | 2);
    EXPECT_EQ(chip.w.chip->ch[0].op[1].phase, phase);
    EXPECT_EQ(chip.w.chip->ch[0].op[1].env_state, 2);  // still held, not attacking again
    chip.reg(0xB0, (4 << 2) | 2);                       // key off
    EXPECT_EQ(chip.w.chip->ch[0].op[1].env_state, 1);
    chip.reg(0xB0, 0x20 | (4 << 2) | 2);  // key on after off restarts
    EXPECT_EQ(chip.w.chip->ch[0].op[1].phase, 0u);
    EXPECT_EQ(chip.w.chip->ch[0].op[1].env_state, 4);
}

TEST(Ym3812Keys, CsmKeysEveryChannelOnAndOff) {
    Chip chip;
    chip.reg(0x08, 0x80);
    chip.reg(0x04, 0x01);
    chip.w.chip->ch[3].op[0].phase = 12345;
    chip.w.timer[0].overflow(&chip.w);
    for (int ch = 0; ch < 9; ch++) {
        for (int op = 0; op < 2; op++) {
            const auto& o = chip.w.chip->ch[ch].op[op];
            EXPECT_EQ(o.key, 0u);
            EXPECT_EQ(o.env_state, 1) << ch << "/" << op;  // attack then straight to release
        }
    }
    EXPECT_EQ(chip.w.chip->ch[3].op[0].phase, 0u);
    // A channel held by its own key stays in attack.
    Chip held;
    held.reg(0x08, 0x80);
    held.reg(0xB2, 0x20);
    held.w.timer[0].overflow(&held.w);
    EXPECT_EQ(held.w.chip->ch[2].op[1].env_state, 4);
    EXPECT_EQ(held.w.chip->ch[2].op[1].key, 1u);
}

TEST(Ym3812Keys, RhythmModeKeysItsOperators) {
    Chip chip;
    chip.reg(0xBD, 0x20 | 0x10 | 0x01 | 0x02);  // bass drum, hi-hat, cymbal
    auto& c = *chip.w.chip;
    EXPECT_EQ(c.ch[6].op[0].key, 2u);
    EXPECT_EQ(c.ch[6].op[1].key, 2u);
    EXPECT_EQ(c.ch[7].op[0].key, 2u);  // hi-hat
    EXPECT_EQ(c.ch[7].op[1].key, 0u);  // snare off
    EXPECT_EQ(c.ch[8].op[0].key, 0u);  // tom off
    EXPECT_EQ(c.ch[8].op[1].key, 2u);  // cymbal
    chip.reg(0xBD, 0x00);
    for (int ch = 6; ch < 9; ch++)
        for (int op = 0; op < 2; op++) EXPECT_EQ(c.ch[ch].op[op].key, 0u);
    EXPECT_EQ(c.rhythm, 0);

    // A bass drum and a snare make sound only with rhythm mode on.
    auto setup = [](Chip& k) {
        for (int off : {0x10, 0x13, 0x11, 0x14}) {
            k.reg(0x20 + off, 0x21);
            k.reg(0x40 + off, 0x00);
            k.reg(0x60 + off, 0xF0);
            k.reg(0x80 + off, 0x00);
        }
        k.reg(0xA6, 0x44);
        k.reg(0xB6, 0x12);
        k.reg(0xA7, 0x44);
        k.reg(0xB7, 0x12);
    };
    Chip on;
    setup(on);
    on.reg(0xBD, 0x20 | 0x10 | 0x08);
    auto a = on.render(2000);
    int peak = 0;
    for (int16_t v : a) peak = std::max(peak, std::abs((int)v));
    EXPECT_GT(peak, 4000);
    Chip off;
    setup(off);
    off.reg(0xBD, 0x10 | 0x08);
    auto b = off.render(2000);
    for (int16_t v : b) ASSERT_EQ(v, 0);
}

TEST(Ym3812Sound, ToneOf440HzPeaksAt440) {
    Chip chip;
    chip.carrier(0x244, 4);
    auto x = chip.render(kRate);  // one second: 1 Hz bins
    double best = 0, bestF = 0;
    for (double f = 100; f < 2000; f += 2) {
        double p = vytest::tonePower(x, f, kRate);
        if (p > best) best = p, bestF = f;
    }
    EXPECT_NEAR(bestF, 440, 2);
    for (double f = bestF - 1; f <= bestF + 1; f += 0.1) {
        double p = vytest::tonePower(x, f, kRate);
        if (p > best) best = p, bestF = f;
    }
    EXPECT_NEAR(bestF, 440, 2);
}

TEST(Ym3812Sound, WaveformsHaveTheirShapes) {
    // Waveform 0 sine, 1 half sine, 2 absolute sine, 3 pulse sine (quarter waves).
    auto ideal = [](int w, double t) {
        double s = std::sin(2 * M_PI * t);
        switch (w) {
        case 0: return s;
        case 1: return s > 0 ? s : 0.0;
        case 2: return std::fabs(s);
        default: return std::fmod(t, 0.5) < 0.25 ? std::fabs(s) : 0.0;
        }
    };
    for (int w = 0; w < 4; w++) {
        Chip chip;
        chip.carrier(0x244, 2, w);  // 110 Hz
        chip.render(2000);          // let the attack finish
        uint32_t startPhase = chip.w.chip->ch[0].op[1].phase;
        auto x = chip.render(4000);
        double step = chip.w.chip->ch[0].op[1].phase_step / double(1u << 26);
        double sxy = 0, sxx = 0, syy = 0;
        int negatives = 0;
        for (size_t i = 0; i < x.size(); i++) {
            double t = startPhase / double(1u << 26) + i * step;
            double y = ideal(w, t);
            sxy += x[i] * y;
            sxx += double(x[i]) * x[i];
            syy += y * y;
            negatives += x[i] < 0;
        }
        EXPECT_GT(sxy / std::sqrt(sxx * syy), 0.995) << "waveform " << w;
        if (w > 0) {
            EXPECT_EQ(negatives, 0) << "waveform " << w;
        }
    }
    // Without the waveform-select enable, register 0xE0 is ignored.
    Chip chip;
    chip.reg(0xE3, 2);
    EXPECT_EQ(chip.w.chip->ch[0].op[1].waveform, 0);
}

TEST(Ym3812State, RoundTripAndDerivedFields) {
    Chip a;
    a.carrier(0x244, 4);
    a.reg(0x24, 0x41);  // ch 1 op 2 with vibrato
    a.reg(0xBD, 0xC0);
    a.reg(0x04, 0x03);
    a.render(777);
    a.w.timer[0].elapsed = 1e-4;
    std::vector<uint8_t> buf(8192, 0xEE), buf2(8192, 0xEE);
    StateWriter cur(buf.data(), buf.size());
    ym3812_save_state(&a.w, cur);
    size_t len = cur.offset();
    EXPECT_EQ(len % 4, 0u);
    EXPECT_EQ(len, 5592u);

    // Damage a derived field in the stream: fc of channel 0 (after the timers' 48 bytes and
    // channel 0's operators).
    size_t fcOff = 48 + 2 * 13 * 4 + 4;
    uint32_t bogus = 7;
    std::memcpy(buf.data() + fcOff, &bogus, 4);

    Chip b;
    StateReader in(buf.data(), buf.size());
    ASSERT_TRUE(ym3812_load_state(&b.w, in));
    EXPECT_EQ(in.offset(), len);
    EXPECT_EQ(b.w.chip->ch[0].fc, a.w.chip->ch[0].fc);
    EXPECT_EQ(b.w.chip->ch[0].op[1].phase_step, a.w.chip->ch[0].op[1].phase_step);
    EXPECT_EQ(b.w.chip->ch[0].op[0].connect, &b.w.chip->phase_mod);
    EXPECT_TRUE(b.w.timer[0].enabled);
    EXPECT_DOUBLE_EQ(b.w.timer[0].elapsed, 1e-4);
    EXPECT_EQ(b.status(), a.status());

    // Both chips go on producing the same samples, and save the same stream again.
    EXPECT_EQ(a.render(3000), b.render(3000));
    StateWriter c1(buf.data(), buf.size());
    StateWriter c2(buf2.data(), buf2.size());
    ym3812_save_state(&a.w, c1);
    ym3812_save_state(&b.w, c2);
    EXPECT_EQ(std::memcmp(buf.data(), buf2.data(), len), 0);
}

// Fails only under ASan, which sees a table read out of bounds.
TEST(Ym3812State, DamagedStreamStaysWithinTablesUnderASan) {
    Chip a;
    std::vector<uint8_t> buf(8192);
    for (size_t i = 0; i < buf.size(); i++) buf[i] = uint8_t(i * 131 + 7);
    StateReader in(buf.data(), buf.size());
    ASSERT_TRUE(ym3812_load_state(&a.w, in));
    auto x = a.render(2000);  // must not read outside the tables (checked under ASan)
    EXPECT_EQ(x.size(), 2000u);
}

}  // namespace
