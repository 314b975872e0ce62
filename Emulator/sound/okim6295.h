// OKIM6295 ADPCM voice chip: four voices playing 4-bit ADPCM samples from a sample ROM, decoded
// at the chip's own rate and resampled to 44,100 Hz.
#pragma once

#include <cstdint>

#include "Emulator/common/StateStream.h"

struct okim6295_voice {
    int32_t signal = 0;       // decoded level, -2048..2047
    int32_t step_index = 0;   // 0..48
    int32_t playing = 0;
    int32_t base_offset = 0;  // ROM byte address of the sample data
    int32_t position = 0;     // nibbles decoded so far
    int32_t nibble_count = 0;
    int8_t volume = 0;
};

struct _okim6295_state {
    uint32_t clock = 0;
    okim6295_voice voices[4];
    int32_t pending_command = -1;
    int32_t aux_flag = 0;
    int32_t aux_value = 0;
    uint8_t pin7 = 1;
    // Output samples rendered since the resampler was built, times the chip rate, modulo
    // 44,100: the fraction of a chip-rate sample the output stands at. It alone decides how
    // many samples the voices decode per call, and it travels in the stream's two spare bytes.
    uint16_t resample_phase = 0;
    // Sample-ROM reader; a plain read without side effects (decoding may fetch a byte once for
    // both of its nibbles).
    uint8_t (*rom_read)(uint32_t address) = nullptr;
};

void okim6295_init(_okim6295_state* chip, uint32_t clock);
void okim6295_set_pin7(_okim6295_state* chip, int level);
void okim6295_reset(_okim6295_state* chip);
void okim6295_write(_okim6295_state* chip, int port, uint8_t value);
uint8_t okim6295_read_status(_okim6295_state* chip, int port);
void okim6295_render(_okim6295_state* chip, int16_t* buffer, int count);
// The chip's 100-byte block of the state stream. A short block is refused: false, the chip
// unchanged and the reader failed.
void okim6295_save_state(const _okim6295_state* chip, StateWriter& out);
bool okim6295_load_state(_okim6295_state* chip, StateReader& in);

// The 49 x 16 ADPCM difference table (built by the first okim6295_init).
const int32_t* okim6295_diff_table();
