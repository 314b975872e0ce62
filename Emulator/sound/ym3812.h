// YM3812 FM synthesiser: nine two-operator channels (the last three switchable to five rhythm
// instruments), four waveforms, AM/PM LFO, noise, two timers with status and interrupt output.
#pragma once

#include <cstdint>

#include "Emulator/common/StateStream.h"

struct _ym3812_state;

struct ym3812_operator {
    int32_t ar = 0, dr = 0, rr = 0;   // rate bases (0, or 16 + 4 x nibble)
    uint8_t ksr_shift = 2;
    uint8_t ksl_shift = 31;
    uint8_t ksr = 0;
    uint8_t mul = 1;
    uint32_t phase = 0;       // 10 table bits above 16 fraction bits
    uint32_t phase_step = 0;
    uint8_t feedback = 0;
    int32_t* connect = nullptr;
    int32_t op1_out[2] = {0, 0};
    uint8_t connection = 0;
    uint8_t sustain_type = 0;
    uint8_t env_state = 0;    // 0 off, 1 release, 2 sustain, 3 decay, 4 attack
    int32_t total_level = 0;
    int32_t level = 0;
    int32_t attenuation = 511;
    int32_t sustain_level = 0;
    uint8_t ar_shift = 0, ar_select = 0, dr_shift = 0, dr_select = 0, rr_shift = 0, rr_select = 0;
    uint32_t key = 0;
    uint32_t am_mask = 0;
    uint8_t vibrato = 0;
    uint16_t waveform = 0;    // offset of the waveform in the log-sine table
};

struct ym3812_channel {
    ym3812_operator op[2];
    uint32_t block_fnum = 0;
    uint32_t fc = 0;
    uint32_t ksl_base = 0;
    uint8_t kcode = 0;
};

using ym3812_timer_cb = void (*)(void* param, int index, double period);
using ym3812_irq_cb = void (*)(void* param, int state);
using ym3812_update_cb = void (*)(void* param);

struct ym3812_chip {
    ym3812_channel ch[9];
    uint32_t eg_counter = 0;
    uint32_t eg_timer = 0;
    uint32_t eg_timer_step = 0;
    uint32_t eg_timer_overflow = 0;
    uint8_t rhythm = 0;
    uint32_t fn_table[1024] = {};
    uint32_t tremolo = 0;
    uint32_t vibrato_index = 0;
    uint8_t tremolo_depth = 0;
    uint8_t vibrato_depth = 0;
    uint32_t tremolo_counter = 0, tremolo_step = 0;
    uint32_t vibrato_counter = 0, vibrato_step = 0;
    uint32_t noise_rng = 1, noise_phase = 0, noise_step = 0;
    uint8_t wavesel = 0;
    uint32_t T[2] = {0, 0};
    uint8_t started[2] = {0, 0};
    ym3812_timer_cb timer_cb = nullptr;
    void* timer_param = nullptr;
    ym3812_irq_cb irq_cb = nullptr;
    void* irq_param = nullptr;
    ym3812_update_cb update_cb = nullptr;
    void* update_param = nullptr;
    uint8_t type = 1;
    uint8_t address = 0;
    uint8_t status = 0;
    uint8_t status_mask = 0;
    uint8_t mode = 0;
    uint32_t clock = 0;
    uint32_t rate = 0;
    double freqbase = 0;
    double timer_base = 0;
    int32_t phase_mod = 0;
    int32_t output = 0;
};

struct ym3812_timer {
    void (*overflow)(_ym3812_state* wrapper) = nullptr;
    int32_t enabled = 0;
    double period = 0;
    double elapsed = 0;
};

// Board interrupt handler: non-zero state raises the line, zero clears it.
using ym3812_irq_handler = void (*)(int state);

struct _ym3812_state {
    ym3812_timer timer[2];   // A, then B
    ym3812_chip* chip = nullptr;
    ym3812_irq_handler irq = nullptr;
};

// Creates the chip. irq receives the chip's interrupt output (the board's handler).
void ym3812_init(_ym3812_state* w, uint32_t clock, uint32_t rate, ym3812_irq_handler irq = nullptr);
void ym3812_reset(_ym3812_state* w);
void ym3812_end(_ym3812_state* w);
void ym3812_write(_ym3812_state* w, int port, uint8_t value);
uint8_t ym3812_read(_ym3812_state* w, int port);
void ym3812_render(_ym3812_state* w, int16_t* buffer, int count);
// Timer overflow functions installed in the wrapper's timers (A = index 0, B = index 1).
void ym3812_timer_a_over(_ym3812_state* w);
void ym3812_timer_b_over(_ym3812_state* w);
// The chip's block of the state stream, ending on a multiple of 4 from its start. A short block is
// refused: false, the chip unchanged and the reader failed.
void ym3812_save_state(const _ym3812_state* w, StateWriter& out);
bool ym3812_load_state(_ym3812_state* w, StateReader& in);

// Global tables (built by the first creation), exposed for inspection.
const int32_t* ym3812_exp_table();      // 6144 entries
const uint32_t* ym3812_logsin_table();  // 4 x 1024 entries
// Operator index (0..17) for a register offset 0x00-0x1F of an operator group, or -1.
int ym3812_operator_for_offset(int offset);
