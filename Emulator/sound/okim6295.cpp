#include "Emulator/sound/okim6295.h"

#include "Emulator/common/StateStream.h"

#include <speex/speex_resampler.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>
#include "log/Log.h"

namespace {

constexpr uint32_t kOutputRate = 44100;
// Output samples converted per pass; bounds the decode scratch whatever count a caller asks for.
constexpr int kChunk = 4096;

const int kStepChange[8] = {-1, -1, -1, -1, 2, 4, 6, 8};
const int8_t kVolume[16] = {32, 22, 16, 11, 8, 6, 4, 3, 2, 0, 0, 0, 0, 0, 0, 0};

int32_t g_diff[49 * 16];
// Per (step index x 16 + nibble): the difference and the next step index x 16, already clamped,
// so a nibble is decoded with one lookup.
struct AdpcmStep {
    int16_t diff;
    uint16_t next_row;
};
AdpcmStep g_adpcm[49 * 16];
bool g_diff_built = false;

// One chip per process: its resampler, decode scratch and output queue live here. They are the
// output side only: what the voices decode never depends on them.
SpeexResamplerState* g_resampler = nullptr;
std::vector<int16_t> g_scratch;
// Resampled samples not yet handed out. The resampler's output trails its input by up to one
// chip-rate sample's worth of output samples (about 6 at 7,575 Hz, 8 at 6,060 Hz); the queue
// starts with kLead silent samples so that it never runs short, and what a call does not take
// waits for the next one.
constexpr int kLead = 16;
constexpr int kQueueSize = kChunk + 256;
int16_t g_queue[kQueueSize];
int g_queued = 0;
void build_diff_table() {
    for (int s = 0; s < 49; s++) {
        int v = (int)std::floor(16.0 * std::pow(1.1, s));
        for (int n = 0; n < 16; n++) {
            int d = v / 8 + v * ((n >> 2) & 1) + (v / 2) * ((n >> 1) & 1) + (v / 4) * (n & 1);
            g_diff[16 * s + n] = (n & 8) ? -d : d;
        }
    }
    for (int s = 0; s < 49; s++) {
        for (int n = 0; n < 16; n++) {
            int next = s + kStepChange[n & 7];
            next = next < 0 ? 0 : (next > 48 ? 48 : next);
            g_adpcm[16 * s + n] = AdpcmStep{(int16_t)g_diff[16 * s + n], (uint16_t)(16 * next)};
        }
    }
}

uint32_t chip_rate(const _okim6295_state* chip) { return chip->clock / (chip->pin7 ? 132u : 165u); }

// Empties the resampler's history and the queue: the output then stands where a freshly built
// resampler stands.
void restart_output() {
    if (g_resampler) speex_resampler_reset_mem(g_resampler);
    std::memset(g_queue, 0, sizeof(int16_t) * kLead);
    g_queued = kLead;
}

void rebuild_resampler(_okim6295_state* chip) {
    if (g_resampler) {
        speex_resampler_destroy(g_resampler);
        g_resampler = nullptr;
    }
    uint32_t rate = chip_rate(chip);
    chip->resample_phase = 0;
    // Sized for the faster divider, as a loaded state may switch pin 7 without a rebuild.
    size_t most = (size_t)((uint64_t)(chip->clock / 132u) * kChunk / kOutputRate) + 2;
    g_scratch.assign(2 * most + 16, 0);
    if (rate != 0) {
        int err = 0;
        g_resampler = speex_resampler_init(1, rate, kOutputRate, 2, &err);
    }
    restart_output();
}

uint8_t rom_byte(const _okim6295_state* chip, uint32_t address) {
    return chip->rom_read ? chip->rom_read(address) : 0;
}

uint8_t no_rom(uint32_t) { return 0; }

// Decodes up to m nibbles of every playing voice, adding them into out. The ROM reader is a pure
// read, so each byte is fetched once for its two nibbles.
void decode(_okim6295_state* chip, int16_t* out, uint32_t m) {
    if (m == 0) return;
    uint8_t (*const read)(uint32_t) = chip->rom_read ? chip->rom_read : no_rom;
    for (auto& v : chip->voices) {
        if (!v.playing) continue;
        // A voice at or past its end still decodes the nibble at its position, then stops.
        const int64_t left = (int64_t)v.nibble_count - v.position;
        const uint32_t n = left <= 0 ? 1u : (left < (int64_t)m ? (uint32_t)left : m);
        const uint32_t base = (uint32_t)v.base_offset;
        const int32_t vol = v.volume;
        uint32_t pos = (uint32_t)v.position;
        int32_t signal = v.signal;
        uint32_t row = 16u * (uint32_t)v.step_index;
        int16_t* o = out;
        int16_t* const end = out + n;
        auto nibble = [&](uint32_t nib) {
            const AdpcmStep st = g_adpcm[row + nib];
            signal += st.diff;
            signal = signal > 2047 ? 2047 : (signal < -2048 ? -2048 : signal);
            row = st.next_row;
            *o = (int16_t)(uint16_t)((uint32_t)(uint16_t)*o + (uint32_t)((signal * vol) / 2));
            o++;
        };
        if (pos & 1) nibble(read(base + (pos >> 1)) & 0x0F);
        while (end - o >= 2) {
            const uint8_t byte = read(base + ((pos + (uint32_t)(o - out)) >> 1));
            nibble(byte >> 4);
            nibble(byte & 0x0F);
        }
        if (o != end) nibble(read(base + ((pos + (uint32_t)(o - out)) >> 1)) >> 4);
        pos += n;
        v.position = (int32_t)pos;
        v.signal = signal;
        v.step_index = (int32_t)(row / 16);
        if (v.position >= v.nibble_count) v.playing = 0;
    }
}

// The 100-byte block in stream order, for both directions.
template <typename Stream, typename Chip>
void okim6295_fields(Stream& s, Chip& chip) {
    const size_t start = s.offset();
    for (auto& v : chip.voices) {
        s.u32(v.signal);
        s.u32(v.step_index);
        s.u32(v.base_offset);
        s.u32(v.position);
        s.u32(v.nibble_count);
    }
    s.u32(chip.pending_command);
    s.u32(chip.aux_value);
    for (auto& v : chip.voices) {
        s.u8(v.volume);
        s.u8(v.playing);  // 0 or 1
    }
    s.u8(chip.pin7);
    s.u8(chip.aux_flag);  // 0 or 1
    // The two bytes that pad the stream to 100 carry the output phase.
    s.u16(chip.resample_phase);
    s.alignFrom(start);
}

}  // namespace

const int32_t* okim6295_diff_table() { return g_diff; }

void okim6295_init(_okim6295_state* chip, uint32_t clock) {
    vy::log::debug("okim6295_init\n");
    if (!g_diff_built) {
        build_diff_table();
        g_diff_built = true;
    }
    chip->clock = clock;
    rebuild_resampler(chip);
}

void okim6295_set_pin7(_okim6295_state* chip, int level) {
    chip->pin7 = level ? 1 : 0;
    rebuild_resampler(chip);
}

void okim6295_reset(_okim6295_state* chip) {
    vy::log::debug("okim6295_reset\n");
    for (auto& v : chip->voices) v.playing = 0;
    rebuild_resampler(chip);
}

void okim6295_write(_okim6295_state* chip, int /*port*/, uint8_t value) {
    if (chip->pending_command >= 0) {
        int mask = value >> 4;
        int sample = chip->pending_command;
        for (int i = 0; i < 4; i++) {
            if (!(mask & (1 << i))) continue;
            okim6295_voice& v = chip->voices[i];
            uint32_t base = (uint32_t)sample * 8;
            uint32_t start = ((uint32_t)(rom_byte(chip, base) & 3) << 16) | ((uint32_t)rom_byte(chip, base + 1) << 8) |
                             rom_byte(chip, base + 2);
            uint32_t end = ((uint32_t)(rom_byte(chip, base + 3) & 3) << 16) | ((uint32_t)rom_byte(chip, base + 4) << 8) |
                           rom_byte(chip, base + 5);
            if (start >= end) {
                printf("OKIM6295 requested to play invalid sample %02x\n", sample);
                v.playing = 0;
            } else if (v.playing) {
                printf("OKIM6295 requested to play sample %02x on non-stopped voice\n", sample);
            } else {
                v.playing = 1;
                v.base_offset = (int32_t)start;
                v.position = 0;
                v.nibble_count = (int32_t)((end - start) * 2 + 2);
                v.signal = -2;
                v.step_index = 0;
                v.volume = kVolume[value & 0x0F];
            }
        }
        chip->pending_command = -1;
    } else if (value & 0x80) {
        chip->pending_command = value & 0x7F;
    } else {
        for (int i = 0; i < 4; i++)
            if (value & (0x08 << i)) chip->voices[i].playing = 0;
    }
}

uint8_t okim6295_read_status(_okim6295_state* chip, int /*port*/) {
    uint8_t s = 0xF0;
    for (int i = 0; i < 4; i++)
        if (chip->voices[i].playing) s |= (uint8_t)(1 << i);
    return s;
}

namespace {

// Advances the output by count samples (at most kChunk): the voices decode the chip-rate
// samples that fall within them (none when silent is set) and the resampler's output joins the
// queue. The number decoded follows from the phase alone: floor((phase + rate x count) / 44100).
void produce(_okim6295_state* chip, uint32_t rate, int count, bool silent) {
    const uint64_t total = (uint64_t)chip->resample_phase % kOutputRate + (uint64_t)rate * (uint32_t)count;
    uint32_t n = (uint32_t)(total / kOutputRate);
    chip->resample_phase = (uint16_t)(total % kOutputRate);
    if (n > g_scratch.size()) n = (uint32_t)g_scratch.size();  // never with a consistent clock
    int16_t* scratch = g_scratch.data();
    std::memset(scratch, 0, sizeof(int16_t) * n);
    if (!silent) decode(chip, scratch, n);
    spx_uint32_t in_len = n;
    spx_uint32_t out_len = (spx_uint32_t)(kQueueSize - g_queued);
    speex_resampler_process_interleaved_int(g_resampler, scratch, &in_len, g_queue + g_queued, &out_len);
    g_queued += (int)out_len;
}

// Hands out up to count queued samples; what is missing stays as the caller's zeros.
void take(int16_t* out, int count) {
    const int k = count < g_queued ? count : g_queued;
    std::memcpy(out, g_queue, sizeof(int16_t) * (size_t)k);
    g_queued -= k;
    if (g_queued) std::memmove(g_queue, g_queue + k, sizeof(int16_t) * (size_t)g_queued);
}

uint32_t gcd(uint32_t a, uint32_t b) {
    while (b) {
        uint32_t t = a % b;
        a = b;
        b = t;
    }
    return a;
}

// Puts the output side where an uninterrupted run at the chip's phase would have it: the
// resampler's position within its rate cycle and the queue's length follow from the number of
// samples rendered since the build modulo the cycle, and the phase tells that number. The
// history is silence: the samples before the phase are not in the chip's state.
void align_output(_okim6295_state* chip) {
    restart_output();
    const uint32_t rate = chip_rate(chip);
    if (!g_resampler || rate == 0) return;
    const uint32_t g = gcd(rate, kOutputRate);
    const uint32_t cycle = kOutputRate / g;  // output samples per whole rate cycle
    // A phase the chip cannot reach (a damaged stream) is taken down to one it can.
    const uint16_t phase = (uint16_t)(chip->resample_phase % kOutputRate / g * g);
    chip->resample_phase = phase;
    // Long cycles (clocks the boards do not use) would cost too much to replay here.
    if (cycle > 4 * kChunk) return;
    uint32_t rendered = 0;
    while ((uint64_t)rendered * rate % kOutputRate != phase) rendered++;
    // One whole cycle first, so the resampler is past its start.
    rendered += cycle;
    chip->resample_phase = 0;
    int16_t discard[kChunk];
    while (rendered > 0) {
        const int chunk = rendered < (uint32_t)kChunk ? (int)rendered : kChunk;
        produce(chip, rate, chunk, true);
        take(discard, chunk);
        rendered -= (uint32_t)chunk;
    }
    chip->resample_phase = phase;
}

}  // namespace

void okim6295_render(_okim6295_state* chip, int16_t* buffer, int count) {
    if (count <= 0) return;
    std::memset(buffer, 0, sizeof(int16_t) * (size_t)count);
    if (!g_resampler || g_scratch.empty()) return;
    const uint32_t rate = chip_rate(chip);
    while (count > 0) {
        int chunk = count < kChunk ? count : kChunk;
        produce(chip, rate, chunk, false);
        take(buffer, chunk);
        buffer += chunk;
        count -= chunk;
    }
}

void okim6295_save_state(const _okim6295_state* chip, StateWriter& out) { okim6295_fields(out, *chip); }

bool okim6295_load_state(_okim6295_state* chip, StateReader& in) {
    _okim6295_state n = *chip;
    okim6295_fields(in, n);
    if (!in.ok()) return false;  // a short block changes nothing
    // Kept within what the chip itself can reach, so a damaged stream cannot index outside the
    // difference table.
    for (auto& v : n.voices) {
        v.signal = v.signal > 2047 ? 2047 : (v.signal < -2048 ? -2048 : v.signal);
        v.step_index = v.step_index > 48 ? 48 : (v.step_index < 0 ? 0 : v.step_index);
        v.base_offset &= 0x3FFFF;
        if (v.position < 0) v.position = 0;
        v.playing = v.playing ? 1 : 0;
    }
    n.pending_command = n.pending_command < 0 ? -1 : (n.pending_command & 0x7F);
    n.pin7 = n.pin7 ? 1 : 0;
    n.aux_flag = n.aux_flag ? 1 : 0;
    *chip = n;
    // The resampler is not rebuilt; its output is set to the loaded phase.
    align_output(chip);
    return true;
}
