/*
 * Emulates a nine-channel, two-operator FM sound chip: register writes, two timers with status
 * flags and an interrupt line, 16-bit rendering and a block in the state stream. ym3812_init
 * builds the lookup tables, allocates the chip behind the wrapper and derives every per-sample
 * step from clock / 72 / rate. ym3812_write latches an address on even ports and decodes a
 * register on odd ones into precomputed levels, rates and phase steps. Timer starts and stops
 * reach the wrapper through timer_callback; the host reports overflows through the two _over
 * functions, which raise flags, can key every operator and re-arm the timer. ym3812_render works
 * in 128-sample blocks, a control pass recording per-channel run marks that the channel passes
 * then follow, and all tables are globals shared by every chip.
 */
#include "Emulator/sound/ym3812.h"

#include "Emulator/common/GuestLog.h"
#include "Emulator/common/StateStream.h"
#include "log/Log.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__))
// Set only on x86 targets with SSE2, where clamp_out packs eight samples at a time with a
// saturating pack.
#define VY_YM3812_SSE2 1
#include <emmintrin.h>
#endif

namespace {

// 12 halvings of 512 entries each (256 levels, each as a positive and negative pair), so 12 x 512
// = 6144.
constexpr int kExpLen = 6144;      // exponent table length; indexes at or above it are silent
// 384 x 16 = 6144 = kExpLen, so every env below this value, scaled by 16, still indexes inside the
// exponent table.
constexpr int kEnvQuiet = 384;     // an envelope at or above this is silent
// The ceiling of the 9-bit attenuation: release stops here and turns the operator off, and a
// loaded attenuation is clamped to it.
constexpr int kMaxAtt = 511;

// The order matters: key_off tests "> EG_REL" to mean sustain, decay or attack, and a load turns
// any value above EG_ATT into EG_OFF.
enum { EG_OFF = 0, EG_REL = 1, EG_SUS = 2, EG_DEC = 3, EG_ATT = 4 };

// Entry 2x + 512i holds +(f >> i) and entry 2x + 1 + 512i holds -(f >> i) for level x, so an index
// carries its sign in bit 0 and each 512 further along halves the value.
int32_t g_exp[kExpLen];
// Four 1024-entry waveforms back to back; an operator's waveform field is the offset of its
// quarter (0, 1024, 2048 or 3072).
uint32_t g_logsin[4 * 1024];
// Per rate index (rate plus ksr, 0 to 91 in practice): how many low envelope-counter bits must be
// 0 before a tick acts.
uint8_t g_eg_shift[96];
// Per rate index: the offset of the kEgInc row (a multiple of 8) that gives the increment for each
// tick.
uint8_t g_eg_select[96];
// ensure_tables builds the tables only when it reads 0 here; ym3812_init and ym3812_reset set it
// back to 0.
int g_table_counter = 0;

// The phase step is fc times this, so register value 0 gives half the step of value 1, and values
// 10/11, 12/13 and 14/15 share their steps.
const uint8_t kMulTable[16] = {1, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 20, 24, 24, 30, 30};
// ksl_base is shifted right by this; 31 takes any 8-bit base to 0, so setting 0 adds no key-scaled
// level and setting 3 adds the whole base.
const uint8_t kKslShift[4] = {31, 2, 1, 0};

// Indexed by block_fnum bits 6 to 12: the block picks a row of 16 and the top four fnum bits pick
// the column.
const uint8_t kKslTable[128] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 8, 12, 16, 20, 24, 28, 32,
    0, 0, 0, 0, 0, 12, 20, 28, 32, 40, 44, 48, 52, 56, 60, 64,
    0, 0, 0, 20, 32, 44, 52, 60, 64, 72, 76, 80, 84, 88, 92, 96,
    0, 0, 32, 52, 64, 76, 84, 92, 96, 104, 108, 112, 116, 120, 124, 128,
    0, 32, 64, 84, 96, 108, 116, 124, 128, 136, 140, 144, 148, 152, 156, 160,
    0, 64, 96, 116, 128, 140, 148, 156, 160, 168, 172, 176, 180, 184, 188, 192,
    0, 96, 128, 148, 160, 172, 180, 188, 192, 200, 204, 208, 212, 216, 220, 224,
};

// 15 rows of 8 increments: the row comes from a rate's select value and the column from the three
// counter bits above its shift; row 13 is all 8s (fastest attack) and row 14 all 0s.
const uint8_t kEgInc[15 * 8] = {
    0, 1, 0, 1, 0, 1, 0, 1,  0, 1, 0, 1, 1, 1, 0, 1,  0, 1, 1, 1, 0, 1, 1, 1,
    0, 1, 1, 1, 1, 1, 1, 1,  1, 1, 1, 1, 1, 1, 1, 1,  1, 1, 1, 2, 1, 1, 1, 2,
    1, 2, 1, 2, 1, 2, 1, 2,  1, 2, 2, 2, 1, 2, 2, 2,  2, 2, 2, 2, 2, 2, 2, 2,
    2, 2, 2, 4, 2, 2, 2, 4,  2, 4, 2, 4, 2, 4, 2, 4,  2, 4, 4, 4, 2, 4, 4, 4,
    4, 4, 4, 4, 4, 4, 4, 4,  8, 8, 8, 8, 8, 8, 8, 8,  0, 0, 0, 0, 0, 0, 0, 0,
};

// A triangle of 210 steps: 7 zeros, 1 to 25 four times each, 26 three times, then 25 down to 1
// four times each (7 + 100 + 3 + 100 = 210); the top byte of the tremolo counter indexes it.
uint8_t g_tremolo[210];

// Eight rows of 16, one per value of block_fnum bits 7 to 9; the column is vib_row, whose bit 3 is
// the vibrato depth, so depth 8 reads the larger second half of each row.
const int8_t kVibrato[128] = {
    0, 0, 0, 0, 0, 0, 0, 0,    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,    1, 0, 0, 0, -1, 0, 0, 0,
    1, 0, 0, 0, -1, 0, 0, 0,   2, 1, 0, -1, -2, -1, 0, 1,
    1, 0, 0, 0, -1, 0, 0, 0,   3, 1, 0, -1, -3, -1, 0, 1,
    2, 1, 0, -1, -2, -1, 0, 1, 4, 2, 0, -2, -4, -2, 0, 2,
    2, 1, 0, -1, -2, -1, 0, 1, 5, 2, 0, -2, -5, -2, 0, 2,
    3, 1, 0, -1, -3, -1, 0, 1, 6, 3, 0, -3, -6, -3, 0, 3,
    3, 1, 0, -1, -3, -1, 0, 1, 7, 3, 0, -3, -7, -3, 0, 3,
};

// Register offset (low 5 bits) to operator number: channel s / 2, operator s & 1; -1 marks offsets
// whose writes are ignored. Offset 0x13, for example, gives 13, operator 1 of channel 6.
const int8_t kSlotMap[32] = {0, 2, 4, 1, 3, 5, -1, -1, 6, 8, 10, 7, 9, 11, -1, -1,
                             12, 14, 16, 13, 15, 17, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

void build_tables() {
    for (int x = 0; x < 256; x++) {
        // m is 65536 / 2^((x + 1) / 256) and n rounds m / 32 to the nearest integer; for x = 255,
        // m = 32768, n = 1024 and f = 2048.
        int m = (int)std::floor(65536.0 / std::pow(2.0, (x + 1) / 256.0));
        int n = (m >> 5) + ((m >> 4) & 1);
        int f = n * 2;
        // Each octave of attenuation halves the value: shift i is stored 512 entries further on.
        for (int i = 0; i < 12; i++) {
            g_exp[x * 2 + i * 512] = f >> i;
            g_exp[x * 2 + 1 + i * 512] = -(f >> i);
        }
    }
    for (int i = 0; i < 1024; i++) {
        // Samples the sine at odd half-steps of the 1024-step cycle, so s is never 0 and the
        // logarithm stays finite.
        double s = std::sin((2.0 * i + 1) * M_PI / 1024.0);
        // Attenuation in units of 1/256 of a halving; doubling it below gives g_exp's units, 512
        // per halving.
        double o = 8.0 * std::log2(1.0 / std::fabs(s)) * 32.0;
        int k = (int)(2.0 * o);
        // Rounds an odd k up to the next even value (7 becomes 9 & ~1 = 8) and leaves an even k
        // alone, freeing bit 0 for the sign.
        k = (k + 2 * (k & 1)) & ~1;
        // Bit 0 is the sign, matching g_exp, whose odd entries are negative.
        g_logsin[i] = (uint32_t)k | (s < 0 ? 1u : 0u);
    }
    for (int i = 0; i < 1024; i++) {
        // Waveform 1 silences the second half (kExpLen reads 0 from the padded table); waveform 2
        // repeats the positive first half; waveform 3 keeps the first quarter of each half and
        // silences the rest.
        g_logsin[1024 + i] = (i & 0x200) ? kExpLen : g_logsin[i];
        g_logsin[2048 + i] = g_logsin[i & 0x1FF];
        g_logsin[3072 + i] = (i & 0x100) ? kExpLen : g_logsin[i & 0xFF];
    }
    for (int i = 0; i < 96; i++) {
        // Rate indexes below 16 (a rate of 0 plus any ksr) use the zero row, so those envelopes
        // never move.
        if (i < 16) {
            g_eg_shift[i] = 0;
            g_eg_select[i] = 14 * 8;
        } else if (i < 64) {
            // Indexes 16 to 63 step every 2^shift counter ticks, the shift falling from 12 at
            // index 16 to 1 at index 63, with rows 0 to 3 in turn.
            g_eg_shift[i] = (uint8_t)(12 - (i - 16) / 4);
            g_eg_select[i] = (uint8_t)(((i - 16) & 3) * 8);
        } else if (i < 68) {
            // Indexes 64 to 67 act on every tick (shift 0) with rows 4 to 7.
            g_eg_shift[i] = 0;
            g_eg_select[i] = (uint8_t)((4 + (i & 3)) * 8);
        } else if (i < 72) {
            // Indexes 68 to 71 act on every tick with rows 8 to 11.
            g_eg_shift[i] = 0;
            g_eg_select[i] = (uint8_t)((8 + (i & 3)) * 8);
        } else {
            // Index 72 and above use row 12 on every tick.
            g_eg_shift[i] = 0;
            g_eg_select[i] = 12 * 8;
        }
    }
    int t = 0;
    for (int i = 0; i < 7; i++) g_tremolo[t++] = 0;
    for (int v = 1; v <= 25; v++)
        for (int i = 0; i < 4; i++) g_tremolo[t++] = (uint8_t)v;
    for (int i = 0; i < 3; i++) g_tremolo[t++] = 26;
    for (int v = 25; v >= 1; v--)
        for (int i = 0; i < 4; i++) g_tremolo[t++] = (uint8_t)v;
}

// Declared ahead because ensure_tables builds both table sets in one place.
void build_render_tables();

void ensure_tables() {
    // The counter rises on every call, so the tables are built only on the first call after it was
    // set back to 0.
    if (g_table_counter++ == 0) {
        build_tables();
        build_render_tables();
    }
}

// ---- status / interrupt ----

void status_set(ym3812_chip* c, uint8_t flag) {
    // Calling with flag 0 only re-checks the line: it is raised once when some set flag is
    // unmasked, and bit 7 keeps it from being raised twice.
    c->status |= flag;
    if (!(c->status & 0x80) && (c->status & c->status_mask)) {
        c->status |= 0x80;
        if (c->irq_cb) c->irq_cb(c->irq_param, 1);
    }
}

// Lowers the line only when it is up and no unmasked flag is left; flag 0 again just re-checks it.
void status_reset(ym3812_chip* c, uint8_t flag) {
    c->status &= (uint8_t)~flag;
    if ((c->status & 0x80) && !(c->status & c->status_mask)) {
        c->status &= 0x7F;
        if (c->irq_cb) c->irq_cb(c->irq_param, 0);
    }
}

// The two re-checks together let a new mask either raise or lower the line: set can only raise it
// and reset can only lower it.
void status_mask_set(ym3812_chip* c, uint8_t mask) {
    c->status_mask = mask;
    status_set(c, 0);
    status_reset(c, 0);
}

// ---- operator helpers ----

void set_attack_rate(ym3812_operator* op) {
    // ar reaches 76 (16 + 15 x 4); with ksr 2 or more the index is 78 or more and the attack uses
    // row 13 with shift 0, its fastest form.
    int idx = op->ar + op->ksr;
    if (idx < 16 + 62) {
        op->ar_shift = g_eg_shift[idx];
        op->ar_select = g_eg_select[idx];
    } else {
        op->ar_shift = 0;
        op->ar_select = 13 * 8;
    }
}

// dr and rr reach 76 and ksr 15, so this index stays within the 96-entry tables.
void set_decay_rate(ym3812_operator* op) {
    int idx = op->dr + op->ksr;
    op->dr_shift = g_eg_shift[idx];
    op->dr_select = g_eg_select[idx];
}

void set_release_rate(ym3812_operator* op) {
    int idx = op->rr + op->ksr;
    op->rr_shift = g_eg_shift[idx];
    op->rr_select = g_eg_select[idx];
}

void calc_fc_slot(ym3812_channel* ch, ym3812_operator* op) {
    // The step is fc times mul, so a multiplier write takes effect on the next rendered sample.
    op->phase_step = ch->fc * op->mul;
    // ksr_shift is 0 or 2, so ksr is the whole kcode or kcode / 4; the three rates are recomputed
    // only when it actually changes.
    uint8_t ksr = (uint8_t)(ch->kcode >> op->ksr_shift);
    if (op->ksr != ksr) {
        op->ksr = ksr;
        set_attack_rate(op);
        set_decay_rate(op);
        set_release_rate(op);
    }
}

// key is a set of key sources (1 from the channel's key bit, 2 from the rhythm register, 4 from
// timer A); only the first source restarts the phase and the attack.
void key_on(ym3812_operator* op, uint32_t bit) {
    if (!op->key) {
        op->phase = 0;
        op->env_state = EG_ATT;
    }
    op->key |= bit;
}

// Release starts only when the last source is gone and the envelope is still in sustain, decay or
// attack.
void key_off(ym3812_operator* op, uint32_t bit) {
    if (op->key) {
        op->key &= ~bit;
        if (!op->key && op->env_state > EG_REL) op->env_state = EG_REL;
    }
}

void channel_freq_changed(ym3812_chip* c, ym3812_channel* ch) {
    // block_fnum holds the 10-bit fnum in bits 0 to 9 and the block in bits 10 to 12.
    uint32_t block = (ch->block_fnum >> 10) & 7;
    ch->ksl_base = kKslTable[(ch->block_fnum >> 6) & 0x7F];
    // Block 7 takes the table value whole and block 0 divides it by 128.
    ch->fc = c->fn_table[ch->block_fnum & 0x3FF] >> (7 - block);
    // kcode is block x 2 plus one fnum bit chosen by mode bit 0x40: block 5, fnum 0x200
    // (block_fnum 0x1600) gives 10, plus bit 9 = 1 when that mode bit is clear, so 11.
    ch->kcode = (uint8_t)((ch->block_fnum & 0x1C00) >> 9);
    if (c->mode & 0x40)
        ch->kcode |= (uint8_t)((ch->block_fnum & 0x100) >> 8);
    else
        ch->kcode |= (uint8_t)((ch->block_fnum & 0x200) >> 9);
}

// Declared ahead because chip_reset rewrites the registers through it.
void write_register(ym3812_chip* c, int r, int v);

void timer_callback(void* param, int index, double period) {
    auto* w = static_cast<_ym3812_state*>(param);
    ym3812_timer& t = w->timer[index];
    // A non-zero period arms the wrapper's timer; elapsed is cleared only on a stop-to-start, so
    // the re-arm made at each overflow keeps it.
    if (period != 0) {
        if (!t.enabled) t.elapsed = 0;
        t.enabled = 1;
        t.period = period;
    } else {
        t.enabled = 0;
    }
}

void irq_callback(void* param, int state) {
    auto* w = static_cast<_ym3812_state*>(param);
    // Forwards the chip's line to the wrapper's handler when one is set.
    if (w->irq) w->irq(state);
}

// Called before a register write and before timer A keys operators; it does nothing here.
void update_callback(void*) {}

void chip_reset(ym3812_chip* c) {
    c->eg_timer = 0;
    c->eg_counter = 0;
    c->noise_rng = 1;
    c->mode = 0;
    // Either way status ends at 0; the handler hears of it only when the line was up.
    if (c->status & 0x80) {
        c->status = 0;
        if (c->irq_cb) c->irq_cb(c->irq_param, 0);
    } else {
        c->status &= 0x80;
    }
    c->wavesel = 0;
    // The values that registers 2 and 3 written with 0 would give, set directly because the loop
    // below starts at 0x20.
    c->T[0] = 1024;
    c->T[1] = 4096;
    // Writing 0 here clears the flags, unmasks all timer flags and stops any started timer through
    // timer_callback.
    write_register(c, 0x04, 0);
    // wavesel is already 0 here, so the 0xE0 writes leave waveforms alone, hence the waveform,
    // envelope state and attenuation resets that follow.
    for (int r = 0xFF; r >= 0x20; r--) write_register(c, r, 0);
    for (auto& ch : c->ch) {
        for (auto& op : ch.op) {
            op.waveform = 0;
            op.env_state = EG_OFF;
            op.attenuation = kMaxAtt;
        }
    }
}

void write_register(ym3812_chip* c, int r, int v) {
    // Both values are kept to 8 bits before the switch on the top three address bits.
    r &= 0xFF;
    v &= 0xFF;
    switch (r & 0xE0) {
    case 0x00:
        switch (r) {
        case 0x01:
            c->wavesel = (uint8_t)(v & 0x20);
            break;
        case 0x02:
            // v = 0 gives 1024 and v = 255 gives 4; the period is T x timer_base, so with a
            // 3,579,545 Hz clock T = 4 is 288 / 3,579,545, about 80 microseconds.
            c->T[0] = (uint32_t)(256 - v) * 4;
            break;
        case 0x03:
            // Timer B counts in steps four times as long: v = 0 gives 4096.
            c->T[1] = (uint32_t)(256 - v) * 16;
            break;
        case 0x04:
            // Bit 7 clears the flags without touching the mask or the timers.
            if (v & 0x80) {
                status_reset(c, 0x77);
            } else {
                uint8_t st1 = v & 1, st2 = (v >> 1) & 1;
                // Bits 4 to 6 clear their flags and bits 3 to 6 mask them (a set bit masks), then
                // bits 0 and 1 start or stop the timers.
                status_reset(c, (uint8_t)(v & 0x70));
                status_mask_set(c, (uint8_t)((~v) & 0x78));
                // A timer is started or stopped only when its bit changes, so rewriting the same
                // value leaves the running timer untouched.
                if (c->started[1] != st2) {
                    c->started[1] = st2;
                    if (c->timer_cb) c->timer_cb(c->timer_param, 1, st2 ? c->T[1] * c->timer_base : 0.0);
                }
                if (c->started[0] != st1) {
                    c->started[0] = st1;
                    if (c->timer_cb) c->timer_cb(c->timer_param, 0, st1 ? c->T[0] * c->timer_base : 0.0);
                }
            }
            break;
        case 0x08:
            // Bit 0x40 chooses which fnum bit joins kcode; bit 0x80 makes timer A overflows key
            // every operator.
            c->mode = (uint8_t)v;
            break;
        default:
            guest_log("YM3812: write to unknown register: %02x\n", r);
            break;
        }
        return;
    case 0x20: {
        // Invalid offsets (-1 in kSlotMap) are dropped here; the same check guards each
        // per-operator group.
        int s = kSlotMap[r & 0x1F];
        if (s < 0) return;
        ym3812_channel* ch = &c->ch[s / 2];
        ym3812_operator* op = &ch->op[s & 1];
        op->mul = kMulTable[v & 0x0F];
        // Bit 4 set scales rates by the whole kcode, clear by kcode / 4.
        op->ksr_shift = (v & 0x10) ? 0 : 2;
        // Non-zero holds the envelope at the sustain level while keyed (eg_tick returns early in
        // EG_SUS).
        op->sustain_type = (uint8_t)(v & 0x20);
        op->vibrato = (uint8_t)(v & 0x40);
        // All ones lets op_env16 add the tremolo value; zero masks it out.
        op->am_mask = (v & 0x80) ? ~0u : 0u;
        calc_fc_slot(ch, op);
        return;
    }
    case 0x40: {
        int s = kSlotMap[r & 0x1F];
        if (s < 0) return;
        ym3812_channel* ch = &c->ch[s / 2];
        ym3812_operator* op = &ch->op[s & 1];
        op->ksl_shift = kKslShift[v >> 6];
        // Six bits scaled to attenuation units: 0x3F gives 252.
        op->total_level = (v & 0x3F) << 2;
        // level is recomputed here and on frequency writes, since both its parts can change.
        op->level = op->total_level + (int32_t)(ch->ksl_base >> op->ksl_shift);
        return;
    }
    case 0x60: {
        int s = kSlotMap[r & 0x1F];
        if (s < 0) return;
        ym3812_operator* op = &c->ch[s / 2].op[s & 1];
        // A nibble of 0 gives rate 0, which never moves; otherwise 16 + 4n, so 15 gives 76.
        op->ar = (v >> 4) ? 16 + ((v >> 4) << 2) : 0;
        set_attack_rate(op);
        op->dr = (v & 0x0F) ? 16 + ((v & 0x0F) << 2) : 0;
        set_decay_rate(op);
        return;
    }
    case 0x80: {
        int s = kSlotMap[r & 0x1F];
        if (s < 0) return;
        ym3812_operator* op = &c->ch[s / 2].op[s & 1];
        // Nibble x 16, except 15, which gives 496 rather than 240; nibble 3 gives 48.
        op->sustain_level = (v >> 4) == 15 ? 496 : (v >> 4) * 16;
        op->rr = (v & 0x0F) ? 16 + ((v & 0x0F) << 2) : 0;
        set_release_rate(op);
        return;
    }
    case 0xA0: {
        if (r == 0xBD) {
            // Depth 8 is ORed into the vibrato row index, selecting the deeper half of each
            // kVibrato row.
            c->tremolo_depth = (uint8_t)(v & 0x80);
            c->vibrato_depth = (v & 0x40) ? 8 : 0;
            c->rhythm = (uint8_t)(v & 0x3F);
            ym3812_channel* ch6 = &c->ch[6];
            ym3812_channel* ch7 = &c->ch[7];
            ym3812_channel* ch8 = &c->ch[8];
            // In rhythm mode each instrument bit keys its operators through source 2: 0x10 both of
            // channel 6, 0x01 and 0x08 the two of channel 7, 0x04 and 0x02 the two of channel 8.
            if (c->rhythm & 0x20) {
                auto set = [](ym3812_operator* op, bool on) { on ? key_on(op, 2) : key_off(op, 2); };
                set(&ch6->op[0], v & 0x10);
                set(&ch6->op[1], v & 0x10);
                set(&ch7->op[0], v & 0x01);
                set(&ch7->op[1], v & 0x08);
                set(&ch8->op[0], v & 0x04);
                set(&ch8->op[1], v & 0x02);
            } else {
                // Leaving rhythm mode removes source 2 from all six, so they release unless their
                // channel key bit still holds them.
                key_off(&ch6->op[0], 2);
                key_off(&ch6->op[1], 2);
                key_off(&ch7->op[0], 2);
                key_off(&ch7->op[1], 2);
                key_off(&ch8->op[0], 2);
                key_off(&ch8->op[1], 2);
            }
            return;
        }
        // Only channels 0 to 8 exist; the other offsets in this range are ignored.
        if ((r & 0x0F) > 8) return;
        ym3812_channel* ch = &c->ch[r & 0x0F];
        uint32_t bf;
        if (!(r & 0x10)) {
            // 0xA0 to 0xA8 replace the low fnum byte and keep the block and fnum bits 8 to 9.
            bf = (ch->block_fnum & 0x1F00) | (uint32_t)v;
        } else {
            // 0xB0 to 0xB8 set fnum bits 8 to 9 and the block from bits 0 to 4, and bit 5 keys the
            // channel even when the frequency is unchanged.
            bf = ((uint32_t)(v & 0x1F) << 8) | (ch->block_fnum & 0xFF);
            if (v & 0x20) {
                key_on(&ch->op[0], 1);
                key_on(&ch->op[1], 1);
            } else {
                key_off(&ch->op[0], 1);
                key_off(&ch->op[1], 1);
            }
        }
        // Derived values are rebuilt only on a real change: the key scale level and, for both
        // operators, the phase step and rates.
        if (ch->block_fnum != bf) {
            ch->block_fnum = bf;
            channel_freq_changed(c, ch);
            for (auto& op : ch->op) {
                op.level = op.total_level + (int32_t)(ch->ksl_base >> op.ksl_shift);
                calc_fc_slot(ch, &op);
            }
        }
        return;
    }
    case 0xC0: {
        // Only 0xC0 to 0xC8 address a channel; feedback and connection live on operator 1.
        if (r > 0xC8) return;
        ym3812_operator* op = &c->ch[r & 0x0F].op[0];
        int fb = (v >> 1) & 7;
        // Feedback 1 to 7 is stored as 8 to 14, which render_group turns into a multiplier of 1 <<
        // feedback: 14 gives 16384, so (fb x 16384) >> 16 adds a quarter of the summed outputs.
        op->feedback = fb ? (uint8_t)(fb + 7) : 0;
        op->connection = (uint8_t)(v & 1);
        // Connection 1 sends operator 1 to the output as well; 0 makes it modulate operator 2.
        op->connect = op->connection ? &c->output : &c->phase_mod;
        return;
    }
    case 0xE0: {
        int s = kSlotMap[r & 0x1F];
        if (s < 0) return;
        // Waveforms change only while register 1 enables them; the value becomes an offset into
        // g_logsin.
        if (c->wavesel) c->ch[s / 2].op[s & 1].waveform = (uint16_t)((v & 3) * 1024);
        return;
    }
    default:
        return;
    }
}

// ---- rendering ----
//
// Register writes, timer overflows and state loads all happen between render calls, so within
// one call only the envelopes, the tremolo value and the vibrato phase steps move. A control pass
// steps those for a block of samples and marks, per channel, the samples from which one of its
// operators' attenuation or phase step changes; the channels are then rendered over the block
// from locals, a few side by side. The channel outputs are integers, so the order in which they
// are summed does not change a sample.

constexpr int kBlock = 128;
// env x 16 standing for an inaudible operator: every index it can form reads a 0.
constexpr int32_t kSilent16 = kExpLen;

// The exponent table followed by zeros up to the largest index an operator forms (the silent
// env plus the log-sine table's silence value), so an output is one lookup without a range test.
int16_t g_exp_pad[2 * kExpLen + 1];
// A 16-bit copy of g_logsin, the form the render loops read.
uint16_t g_logsin16[4 * 1024];
// Eight noise steps at once: step^8(r) = (r >> 8) ^ g_noise8[r & 0xFF] (each step is linear).
uint32_t g_noise8[256];

// One noise step: the register shifts right and, when its low bit was 1, is first XORed with the
// taps constant.
inline uint32_t noise_step1(uint32_t r) { return (r & 1) ? (r ^ 0x800302) >> 1 : r >> 1; }

void build_render_tables() {
    for (int i = 0; i < 2 * kExpLen + 1; i++) g_exp_pad[i] = (int16_t)(i < kExpLen ? g_exp[i] : 0);
    for (int i = 0; i < 4 * 1024; i++) g_logsin16[i] = (uint16_t)g_logsin[i];
    // Eight steps from each byte value; with the low byte zero, eight steps only shift the rest
    // right by 8, which is why the split in g_noise8's comment works.
    for (uint32_t b = 0; b < 256; b++) {
        uint32_t r = b;
        for (int i = 0; i < 8; i++) r = noise_step1(r);
        g_noise8[b] = r;
    }
}

inline uint32_t noise_advance(uint32_t r, uint64_t steps) {
    // Whole bytes by table, the rest one by one: 19 steps are two lookups and three single steps.
    for (; steps >= 8; steps -= 8) r = (r >> 8) ^ g_noise8[r & 0xFF];
    for (; steps; steps--) r = noise_step1(r);
    return r;
}

// n samples of "acc += step; whole = acc >> 16; acc &= 0xFFFF" (the envelope timer and the noise
// phase); returns the sum of the whole parts. Sample by sample while a 32-bit sum could wrap (a
// loaded accumulator may hold anything), in one step after that.
inline uint64_t advance_fixed(uint32_t& acc, uint32_t step, uint32_t n) {
    uint64_t whole = 0;
    // The loop runs while acc + step could pass 32 bits; once acc is below 0x10000 the remainder
    // fits 64-bit arithmetic. acc 0x8000, step 0x18000, n 3 gives total 0x50000: 5 whole steps,
    // acc 0, as three single samples would (2, 1 and 2).
    for (; n && (acc > 0xFFFF || step > 0xFFFF0000u); n--) {
        acc += step;
        whole += acc >> 16;
        acc &= 0xFFFF;
    }
    if (n) {
        const uint64_t total = acc + (uint64_t)step * n;
        whole += total >> 16;
        acc = (uint32_t)(total & 0xFFFF);
    }
    return whole;
}

// n samples of the tremolo counter (it drops by 210 << 24 on reaching it).
inline uint32_t advance_tremolo(uint32_t counter, uint32_t step, uint32_t n) {
    constexpr uint32_t kWrap = 210u << 24;
    // With step below 46 << 24 it is also below the wrap, so one subtraction per sample is the
    // same as a modulo, and counter + step never passes 32 bits; otherwise the counter is stepped
    // sample by sample.
    if (counter < kWrap && step < 0u - kWrap) return (uint32_t)((counter + (uint64_t)step * n) % kWrap);
    for (; n; n--) {
        counter += step;
        if (counter >= kWrap) counter -= kWrap;
    }
    return counter;
}

// env x 16 of an operator (level + attenuation + tremolo), or kSilent16 when it is inaudible.
inline int32_t op_env16(const ym3812_operator& op, uint32_t tremolo) {
    // level 40, attenuation 100 and no tremolo give 140, so env x 16 = 2240; any sum of 384 or
    // more becomes kSilent16.
    uint32_t e = (uint32_t)op.level + (uint32_t)op.attenuation + (tremolo & op.am_mask);
    return e < (uint32_t)kEnvQuiet ? (int32_t)(e * 16) : kSilent16;
}

// Phase step of an operator for a vibrato index.
inline uint32_t op_step(const ym3812_chip* c, const ym3812_channel& ch, const ym3812_operator& op, uint32_t vib_row) {
    if (!op.vibrato) return op.phase_step;
    uint32_t bfn = ch.block_fnum;
    // The row is chosen by block_fnum bits 7 to 9 and the column by the vibrato index.
    int32_t off = kVibrato[(vib_row & 15) + 16 * ((bfn >> 7) & 7)];
    if (!off) return op.phase_step;
    uint32_t bf = bfn + (uint32_t)off;
    // The offset is added to block_fnum and the step recomputed as channel_freq_changed and
    // calc_fc_slot do, with the shifted block when the sum carries into it.
    return (c->fn_table[bf & 0x3FF] >> (7 - ((bf >> 10) & 7))) * op.mul;
}

// Also the row g_eg_select gives every rate index below 16.
constexpr uint8_t kRowZero = 14 * 8;   // the increment row of all zeros

// Envelope counter bits that must be 0 for a tick to act on the operator in its present state,
// or kEgIdle when no tick can change it any more (off, held sustain, or a rate of 0 whose
// attenuation cannot reach the state's end either).
constexpr uint32_t kEgIdle = ~0u;
// The mask is (1 << shift) - 1, so a tick acts only on counters that are multiples of 2^shift;
// idle states let the control pass drop the operator from its moving set.
inline uint32_t eg_mask(const ym3812_operator& op) {
    switch (op.env_state) {
    case EG_ATT:
        // At attenuation 0 a zero-rate attack is not idle: its next tick still moves it to decay.
        if (op.ar_select == kRowZero && op.attenuation > 0) return kEgIdle;
        return (1u << op.ar_shift) - 1;
    case EG_DEC:
        if (op.dr_select == kRowZero && op.attenuation < op.sustain_level) return kEgIdle;
        return (1u << op.dr_shift) - 1;
    case EG_SUS:
        // A held sustain, one already at the ceiling, or a zero release rate below it can never
        // change again.
        if (op.sustain_type || op.attenuation == kMaxAtt || (op.rr_select == kRowZero && op.attenuation < kMaxAtt))
            return kEgIdle;
        return (1u << op.rr_shift) - 1;
    case EG_REL:
        if (op.rr_select == kRowZero && op.attenuation < kMaxAtt) return kEgIdle;
        return (1u << op.rr_shift) - 1;
    default:
        return kEgIdle;
    }
}

// One envelope tick of an operator.
inline void eg_tick(ym3812_operator& op, uint32_t cnt) {
    switch (op.env_state) {
    case EG_ATT:
        // ~attenuation is -attenuation - 1, so each step moves a share of the distance to 0: from
        // 511, increment 1 gives 511 - 64 = 447, and increment 8 gives -1, clamped to 0, starting
        // the decay.
        if (!(cnt & ((1u << op.ar_shift) - 1))) {
            int inc = kEgInc[op.ar_select + ((cnt >> op.ar_shift) & 7)];
            op.attenuation += (~op.attenuation * inc) >> 3;
            if (op.attenuation <= 0) {
                op.attenuation = 0;
                op.env_state = EG_DEC;
            }
        }
        return;
    case EG_DEC:
        if (!(cnt & ((1u << op.dr_shift) - 1))) {
            op.attenuation += kEgInc[op.dr_select + ((cnt >> op.dr_shift) & 7)];
            // Decay reaches sustain without being clamped to it, so the attenuation may pass the
            // sustain level by up to one increment.
            if (op.attenuation >= op.sustain_level) {
                op.env_state = EG_SUS;
            }
        }
        return;
    case EG_SUS:
        // A non-held sustain keeps rising at the release rate up to the ceiling, where it stays in
        // EG_SUS.
        if (op.sustain_type) return;
        if (!(cnt & ((1u << op.rr_shift) - 1))) {
            op.attenuation += kEgInc[op.rr_select + ((cnt >> op.rr_shift) & 7)];
            if (op.attenuation >= kMaxAtt) op.attenuation = kMaxAtt;
        }
        return;
    case EG_REL:
        if (!(cnt & ((1u << op.rr_shift) - 1))) {
            op.attenuation += kEgInc[op.rr_select + ((cnt >> op.rr_shift) & 7)];
            if (op.attenuation >= kMaxAtt) {
                // Release ends at the ceiling and turns the operator off.
                op.attenuation = kMaxAtt;
                op.env_state = EG_OFF;
            }
        }
        return;
    default:
        return;
    }
}

// From sample k of a block on, a channel's two operators use these envs and phase steps.
struct RunMark {
    // The sample of the block from which this run applies; each channel's first mark of every
    // block is at 0.
    uint16_t k;
    // Per operator: env x 16, used as the offset into g_exp_pad.
    int16_t env[2];
    uint32_t step[2];
};

// A channel's running state while it is rendered.
struct Lane {
    uint32_t phase[2];
    // Carried across blocks and render calls through op1_out, so feedback continues without a
    // break.
    int32_t o0, o1;   // operator 1's last two outputs
};

// One operator output: exp_at_env is the padded exponent table from the operator's env x 16 on.
inline int32_t out_of(const int16_t* exp_at_env, uint32_t waveform, uint32_t index) {
    // index & 0x3FF wraps the phase within one waveform; the log-sine value then offsets the
    // exponent table from the operator's env.
    return exp_at_env[g_logsin16[waveform + (index & 0x3FF)]];
}

// A two-operator channel over one run: its settings and its running state.
struct Voice {
    // Phases and phase steps of operators 1 and 2 in 16.16 fixed point: the top bits are the
    // waveform index.
    uint32_t p1, p2, s1, s2;
    int32_t o0, o1;   // operator 1's last two outputs
    int32_t fbmul;    // 1 << feedback, or 0 (which gives the unmodulated index, as feedback 0 does)
    const int16_t* e1;
    const int16_t* e2;
    const uint16_t* ls1;
    const uint16_t* ls2;
};

// One sample of a channel: the running state in the caller's locals, the settings read from v.
template <bool Fm>
inline int32_t voice_sample(const Voice& v, uint32_t& p1, uint32_t& p2, int32_t& o0, int32_t& o1) {
    // Feedback uses the sum of operator 1's last two outputs: with feedback 14 and a sum of 1000
    // the index moves by (1000 x 16384) >> 16 = 250.
    const int32_t fb = o0 + o1;
    o0 = o1;
    o1 = v.e1[v.ls1[((p1 >> 16) + (uint32_t)((fb * v.fbmul) >> 16)) & 0x3FF]];
    // o0 now holds operator 1's output from the previous sample, so operator 2 is modulated by it
    // (FM) or added to it (additive) one sample late.
    const int32_t out = Fm ? v.e2[v.ls2[((p2 >> 16) + (uint32_t)o0) & 0x3FF]] : o0 + v.e2[v.ls2[(p2 >> 16) & 0x3FF]];
    p1 += v.s1;
    p2 += v.s2;
    return out;
}

// N channels of the same connection over samples [acc, end) together: each channel's operator 1
// feeds back on itself sample by sample, so interleaving channels lets those chains overlap.
template <bool Fm, int N>
void run_voices(Voice* v, int32_t* acc, int32_t* end) {
    // The lanes beyond N stay zero and unused: N is a template argument, so those branches are
    // resolved at compile time.
    uint32_t a1 = v[0].p1, a2 = v[0].p2, b1 = 0, b2 = 0, c1 = 0, c2 = 0;
    int32_t ao0 = v[0].o0, ao1 = v[0].o1, bo0 = 0, bo1 = 0, co0 = 0, co1 = 0;
    if (N > 1) b1 = v[1].p1, b2 = v[1].p2, bo0 = v[1].o0, bo1 = v[1].o1;
    if (N > 2) c1 = v[2].p1, c2 = v[2].p2, co0 = v[2].o0, co1 = v[2].o1;
    for (; acc != end; acc++) {
        int32_t sum = voice_sample<Fm>(v[0], a1, a2, ao0, ao1);
        if (N > 1) sum += voice_sample<Fm>(v[1], b1, b2, bo0, bo1);
        if (N > 2) sum += voice_sample<Fm>(v[2], c1, c2, co0, co1);
        *acc += sum;
    }
    v[0].p1 = a1, v[0].p2 = a2, v[0].o0 = ao0, v[0].o1 = ao1;
    if (N > 1) v[1].p1 = b1, v[1].p2 = b2, v[1].o0 = bo0, v[1].o1 = bo1;
    if (N > 2) v[2].p1 = c1, v[2].p2 = c2, v[2].o0 = co0, v[2].o1 = co1;
}

inline void voice_run(Voice& v, const RunMark& mk) {
    // Only the envs and steps change at a mark; phases and feedback history run on.
    v.e1 = g_exp_pad + mk.env[0];
    v.e2 = g_exp_pad + mk.env[1];
    v.s1 = mk.step[0];
    v.s2 = mk.step[1];
}

// Up to three two-operator channels of one connection (fm: operator 1 modulates operator 2, else
// its output goes to the output too) over samples [0, len) of a block, added into acc; each
// channel's runs start at its marks.
void render_group(const ym3812_chip* c, const int* chans, int n, bool fm, Lane* lanes, RunMark (*marks)[kBlock + 1],
                  const int* nmarks, int len, int32_t* acc) {
    // Relies on every channel's first mark of the block being at sample 0.
    Voice v[3];
    int mi[3];
    for (int j = 0; j < n; j++) {
        const ym3812_channel& ch = c->ch[chans[j]];
        const Lane& L = lanes[chans[j]];
        v[j].p1 = L.phase[0];
        v[j].p2 = L.phase[1];
        v[j].o0 = L.o0;
        v[j].o1 = L.o1;
        v[j].fbmul = ch.op[0].feedback ? 1 << ch.op[0].feedback : 0;
        v[j].ls1 = g_logsin16 + ch.op[0].waveform;
        v[j].ls2 = g_logsin16 + ch.op[1].waveform;
        voice_run(v[j], marks[chans[j]][0]);
        mi[j] = 0;
    }
    // Each segment runs up to the nearest next mark among the group: marks at 0 and 40 for one
    // channel and 0 and 90 for another give runs [0,40), [40,90) and [90,len).
    for (int k = 0; k < len;) {
        int next = len;
        for (int j = 0; j < n; j++)
            if (mi[j] + 1 < nmarks[chans[j]] && marks[chans[j]][mi[j] + 1].k < next) next = marks[chans[j]][mi[j] + 1].k;
        if (fm) {
            if (n == 3) run_voices<true, 3>(v, acc + k, acc + next);
            if (n == 2) run_voices<true, 2>(v, acc + k, acc + next);
            if (n == 1) run_voices<true, 1>(v, acc + k, acc + next);
        } else {
            if (n == 3) run_voices<false, 3>(v, acc + k, acc + next);
            if (n == 2) run_voices<false, 2>(v, acc + k, acc + next);
            if (n == 1) run_voices<false, 1>(v, acc + k, acc + next);
        }
        k = next;
        // At the end of a segment, the channels whose next mark starts there switch to it.
        for (int j = 0; j < n; j++) {
            if (mi[j] + 1 < nmarks[chans[j]] && marks[chans[j]][mi[j] + 1].k == k) voice_run(v[j], marks[chans[j]][++mi[j]]);
        }
    }
    // Only the running state is written back; the settings are rebuilt from the chip at the next
    // block.
    for (int j = 0; j < n; j++) {
        Lane& L = lanes[chans[j]];
        L.phase[0] = v[j].p1;
        L.phase[1] = v[j].p2;
        L.o0 = v[j].o0;
        L.o1 = v[j].o1;
    }
}

// Channels 0 to count-1 over a block: those silent all through it with no feedback history
// only move their phases; the others are rendered three at a time, grouped by connection.
void render_channels(const ym3812_chip* c, int count, Lane* lanes, RunMark (*marks)[kBlock + 1], const int* nmarks,
                     int len, int32_t* acc) {
    int active[2][9], n_active[2] = {0, 0};
    for (int ch = 0; ch < count; ch++) {
        const RunMark* mk = marks[ch];
        // A silent operator reads 0 everywhere, but a non-zero feedback history would still reach
        // the output, so the channel also needs zero history to be skipped.
        bool silent = (lanes[ch].o0 | lanes[ch].o1) == 0;
        for (int m = 0; silent && m < nmarks[ch]; m++) silent = mk[m].env[0] == kSilent16 && mk[m].env[1] == kSilent16;
        if (!silent) {
            // Additive channels are grouped at 0 and FM channels at 1, so each group instantiates
            // one kind of run_voices.
            const int fm = !c->ch[ch].op[0].connection;
            active[fm][n_active[fm]++] = ch;
            continue;
        }
        for (int m = 0; m < nmarks[ch]; m++) {
            // A skipped channel's phases move by step x samples for each run, keeping them where
            // rendering would have left them.
            const uint32_t samples = (uint32_t)((m + 1 < nmarks[ch] ? mk[m + 1].k : len) - mk[m].k);
            lanes[ch].phase[0] += mk[m].step[0] * samples;
            lanes[ch].phase[1] += mk[m].step[1] * samples;
        }
    }
    // Groups of three, with the last group smaller: seven FM channels give groups of 3, 3 and 1.
    for (int fm = 0; fm < 2; fm++)
        for (int i = 0; i < n_active[fm]; i += 3)
            render_group(c, active[fm] + i, n_active[fm] - i < 3 ? n_active[fm] - i : 3, fm, lanes, marks, nmarks, len,
                         acc);
}

// Channels 6-8 as the five rhythm instruments over a block. Returns the bass drum's
// phase-modulation value of the last sample.
int32_t render_rhythm(const ym3812_chip* c, Lane* lanes, RunMark (*marks)[kBlock + 1], const int* nmarks, int len,
                      const uint8_t* noise_bits, int32_t* acc) {
    const ym3812_operator& bd1 = c->ch[6].op[0];
    const int32_t fbmul = bd1.feedback ? 1 << bd1.feedback : 0;
    // With connection 1 the bass drum's operator 1 does not modulate operator 2; the mask makes pm
    // 0 in that case.
    const int32_t to_pm = bd1.connection ? 0 : -1;
    const uint32_t wf[6] = {c->ch[6].op[0].waveform, c->ch[6].op[1].waveform, c->ch[7].op[0].waveform,
                            c->ch[7].op[1].waveform, c->ch[8].op[0].waveform, c->ch[8].op[1].waveform};
    uint32_t p[6] = {lanes[6].phase[0], lanes[6].phase[1], lanes[7].phase[0],
                     lanes[7].phase[1], lanes[8].phase[0], lanes[8].phase[1]};
    int32_t o0 = lanes[6].o0, o1 = lanes[6].o1, pm = 0;
    int mi[3] = {0, 0, 0};
    const int16_t* e[6] = {};
    uint32_t s[6] = {};
    for (int k = 0; k < len; k++) {
        for (int j = 0; j < 3; j++) {
            const RunMark* mk = marks[6 + j];
            // Applied before sample k is rendered; the mark at 0 fills e and s before their first
            // use.
            if (mi[j] < nmarks[6 + j] && mk[mi[j]].k == k) {
                e[2 * j] = g_exp_pad + mk[mi[j]].env[0];
                e[2 * j + 1] = g_exp_pad + mk[mi[j]].env[1];
                s[2 * j] = mk[mi[j]].step[0];
                s[2 * j + 1] = mk[mi[j]].step[1];
                mi[j]++;
            }
        }
        // Bass drum: channel 6, its operator 1's output never reaches the output directly.
        const int32_t fb = o0 + o1;
        o0 = o1;
        pm = o0 & to_pm;
        o1 = out_of(e[0], wf[0], (p[0] >> 16) + (uint32_t)((fb * fbmul) >> 16));
        // Operator outputs in rhythm mode count twice.
        int32_t out = out_of(e[1], wf[1], (p[1] >> 16) + (uint32_t)pm) * 2;

        const uint32_t noise = noise_bits[k];
        const uint32_t p71 = p[2] >> 16, p82 = p[5] >> 16;
        const uint32_t b2 = (p71 >> 2) & 1, b3 = (p71 >> 3) & 1, b7 = (p71 >> 7) & 1;
        const uint32_t c3 = (p82 >> 3) & 1, c5 = (p82 >> 5) & 1;
        // A flag from bits 2, 3 and 7 of channel 7 operator 1's phase and bits 3 and 5 of channel
        // 8 operator 2's phase; the hi-hat and cymbal pick their fixed phases from it.
        const uint32_t res = ((b2 ^ b7) | b3) | (c3 ^ c5);
        // Hi-hat, snare, tom, cymbal.
        out += out_of(e[2], wf[2], noise ? (res ? 0x2D0 : 0x34) : (res ? 0x234 : 0xD0)) * 2;
        // Phase bit 8 picks 0x200 or 0x100 and the noise bit flips bit 8: bit 8 = 1 with noise 1
        // gives 0x300.
        out += out_of(e[3], wf[3], (((p71 >> 8) & 1) ? 0x200 : 0x100) ^ (noise ? 0x100 : 0)) * 2;
        out += out_of(e[4], wf[4], p[4] >> 16) * 2;
        out += out_of(e[5], wf[5], res ? 0x300 : 0x100) * 2;
        acc[k] += out;
        // All six phases advance, including those only read for their bits.
        for (int j = 0; j < 6; j++) p[j] += s[j];
    }
    // Only channel 6 has feedback here, so the history of channels 7 and 8 is left as it was.
    for (int j = 0; j < 3; j++) {
        lanes[6 + j].phase[0] = p[2 * j];
        lanes[6 + j].phase[1] = p[2 * j + 1];
    }
    lanes[6].o0 = o0;
    lanes[6].o1 = o1;
    return pm;
}

// Samples clamped to 16 bits (a saturating pack does exactly that).
void clamp_out(const int32_t* acc, int16_t* out, int len) {
    int k = 0;
#if VY_YM3812_SSE2
    for (; k + 8 <= len; k += 8) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(acc + k));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(acc + k + 4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_packs_epi32(a, b));
    }
#endif
    // The scalar remainder clamps the same way: 40000 becomes 32767 and -40000 becomes -32768.
    for (; k < len; k++) out[k] = (int16_t)(acc[k] > 32767 ? 32767 : (acc[k] < -32768 ? -32768 : acc[k]));
}

void render_chip(ym3812_chip* c, int16_t* buffer, int count) {
    // In rhythm mode channels 6 to 8 are rendered as instruments and only 0 to 5 as melodic
    // channels.
    const bool rhythm = c->rhythm & 0x20;
    const int melodic = rhythm ? 6 : 9;

    uint32_t tremolo = c->tremolo, vib_row = c->vibrato_index;
    int32_t env[18];
    uint32_t step[18];
    uint32_t eg_masks[18];
    uint32_t am_ops = 0, vib_ops = 0, moving = 0;
    // Bit i of the three masks stands for operator i & 1 of channel i >> 1, matching env and step.
    for (int i = 0; i < 18; i++) {
        const ym3812_channel& ch = c->ch[i >> 1];
        const ym3812_operator& op = ch.op[i & 1];
        env[i] = op_env16(op, tremolo);
        step[i] = op_step(c, ch, op, vib_row);
        if (op.am_mask) am_ops |= 1u << i;
        if (op.vibrato) vib_ops |= 1u << i;
        eg_masks[i] = eg_mask(op);
        if (eg_masks[i] != kEgIdle) moving |= 1u << i;
    }
    // Channel state is worked on in locals and written back once at the end.
    Lane lanes[9];
    for (int n = 0; n < 9; n++) {
        lanes[n].phase[0] = c->ch[n].op[0].phase;
        lanes[n].phase[1] = c->ch[n].op[1].phase;
        lanes[n].o0 = c->ch[n].op[0].op1_out[0];
        lanes[n].o1 = c->ch[n].op[0].op1_out[1];
    }
    // Counter bits that must be 0 for a tick to act on any moving operator (the masks nest).
    uint32_t eg_any = kEgIdle;
    // The masks nest, so their AND is the smallest: with masks 0xFF and 0x0F, a counter with any
    // of its low four bits set ticks no operator.
    for (uint32_t m = moving; m; m &= m - 1) eg_any &= eg_masks[__builtin_ctz(m)];
    uint32_t trem_counter = c->tremolo_counter, vib_counter = c->vibrato_counter;
    uint32_t eg_timer = c->eg_timer, eg_counter = c->eg_counter;
    uint32_t noise_phase = c->noise_phase, noise_rng = c->noise_rng;
    // In melodic mode the noise bits are never read, so the steps are only counted and applied
    // once at the end.
    uint64_t noise_owed = 0;   // steps not yet applied to the noise register (melodic mode)
    int32_t phase_mod = c->phase_mod, last = c->output;

    // A channel gets at most one mark per sample, since its dirty bit is cleared as the mark is
    // written.
    RunMark marks[9][kBlock + 1];
    int nmarks[9];
    int32_t acc[kBlock];
    uint8_t noise_bits[kBlock];

    // Without operators that use them, the tremolo and vibrato only advance their counters,
    // which is done once at the end.
    const bool lfo = (am_ops | vib_ops) != 0;
    const uint32_t trem_step = c->tremolo_step, vib_step = c->vibrato_step;
    const uint32_t eg_step = c->eg_timer_step, noise_step = c->noise_step;
    const bool trem_full = c->tremolo_depth != 0;
    const uint32_t vib_depth = c->vibrato_depth;

    for (int base = 0; base < count; base += kBlock) {
        const int len = count - base < kBlock ? count - base : kBlock;
        for (int n = 0; n < 9; n++) nmarks[n] = 0;
        // The fast path: no tremolo or vibrato in use, no envelope able to move and no rhythm, so
        // the envelope timer and the noise only advance arithmetically.
        if (!lfo && !moving && !rhythm) {
            // Nothing changes within the block: one run per channel.
            for (int n = 0; n < 9; n++) {
                RunMark& mk = marks[n][nmarks[n]++];
                mk.k = 0;
                mk.env[0] = (int16_t)env[2 * n];
                mk.env[1] = (int16_t)env[2 * n + 1];
                mk.step[0] = step[2 * n];
                mk.step[1] = step[2 * n + 1];
            }
            eg_counter += (uint32_t)advance_fixed(eg_timer, eg_step, (uint32_t)len);
            noise_owed += advance_fixed(noise_phase, noise_step, (uint32_t)len);
        } else {
            // All nine channels start dirty, so each gets its mark at sample 0.
            uint32_t dirty = 0x1FF;
            for (int k = 0; k < len; k++) {
                if (lfo) {
                    trem_counter += trem_step;
                    // The same wrap as advance_tremolo, so both paths leave the counter alike.
                    if (trem_counter >= (210u << 24)) trem_counter -= (210u << 24);
                    uint32_t t = g_tremolo[trem_counter >> 24];
                    // Without the depth bit the value is a quarter: 26 becomes 6.
                    if (!trem_full) t >>= 2;
                    if (t != tremolo) {
                        tremolo = t;
                        for (uint32_t m = am_ops; m; m &= m - 1) {
                            const int i = __builtin_ctz(m);
                            const int32_t e = op_env16(c->ch[i >> 1].op[i & 1], tremolo);
                            if (e != env[i]) env[i] = e, dirty |= 1u << (i >> 1);
                        }
                    }
                    vib_counter += vib_step;
                    // The vibrato counter's top byte, low three bits, gives the column and the
                    // depth adds 8.
                    const uint32_t v = ((vib_counter >> 24) & 7) | vib_depth;
                    if (v != vib_row) {
                        vib_row = v;
                        for (uint32_t m = vib_ops; m; m &= m - 1) {
                            const int i = __builtin_ctz(m);
                            const uint32_t st = op_step(c, c->ch[i >> 1], c->ch[i >> 1].op[i & 1], vib_row);
                            if (st != step[i]) step[i] = st, dirty |= 1u << (i >> 1);
                        }
                    }
                }
                // These marks apply from sample k; the envelope changes made after this sample are
                // marked at k + 1.
                for (; dirty; dirty &= dirty - 1) {
                    const int n = __builtin_ctz(dirty);
                    RunMark& mk = marks[n][nmarks[n]++];
                    mk.k = (uint16_t)k;
                    mk.env[0] = (int16_t)env[2 * n];
                    mk.env[1] = (int16_t)env[2 * n + 1];
                    mk.step[0] = step[2 * n];
                    mk.step[1] = step[2 * n + 1];
                }

                // After the sample: envelopes, then noise (the phases move in the channel passes).
                eg_timer += eg_step;
                // At freqbase 1 the step is 0x10000: one tick per sample.
                uint32_t ticks = eg_timer >> 16;
                eg_timer &= 0xFFFF;
                if (!moving) {
                    eg_counter += ticks;
                } else {
                    while (ticks--) {
                        eg_counter++;
                        // When every moving operator's mask leaves a bit set in this count, no
                        // tick can act, so the operators are not visited.
                        if (eg_counter & eg_any) continue;
                        bool remask = false;
                        for (uint32_t m = moving; m; m &= m - 1) {
                            const int i = __builtin_ctz(m);
                            if (eg_counter & eg_masks[i]) continue;
                            ym3812_operator& op = c->ch[i >> 1].op[i & 1];
                            const int32_t before = op.attenuation;
                            const uint8_t state = op.env_state;
                            eg_tick(op, eg_counter);
                            if (op.attenuation != before) {
                                const int32_t e = op_env16(op, tremolo);
                                if (e != env[i]) env[i] = e, dirty |= 1u << (i >> 1);
                            }
                            // A new state or reaching the ceiling can change the mask or make the
                            // operator idle, so the masks and eg_any are rebuilt.
                            if (op.env_state != state || op.attenuation >= kMaxAtt) {
                                eg_masks[i] = eg_mask(op);
                                if (eg_masks[i] == kEgIdle) moving &= ~(1u << i);
                                remask = true;
                            }
                        }
                        if (remask) {
                            eg_any = kEgIdle;
                            for (uint32_t m = moving; m; m &= m - 1) eg_any &= eg_masks[__builtin_ctz(m)];
                            // With no operator left moving, the remaining ticks of this sample are
                            // counted in one step.
                            if (!moving) {
                                eg_counter += ticks;
                                break;
                            }
                        }
                    }
                }
                if (rhythm) {
                    // The bit is taken before the step, so sample k hears the register as it stood
                    // when the sample began.
                    noise_bits[k] = (uint8_t)(noise_rng & 1);
                    noise_phase += noise_step;
                    noise_rng = noise_advance(noise_rng, noise_phase >> 16);
                    noise_phase &= 0xFFFF;
                } else {
                    noise_owed += advance_fixed(noise_phase, noise_step, 1);
                }
            }
        }

        std::memset(acc, 0, sizeof(int32_t) * (size_t)len);
        render_channels(c, melodic, lanes, marks, nmarks, len, acc);
        // phase_mod ends as the bass drum's last modulation value in rhythm mode, else channel 8's
        // operator 1 output when it is FM-connected, else 0.
        phase_mod = rhythm ? render_rhythm(c, lanes, marks, nmarks, len, noise_bits, acc)
                           : (c->ch[8].op[0].connection ? 0 : lanes[8].o0);
        clamp_out(acc, buffer + base, len);
        // The unclamped sum of the last sample is kept as the chip's output.
        last = acc[len - 1];
    }

    for (int n = 0; n < 9; n++) {
        c->ch[n].op[0].phase = lanes[n].phase[0];
        c->ch[n].op[1].phase = lanes[n].phase[1];
        c->ch[n].op[0].op1_out[0] = lanes[n].o0;
        c->ch[n].op[0].op1_out[1] = lanes[n].o1;
    }
    // Without lfo the counters were not stepped per sample, so they are advanced by the whole
    // count here and the tremolo and vibrato values recomputed.
    if (!lfo) {
        trem_counter = advance_tremolo(trem_counter, trem_step, (uint32_t)count);
        tremolo = g_tremolo[trem_counter >> 24];
        if (!trem_full) tremolo >>= 2;
        vib_counter += vib_step * (uint32_t)count;
        vib_row = ((vib_counter >> 24) & 7) | vib_depth;
    }
    c->tremolo = tremolo;
    c->vibrato_index = vib_row;
    c->tremolo_counter = trem_counter;
    c->vibrato_counter = vib_counter;
    c->eg_timer = eg_timer;
    c->eg_counter = eg_counter;
    c->noise_phase = noise_phase;
    // The owed steps of the melodic path are applied now; in rhythm mode noise_owed stays 0.
    c->noise_rng = noise_advance(noise_rng, noise_owed);
    c->phase_mod = phase_mod;
    c->output = last;
}

// ---- state stream ----

template <typename T>
T clampv(T v, T lo, T hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

}  // namespace

const int32_t* ym3812_exp_table() { return g_exp; }
const uint32_t* ym3812_logsin_table() { return g_logsin; }
// Any offset outside 0 to 31 gives -1, as the invalid slots of kSlotMap do.
int ym3812_operator_for_offset(int offset) { return (offset >= 0 && offset < 32) ? kSlotMap[offset] : -1; }

void ym3812_init(_ym3812_state* w, uint32_t clock, uint32_t rate, ym3812_irq_handler irq) {
    vy::log::debug("ym3812_init\n");
    // Setting the counter to 0 first makes every init rebuild the tables.
    g_table_counter = 0;
    ensure_tables();
    auto* c = new ym3812_chip();
    c->type = 1;
    c->clock = clock;
    c->rate = rate;
    // Output samples per chip sample: a 3,579,545 Hz clock with rate 49,716 gives about 1.0. A
    // rate of 0 gives 0, and every step below is then 0.
    c->freqbase = rate ? ((double)clock / 72.0) / rate : 0.0;
    c->timer_base = 72.0 / (double)clock;
    // fn_table[i] is i x 4096 x freqbase, the phase step in 16.16 fixed point for fnum i at block
    // 7.
    for (int i = 0; i < 1024; i++) c->fn_table[i] = (uint32_t)((double)i * 64 * c->freqbase * 64);
    // At freqbase 1 the tremolo index moves once every 64 samples, a full 210-entry cycle taking
    // 13,440 samples.
    c->tremolo_step = (uint32_t)((1.0 / 64.0) * (1 << 24) * c->freqbase);
    // At freqbase 1 the vibrato row moves once every 1024 samples.
    c->vibrato_step = (uint32_t)((1.0 / 1024.0) * (1 << 24) * c->freqbase);
    c->noise_step = (uint32_t)((1 << 16) * c->freqbase);
    // At freqbase 1 both the envelope timer and the noise take one step per sample.
    c->eg_timer_step = (uint32_t)((1 << 16) * c->freqbase);
    c->eg_timer_overflow = 1 << 16;
    // Register 0xC0 writes and loads later point operator 1 at output or phase_mod by its
    // connection.
    for (auto& ch : c->ch) ch.op[0].connect = &c->phase_mod;
    for (auto& ch : c->ch) ch.op[1].connect = &c->phase_mod;
    w->chip = c;
    w->irq = irq;
    c->timer_cb = timer_callback;
    c->timer_param = w;
    c->irq_cb = irq_callback;
    c->irq_param = w;
    c->update_cb = update_callback;
    c->update_param = w;
    w->timer[0] = ym3812_timer{ym3812_timer_a_over, 0, 0, 0};
    w->timer[1] = ym3812_timer{ym3812_timer_b_over, 0, 0, 0};
    chip_reset(c);
    // The reset's own register writes start no timer; both stay disabled.
    w->timer[0].enabled = w->timer[1].enabled = 0;
    w->timer[0].period = w->timer[1].period = 0;
    w->timer[0].elapsed = w->timer[1].elapsed = 0;
}

void ym3812_reset(_ym3812_state* w) {
    g_table_counter = 0;
    // Keeps the chip; a timer started before the reset is stopped through timer_callback when
    // register 4 is rewritten with 0.
    if (w->chip) chip_reset(w->chip);
}

void ym3812_end(_ym3812_state* w) {
    vy::log::debug("ym3812_end\n");
    // Every entry point checks for a null chip after this.
    delete w->chip;
    w->chip = nullptr;
}

void ym3812_write(_ym3812_state* w, int port, uint8_t value) {
    ym3812_chip* c = w->chip;
    if (!c) return;
    // Even ports latch the register address; odd ports write data to the latched address.
    if (!(port & 1)) {
        c->address = value;
    } else {
        if (c->update_cb) c->update_cb(c->update_param);
        write_register(c, c->address, value);
    }
}

uint8_t ym3812_read(_ym3812_state* w, int port) {
    ym3812_chip* c = w->chip;
    if (!c) return 0xFF;
    // Odd ports read 0xFF; even ports show the unmasked flags and bit 7, with bits 1 and 2 set:
    // status 0xC0 with mask 0x78 reads 0xC6.
    if (port & 1) return 0xFF;
    return (uint8_t)((c->status & (c->status_mask | 0x80)) | 0x06);
}

static int timer_over(_ym3812_state* w, int index) {
    ym3812_chip* c = w->chip;
    if (!c) return 0;
    // Timer B raises flag 0x20 and timer A flag 0x40.
    if (index) {
        status_set(c, 0x20);
    } else {
        status_set(c, 0x40);
        // With mode bit 0x80, timer A keys every operator through source 4 and releases it at
        // once: only operators without another key source restart and enter release.
        if (c->mode & 0x80) {
            if (c->update_cb) c->update_cb(c->update_param);
            for (auto& ch : c->ch) {
                key_on(&ch.op[0], 4);
                key_on(&ch.op[1], 4);
                key_off(&ch.op[0], 4);
                key_off(&ch.op[1], 4);
            }
        }
    }
    // Re-arms the overflowed timer with the same period; the return value is bit 7 of status,
    // ignored by both wrappers.
    if (c->timer_cb) c->timer_cb(c->timer_param, index, c->T[index] * c->timer_base);
    return c->status >> 7;
}

void ym3812_timer_a_over(_ym3812_state* w) { timer_over(w, 0); }
void ym3812_timer_b_over(_ym3812_state* w) { timer_over(w, 1); }

void ym3812_render(_ym3812_state* w, int16_t* buffer, int count) {
    ym3812_chip* c = w->chip;
    if (!c || count <= 0) return;
    render_chip(c, buffer, count);
}

namespace {

// The block in stream order, for both directions; it ends on a multiple of 4 from its start.
template <typename Stream, typename Wrapper, typename Chip>
void ym3812_fields(Stream& s, Wrapper& w, Chip& c) {
    // Reading and writing go through this one function, so both directions keep the same field
    // order.
    const size_t start = s.offset();
    s.f64(w.timer[0].period);
    s.f64(w.timer[0].elapsed);
    s.f64(w.timer[1].period);
    s.f64(w.timer[1].elapsed);
    s.f64(c.freqbase);
    s.f64(c.timer_base);
    for (auto& ch : c.ch) {
        for (auto& op : ch.op) {
            s.u32(op.ar);
            s.u32(op.dr);
            s.u32(op.rr);
            s.u32(op.phase);
            s.u32(op.phase_step);
            s.u32(op.op1_out[0]);
            s.u32(op.op1_out[1]);
            s.u32(op.total_level);
            s.u32(op.level);
            s.u32(op.attenuation);
            s.u32(op.sustain_level);
            s.u32(op.key);
            s.u32(op.am_mask);
        }
        s.u32(ch.block_fnum);
        s.u32(ch.fc);
        s.u32(ch.ksl_base);
    }
    s.u32(c.eg_counter);
    s.u32(c.eg_timer);
    s.u32(c.eg_timer_step);
    s.u32(c.eg_timer_overflow);
    // The frequency table travels with the state, and the load recomputes each channel's fc from
    // it.
    for (auto& f : c.fn_table) s.u32(f);
    s.u32(c.tremolo);
    s.u32(c.vibrato_index);
    s.u32(c.tremolo_counter);
    s.u32(c.tremolo_step);
    s.u32(c.vibrato_counter);
    s.u32(c.vibrato_step);
    s.u32(c.noise_rng);
    s.u32(c.noise_phase);
    s.u32(c.noise_step);
    s.u32(c.T[0]);
    s.u32(c.T[1]);
    s.u32(c.clock);
    s.u32(c.rate);
    s.u32(c.phase_mod);
    s.u32(c.output);
    for (auto& ch : c.ch)
        for (auto& op : ch.op) s.u16(op.waveform);
    for (auto& ch : c.ch) {
        for (auto& op : ch.op) {
            s.u8(op.ksr_shift);
            s.u8(op.ksl_shift);
            s.u8(op.ksr);
            s.u8(op.mul);
            s.u8(op.feedback);
            s.u8(op.connection);
            s.u8(op.sustain_type);
            s.u8(op.env_state);
            s.u8(op.ar_shift);
            s.u8(op.ar_select);
            s.u8(op.dr_shift);
            s.u8(op.dr_select);
            s.u8(op.rr_shift);
            s.u8(op.rr_select);
            s.u8(op.vibrato);
        }
        s.u8(ch.kcode);
    }
    s.u8(c.rhythm);
    s.u8(c.tremolo_depth);
    s.u8(c.vibrato_depth);
    s.u8(c.wavesel);
    s.u8(c.started[0]);
    s.u8(c.started[1]);
    s.u8(c.type);
    s.u8(c.address);
    s.u8(c.status);
    s.u8(c.status_mask);
    s.u8(c.mode);
    s.u8(w.timer[0].enabled);
    s.u8(w.timer[1].enabled);
    // Pads the block to a multiple of 4 bytes from its start.
    s.alignFrom(start);
}

}  // namespace

void ym3812_save_state(const _ym3812_state* w, StateWriter& out) { ym3812_fields(out, *w, *w->chip); }

bool ym3812_load_state(_ym3812_state* w, StateReader& in) {
    // Read into copies, so a short stream changes nothing.
    _ym3812_state wrapper = *w;
    ym3812_chip* c = w->chip;
    // Copies of the whole chip and wrapper, so the callbacks and their parameters, which are not
    // in the stream, carry over unchanged.
    ym3812_chip copy = *c;
    ym3812_fields(in, wrapper, copy);
    if (!in.ok()) return false;
    *c = copy;
    w->timer[0] = wrapper.timer[0];
    w->timer[1] = wrapper.timer[1];

    // Values are brought into the ranges the registers can give, so that a damaged stream cannot
    // index outside the tables.
    for (auto& ch : c->ch) {
        for (auto& op : ch.op) {
            // 76 is the highest rate a register can give (16 + 15 x 4); with ksr at most 15 the
            // rate index stays below 96.
            op.ar = clampv<int32_t>(op.ar, 0, 76);
            op.dr = clampv<int32_t>(op.dr, 0, 76);
            op.rr = clampv<int32_t>(op.rr, 0, 76);
            // Covers every value the exponent table holds (at most 4,084 in size).
            op.op1_out[0] = clampv<int32_t>(op.op1_out[0], -8192, 8192);
            op.op1_out[1] = clampv<int32_t>(op.op1_out[1], -8192, 8192);
            // Multiples of 4 up to 252, as register 0x40 gives.
            op.total_level &= 0xFC;
            op.attenuation = clampv<int32_t>(op.attenuation, 0, kMaxAtt);
            op.key &= 7;
            // Keeps the waveform one of the four 1024-entry offsets.
            op.waveform = (uint16_t)(op.waveform & 0xC00);
            op.ksr_shift = op.ksr_shift ? 2 : 0;
            // Only 0, 1, 2 and 31 appear in kKslShift.
            if (op.ksl_shift > 2) op.ksl_shift = 31;
            if (op.feedback > 14) op.feedback = 14;
            op.connection &= 1;
            if (op.env_state > EG_ATT) op.env_state = EG_OFF;
        }
        ch.block_fnum &= 0x1FFF;
        ch.kcode &= 0x0F;
    }
    // The envelope and noise loops run once per overflow: a damaged stream must not make them
    // spin for seconds per sample.
    c->eg_timer_overflow = 1 << 16;
    if (c->eg_timer_step > (16u << 16)) c->eg_timer_step = 16u << 16;
    // Keeps the tremolo index below 210 and meets advance_tremolo's one-step form.
    c->tremolo_counter %= (210u << 24);
    if (c->noise_step > (16u << 16)) c->noise_step = 16u << 16;
    c->rhythm &= 0x3F;
    // The depth can only be 0 or 8, so the vibrato row stays within 0 to 15.
    c->vibrato_depth = c->vibrato_depth ? 8 : 0;
    c->started[0] &= 1;
    c->started[1] &= 1;
    w->timer[0].enabled = w->timer[0].enabled ? 1 : 0;
    w->timer[1].enabled = w->timer[1].enabled ? 1 : 0;

    // Fields derived from the ones above are computed again rather than trusted.
    for (auto& ch : c->ch) {
        uint32_t block = (ch.block_fnum >> 10) & 7;
        // Recomputed as channel_freq_changed does, from the loaded block_fnum and frequency table;
        // kcode is kept as loaded, masked to 4 bits.
        ch.ksl_base = kKslTable[(ch.block_fnum >> 6) & 0x7F];
        ch.fc = c->fn_table[ch.block_fnum & 0x3FF] >> (7 - block);
        for (auto& op : ch.op) {
            // ksr is rebuilt unconditionally here, unlike calc_fc_slot, so all three rates are
            // refreshed even if ksr matches.
            op.ksr = (uint8_t)(ch.kcode >> op.ksr_shift);
            set_attack_rate(&op);
            set_decay_rate(&op);
            set_release_rate(&op);
            op.phase_step = ch.fc * op.mul;
            op.level = op.total_level + (int32_t)(ch.ksl_base >> op.ksl_shift);
        }
        // The output pointers are not in the stream; operator 2 always points at phase_mod, as
        // init sets it.
        ch.op[0].connect = ch.op[0].connection ? &c->output : &c->phase_mod;
        ch.op[1].connect = &c->phase_mod;
    }
    return true;
}
