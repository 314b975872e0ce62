// DS2404 1-Wire clock and memory chip of the sequel board: 512 bytes of memory, a 32-byte
// scratchpad and a 40-bit counter (which does not run). Each command byte fills in the list of
// protocol steps that the following bytes walk through.
#pragma once

#include <cstdint>

#include "Emulator/common/StateStream.h"

enum ds2404_step : uint32_t {
    DS2404_ROMCMD = 1,
    DS2404_MEMCMD = 2,
    DS2404_ADDRESS1 = 3,
    DS2404_ADDRESS2 = 4,
    DS2404_OFFSET = 5,
    DS2404_INIT_COMMAND = 6,
    DS2404_READ_MEMORY = 7,
    DS2404_WRITE_SCRATCHPAD = 8,
    DS2404_COPY_SCRATCHPAD = 10,
};

constexpr uint32_t DS2404_STATE_SIZE = 604;

struct ds2404_device {
    uint32_t reserved0 = 0;
    uint32_t reserved1 = 0;
    uint8_t reserved_month = 0;
    uint8_t reserved_day = 0;
    uint16_t address = 0;
    uint16_t offset = 0;
    uint16_t end_offset = 0;
    uint8_t a1 = 0;              // TA1, target address low byte
    uint8_t a2 = 0;              // TA2, target address high byte
    uint8_t sram[512] = {};
    uint8_t ram[32] = {};        // scratchpad
    uint8_t rtc[5] = {};         // counter, least significant byte first, at 0x202-0x206
    uint32_t state[8] = {};
    uint32_t state_ptr = 0;
};

void ds2404_reset(ds2404_device& d);          // 1-Wire reset: a ROM command comes next
void ds2404_write(ds2404_device& d, uint8_t value);
void ds2404_clock(ds2404_device& d);          // advances the read address
uint8_t ds2404_read(const ds2404_device& d);

// The 604-byte block of the state stream. A short block is refused: false, the device unchanged
// and the reader failed.
void ds2404_save_state(const ds2404_device& d, StateWriter& out);
bool ds2404_load_state(ds2404_device& d, StateReader& in);
