// Serial EEPROM of the sequel board, driven bit by bit. Commands are recognised by matching the
// bits received so far against text patterns of the configuration ('0', '1', 'x' any bit,
// '*' skips bits until the digit that follows it).
#pragma once

#include <cstdint>

#include "Emulator/common/StateStream.h"

struct eeprom_config {
    int address_bits;
    int data_bits;
    const char* cmd_read;
    const char* cmd_write;
    const char* cmd_erase;
    const char* cmd_lock;
    const char* cmd_unlock;
    int enable_multi_read;
    int reset_delay;
};

// The board's chip: 64 words of 16 bits.
extern const eeprom_config eeprom_board_config;

constexpr int EEPROM_SERIAL_MAX = 40;
constexpr int EEPROM_MAX_CELLS = 1 << 8;
constexpr uint32_t EEPROM_STATE_SIZE = 92;

struct eeprom_device {
    const eeprom_config* config = nullptr;
    uint32_t default_value = 0;
    uint8_t address_bits = 0;    // copies of the configuration, set by a state load
    uint8_t data_bits = 0;
    uint16_t cells[EEPROM_MAX_CELLS] = {};
    uint32_t image_length = 0;
    uint32_t reserved = 0;
    char serial_buffer[EEPROM_SERIAL_MAX] = {};
    uint32_t serial_count = 0;
    uint32_t data_bits_reg = 0;  // word being shifted out; bit (data bits) is the data-out line
    uint32_t read_address = 0;
    uint32_t read_bit_count = 0;
    uint32_t data_in = 0;
    uint32_t reset_line = 0;
    uint32_t last_clock = 0;
    uint32_t reading = 0;
    uint32_t locked = 0;
    uint32_t reset_counter = 0;  // data-out reads that still answer busy (0)
};

// Stores the configuration, sets every cell to 0xFFFF and starts locked when the configuration
// has an unlock command.
void eeprom_attach(eeprom_device& e, const eeprom_config* config);
void eeprom_reset(eeprom_device& e);
void eeprom_set_data_in(eeprom_device& e, int level);
void eeprom_set_reset_line(eeprom_device& e, int level);
void eeprom_clock(eeprom_device& e, int level);
int eeprom_data_out(eeprom_device& e);

// The 92-byte block of the state stream. A short block is refused: false, the device unchanged
// and the reader failed.
void eeprom_save_state(const eeprom_device& e, StateWriter& out);
bool eeprom_load_state(eeprom_device& e, StateReader& in);
