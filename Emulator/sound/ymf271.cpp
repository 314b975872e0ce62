/*
 * Emulates a four-operator FM and PCM synthesiser with 48 slots arranged as 12 groups of four,
 * where slot g + 12 × n is operator n of group g. Port writes latch an address and then pass data
 * to the FM, PCM or timer register handlers, which update slot fields and call key_on and
 * calculate_step. ymf271_update decides once per call what each group renders, from its sync mode
 * and active flags. It then mixes the output in chunks of up to 1024 frames through one
 * instantiated routine per algorithm, each copying slot state into Op locals and storing it back.
 * Timers advance through ymf271_advance_timers, and the state stream saves every field in one
 * fixed order.
 */
#include "Emulator/sound/ymf271.h"

#include "Emulator/common/GuestLog.h"
#include "Emulator/common/StateStream.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <type_traits>
#include <utility>
#include "log/Log.h"

namespace {

// Output rate the envelope and LFO rates are derived for, whatever the chip clock.
constexpr int SAMPLE_RATE = 44100;
// Size of the stack accumulators, and so the largest piece ymf271_update renders at once.
constexpr int CHUNK = 1024;

// Process-wide tables, built once by the first ymf271_init.
int16_t g_waveforms[8][1024];
// Indexed [lfowave][pms][LFO position]: a multiplier on the phase step. Wave 0 is always 1.0.
double g_lfo_pitch[4][8][256];
// Indexed [lfowave][LFO position] in 16.16 units. 0x10000 is the LFO's full swing, which
// kAmsFactor then scales.
int32_t g_lfo_amplitude[4][256];
// Envelope gain in 16.16, 0.375 dB per index. Index 0 gives 65536, and index 255 (about 95.6 dB
// down) gives 1.
int32_t g_env_volume[256];
// Total-level gain in 16.16, 0.75 dB per step of the 7-bit register. Level 127 (95.25 dB) gives 1.
int32_t g_total_level[128];
// Per-output gain from the 4-bit channel level via kChannelDb. Levels 13–15 (96.1 dB) all give 1.
int32_t g_channel_level[16];
// LFO rate in Hz for each value of the slot's lfoFreq register.
double g_lfo_frequency[256];
// Guards build_tables, so several chips initialised from several threads build the tables exactly
// once.
std::once_flag g_tables_once;

// Indexed by the 4-bit block. Values 0–7 give 128 to 16384 and 8–15 give 0.5 to 64, so block 8 is
// the lowest octave and block 7 the highest.
const double kBlockFactor[16] = {128, 256, 512, 1024, 2048, 4096, 8192, 16384, 0.5, 1, 2, 4, 8, 16, 32, 64};
// PCM-only sample-rate divider from the 2-bit fs field; each step halves the step.
const double kFsFactor[4] = {1.0, 0.5, 0.25, 0.125};
// Multiple 0 gives half the base frequency; any other value multiplies by itself.
const double kMultipleFactor[16] = {0.5, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
// Both tables are indexed by the slot's 3-bit feedback field. This one scales a slot's own output
// fed back into its phase; 0 switches feedback off.
const int64_t kFeedbackLevel[8] = {0, 1, 2, 4, 8, 16, 32, 64};
// Scales another slot's output when it is added to this slot's phase.
const int64_t kModulationLevel[8] = {16, 8, 4, 2, 1, 32, 64, 128};
// Pitch LFO depth in cents for each pms value, used as 2^(shape × cents / 1200).
const double kPmsCents[8] = {0, 3.378, 5.0646, 6.7495, 10.1143, 20.1699, 40.1076, 79.307};
// Amplitude LFO depth in 1/65536 units for each ams value. Index 0 leaves the amplitude factor at
// 0x10000.
const int64_t kAmsFactor[4] = {0, 33124, 16742, 4277};
// Attenuation in dB for each 4-bit channel level, turned into gains by build_tables.
const double kChannelDb[16] = {0, 2.5, 6.0, 8.5, 12.0, 14.5, 18.1, 20.6, 24.1, 26.6, 30.1, 32.6, 36.1, 96.1, 96.1, 96.1};

// Attack time in ms for each rate 0–63; release also reads this table. The 1e8 entries saturate in
// to_int and so give a zero rate.
const double kAttackMs[64] = {
    1e8,    1e8,    1e8,    1e8,    6188.12, 4980.68, 4144.76, 3541.04, 3094.06, 2490.34, 2072.38, 1770.52, 1547.03,
    1245.17, 1036.19, 885.26, 773.51, 622.59, 518.1, 441.63, 386.76, 311.29, 259.05, 221.32, 193.38, 155.65,
    129.52, 110.66, 96.69, 77.82, 64.76, 55.33, 48.34, 38.91, 32.38, 27.66, 24.17, 19.46, 16.19, 13.83,
    12.09,  9.73,   8.1,    6.92,   6.04,    4.86,    4.05,    3.46,    3.02,    2.47,    2.14,    1.88,    1.7,
    1.38,   1.16,   1.02,   0.88,   0.7,     0.57,    0.48,    0.43,    0.43,    0.43,    0.07};

// Decay time in ms for rates 0–63, used by decay 1 and decay 2.
const double kDecayMs[64] = {
    1e8,      1e8,      1e8,      1e8,      93599.64, 74837.91, 62392.02, 53475.56, 46799.82, 37418.96, 31196.01,
    26737.78, 23399.91, 18709.48, 15598.0,  13368.89, 11699.95, 9354.74,  7799.0,   6684.44,  5849.98,  4677.37,
    3899.5,   3342.22,  2924.99,  2338.68,  1949.75,  1671.11,  1462.49,  1169.34,  974.88,   835.56,   731.25,
    584.67,   487.44,   417.78,   365.62,   292.34,   243.72,   208.89,   182.81,   146.17,   121.86,   104.44,
    91.41,    73.08,    60.93,    52.22,    45.69,    36.55,    33.85,    26.09,    22.83,    18.28,    15.22,
    13.03,    11.41,    9.12,     7.6,      6.51,     5.69,     5.69,     5.69,     5.69};

// Key-scaling rate offset, indexed [keycode + 4 × (block & 7)][keyscale]: four keycodes by eight
// blocks give the 32 rows. The offset is added to twice the register rate before clamping to 0–63.
const uint8_t kRateKeyScale[32][8] = {
    {0, 0, 0, 0, 0, 2, 4, 8},     {0, 0, 0, 0, 1, 3, 5, 9},     {0, 0, 0, 1, 2, 4, 6, 10},
    {0, 0, 0, 1, 3, 5, 7, 11},    {0, 0, 1, 2, 4, 6, 8, 12},    {0, 0, 1, 2, 5, 7, 9, 13},
    {0, 0, 1, 3, 6, 8, 10, 14},   {0, 0, 1, 3, 7, 9, 11, 15},   {0, 1, 2, 4, 8, 10, 12, 16},
    {0, 1, 2, 4, 9, 11, 13, 17},  {0, 1, 2, 5, 10, 12, 14, 18}, {0, 1, 2, 5, 11, 13, 15, 19},
    {0, 1, 3, 6, 12, 14, 16, 20}, {0, 1, 3, 6, 13, 15, 17, 21}, {0, 1, 3, 7, 14, 16, 18, 22},
    {0, 1, 3, 7, 15, 17, 19, 23}, {0, 2, 4, 8, 16, 18, 20, 24}, {0, 2, 4, 8, 17, 19, 21, 25},
    {0, 2, 4, 9, 18, 20, 22, 26}, {0, 2, 4, 9, 19, 21, 23, 27}, {0, 2, 5, 10, 20, 22, 24, 28},
    {0, 2, 5, 10, 21, 23, 25, 29}, {0, 2, 5, 11, 22, 24, 26, 30}, {0, 2, 5, 11, 23, 25, 27, 31},
    {0, 3, 6, 12, 24, 26, 28, 31}, {0, 3, 6, 12, 25, 27, 29, 31}, {0, 3, 6, 13, 26, 28, 30, 31},
    {0, 3, 6, 13, 27, 29, 31, 31}, {0, 3, 7, 14, 28, 30, 31, 31}, {0, 3, 7, 14, 29, 31, 31, 31},
    {0, 3, 7, 15, 30, 31, 31, 31}, {0, 3, 7, 15, 31, 31, 31, 31}};

// Low address nibble -> group; -1 selects none.
const int kGroupOfNibble[16] = {0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1};

// Truncation to int that saturates instead of being undefined: the 1e8 ms table entries
// ("never") give counts beyond the int range, and must give a zero rate, not garbage.
int to_int(double v) {
    // Only NaN compares unequal to itself, so NaN maps to 0.
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return INT_MAX;
    if (v <= -2147483648.0) return INT_MIN;
    return int(v);
}

// Fills every global table. It is run once per process through g_tables_once, before any chip
// renders.
void build_tables() {
    const double pi = 3.14159265358979323846;
    // Each waveform has 1024 signed 16-bit entries, selected later by phase bits 16–25.
    for (int i = 0; i < 1024; i++) {
        // e samples one sine cycle over the table at half-step offsets. f has twice the frequency,
        // so its first 512 entries hold one full cycle.
        double e = std::sin((2 * i + 1) * pi / 1024.0);
        double f = std::sin((4 * i + 1) * pi / 1024.0);
        bool first = i < 512;
        // Waves: 0 sine; 1 squared sine, positive then negative; 2 rectified sine (e is negative
        // in the second half); 3 half sine; 4 and 5 double-rate sine and its absolute value in the
        // first half only; 6 constant full level; 7 silence.
        g_waveforms[0][i] = int16_t(32767 * e);
        g_waveforms[1][i] = int16_t(first ? 32767 * e * e : -32768 * e * e);
        g_waveforms[2][i] = int16_t(first ? 32767 * e : -32767 * e);
        g_waveforms[3][i] = int16_t(first ? 32767 * e : 0);
        g_waveforms[4][i] = int16_t(first ? 32767 * f : 0);
        g_waveforms[5][i] = int16_t(first ? 32767 * std::fabs(f) : 0);
        g_waveforms[6][i] = 32767;
        g_waveforms[7][i] = 0;
    }

    // Builds four LFO shapes over 256 positions. Saw rises 0→1 over the first half and −1→0 over
    // the second; square is +1 then −1; the triangle goes 0→1→0→−1→0 in quarters.
    for (int j = 0; j < 256; j++) {
        double saw = j < 128 ? (j % 128) / 127.0 : (j % 128) / 127.0 - 1;
        double square = j < 128 ? 1.0 : -1.0;
        double x = (j % 64) / 64.0;
        double tri;
        switch (j / 64) {
        case 0: tri = x; break;
        case 1: tri = 1 - x; break;
        case 2: tri = -x; break;
        default: tri = -(1 - x); break;
        }
        for (int pms = 0; pms < 8; pms++) {
            g_lfo_pitch[0][pms][j] = 1.0;
            // Example: pms 7 at the square's high half gives 2^(79.307/1200) ≈ 1.047, a sharpening
            // of about 79 cents.
            g_lfo_pitch[1][pms][j] = std::pow(2.0, saw * kPmsCents[pms] / 1200.0);
            g_lfo_pitch[2][pms][j] = std::pow(2.0, square * kPmsCents[pms] / 1200.0);
            g_lfo_pitch[3][pms][j] = std::pow(2.0, tri * kPmsCents[pms] / 1200.0);
        }
        g_lfo_amplitude[0][j] = 0;
        // Falls from 65536 at position 0 to 256 at 255.
        g_lfo_amplitude[1][j] = 0x10000 - 256 * j;
        g_lfo_amplitude[2][j] = j < 128 ? 0x10000 : 0;
        // Falls from 65536 to 512 over the first half, then rises from 0 to 65024.
        g_lfo_amplitude[3][j] = j < 128 ? 0x10000 - 512 * (j % 128) : 512 * (j % 128);
    }

    // 0.375 dB per step. For example, k = 16 is 6 dB down, which gives 65536 / 1.995 ≈ 32845.
    for (int k = 0; k < 256; k++) g_env_volume[k] = int32_t(65536.0 / std::pow(10.0, 0.375 * k / 20.0));
    for (int k = 0; k < 128; k++) g_total_level[k] = int32_t(65536.0 / std::pow(10.0, 0.75 * k / 20.0));
    for (int k = 0; k < 16; k++) g_channel_level[k] = int32_t(65536.0 / std::pow(10.0, kChannelDb[k] / 20.0));

    // The ends of the range are the chip's documented rates (a period of 128 × n samples at
    // the top); between them the rates rise geometrically.
    const double low[8] = {0.00066, 0.00068, 0.0007, 0.00073, 0.00075, 0.00078, 0.00081, 0.00084};
    // Indices 8–247 interpolate geometrically from low[7] to high[0]: t = (i − 7) / 241, so i = 8
    // sits just above low[7] and the curve would reach high[0] at 248, the first fixed top entry.
    const double high[8] = {43.06641, 49.21875, 57.42188, 68.90625, 86.13281, 114.84375, 172.26562, 344.53125};
    for (int i = 0; i < 8; i++) {
        g_lfo_frequency[i] = low[i];
        g_lfo_frequency[248 + i] = high[i];
    }
    for (int i = 8; i < 248; i++) {
        double t = double(i - 7) / double(248 - 7);
        g_lfo_frequency[i] = low[7] * std::pow(high[0] / low[7], t);
    }
}

// Only the low nibble picks the group; callers take the high nibble as the register type.
int group_of(uint32_t address) { return kGroupOfNibble[address & 0xF]; }

// P x fns x 2 x block x multiple x 1024 / 8192 for FM, P x (fns x 2 | 0x1000) x block x fs x
// multiple / 8 for PCM. Only the products with P and with the multiple round; the other factors
// are powers of two and scale exactly, so they are applied last in one factor. The result is
// bit for bit that of the product taken left to right.
inline void calculate_step(ymf271_slot& s) {
    double st;
    // Waveform 7 marks a PCM slot, whose fns gains an implied 0x1000 bit and whose fs divider
    // applies.
    if (s.waveform == 7) {
        double scale = kBlockFactor[s.block] * kFsFactor[s.fs] * 0.125;
        st = s.lfo_phasemod * double(int(s.fns * 2) | 0x1000);
        st = st * kMultipleFactor[s.multiple];
        st = st * scale;
    } else {
        double scale = kBlockFactor[s.block] * 0.25;
        // Example (FM): fns 1000, block 4 (2048), multiple 1, lfo_phasemod 1.0 give 1000 × 1 × 512
        // = 512000. That is about 7.8 table entries per sample.
        st = s.lfo_phasemod * double(s.fns);
        st = st * kMultipleFactor[s.multiple];
        st = st * scale;
    }
    // Truncates toward zero. A phase multiplier of 0 (as key_on leaves it) gives step 0 until the
    // first rendered sample recomputes it.
    s.step = int64_t(st);
}

// Keeps a computed rate inside the 64-entry time tables.
int clamp63(int v) { return v < 0 ? 0 : (v > 63 ? 63 : v); }

// Converts milliseconds to samples at 44.1 kHz, saturating; for example, 1000 ms gives 44100.
int samples_of(double ms) {
    int n = to_int(ms * SAMPLE_RATE / 1000.0);
    return n;
}

// Per-sample 16.16 increment that moves the volume by level whole units in ms. Example: 160 units
// over 6188.12 ms is 272896 samples, so 160 / 272896 × 65536 ≈ 38. A zero sample count returns 0
// rather than dividing.
int rate_step(double level, double ms) {
    int n = samples_of(ms);
    if (n == 0) return 0;
    return to_int(level / n * 65536.0);
}

// Restarts the slot: phase 0, fresh step, all four envelope rates scaled by key, volume at the
// attack start, and LFO and feedback history cleared.
void key_on(ymf271_slot& s) {
    s.stepptr = 0;
    calculate_step(s);
    s.active = 1;

    int keycode;
    if (s.waveform != 7) {
        // The keycode comes from fns thresholds (different ones for PCM), 0–3, and is combined
        // with the block for key scaling.
        keycode = s.fns < 1920 ? 0 : s.fns < 2304 ? 1 : s.fns >= 2688 ? 3 : 2;
    } else {
        keycode = s.fns < 256 ? 0 : s.fns < 768 ? 1 : s.fns >= 1280 ? 3 : 2;
    }
    // Only the block's low three bits enter the row, so blocks 8–15 share rows with 0–7.
    int rks = kRateKeyScale[keycode + 4 * (s.block & 7)][s.keyscale & 7];

    // Attack covers 160 whole units, from the 0x5F (95) start to 255. Decay 1 covers 16 ×
    // decay1lvl, matching the floor in op_load, while decay 2 and release cover the full 255.
    // Release reads the attack table at 4 × relrate.
    s.env_attack_step = rate_step(160.0, kAttackMs[clamp63(rks + 2 * s.ar)]);
    s.env_decay1_step = rate_step(16.0 * s.decay1lvl, kDecayMs[clamp63(rks + 2 * s.decay1rate)]);
    s.env_decay2_step = rate_step(255.0, kDecayMs[clamp63(rks + 2 * s.decay2rate)]);
    s.env_release_step = rate_step(255.0, kAttackMs[clamp63(rks + 4 * s.relrate)]);

    // Whole part 95 with no fraction; update_envelope adds attack steps from here up to 0xFF0000.
    s.volume = 0x5F0000;
    s.env_state = 0;
    s.lfo_phase = 0;
    s.lfo_amplitude = 0;
    s.lfo_phasemod = 0;
    s.feedback_modulation0 = 0;
    s.feedback_modulation1 = 0;
    // lfo_step per sample in a 16-bit phase whose top byte is the LFO position, so one cycle is
    // 65536 units. Example: 43.06641 Hz gives 64, a cycle of 1024 samples. The lowest rates give
    // 0, and the LFO stays still.
    s.lfo_step = uint32_t(to_int(g_lfo_frequency[s.lfoFreq] * 256.0 / SAMPLE_RATE * 256.0));
}

// 32-bit envelope arithmetic that wraps (steps from a loaded state may be anything).
inline int32_t wadd32(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
inline int32_t wsub32(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }

// Two's-complement arithmetic that wraps instead of being undefined: a loaded state may hold
// any phase or feedback value. For values in range the results are the plain ones.
inline int64_t times256(int64_t v) { return int64_t(uint64_t(v) << 8); }
inline int64_t wadd(int64_t a, int64_t b) { return int64_t(uint64_t(a) + uint64_t(b)); }

// No volume (a 32-bit value shifted right by 16) equals this.
constexpr int kNoWhole = INT_MIN;

// A slot's running values, held in locals for one render call. Registers cannot change during
// a call, so everything that follows from them is looked up once; the pitch-LFO step and the
// output level are recomputed only when the LFO index or the volume's integer part moves.
struct Op {
    // Slot the values came from and op_store writes back to.
    ymf271_slot* slot;
    const int16_t* wave;
    const int32_t* lfoAmp;
    const double* lfoPitch;
    // stepptr is the phase with 16 fraction bits, its table index being bits 16–25. fb0 and fb1
    // are the older and newer feedback values.
    int64_t stepptr, step, fb0, fb1;
    int64_t modLevel, fbLevel;  // modulation and feedback factors of the slot's feedback field
    int64_t amsFactor;
    int64_t tlLevel;
    // LFO amplitude factor in 16.16 (0x10000 = no reduction), set on the first sample of each
    // call.
    int64_t am;
    // Output level in 16.16, combining total level, LFO amplitude and envelope, cached until
    // envWhole or the LFO index changes.
    int64_t level;
    // Left and right gains from the slot's ch0 and ch1 levels, applied when outputs are mixed.
    int64_t chL, chR;
    // The three factors of calculate_step, so slot_tick can redo the step with only the LFO
    // multiplier changed.
    double stepBase, stepMult, stepScale;
    double lfoPhasemod;
    uint32_t lfoPhase, lfoStep;
    int32_t volume, envState;
    int32_t attack, decay1, decay2, release;
    // Whole volume at which decay 1 hands over to decay 2.
    int32_t decay1Floor;
    int32_t lfoAmplitude;
    int lfoIndex;  // -1 until the first sample of the call
    int envWhole;  // volume >> 16 the level was computed for; kNoWhole when it must be recomputed
    uint8_t active;
};

// Copies the slot's running state and looks up every register-derived factor once per call.
// lfoIndex = −1 and envWhole = kNoWhole force the first slot_tick to compute step, am and level.
void op_load(Op& o, ymf271_slot& s) {
    o.slot = &s;
    o.wave = g_waveforms[s.waveform];
    o.lfoAmp = g_lfo_amplitude[s.lfowave];
    o.lfoPitch = g_lfo_pitch[s.lfowave][s.pms];
    o.stepptr = s.stepptr;
    o.step = s.step;
    o.fb0 = s.feedback_modulation0;
    o.fb1 = s.feedback_modulation1;
    o.modLevel = kModulationLevel[s.feedback];
    o.fbLevel = kFeedbackLevel[s.feedback];
    o.amsFactor = kAmsFactor[s.ams];
    o.tlLevel = g_total_level[s.tl];
    o.am = 0;
    o.level = 0;
    o.chL = g_channel_level[s.ch0_level];
    o.chR = g_channel_level[s.ch1_level];
    // The same factors, in the same order, as calculate_step.
    if (s.waveform == 7) {
        o.stepBase = double(int(s.fns * 2) | 0x1000);
        o.stepScale = kBlockFactor[s.block] * kFsFactor[s.fs] * 0.125;
    } else {
        o.stepBase = double(s.fns);
        o.stepScale = kBlockFactor[s.block] * 0.25;
    }
    o.stepMult = kMultipleFactor[s.multiple];
    o.lfoPhasemod = s.lfo_phasemod;
    o.lfoPhase = s.lfo_phase;
    o.lfoStep = s.lfo_step;
    o.volume = s.volume;
    o.envState = s.env_state;
    o.attack = s.env_attack_step;
    o.decay1 = s.env_decay1_step;
    o.decay2 = s.env_decay2_step;
    o.release = s.env_release_step;
    o.decay1Floor = 255 - 16 * int(s.decay1lvl);
    o.lfoAmplitude = s.lfo_amplitude;
    o.lfoIndex = -1;
    o.envWhole = kNoWhole;
    o.active = s.active;
}

// Writes back only what rendering changes; looked-up factors and rates stay in the slot's
// registers. It must follow every op_load of a call, or the call's progress is lost.
void op_store(const Op& o) {
    ymf271_slot& s = *o.slot;
    s.stepptr = o.stepptr;
    s.step = o.step;
    s.feedback_modulation0 = o.fb0;
    s.feedback_modulation1 = o.fb1;
    s.lfo_phasemod = o.lfoPhasemod;
    s.lfo_phase = o.lfoPhase;
    s.volume = o.volume;
    s.env_state = o.envState;
    s.lfo_amplitude = o.lfoAmplitude;
    s.active = o.active;
}

__attribute__((always_inline)) inline void update_envelope(Op& o) {
    // Decay 2 (the sustain) is where a slot spends most samples.
    if (__builtin_expect(o.envState == 2, 1)) {
        // Volume is 16.16 in whole units 0–255; higher is louder.
        o.volume = wsub32(o.volume, o.decay2);
        // The slot stays active in decay 2 after reaching silence; only release deactivates it.
        if (o.volume < 0) o.volume = 0;
        return;
    }
    switch (o.envState) {
    case 0:
        o.volume = wadd32(o.volume, o.attack);
        if (o.volume >= 0xFF0000) {
            o.volume = 0xFF0000;
            o.envState = 1;
        }
        break;
    case 1:
        o.volume = wsub32(o.volume, o.decay1);
        // Example: decay1lvl 4 gives a floor of 191, so decay 1 ends once the whole volume drops
        // to 191 or below.
        if (o.decay1Floor >= (o.volume >> 16)) o.envState = 2;
        break;
    case 3:
        o.volume = wsub32(o.volume, o.release);
        // The group plan is fixed per call, so a slot that ends here still renders, at volume 0,
        // for the rest of the call.
        if (o.volume <= 0) {
            o.active = 0;
            o.volume = 0;
        }
        break;
    // States other than 0–3 leave the volume unchanged.
    default:
        break;
    }
}

// The per-sample slot values every operator routine computes first; returns the slot's level.
// S: the voice is steady (see run_samples), nothing but the phase moves.
template <bool S>
__attribute__((always_inline)) inline int64_t slot_tick(Op& o) {
    // In steady mode the envelope, LFO and level are already constant, so only the caller's phase
    // advance remains.
    if (S) return o.level;
    update_envelope(o);
    o.lfoPhase += o.lfoStep;
    // LFO position is bits 8–15 of the LFO phase, the same split lfo_step was computed for.
    int j = (o.lfoPhase >> 8) & 0xFF;
    if (__builtin_expect(j != o.lfoIndex, 0)) {
        o.lfoIndex = j;
        o.lfoAmplitude = o.lfoAmp[j];
        o.lfoPhasemod = o.lfoPitch[j];
        // Same factor order as calculate_step, so the step matches one computed there bit for bit.
        double st = o.lfoPhasemod * o.stepBase;
        st = st * o.stepMult;
        st = st * o.stepScale;
        o.step = int64_t(st);
        // Example: ams 1 (33124) with the saw at position 0 (65536) gives am = 65536 − 33124 =
        // 32412, roughly half.
        o.am = o.amsFactor == 0 ? 0x10000 : 0x10000 - ((int64_t(o.lfoAmplitude) * o.amsFactor) >> 16);
        // am changed, so the level must be rebuilt even if the volume's whole part did not move.
        o.envWhole = kNoWhole;
    }
    const int whole = o.volume >> 16;
    if (__builtin_expect(whole != o.envWhole, 0)) {
        o.envWhole = whole;
        // Whole 255 reads index 0 (gain 65536), and whole 0 reads index 255. With total level 0
        // and am 0x10000, volume 255 gives a level of 65536, unity.
        int idx = 255 - whole;
        idx = idx < 0 ? 0 : (idx > 255 ? 255 : idx);  // volume outside 0..255 reads the table's ends
        o.level = o.tlLevel * ((o.am * g_env_volume[idx]) >> 16) >> 16;
    }
    return o.level;
}

// After a sample: a slot in decay 2 with a zero rate and a still LFO keeps its volume, LFO index,
// step and level, so the following samples need not recompute them.
inline bool is_steady(const Op& o) {
    // Decay 2 at rate 0 leaves a non-negative volume unchanged, lfoStep 0 keeps the LFO index, and
    // lfoIndex ≥ 0 means the first sample already set step and level.
    return o.envState == 2 && o.decay2 == 0 && o.volume >= 0 && o.lfoStep == 0 && o.lfoIndex >= 0;
}

// Runs sample(i, steady) for the n samples of a call: the first in full, the rest with the
// per-slot updates left out when every slot of the voice is steady after it.
template <typename Sample>
__attribute__((always_inline)) inline void run_samples(int n, Op* const* ops, int count, Sample&& sample) {
    // Steadiness is judged once, after sample 0. In steady mode nothing but the phases changes, so
    // a voice steady then stays steady for the call.
    if (n <= 0) return;
    sample(0, std::false_type());
    bool steady = true;
    for (int k = 0; k < count; k++) steady = steady && is_steady(*ops[k]);
    if (steady)
        for (int i = 1; i < n; i++) sample(i, std::true_type());
    else
        for (int i = 1; i < n; i++) sample(i, std::false_type());
}

// Phase bits 16–25 pick the entry; higher bits wrap around the 1024-entry table.
inline int64_t wave(const Op& o, int64_t index) { return o.wave[(index >> 16) & 0x3FF]; }

// One slot, phase-modulated by input m.
template <bool S>
__attribute__((always_inline)) inline int64_t op_single(Op& s, int64_t m) {
    int64_t level = slot_tick<S>(s);
    // The modulator's output is scaled by 256 × modLevel into phase units. Example: m = 100 with
    // modLevel 16 adds 409600, about 6.25 table entries.
    int64_t out = wave(s, wadd(times256(m) * s.modLevel, s.stepptr)) * level >> 16;
    s.stepptr = wadd(s.stepptr, s.step);
    return out;
}

// One slot modulated by its own output.
template <bool S>
__attribute__((always_inline)) inline int64_t op_feedback(Op& s) {
    int64_t level = slot_tick<S>(s);
    // The older feedback value enters as its low 32 bits, zero-extended, added to the newer one.
    int64_t fb1 = int64_t(uint32_t(s.fb0));
    int64_t out64 = wave(s, wadd(wadd(fb1, s.fb1), s.stepptr)) * level;
    s.fb0 = s.fb1;
    // The next feedback is the output × fbLevel × 256 / 16. The phase advances after the sample,
    // as in every operator routine.
    s.fb1 = times256(s.fbLevel * (out64 >> 16)) >> 4;
    s.stepptr = wadd(s.stepptr, s.step);
    return out64 >> 16;
}

// Slot a (with feedback) modulates slot b.
template <bool S>
__attribute__((always_inline)) inline int64_t op_pair(Op& a, Op& b) {
    int64_t la = slot_tick<S>(a);
    int64_t lb = slot_tick<S>(b);
    // a's phase offset is the average of its last two feedback values.
    int64_t avg = wadd(a.fb0, a.fb1) / 2;
    int64_t x = wave(a, wadd(avg, a.stepptr));
    // a's output × 256 is used twice: × b.modLevel as b's phase input and × fbLevel / 16 as a's
    // next feedback. Only b's output is returned.
    int64_t r = times256(x * la >> 16);
    a.fb0 = a.fb1;
    a.fb1 = r * a.fbLevel >> 4;
    int64_t y = wave(b, wadd(b.modLevel * r, b.stepptr));
    int64_t out = y * lb >> 16;
    a.stepptr = wadd(a.stepptr, a.step);
    b.stepptr = wadd(b.stepptr, b.step);
    return out;
}

// Slot a modulates slot b, whose output feeds back into a.
template <bool S>
__attribute__((always_inline)) inline int64_t op_pair_out_feedback(Op& a, Op& b) {
    int64_t la = slot_tick<S>(a);
    int64_t lb = slot_tick<S>(b);
    int64_t avg = wadd(a.fb0, a.fb1) / 2;
    int64_t x = wave(a, wadd(avg, a.stepptr));
    // a's scaled output keeps bits 8–25 of (x × la) >> 8 before b's modulation factor applies.
    int64_t y = wave(b, wadd((((x * la) >> 8) & 0x3FFFF00) * b.modLevel, b.stepptr));
    int64_t out = y * lb >> 16;
    a.fb0 = a.fb1;
    // Here the carrier b's output, not a's, becomes a's feedback.
    a.fb1 = times256(a.fbLevel * out) >> 4;
    a.stepptr = wadd(a.stepptr, a.step);
    b.stepptr = wadd(b.stepptr, b.step);
    return out;
}

// Averages two modulator outputs, truncating toward zero.
inline int64_t avg2(int64_t a, int64_t b) { return (a + b) / 2; }

// One sample of a four-operator voice; o[] receives the outputs of slots 1-4 (0 for slots that
// do not output).
template <int ALG, bool S>
__attribute__((always_inline)) inline void render_4op(Op& s1, Op& s2, Op& s3, Op& s4, int64_t (&o)[4]) {
    // Every algorithm ticks each of the four slots exactly once per sample, so envelopes and LFOs
    // advance evenly.
    o[0] = o[1] = o[2] = o[3] = 0;
    switch (ALG) {
    // Pair 1→3 (0: a's own feedback, 1: output feedback), then 3→2→4; only slot 4 outputs.
    case 0:
    case 1: {
        int64_t p = ALG == 0 ? op_pair<S>(s1, s3) : op_pair_out_feedback<S>(s1, s3);
        o[3] = op_single<S>(s4, op_single<S>(s2, p));
        break;
    }
    // Slot 1 (feedback) and slot 3 averaged into 2, then 2→4.
    case 2: {
        int64_t a = op_feedback<S>(s1);
        int64_t b = op_single<S>(s3, 0);
        o[3] = op_single<S>(s4, op_single<S>(s2, avg2(a, b)));
        break;
    }
    // 3→2, averaged with slot 1, into 4.
    case 3: {
        int64_t c = op_single<S>(s3, 0);
        int64_t b = op_single<S>(s2, c);
        int64_t a = op_feedback<S>(s1);
        o[3] = op_single<S>(s4, avg2(a, b));
        break;
    }
    // Pair 1→3 averaged with slot 2 into 4.
    case 4:
    case 5: {
        int64_t p = ALG == 4 ? op_pair<S>(s1, s3) : op_pair_out_feedback<S>(s1, s3);
        int64_t b = op_single<S>(s2, 0);
        o[3] = op_single<S>(s4, avg2(p, b));
        break;
    }
    // Two chains: pair 1→3 outputs, and 2→4 outputs.
    case 6:
    case 7: {
        o[2] = ALG == 6 ? op_pair<S>(s1, s3) : op_pair_out_feedback<S>(s1, s3);
        o[3] = op_single<S>(s4, op_single<S>(s2, 0));
        break;
    }
    // Slot 1 alone, and 3→2→4.
    case 8: {
        o[0] = op_feedback<S>(s1);
        o[3] = op_single<S>(s4, op_single<S>(s2, op_single<S>(s3, 0)));
        break;
    }
    // Slot 1 alone, and 2 and 3 averaged into 4.
    case 9: {
        o[0] = op_feedback<S>(s1);
        int64_t b = op_single<S>(s2, 0);
        int64_t c = op_single<S>(s3, 0);
        o[3] = op_single<S>(s4, avg2(b, c));
        break;
    }
    // Pair 1→3, slot 2 and slot 4 each output.
    case 10:
    case 11: {
        o[2] = ALG == 10 ? op_pair<S>(s1, s3) : op_pair_out_feedback<S>(s1, s3);
        o[1] = op_single<S>(s2, 0);
        o[3] = op_single<S>(s4, 0);
        break;
    }
    // Slot 1 modulates 2, 3 and 4 in parallel, all three outputting.
    case 12: {
        int64_t a = op_feedback<S>(s1);
        o[1] = op_single<S>(s2, a);
        o[2] = op_single<S>(s3, a);
        o[3] = op_single<S>(s4, a);
        break;
    }
    // Slot 1, chain 3→2, and slot 4 output.
    case 13: {
        o[0] = op_feedback<S>(s1);
        o[1] = op_single<S>(s2, op_single<S>(s3, 0));
        o[3] = op_single<S>(s4, 0);
        break;
    }
    // Slot 1 outputs and modulates 3; 2→4 outputs too.
    case 14: {
        o[0] = op_feedback<S>(s1);
        o[2] = op_single<S>(s3, o[0]);
        o[3] = op_single<S>(s4, op_single<S>(s2, 0));
        break;
    }
    // Algorithm 15: all four slots output unmodulated, only slot 1 with feedback.
    default: {
        o[0] = op_feedback<S>(s1);
        o[1] = op_single<S>(s2, 0);
        o[2] = op_single<S>(s3, 0);
        o[3] = op_single<S>(s4, 0);
        break;
    }
    }
}

// Renders a four-slot voice for n samples, adding into left and right so groups sum. The >> 16
// removes the channel gain's fraction; for example, output 1000 at gain 65536 adds 1000.
template <int ALG>
void update_4op(ymf271_slot* const sl[4], int n, int32_t* left, int32_t* right) {
    Op op[4];
    for (int k = 0; k < 4; k++) op_load(op[k], *sl[k]);
    Op* const ops[4] = {&op[0], &op[1], &op[2], &op[3]};
    run_samples(n, ops, 4, [&](int i, auto steady) __attribute__((always_inline)) {
        int64_t o[4];
        render_4op<ALG, decltype(steady)::value>(op[0], op[1], op[2], op[3], o);
        // Written out so that the slots an algorithm does not output drop out at compile time.
        const int64_t l = o[0] * op[0].chL + o[1] * op[1].chL + o[2] * op[2].chL + o[3] * op[3].chL;
        const int64_t r = o[0] * op[0].chR + o[1] * op[1].chR + o[2] * op[2].chR + o[3] * op[3].chR;
        left[i] += int32_t(l >> 16);
        right[i] += int32_t(r >> 16);
    });
    for (int k = 0; k < 4; k++) op_store(op[k]);
}

// Two-operator pair: a is the first slot, b the second.
template <int ALG>
void update_2op(ymf271_slot& sa, ymf271_slot& sb, int n, int32_t* left, int32_t* right) {
    Op a, b;
    op_load(a, sa);
    op_load(b, sb);
    Op* const ops[2] = {&a, &b};
    run_samples(n, ops, 2, [&](int i, auto steady) __attribute__((always_inline)) {
        constexpr bool S = decltype(steady)::value;
        int64_t oa = 0, ob = 0;
        switch (ALG) {
        // Algorithms: 0 and 1 are a pair modulating b, 2 has both slots outputting separately, and
        // 3 has a modulating b with both outputting.
        case 0: ob = op_pair<S>(a, b); break;
        case 1: ob = op_pair_out_feedback<S>(a, b); break;
        case 2:
            oa = op_feedback<S>(a);
            ob = op_single<S>(b, 0);
            break;
        default:
            oa = op_feedback<S>(a);
            ob = op_single<S>(b, oa);
            break;
        }
        left[i] += int32_t((oa * a.chL + ob * b.chL) >> 16);
        right[i] += int32_t((oa * a.chR + ob * b.chR) >> 16);
    });
    op_store(a);
    op_store(b);
}

// Three-slot voice on operators 1–3 of a group. Pairs use s1 and s3, as in the four-slot case.
template <int ALG>
void update_3op(ymf271_slot& t1, ymf271_slot& t2, ymf271_slot& t3, int n, int32_t* left, int32_t* right) {
    Op s1, s2, s3;
    op_load(s1, t1);
    op_load(s2, t2);
    op_load(s3, t3);
    Op* const ops[3] = {&s1, &s2, &s3};
    run_samples(n, ops, 3, [&](int i, auto steady) __attribute__((always_inline)) {
        constexpr bool S = decltype(steady)::value;
        int64_t o1 = 0, o2 = 0, o3 = 0;
        switch (ALG) {
        case 0:
        case 1: {
            int64_t p = ALG == 0 ? op_pair<S>(s1, s3) : op_pair_out_feedback<S>(s1, s3);
            o2 = op_single<S>(s2, p);
            break;
        }
        case 2: {
            int64_t a = op_feedback<S>(s1);
            int64_t c = op_single<S>(s3, 0);
            o2 = op_single<S>(s2, avg2(a, c));
            break;
        }
        case 3: {
            o1 = op_feedback<S>(s1);
            o2 = op_single<S>(s2, op_single<S>(s3, 0));
            break;
        }
        case 4:
        case 5:
            o3 = ALG == 4 ? op_pair<S>(s1, s3) : op_pair_out_feedback<S>(s1, s3);
            o2 = op_single<S>(s2, 0);
            break;
        case 6:
            o1 = op_feedback<S>(s1);
            o2 = op_single<S>(s2, 0);
            o3 = op_single<S>(s3, 0);
            break;
        default:
            o1 = op_feedback<S>(s1);
            o3 = op_single<S>(s3, o1);
            o2 = op_single<S>(s2, 0);
            break;
        }
        left[i] += int32_t((o1 * s1.chL + o2 * s2.chL + o3 * s3.chL) >> 16);
        right[i] += int32_t((o1 * s1.chR + o2 * s2.chR + o3 * s3.chR) >> 16);
    });
    op_store(s1);
    op_store(s2);
    op_store(s3);
}

using Update4 = void (*)(ymf271_slot* const[4], int, int32_t*, int32_t*);
using Update2 = void (*)(ymf271_slot&, ymf271_slot&, int, int32_t*, int32_t*);
using Update3 = void (*)(ymf271_slot&, ymf271_slot&, ymf271_slot&, int, int32_t*, int32_t*);

// Each table holds one instantiation per algorithm number, so the algorithm switch is resolved at
// compile time inside the sample loops.
template <int... A>
constexpr std::array<Update4, sizeof...(A)> table4(std::integer_sequence<int, A...>) {
    return {update_4op<A>...};
}
template <int... A>
constexpr std::array<Update2, sizeof...(A)> table2(std::integer_sequence<int, A...>) {
    return {update_2op<A>...};
}
template <int... A>
constexpr std::array<Update3, sizeof...(A)> table3(std::integer_sequence<int, A...>) {
    return {update_3op<A>...};
}
// The algorithm is chosen once per call, each with its own sample loop.
constexpr auto kUpdate4 = table4(std::make_integer_sequence<int, 16>());
constexpr auto kUpdate2 = table2(std::make_integer_sequence<int, 4>());
constexpr auto kUpdate3 = table3(std::make_integer_sequence<int, 8>());

// Out-of-range reads give 0. With no memory, mem_size is 0 and every read gives 0.
inline uint8_t mem_byte(const ymf271_state* chip, uint64_t address) {
    return address < chip->mem_size ? chip->mem_base[address] : 0;
}

// Plays a PCM slot from sample memory, stepptr holding the sample position from startaddr with 16
// fraction bits. The sample moves by step each sample and jumps to loopaddr past endaddr.
template <bool EightBit>
void update_pcm(ymf271_state* chip, ymf271_slot& slot, int n, int32_t* left, int32_t* right) {
    Op s;
    op_load(s, slot);
    const uint64_t startaddr = slot.startaddr, endaddr = slot.endaddr, loopaddr = slot.loopaddr;
    const uint8_t* const mem = chip->mem_base;
    const uint64_t size = chip->mem_size;
    // −1 never equals a level, so the first sample always computes fl and fr.
    int64_t levelFor = -1, fl = 0, fr = 0;  // the channel factors follow the level, which is never negative
    Op* const ops[1] = {&s};
    run_samples(n, ops, 1, [&](int i, auto steady) __attribute__((always_inline)) {
        uint64_t pos = uint64_t(s.stepptr) >> 16;
        int16_t sample;
        if (EightBit) {
            // 8-bit data: one byte per sample, placed in the high byte.
            sample = int16_t(uint16_t(mem_byte(chip, startaddr + pos) << 8));
        } else {
            // 12-bit data packs two samples in three bytes: the even one is byte 0 plus byte 1's
            // high nibble, the odd one byte 2 plus byte 1's low nibble. Example: position 5 reads
            // bytes 6–8 and uses bytes 8 and 7.
            uint64_t base = startaddr + 3 * (uint64_t(s.stepptr) >> 17);
            // Fast path only when all three bytes lie inside memory; otherwise each byte goes
            // through mem_byte.
            if (__builtin_expect(base + 2 < size, 1)) {
                const uint8_t* p = mem + base;
                sample = int16_t(uint16_t((pos & 1) ? (p[2] << 8 | (p[1] & 0x0F) << 4) : (p[0] << 8 | (p[1] & 0xF0))));
            } else if (pos & 1) {
                sample = int16_t(uint16_t(mem_byte(chip, base + 2) << 8 | (mem_byte(chip, base + 1) & 0x0F) << 4));
            } else {
                sample = int16_t(uint16_t(mem_byte(chip, base) << 8 | (mem_byte(chip, base + 1) & 0xF0)));
            }
        }

        int64_t c = slot_tick<decltype(steady)::value>(s);
        if (__builtin_expect(c != levelFor, 0)) {
            levelFor = c;
            // Capped at 0x10000 so the mixed sample never exceeds its own amplitude.
            fl = std::min<int64_t>(s.chL * c >> 16, 0x10000);
            fr = std::min<int64_t>(s.chR * c >> 16, 0x10000);
        }
        left[i] += int32_t(sample * fl >> 16);
        right[i] += int32_t(sample * fr >> 16);

        s.stepptr = wadd(s.stepptr, s.step);
        // Passing endaddr (strictly greater) jumps to loopaddr, keeping only the fractional bits.
        // Example: endaddr 100 with position 101.25 continues at loopaddr + 0.25.
        if ((uint64_t(s.stepptr) >> 16) > endaddr)
            s.stepptr = int64_t(loopaddr << 16 | (uint64_t(s.stepptr) & 0xFFFF));
    });
    op_store(s);
}

// Whether a PCM slot renders this call; a slot set to a non-PCM waveform is silent.
bool pcm_renders(ymf271_state* chip, const ymf271_slot& s) {
    if (!s.active) return false;
    if (s.waveform != 7) {
        if (!chip->pcm_waveform_reported) {
            std::printf("Waveform %d in update_pcm !!!\n", s.waveform);
            chip->pcm_waveform_reported = true;
        }
        return false;
    }
    return true;
}

// type is the address's high nibble. Each case takes its field's bits from the data byte.
void write_register(ymf271_slot& s, int type, uint8_t d) {
    switch (type) {
    case 0:
        s.ext_out = (d >> 3) & 0xF;
        // Bit 0 set restarts the slot; cleared, it moves an active slot to release (state 3).
        if (d & 1)
            key_on(s);
        else if (s.active)
            s.env_state = 3;
        break;
    case 1: s.lfoFreq = d; break;
    case 2:
        s.lfowave = d & 3;
        s.pms = (d >> 3) & 7;
        s.ams = d >> 6;
        break;
    case 3:
        s.multiple = d & 0xF;
        s.detune = (d >> 4) & 7;
        break;
    case 4: s.tl = d & 0x7F; break;
    case 5:
        s.ar = d & 0x1F;
        s.keyscale = d >> 5;
        break;
    case 6: s.decay1rate = d & 0x1F; break;
    case 7: s.decay2rate = d & 0x1F; break;
    case 8:
        s.relrate = d & 0xF;
        s.decay1lvl = d >> 4;
        break;
    case 9:
        s.fns = (s.fns & 0xF00) | d;
        // The step is recomputed here and at key on only, so the high byte and block (type 10)
        // take effect once the low byte is written after them.
        calculate_step(s);
        break;
    case 10:
        s.fns = (s.fns & 0xFF) | uint32_t(d & 0xF) << 8;
        s.block = d >> 4;
        break;
    case 11:
        s.waveform = d & 7;
        s.feedback = (d >> 4) & 7;
        s.accon = d >> 7;
        break;
    case 12: s.algorithm = d & 0xF; break;
    case 13:
        s.ch0_level = d >> 4;
        s.ch1_level = d & 0xF;
        break;
    case 14:
        s.ch2_level = d >> 4;
        s.ch3_level = d & 0xF;
        break;
    default: break;
    }
}

// Writes data to slot group + 12 × bank. In a multi-slot mode, group-wide types written on the
// leading bank also reach the voice's other slots.
void write_fm(ymf271_state* chip, int bank, uint32_t address, uint8_t data) {
    int group = group_of(address);
    if (group < 0) return;
    int type = int(address >> 4);
    bool groupWide = type == 0 || type == 9 || type == 10 || type == 12 || type == 13 || type == 14;
    int sync = chip->groups[group].sync;
    ymf271_slot* s = chip->slots;
    // Example: sync 1, group 2, bank 1 writes slots 14 and 38, the second pair of the group.
    if (groupWide && sync == 0 && bank == 0) {
        for (int op = 0; op < 4; op++) write_register(s[group + 12 * op], type, data);
    } else if (groupWide && sync == 1 && (bank == 0 || bank == 1)) {
        write_register(s[group + 12 * bank], type, data);
        write_register(s[group + 12 * (bank + 2)], type, data);
    } else if (groupWide && sync == 2 && bank == 0) {
        for (int op = 0; op < 3; op++) write_register(s[group + 12 * op], type, data);
    } else {
        write_register(s[group + 12 * bank], type, data);
    }
}

// PCM registers: types 0–8 set 24-bit start, end and loop addresses a byte at a time, low byte
// first, and type 9 sets rate, bit depth and source fields. Addresses above 159 are ignored.
void write_pcm(ymf271_state* chip, uint32_t address, uint8_t data) {
    if (address > 159) return;
    int group = group_of(address);
    if (group < 0) return;
    ymf271_slot& s = chip->slots[4 * group];
    switch (address >> 4) {
    case 0: s.startaddr = (s.startaddr & 0xFFFF00) | data; break;
    case 1: s.startaddr = (s.startaddr & 0xFF00FF) | uint32_t(data) << 8; break;
    case 2: s.startaddr = (s.startaddr & 0x00FFFF) | uint32_t(data) << 16; break;
    case 3: s.endaddr = (s.endaddr & 0xFFFF00) | data; break;
    case 4: s.endaddr = (s.endaddr & 0xFF00FF) | uint32_t(data) << 8; break;
    case 5: s.endaddr = (s.endaddr & 0x00FFFF) | uint32_t(data) << 16; break;
    case 6: s.loopaddr = (s.loopaddr & 0xFFFF00) | data; break;
    case 7: s.loopaddr = (s.loopaddr & 0xFF00FF) | uint32_t(data) << 8; break;
    case 8: s.loopaddr = (s.loopaddr & 0x00FFFF) | uint32_t(data) << 16; break;
    case 9:
        s.fs = data & 3;
        // Bit 2 selects 12-bit packed data; otherwise update_pcm reads 8-bit samples.
        s.bits = (data & 4) ? 12 : 8;
        s.srcnote = (data >> 3) & 3;
        s.srcb = data >> 5;
        break;
    default: break;
    }
}

void raise_irq(ymf271_state* chip, int state) {
    if (chip->callbacks.irq) chip->callbacks.irq(state);
}

// Registers 0x00–0x0F set group sync and PCM/FM mode through the same nibble map as the slot
// registers. 0x10–0x13 run the timers, and 0x14–0x17 access external memory.
void write_timer(ymf271_state* chip, uint32_t reg, uint8_t data) {
    if (reg <= 0x0F) {
        int group = group_of(reg);
        if (group >= 0) {
            chip->groups[group].sync = data & 3;
            chip->groups[group].pfm = data >> 7;
        }
        return;
    }
    switch (reg) {
    case 0x10: chip->timerA = (chip->timerA & 0x300) | data; break;
    case 0x11:
        // Only values 0–3 are taken, as timer A's top two bits. Value 3 leaves those bits clear.
        if (data & ~3) break;
        chip->timerA &= 0xFF;
        if ((data & 3) != 3) chip->timerA |= uint32_t(data & 3) << 8;
        break;
    case 0x12: chip->timerB = data; break;
    case 0x13:
        if (data & 1) chip->timerAVal = chip->timerA;
        if (data & 2) chip->timerBVal = chip->timerB;
        chip->enable |= data & 0x0C;  // enables are set here and never cleared
        if (data & 0x10) {
            chip->status &= ~1;
            chip->irqstate &= ~1u;
            raise_irq(chip, 0);
            // Timer A's period is set relative to its elapsed time, so it expires (1024 − value) ×
            // 384 / clock seconds from now. Example: value 0 at 16934400 Hz gives about 23.2 ms.
            chip->timA.period = chip->timA.elapsed + double((1024 - int64_t(chip->timerAVal)) * 384) / chip->clock;
        }
        if (data & 0x20) {
            chip->status &= ~2;
            chip->irqstate &= ~2u;
            raise_irq(chip, 0);
            // Timer B counts 6144 clocks per unit: (256 − value) × 6144 / clock seconds.
            chip->timB.period = chip->timB.elapsed + double((256 - int64_t(chip->timerBVal)) * 6144) / chip->clock;
        }
        break;
    case 0x14: chip->ext_address = (chip->ext_address & 0x7FFF00) | data; break;
    case 0x15: chip->ext_address = (chip->ext_address & 0x7F00FF) | uint32_t(data) << 8; break;
    case 0x16:
        chip->ext_address = (chip->ext_address & 0x00FFFF) | uint32_t(data & 0x7F) << 16;
        chip->ext_read = data >> 7;
        // The address advances once immediately unless bit 7 selects read mode.
        if (!chip->ext_read) chip->ext_address = (chip->ext_address + 1) & 0x7FFFFF;
        break;
    case 0x17:
        // Each data write goes to the current external address, which then advances within 23
        // bits.
        if (chip->callbacks.ext_write) chip->callbacks.ext_write(chip->ext_address, data);
        chip->ext_address = (chip->ext_address + 1) & 0x7FFFFF;
        break;
    default: break;
    }
}

}  // namespace

void ymf271_init(ymf271_state* chip, const ymf271_callbacks& callbacks, const uint8_t* memory, size_t memorySize,
                 uint32_t clock) {
    // Everything not set below starts at zero: groups in sync 0, timers with zero period and
    // elapsed time, no status.
    std::memset(static_cast<void*>(chip), 0, sizeof *chip);
    chip->clock = clock;
    chip->timA.callBack = ymf271_timer_a_overflow;
    chip->timB.callBack = ymf271_timer_b_overflow;
    // Fixed numbers name the two routines (host addresses would differ from run to run).
    vy::log::debug("chip->timA.callBack: %d\n", 1);
    vy::log::debug("chip->timB.callBack: %d\n", 2);
    chip->mem_base = memory;
    // A null memory gets size 0, so neither mem_byte nor a port read touches it.
    chip->mem_size = memory ? memorySize : 0;
    chip->callbacks = callbacks;
    std::call_once(g_tables_once, build_tables);
}

// Only silences the slots; registers, group modes, timers and status are kept.
void ymf271_reset(ymf271_state* chip) {
    for (ymf271_slot& s : chip->slots) {
        s.active = 0;
        s.volume = 0;
    }
}

void ymf271_end(ymf271_state* chip) {
    // The tables are shared by every chip of the process and live as long as it.
    vy::log::debug("ymf271_end");
    chip->timA.callBack = nullptr;
    chip->timB.callBack = nullptr;
}

// Even ports latch an address and the following odd port writes data there: ports 0–7 for the four
// FM banks, 8–9 for PCM, and 0xC–0xD for the timer registers.
void ymf271_write(ymf271_state* chip, int port, uint8_t data) {
    switch (port & 0xF) {
    case 0: chip->reg0 = data; break;
    case 1: write_fm(chip, 0, chip->reg0, data); break;
    case 2: chip->reg1 = data; break;
    case 3: write_fm(chip, 1, chip->reg1, data); break;
    case 4: chip->reg2 = data; break;
    case 5: write_fm(chip, 2, chip->reg2, data); break;
    case 6: chip->reg3 = data; break;
    case 7: write_fm(chip, 3, chip->reg3, data); break;
    case 8: chip->pcmreg = data; break;
    case 9: write_pcm(chip, chip->pcmreg, data); break;
    case 0xC: chip->timerreg = data; break;
    case 0xD: write_timer(chip, chip->timerreg, data); break;
    default: break;
    }
}

uint8_t ymf271_read(ymf271_state* chip, int port) {
    switch (port & 0xF) {
    // Status bit 0 is timer A's overflow and bit 1 timer B's.
    case 0: return chip->status;
    case 2: {
        uint32_t address = chip->ext_address & 0x7FFFFF;
        uint8_t value;
        if (chip->callbacks.ext_read)
            value = chip->callbacks.ext_read(address);
        else
            value = address < chip->mem_size ? chip->mem_base[address] : 0;
        // Each read advances the external address by one within 23 bits.
        chip->ext_address = (address + 1) & 0x7FFFFF;
        return value;
    }
    default: return 0;
    }
}

// Writes count interleaved stereo frames (2 × count int16 values) to output.
void ymf271_update(ymf271_state* chip, int count, int16_t* output) {
    if (count <= 0 || !output) return;

    // What renders is decided once per call, as on a single pass over the whole buffer.
    enum { NONE = 0, FOUR_OP = 1, PAIR0 = 2, PAIR1 = 4, THREE_OP = 8, PCM1 = 16, PCM2 = 32, PCM3 = 64, PCM4 = 128 };
    int plan[12];
    for (int g = 0; g < 12; g++) {
        ymf271_slot* s = chip->slots;
        const ymf271_group& grp = chip->groups[g];
        // PFM is only logged here; rendering follows the sync mode alone.
        if (grp.pfm && grp.sync != 3) {
            guest_log("Group %d: PFM, Sync = %d, Waveform Slot1 = %d, Slot2 = %d, Slot3 = %d, Slot4 = %d\n", g,
                      grp.sync, s[g].waveform, s[g + 12].waveform, s[g + 24].waveform, s[g + 36].waveform);
        }
        int p = NONE;
        // Sync 0 is one four-slot voice keyed by slot 1. Sync 1 is two pairs (1 with 3, 2 with 4).
        // Sync 2 is three slots plus PCM on slot 4. Sync 3 is four PCM slots.
        switch (grp.sync & 3) {
        case 0:
            if (s[g].active) p |= FOUR_OP;
            break;
        case 1:
            if (s[g].active) p |= PAIR0;
            if (s[g + 12].active) p |= PAIR1;
            break;
        case 2:
            if (s[g].active) p |= THREE_OP;
            if (pcm_renders(chip, s[g + 36])) p |= PCM4;
            break;
        default:
            for (int op = 0; op < 4; op++)
                if (pcm_renders(chip, s[g + 12 * op])) p |= PCM1 << op;
            break;
        }
        plan[g] = p;
    }

    int32_t left[CHUNK], right[CHUNK];
    for (int done = 0; done < count; done += CHUNK) {
        int n = std::min(CHUNK, count - done);
        std::fill(left, left + n, 0);
        std::fill(right, right + n, 0);
        for (int g = 0; g < 12; g++) {
            int p = plan[g];
            if (!p) continue;
            ymf271_slot* s = chip->slots;
            ymf271_slot* const sl[4] = {&s[g], &s[g + 12], &s[g + 24], &s[g + 36]};
            // The algorithm comes from the group's first slot, masked to each table's size.
            if (p & FOUR_OP) kUpdate4[sl[0]->algorithm & 0xF](sl, n, left, right);
            if (p & PAIR0) kUpdate2[sl[0]->algorithm & 3](*sl[0], *sl[2], n, left, right);
            if (p & PAIR1) kUpdate2[sl[1]->algorithm & 3](*sl[1], *sl[3], n, left, right);
            if (p & THREE_OP) kUpdate3[sl[0]->algorithm & 7](*sl[0], *sl[1], *sl[2], n, left, right);
            for (int op = 0; op < 4; op++)
                if (p & (PCM1 << op)) {
                    if (sl[op]->bits == 8)
                        update_pcm<true>(chip, *sl[op], n, left, right);
                    else
                        update_pcm<false>(chip, *sl[op], n, left, right);
                }
        }
        int16_t* out = output + 2 * done;
        for (int i = 0; i < n; i++) {
            // Divides the 32-bit mix by 4 and saturates. Example: 200000 becomes 50000, clamped to
            // 32767.
            out[2 * i] = int16_t(std::clamp(left[i] >> 2, -32768, 32767));
            out[2 * i + 1] = int16_t(std::clamp(right[i] >> 2, -32768, 32767));
        }
    }
}

// The status bit is always set; the interrupt is raised only if register 0x13 bit 2 enabled it.
// Elapsed time and period are not reset, so later advances call this again until register 0x13 bit
// 4 sets a new period.
void ymf271_timer_a_overflow(ymf271_state* chip) {
    chip->status |= 1;
    if (chip->enable & 4) {
        chip->irqstate |= 1;
        raise_irq(chip, 1);
    }
}

// Same as timer A, with status bit 1 and enable bit 3.
void ymf271_timer_b_overflow(ymf271_state* chip) {
    chip->status |= 2;
    if (chip->enable & 8) {
        chip->irqstate |= 2;
        raise_irq(chip, 1);
    }
}

// Adds the host's elapsed time to both timers and calls a timer's overflow routine while its
// elapsed time exceeds its period, provided ymf271_end has not cleared it.
void ymf271_advance_timers(ymf271_state* chip, double seconds) {
    for (ymf271_timer* t : {&chip->timA, &chip->timB}) {
        t->elapsed += seconds;
        if (t->elapsed > t->period && t->callBack) t->callBack(chip);
    }
}

namespace {

// The 28 register bytes of a slot, in stream order.
template <typename Slot, typename Fn>
void for_each_slot_byte(Slot& s, Fn fn) {
    fn(s.ext_out);
    fn(s.lfoFreq);
    fn(s.lfowave);
    fn(s.detune);
    fn(s.pms);
    fn(s.ams);
    fn(s.multiple);
    fn(s.tl);
    fn(s.keyscale);
    fn(s.ar);
    fn(s.decay1rate);
    fn(s.decay2rate);
    fn(s.decay1lvl);
    fn(s.relrate);
    fn(s.block);
    fn(s.feedback);
    fn(s.waveform);
    fn(s.accon);
    fn(s.algorithm);
    fn(s.active);
    fn(s.ch0_level);
    fn(s.ch1_level);
    fn(s.ch2_level);
    fn(s.ch3_level);
    fn(s.fs);
    fn(s.srcnote);
    fn(s.srcb);
    fn(s.bits);
}

// The 13 32-bit fields of a slot, in stream order.
template <typename Slot, typename Fn>
void for_each_slot_word(Slot& s, Fn fn) {
    fn(s.startaddr);
    fn(s.loopaddr);
    fn(s.endaddr);
    fn(s.fns);
    fn(s.lfo_phase);
    fn(s.lfo_step);
    fn(s.lfo_amplitude);
    fn(s.volume);
    fn(s.env_state);
    fn(s.env_attack_step);
    fn(s.env_decay1_step);
    fn(s.env_decay2_step);
    fn(s.env_release_step);
}

// A stream from elsewhere may hold any byte; keep every table index inside its table by
// giving each register its width, as a register write would.
void limit_registers(ymf271_slot& s) {
    s.ext_out &= 0xF;
    s.lfowave &= 3;
    s.detune &= 7;
    s.pms &= 7;
    s.ams &= 3;
    s.multiple &= 0xF;
    s.tl &= 0x7F;
    s.keyscale &= 7;
    s.ar &= 0x1F;
    s.decay1rate &= 0x1F;
    s.decay2rate &= 0x1F;
    s.decay1lvl &= 0xF;
    s.relrate &= 0xF;
    s.block &= 0xF;
    s.feedback &= 7;
    s.waveform &= 7;
    s.accon &= 1;
    s.algorithm &= 0xF;
    s.ch0_level &= 0xF;
    s.ch1_level &= 0xF;
    s.ch2_level &= 0xF;
    s.ch3_level &= 0xF;
    s.fs &= 3;
    s.srcnote &= 3;
    s.srcb &= 7;
}

// The whole block in stream order, for both directions; padding fills it to YMF271_STATE_SIZE.
template <typename Stream, typename Chip>
void ymf271_fields(Stream& s, Chip& chip) {
    // One routine serves both directions: on a writer the stream calls store the fields, on a
    // reader they fill them. The order here is the stream format.
    for (auto& sl : chip.slots) {
        s.u64(sl.step);
        s.u64(sl.stepptr);
        s.u64(sl.feedback_modulation0);
        s.u64(sl.feedback_modulation1);
        s.f64(sl.lfo_phasemod);
    }
    s.f64(chip.timA.period);
    s.f64(chip.timA.elapsed);
    s.f64(chip.timB.period);
    s.f64(chip.timB.elapsed);
    for (auto& sl : chip.slots) for_each_slot_word(sl, [&](auto& v) { s.u32(v); });
    s.u32(chip.timerA);
    s.u32(chip.timerB);
    s.u32(chip.timerAVal);
    s.u32(chip.timerBVal);
    s.u32(chip.irqstate);
    s.u32(chip.ext_address);
    s.u32(chip.clock);
    for (auto& sl : chip.slots) for_each_slot_byte(sl, [&](auto& v) { s.u8(v); });
    for (auto& g : chip.groups) {
        s.u8(g.sync);
        s.u8(g.pfm);
    }
    s.u8(chip.status);
    s.u8(chip.enable);
    // The address latches are kept, so a data write after a load goes to the same register as
    // before.
    for (auto* latch : {&chip.reg0, &chip.reg1, &chip.reg2, &chip.reg3, &chip.pcmreg, &chip.timerreg}) s.u8(*latch);
    s.u8(chip.ext_read);
}

}  // namespace

// fixedBlock pads the fields to YMF271_STATE_SIZE bytes.
void ymf271_save_state(const ymf271_state* chip, StateWriter& out) {
    fixedBlock(out, YMF271_STATE_SIZE, [&] { ymf271_fields(out, *chip); });
}

bool ymf271_load_state(ymf271_state* chip, StateReader& in) {
    // A block that fails to read returns false before any value is checked or masked.
    if (!fixedBlock(in, YMF271_STATE_SIZE, [&] { ymf271_fields(in, *chip); })) return false;
    for (ymf271_slot& s : chip->slots) {
        // The multiplier is 0 or near 1; anything else (NaN included) would make the step
        // conversion undefined.
        if (!(s.lfo_phasemod >= 0.0 && s.lfo_phasemod <= 2.0)) s.lfo_phasemod = 0.0;
        limit_registers(s);
    }
    // Keeps the external address within the 23 bits the port handlers use.
    chip->ext_address &= 0x7FFFFF;
    for (ymf271_group& g : chip->groups) {
        g.sync &= 3;
        g.pfm &= 1;
    }
    return true;
}
