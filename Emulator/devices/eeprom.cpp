/*
 * Emulates a serial EEPROM clocked one bit at a time. A level set by eeprom_set_data_in is taken
 * on a clock edge and appended as a '0' or '1' character to the serial buffer, where shift_bit_in
 * tests the buffer against the configuration's patterns. A matched read loads a word that later
 * clocks shift out through eeprom_data_out. Raising the reset line empties the buffer, stops a
 * read and arms a short busy answer. The cell array is not part of the state block.
 */
#include "Emulator/devices/eeprom.h"

#include <cstdio>
#include <cstring>

#include "Emulator/common/StateStream.h"
#include "engine/base/GxLog.h"

// Address 6 bits and data 16 bits; the patterns are read, write, erase, lock and unlock;
// multi-read is on, and there is one busy read after reset.
const eeprom_config eeprom_board_config = {
    6, 16, "*110", "*101", "*111", "*10000xxxx", "*10011xxxx", 1, 1,
};

void eeprom_attach(eeprom_device& e, const eeprom_config* config) {
    e.config = config;
    for (uint16_t& c : e.cells) c = 0xFFFF;
    // With an unlock pattern the chip starts locked, so writes and erases are refused until the
    // unlock bits arrive.
    e.locked = config && config->cmd_unlock ? 1 : 0;
}

void eeprom_reset(eeprom_device&) {}

void eeprom_set_data_in(eeprom_device& e, int level) { e.data_in = uint32_t(level); }

// Number of cells addressed by the configuration, kept inside the cell array.
static uint32_t address_mask(const eeprom_device& e) {
    // Clamped to 0 to 8 bits so the mask never exceeds the 256-entry cell array; 6 bits give 0x3F.
    int bits = e.config->address_bits;
    if (bits > 8) bits = 8;
    if (bits < 0) bits = 0;
    return (1u << bits) - 1;
}

// Compares at most len characters of the received bits with a command pattern.
static bool command_match(const char* buf, const char* cmd, int len) {
    if (!cmd || len <= 0) return false;
    while (len > 0) {
        char b = *buf;
        char c = *cmd;
        // The received bits ran out first, which is a match only if the pattern is used up too.
        if (b == 0) return c == 0;
        switch (c) {
        case '0':
        case '1':
            if (b != c) return false;
            buf++;
            cmd++;
            len--;
            break;
        case 'x':
        case 'X':
            buf++;
            cmd++;
            len--;
            break;
        // Example with buffer "00110" against "*110" (len 5): both 0s are skipped, the first 1
        // ends the star, and "110" matches, leaving the pattern empty.
        case '*': {
            char next = cmd[1];
            if (next != '0' && next != '1') return false;
            if (b != next) {
                buf++;
                len--;
            } else {
                cmd++;
            }
            break;
        }
        default:
            return false;
        }
    }
    return *cmd == 0;
}

static uint32_t bits_value(const char* s, int count) {
    uint32_t v = 0;
    for (int i = 0; i < count; i++) v = (v << 1) | (s[i] == '1' ? 1u : 0u);
    return v;
}

static void empty_buffer(eeprom_device& e) {
    e.serial_count = 0;
    e.serial_buffer[0] = 0;
}

static void write_cell(eeprom_device& e, uint32_t address, uint16_t value) {
    if (e.locked)
        std::printf("Error: EEPROM is locked\n");
    else
        e.cells[address & address_mask(e)] = value;
}

void eeprom_set_reset_line(eeprom_device& e, int level) {
    e.reset_line = uint32_t(level);
    // Only a high level resets; a low level is just recorded, and it lets clock edges count again.
    if (level == 0) return;
    if (e.serial_count > 0) {
        e.serial_buffer[EEPROM_SERIAL_MAX - 1] = 0;  // a loaded state may lack the terminator
        g2d::debugLog("EEPROM reset, buffer = %s\n", e.serial_buffer);
    }
    empty_buffer(e);
    e.reading = 0;
    e.reset_counter = e.config ? uint32_t(e.config->reset_delay) : 0;
}

static void shift_bit_in(eeprom_device& e) {
    const eeprom_config& cfg = *e.config;
    // At most 39 bits are kept so the terminator always fits; further bits are dropped until a
    // match or a reset empties the buffer.
    if (e.serial_count >= EEPROM_SERIAL_MAX - 1) {
        std::printf("error: EEPROM serial buffer overflow\n");
        return;
    }
    e.serial_buffer[e.serial_count++] = e.data_in ? '1' : '0';
    e.serial_buffer[e.serial_count] = 0;

    const int n = int(e.serial_count);
    const int d = cfg.address_bits;
    const int b = cfg.data_bits;
    const char* buf = e.serial_buffer;
    // The last d bits are the address and the leading n - d bits must match the pattern. Read is
    // tried first, then erase, write, lock and unlock, so this order settles which pattern wins.
    // With the board configuration, "0110" followed by 6 address bits matches read at n = 10.
    if (n > d && command_match(buf, cfg.cmd_read, n - d)) {
        e.read_address = bits_value(buf + n - d, d) & address_mask(e);
        e.data_bits_reg = e.cells[e.read_address];
        e.read_bit_count = 0;
        e.reading = 1;
        empty_buffer(e);
        g2d::debugLog("EEPROM read %04x from address %02x\n", e.data_bits_reg, e.read_address);
    } else if (n > d && command_match(buf, cfg.cmd_erase, n - d)) {
        uint32_t address = bits_value(buf + n - d, d);
        g2d::debugLog("EEPROM erase address %02x\n", address);
        write_cell(e, address, 0);
        empty_buffer(e);
    } else if (n > d + b && command_match(buf, cfg.cmd_write, n - d - b)) {
        // For a write the 16 data bits come last, after the address, so the command is the leading
        // n - d - b bits.
        uint32_t address = bits_value(buf + n - d - b, d);
        uint32_t value = bits_value(buf + n - b, b);
        g2d::debugLog("EEPROM write %04x to address %02x\n", value, address);
        write_cell(e, address, uint16_t(value));
        empty_buffer(e);
    } else if (command_match(buf, cfg.cmd_lock, n)) {
        g2d::debugLog("EEPROM lock");
        e.locked = 1;
        empty_buffer(e);
    } else if (command_match(buf, cfg.cmd_unlock, n)) {
        g2d::debugLog("EEPROM unlock");
        e.locked = 0;
        empty_buffer(e);
    }
}

void eeprom_clock(eeprom_device& e, int level) {
    // Bits are taken only with a configuration and the reset line low, on level 3 or on a rise
    // from 0.
    if (e.config && e.reset_line == 0 && (level == 3 || (e.last_clock == 0 && level != 0))) {
        if (e.reading) {
            // With multi-read, the clock after all data bits have gone loads the next cell,
            // wrapping 0x3F to 0 under the mask.
            if (e.read_bit_count == uint32_t(e.config->data_bits) && e.config->enable_multi_read) {
                e.read_address = (e.read_address + 1) & address_mask(e);
                e.data_bits_reg = e.cells[e.read_address];
                e.read_bit_count = 0;
                g2d::debugLog("EEPROM read %04x from address %02x\n", e.data_bits_reg, e.read_address);
            }
            // Shifting left moves the word's next high bit into bit (data bits), which is the
            // output; a 1 fills in from below.
            e.data_bits_reg = (e.data_bits_reg << 1) | 1;
            e.read_bit_count++;
        } else {
            shift_bit_in(e);
        }
    }
    e.last_clock = uint32_t(level);
}

int eeprom_data_out(eeprom_device& e) {
    // Reads bit 16 for 16-bit data, so a freshly loaded word answers 0 until the first clock
    // brings its top bit there.
    if (e.reading && e.config) return int((e.data_bits_reg >> (e.config->data_bits & 31)) & 1);
    // Each busy answer uses up one count, so this read changes the device's state.
    if (e.reset_counter > 0) {
        e.reset_counter--;
        return 0;
    }
    return 1;
}

namespace {

// The 92-byte block in stream order, for both directions. The two configuration bytes are passed
// apart: the save writes those of the attached configuration.
template <typename Stream, typename Device, typename Byte>
void eeprom_fields(Stream& s, Device& e, Byte& address_bits, Byte& data_bits) {
    s.u32(e.default_value);
    s.u32(e.image_length);
    s.u32(e.reserved);
    s.u32(e.data_bits_reg);
    s.u32(e.read_address);
    s.u32(e.read_bit_count);
    s.u32(e.data_in);
    s.u32(e.reset_line);
    s.u32(e.last_clock);
    s.u32(e.reading);
    s.u32(e.locked);
    s.u32(e.reset_counter);
    s.u8(address_bits);
    s.u8(data_bits);
    s.bytes(e.serial_buffer, EEPROM_SERIAL_MAX);
}

}  // namespace

void eeprom_save_state(const eeprom_device& e, StateWriter& out) {
    // Taken from the attached configuration when there is one, else from the copies a load left.
    uint8_t address_bits = uint8_t(e.config ? e.config->address_bits : e.address_bits);
    uint8_t data_bits = uint8_t(e.config ? e.config->data_bits : e.data_bits);
    fixedBlock(out, EEPROM_STATE_SIZE, [&] { eeprom_fields(out, e, address_bits, data_bits); });
}

bool eeprom_load_state(eeprom_device& e, StateReader& in) {
    if (!fixedBlock(in, EEPROM_STATE_SIZE, [&] { eeprom_fields(in, e, e.address_bits, e.data_bits); })) return false;
    e.serial_buffer[EEPROM_SERIAL_MAX - 1] = 0;  // the buffer must stay terminated
    // The serial length is not in the stream: the load starts an empty buffer, as a chip select
    // does, rather than keep the length of the machine it replaces.
    e.serial_count = 0;
    return true;
}
