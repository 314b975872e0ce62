#include "Emulator/devices/ds2404.h"

#include <cstdio>
#include <initializer_list>

#include "Emulator/common/GuestLog.h"
#include "Emulator/common/StateStream.h"

// The current step; a step index past the list (only a foreign state can hold one) is no step.
static uint32_t current(const ds2404_device& d) { return d.state_ptr < 8 ? d.state[d.state_ptr] : 0; }

void ds2404_reset(ds2404_device& d) {
    d.state[0] = DS2404_ROMCMD;
    d.state_ptr = 0;
}

static uint8_t read_at(const ds2404_device& d, uint32_t address) {
    if (address <= 0x1FF) return d.sram[address];
    if (address >= 0x202 && address <= 0x206) return d.rtc[address - 0x202];
    return 0;
}

static void write_at(ds2404_device& d, uint32_t address, uint8_t value) {
    if (address <= 0x1FF)
        d.sram[address] = value;
    else if (address >= 0x202 && address <= 0x206)
        d.rtc[address - 0x202] = value;
}

static void set_steps(ds2404_device& d, std::initializer_list<uint32_t> steps) {
    uint32_t i = 0;
    for (uint32_t s : steps) d.state[i++] = s;
    d.state_ptr = 0;
}

void ds2404_write(ds2404_device& d, uint8_t value) {
    switch (current(d)) {
    case DS2404_ROMCMD:
        if (value == 0xCC) {
            d.state[0] = DS2404_MEMCMD;
            d.state_ptr = 0;
        } else {
            guest_log("DS2404: Unknown ROM command %02X", value);
        }
        break;
    case DS2404_MEMCMD:
        switch (value) {
        case 0xF0:
            set_steps(d, {DS2404_ADDRESS1, DS2404_ADDRESS2, DS2404_INIT_COMMAND, DS2404_READ_MEMORY});
            break;
        case 0x55:
            set_steps(d, {DS2404_ADDRESS1, DS2404_ADDRESS2, DS2404_OFFSET, DS2404_INIT_COMMAND,
                          DS2404_COPY_SCRATCHPAD});
            break;
        case 0x0F:
            set_steps(d, {DS2404_ADDRESS1, DS2404_ADDRESS2, DS2404_INIT_COMMAND, DS2404_WRITE_SCRATCHPAD});
            break;
        default:
            guest_log("DS2404: Unknown command %02X", value);
            break;
        }
        break;
    case DS2404_ADDRESS1:
        d.a1 = value;
        d.state_ptr++;
        break;
    case DS2404_ADDRESS2:
        d.a2 = value;
        d.state_ptr++;
        break;
    case DS2404_OFFSET:
        d.end_offset = value;
        d.state_ptr++;
        break;
    case DS2404_WRITE_SCRATCHPAD:
        if (d.offset <= 31) d.ram[d.offset++] = value;
        break;
    default:
        break;
    }

    if (current(d) == DS2404_INIT_COMMAND) {
        uint32_t next = d.state_ptr + 1 < 8 ? d.state[d.state_ptr + 1] : 0;
        switch (next) {
        case DS2404_READ_MEMORY:
            d.address = uint16_t(((d.a2 << 8) | d.a1) - 1);
            break;
        case DS2404_COPY_SCRATCHPAD: {
            d.address = uint16_t((d.a2 << 8) | d.a1);
            // The end offset is a whole byte; only the 32 scratchpad bytes exist to copy.
            uint32_t last = d.end_offset < 31 ? d.end_offset : 31;
            for (uint32_t i = 0; i <= last; i++) {
                write_at(d, d.address, d.ram[i]);
                d.address++;
            }
            break;
        }
        case DS2404_WRITE_SCRATCHPAD:
            d.address = uint16_t((d.a2 << 8) | d.a1);
            d.offset = d.a1 & 0x1F;
            break;
        default:
            break;
        }
        d.state_ptr++;
    }
}

void ds2404_clock(ds2404_device& d) {
    if (current(d) == DS2404_READ_MEMORY) d.address++;
}

uint8_t ds2404_read(const ds2404_device& d) {
    if (current(d) == DS2404_READ_MEMORY) return read_at(d, d.address);
    return 0;
}

void ds2404_save_state(const ds2404_device& d, uint8_t*& cursor) {
    using namespace statestream;
    uint8_t* start = cursor;
    put32(cursor, d.reserved0);
    put32(cursor, d.reserved1);
    for (uint32_t s : d.state) put32(cursor, s);
    put32(cursor, d.state_ptr);
    put16(cursor, d.address);
    put16(cursor, d.offset);
    put16(cursor, d.end_offset);
    put8(cursor, d.reserved_month);
    put8(cursor, d.reserved_day);
    put8(cursor, d.a1);
    put8(cursor, d.a2);
    putBytes(cursor, d.sram, sizeof d.sram);
    putBytes(cursor, d.ram, sizeof d.ram);
    putBytes(cursor, d.rtc, sizeof d.rtc);
    cursor = start + DS2404_STATE_SIZE;
}

bool ds2404_load_state(ds2404_device& d, const uint8_t*& cursor, const uint8_t* end) {
    using namespace statestream;
    if (end - cursor < std::ptrdiff_t(DS2404_STATE_SIZE)) return false;
    const uint8_t* start = cursor;
    d.reserved0 = get32(cursor);
    d.reserved1 = get32(cursor);
    for (uint32_t& s : d.state) s = get32(cursor);
    d.state_ptr = get32(cursor);
    d.address = get16(cursor);
    d.offset = get16(cursor);
    d.end_offset = get16(cursor);
    d.reserved_month = get8(cursor);
    d.reserved_day = get8(cursor);
    d.a1 = get8(cursor);
    d.a2 = get8(cursor);
    getBytes(cursor, d.sram, sizeof d.sram);
    getBytes(cursor, d.ram, sizeof d.ram);
    getBytes(cursor, d.rtc, sizeof d.rtc);
    cursor = start + DS2404_STATE_SIZE;
    return true;
}
