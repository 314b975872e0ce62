/*
 * Emulates the chip as a byte-driven step machine. ds2404_reset arms a ROM command, each
 * ds2404_write feeds one byte to the step at state_ptr, and a memory command loads a step list
 * that the following bytes walk. Reads go through ds2404_clock, which moves the address, and
 * ds2404_read, which returns the byte there.
 */
#include "Emulator/devices/ds2404.h"

#include <cstdio>
#include <initializer_list>

#include "Emulator/common/GuestLog.h"
#include "Emulator/common/StateStream.h"

// The current step; a step index past the list (only a foreign state can hold one) is no step.
static uint32_t current(const ds2404_device& d) { return d.state_ptr < 8 ? d.state[d.state_ptr] : 0; }

// Only the first step is rewritten, so the next byte is taken as a ROM command.
void ds2404_reset(ds2404_device& d) {
    d.state[0] = DS2404_ROMCMD;
    d.state_ptr = 0;
}

// Addresses 0x000-0x1FF map to the 512-byte memory and 0x202-0x206 to the five counter bytes;
// every other address reads as 0, and writes to it are dropped.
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
        // Only 0xCC moves on to the memory command step; any other byte leaves the chip waiting
        // for a ROM command.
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

    // Runs in the same call as the byte that reached this step, so no extra byte is consumed:
    // after TA2 of a read, or the end offset of a copy, the command takes effect at once.
    if (current(d) == DS2404_INIT_COMMAND) {
        uint32_t next = d.state_ptr + 1 < 8 ? d.state[d.state_ptr + 1] : 0;
        switch (next) {
        case DS2404_READ_MEMORY:
            // One less than the target so the first clock lands on it: TA1 0x10 and TA2 0x00 give
            // 0x000F, then 0x0010 after ds2404_clock.
            d.address = uint16_t(((d.a2 << 8) | d.a1) - 1);
            break;
        case DS2404_COPY_SCRATCHPAD: {
            d.address = uint16_t((d.a2 << 8) | d.a1);
            // The end offset is a whole byte; only the 32 scratchpad bytes exist to copy.
            uint32_t last = d.end_offset < 31 ? d.end_offset : 31;
            // Copies scratchpad bytes 0 to last into consecutive addresses from the target, so end
            // offset 3 copies four bytes.
            for (uint32_t i = 0; i <= last; i++) {
                write_at(d, d.address, d.ram[i]);
                d.address++;
            }
            break;
        }
        case DS2404_WRITE_SCRATCHPAD:
            d.address = uint16_t((d.a2 << 8) | d.a1);
            // Writes start at the target's place in the 32-byte scratchpad: TA1 0x25 gives offset
            // 5, and bytes past offset 31 are dropped.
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

namespace {

// The 604-byte block in stream order, for both directions.
template <typename Stream, typename Device>
void ds2404_fields(Stream& s, Device& d) {
    // The same order serves save and load, so it fixes the layout that saved states hold.
    s.u32(d.reserved0);
    s.u32(d.reserved1);
    for (auto& v : d.state) s.u32(v);
    s.u32(d.state_ptr);
    s.u16(d.address);
    s.u16(d.offset);
    s.u16(d.end_offset);
    s.u8(d.reserved_month);
    s.u8(d.reserved_day);
    s.u8(d.a1);
    s.u8(d.a2);
    s.bytes(d.sram, sizeof d.sram);
    s.bytes(d.ram, sizeof d.ram);
    s.bytes(d.rtc, sizeof d.rtc);
}

}  // namespace

void ds2404_save_state(const ds2404_device& d, StateWriter& out) {
    fixedBlock(out, DS2404_STATE_SIZE, [&] { ds2404_fields(out, d); });
}

bool ds2404_load_state(ds2404_device& d, StateReader& in) {
    return fixedBlock(in, DS2404_STATE_SIZE, [&] { ds2404_fields(in, d); });
}
