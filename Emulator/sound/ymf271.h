// YMF271 FM and PCM synthesiser: 48 slots in 12 groups of four, two timers with an interrupt
// output, an external sample memory reached through callbacks. Renders stereo 16-bit samples at
// 44,100 Hz whatever the chip clock; the clock only sets the timer periods.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Emulator/common/StateStream.h"

struct ymf271_state;

// No context argument: the board keeps the current board in a process-wide pointer.
struct ymf271_callbacks {
    uint8_t (*ext_read)(uint32_t address);
    void (*ext_write)(uint32_t address, uint8_t data);
    void (*irq)(int state);
};

struct ymf271_slot {
    int64_t step;         // phase increment per sample, 16.16
    int64_t stepptr;      // phase; the waveform index is (phase >> 16) & 0x3FF
    int64_t feedback_modulation0;
    int64_t feedback_modulation1;
    double lfo_phasemod;  // last pitch-LFO multiplier

    uint32_t startaddr, loopaddr, endaddr;
    uint32_t fns;
    uint32_t lfo_phase;
    uint32_t lfo_step;
    int32_t lfo_amplitude;
    int32_t volume;       // envelope, 16.16, 0 to 0xFF0000
    int32_t env_state;    // 0 attack, 1 decay 1, 2 decay 2, 3 release
    int32_t env_attack_step, env_decay1_step, env_decay2_step, env_release_step;

    uint8_t ext_out;
    uint8_t lfoFreq;
    uint8_t lfowave;
    uint8_t detune;
    uint8_t pms;
    uint8_t ams;
    uint8_t multiple;
    uint8_t tl;
    uint8_t keyscale;
    uint8_t ar, decay1rate, decay2rate, decay1lvl, relrate;
    uint8_t block;
    uint8_t feedback;
    uint8_t waveform;     // 7 = PCM
    uint8_t accon;
    uint8_t algorithm;
    uint8_t active;
    uint8_t ch0_level, ch1_level, ch2_level, ch3_level;
    uint8_t fs;
    uint8_t srcnote, srcb;
    uint8_t bits;         // PCM sample format: 8 or 12
};

struct ymf271_group {
    uint8_t sync;
    uint8_t pfm;
};

// The board adds time to elapsed and calls callBack once elapsed exceeds period.
struct ymf271_timer {
    double period;        // period end, seconds
    double elapsed;       // seconds
    void (*callBack)(ymf271_state* chip);
};

struct ymf271_state {
    ymf271_slot slots[48];          // slot = group + 12 * operator
    const uint8_t* mem_base;        // external memory image
    size_t mem_size;
    ymf271_group groups[12];
    uint32_t timerA, timerB;
    uint32_t timerAVal, timerBVal;  // counts loaded by the last load command
    uint32_t irqstate;
    uint8_t status;
    uint8_t enable;
    ymf271_timer timA, timB;
    uint32_t reg0, reg1, reg2, reg3, pcmreg, timerreg;
    uint32_t ext_address;
    uint8_t ext_read;               // external-memory mode flag: 1 read, 0 write
    ymf271_callbacks callbacks;
    uint32_t clock;
    bool pcm_waveform_reported;     // the bad-waveform line is printed once
};

constexpr uint32_t YMF271_STATE_SIZE = 5856;
constexpr int YMF271_MAX_FRAMES = 48006;

// The record is cleared, then given its clock, memory and callbacks.
void ymf271_init(ymf271_state* chip, const ymf271_callbacks& callbacks, const uint8_t* memory, size_t memorySize,
                 uint32_t clock);
void ymf271_reset(ymf271_state* chip);
void ymf271_end(ymf271_state* chip);

void ymf271_write(ymf271_state* chip, int port, uint8_t data);
uint8_t ymf271_read(ymf271_state* chip, int port);

// count stereo frames (left, right) into output.
void ymf271_update(ymf271_state* chip, int count, int16_t* output);

void ymf271_timer_a_overflow(ymf271_state* chip);
void ymf271_timer_b_overflow(ymf271_state* chip);
// One timer step of the board's frame slice: A, then B, each calling its routine when elapsed
// exceeds the period end.
void ymf271_advance_timers(ymf271_state* chip, double seconds);

// The chip's 5,856-byte block of the state stream. A short block is refused: false, the chip
// unchanged and the reader failed.
void ymf271_save_state(const ymf271_state* chip, StateWriter& out);
bool ymf271_load_state(ymf271_state* chip, StateReader& in);
