/*
 * Emulates a flash chip as a byte array behind a mode machine. flash_create sizes and clears the
 * array and flash_load fills it from a file. Each flash_write either moves the mode through
 * Intel-style commands or AMD-style unlock sequences or, in a program or erase mode, changes
 * cells. flash_read answers according to the mode with ID bytes, status or array contents.
 * Positions add the bank times 0x10000 to the address, 16-bit widths use two bytes per cell, and
 * the state block saves registers only, not the cells.
 */
#include "Emulator/devices/flash.h"

#include <algorithm>
#include <cstdio>

#include "Emulator/common/GuestLog.h"
#include "Emulator/common/StateStream.h"
#include "Emulator/devices/RomFile.h"
#include "log/Log.h"

void flash_create(flash_device& f) {
    // Value-initialising first resets every register before the chip's fixed values are set.
    f = flash_device();
    f.size = FLASH_SIZE;
    f.m_bits = 8;
    f.device_id = 0xA2;
    f.maker_id = 0x89;
    f.sector_mode = 0;
    f.status = 0x80;
    f.mode = FM_NORMAL;
    // Cleared rather than left undefined so that runs (and netplay peers) agree byte for byte.
    f.data.assign(FLASH_SIZE, 0);
}

void flash_destroy(flash_device& f) {
    f.data.clear();
    f.data.shrink_to_fit();
}

bool flash_load(flash_device& f, const char* path, std::string* why) {
    // Reads into a scratch buffer of the array's size so that a failed open leaves the cells as
    // they were.
    std::vector<uint8_t> buf(f.data.size(), 0);
    size_t got = 0;
    const std::string problem = readRomFile(path, buf.data(), buf.size(), &got);
    // A partial file still replaces the whole array: the bytes past got are the buffer's zeros.
    if (problem.empty() || got > 0) std::copy(buf.begin(), buf.end(), f.data.begin());
    if (problem.empty()) return true;
    const std::string reason = std::string("ROM file ") + (path ? path : "(none)") + " " + problem;
    vy::log::warning("flash: %s", reason.c_str());
    if (why) *why = reason;
    return false;
}

// Byte offset of a position in the cell array (16-bit devices use two bytes per cell).
static uint64_t byte_offset(const flash_device& f, uint32_t pos) {
    return f.m_bits == 16 ? uint64_t(pos) * 2 : uint64_t(pos);
}

// Sets [start, start + length) to 0xFF, clipped to the cell array.
static void fill_erased(flash_device& f, uint64_t start, uint64_t length) {
    uint64_t n = f.data.size();
    if (start >= n) return;
    // Clipping keeps an erase near the end of the array inside it.
    uint64_t stop = std::min(n, start + length);
    std::fill(f.data.begin() + start, f.data.begin() + stop, 0xFF);
}

static uint32_t read_array(const flash_device& f, uint32_t pos) {
    uint64_t off = byte_offset(f, pos);
    if (f.m_bits == 8) return off < f.data.size() ? f.data[off] : 0;
    // 16-bit cells are little-endian, so bytes 0x34 and 0x12 read as 0x1234; a cell cut off by the
    // end of the array reads 0.
    if (f.m_bits == 16) return off + 1 < f.data.size() ? uint32_t(f.data[off] | f.data[off + 1] << 8) : 0;
    return 0;
}

static void write_cell(flash_device& f, uint32_t pos, uint32_t value) {
    uint64_t off = byte_offset(f, pos);
    if (f.m_bits == 8) {
        if (off < f.data.size()) f.data[off] = uint8_t(value);
    } else if (off + 1 < f.data.size()) {
        f.data[off] = uint8_t(value);
        f.data[off + 1] = uint8_t(value >> 8);
    }
}

uint32_t flash_read(flash_device& f, uint32_t address) {
    // Bank 2 with address 0x1234 gives position 0x21234.
    uint32_t pos = address + f.bank * 0x10000;
    switch (f.mode) {
    case FM_READID:
        switch (pos) {
        case 0: return f.maker_id;
        case 1: return f.device_id;
        case 3: return f.master;
        default: return 0;
        }
    case FM_READSTATUS:
        return f.status;
    case FM_READAMDID3:
        // This maker and device pair places the device code at position 2 instead of 1.
        if (f.maker_id == 4 && f.device_id == 0x35) {
            if (pos == 0) return f.maker_id;
            if (pos == 2) return f.device_id;
            return 0;
        }
        if (pos == 0) return f.maker_id;
        if (pos == 1) return f.device_id;
        return 0;
    case FM_ERASING:
        // Reads inside the 64 KB from the erase sector toggle status bits 0x44 on each read, going
        // from 0x08 to 0x4C and back; all other reads see the array.
        if (pos >= f.erase_sector && uint64_t(pos) < uint64_t(f.erase_sector) + 0x10000) {
            f.status ^= 0x44;
            return f.status;
        }
        return read_array(f, pos);
    default:
        return read_array(f, pos);
    }
}

static bool is_unlock1(uint32_t pos) {
    // Accepts the first unlock address in any of its three forms; is_unlock2 does the same for the
    // second.
    uint32_t a16 = pos & 0xFFFF, a12 = pos & 0xFFF;
    return a16 == 0x555 || a16 == 0x5555 || a12 == 0xAAA;
}

static bool is_unlock2(uint32_t pos) {
    uint32_t a16 = pos & 0xFFFF, a12 = pos & 0xFFF;
    return a16 == 0x2AA || a16 == 0x2AAA || a12 == 0x555;
}

static void timer_adjust(int msec) { guest_log("\nflash_timer_adjust: %d msec", msec); }

void flash_write(flash_device& f, uint32_t address, uint8_t value) {
    uint32_t pos = address + f.bank * 0x10000;
    uint8_t d = value;
    uint32_t a12 = pos & 0xFFF;
    switch (f.mode) {
    case FM_NORMAL:
    case FM_READID:
    case FM_READSTATUS:
    case FM_READAMDID3:
        // In any read mode the written byte is a command, and the address matters only for 0xAA,
        // which starts the AMD-style sequence.
        switch (d) {
        case 0x10:
        case 0x40: f.mode = FM_WRITEPART1; break;
        case 0x20: f.mode = FM_CLEARPART1; break;
        case 0x50: f.status = 0x80; f.mode = FM_READSTATUS; break;
        case 0x60: f.mode = FM_SETMASTER; break;
        case 0x70: f.mode = FM_READSTATUS; break;
        case 0x90: f.mode = FM_READID; break;
        case 0xAA:
            if (a12 == 0xAAA || a12 == 0x555) f.mode = FM_READAMDID1;
            break;
        case 0xF0:
        case 0xFF: f.mode = FM_NORMAL; break;
        default: guest_log("Unknown flash mode byte %x\n", d); break;
        }
        break;
    case FM_WRITEPART1:
        if (f.m_bits == 8 || f.m_bits == 16)
            write_cell(f, pos, d);
        else
            guest_log("FM_WRITEPART1 not supported when m_bits == %d\n", f.m_bits);
        // After programming, reads return status 0x80.
        f.status = 0x80;
        f.mode = FM_READSTATUS;
        break;
    case FM_CLEARPART1:
        if (d == 0xD0) {
            // Erases the 64 KB block that holds the cell: byte offset 0x2468A clears
            // 0x20000-0x2FFFF.
            fill_erased(f, byte_offset(f, pos) & 0xFFFF0000u, 0x10000);
            f.status = 0;
            f.mode = FM_READSTATUS;
            timer_adjust(1000);
        } else {
            guest_log("unexpected %02x in FM_CLEARPART1\n", d);
        }
        break;
    case FM_SETMASTER:
        if (d == 0xD0)
            f.master = 0;
        else if (d == 0xF1)
            f.master = 1;
        else
            guest_log("unexpected %08x=%02x in FM_SETMASTER:\n", pos, d);
        f.mode = FM_NORMAL;
        break;
    case FM_READAMDID1:
        // A wrong byte in the unlock sequence drops back to read-array mode.
        if (d == 0x55 && is_unlock2(pos)) {
            f.mode = FM_READAMDID2;
        } else {
            guest_log("unexpected %08x=%02x in FM_READAMDID1\n", pos, d);
            f.mode = FM_NORMAL;
        }
        break;
    case FM_READAMDID2:
        // The third byte picks the operation: 0x90 reads the ID, 0x80 sets up an erase, 0xA0
        // programs one byte and 0xF0 resets; 0xB0 selects a bank only for one maker and device
        // pair.
        if (d == 0x90 && is_unlock1(pos)) {
            f.mode = FM_READAMDID3;
        } else if (d == 0x80 && is_unlock1(pos)) {
            f.mode = FM_ERASEAMD1;
        } else if (d == 0xA0 && is_unlock1(pos)) {
            f.mode = FM_BYTEPROGRAM;
        } else if (d == 0xF0 && is_unlock1(pos)) {
            f.mode = FM_NORMAL;
        } else if (d == 0xB0 && (pos & 0xFFFF) == 0x5555 && f.maker_id == 0x62 && f.device_id == 0x13) {
            f.mode = FM_BANKSELECT;
        } else {
            guest_log("unexpected %08x=%02x in FM_READAMDID2\n", pos, d);
            f.mode = FM_NORMAL;
        }
        break;
    case FM_ERASEAMD1:
        // In the erase steps an unexpected byte is logged and the mode stays, so the sequence can
        // go on with the next write.
        if (d == 0xAA && (a12 == 0x555 || a12 == 0xAAA))
            f.mode = FM_ERASEAMD2;
        else
            guest_log("unexpected %08x=%02x in FM_ERASEAMD1\n", pos, d);
        break;
    case FM_ERASEAMD2:
        if (d == 0x55 && is_unlock2(pos))
            f.mode = FM_ERASEAMD3;
        else
            guest_log("unexpected %08x=%02x in FM_ERASEAMD2\n", pos, d);
        break;
    case FM_ERASEAMD3:
        if (d == 0x10 && (a12 == 0xAAA || a12 == 0x555)) {
            // 0x10 erases the whole array whatever the address.
            std::fill(f.data.begin(), f.data.end(), 0xFF);
            f.status = 0x08;
            f.mode = FM_ERASING;
            timer_adjust(f.sector_mode ? 1000 : 16000);
        } else if (d == 0x30) {
            if (f.sector_mode) {
                // The byte range and erase_sector cover the same 4 KB: 16-bit position 0x12345 has
                // byte offset 0x2468A, so 0x24000-0x24FFF is cleared, while erase_sector 0x12000
                // spans cells 0x12000-0x127FF.
                fill_erased(f, byte_offset(f, pos) & 0xFFFFF000u, 0x1000);
                f.erase_sector = pos & (f.m_bits == 16 ? 0xFFFFF800u : 0xFFFFF000u);
                timer_adjust(125);
            } else {
                fill_erased(f, byte_offset(f, pos) & 0xFFFF0000u, 0x10000);
                f.erase_sector = pos & (f.m_bits == 16 ? 0xFFFF8000u : 0xFFFF0000u);
                timer_adjust(1000);
            }
            f.status = 0x08;
            f.mode = FM_ERASING;
        } else {
            guest_log("unexpected %08x=%02x in FM_ERASEAMD3\n", pos, d);
        }
        break;
    // Writes are ignored while erasing.
    case FM_ERASING:
        break;
    case FM_BYTEPROGRAM:
        if (f.m_bits == 8)
            write_cell(f, pos, d);
        else
            guest_log("FM_BYTEPROGRAM not supported when m_bits == %d\n", f.m_bits);
        f.mode = FM_NORMAL;
        break;
    case FM_BANKSELECT:
        // The written byte becomes the bank, which shifts every later position by a multiple of
        // 0x10000.
        f.bank = d;
        f.mode = FM_NORMAL;
        break;
    default:
        break;
    }
}

namespace {

// The 32-byte block in stream order, for both directions.
template <typename Stream, typename Device>
void flash_fields(Stream& s, Device& f) {
    // One template serves both directions, so this order is the block's layout.
    s.u32(f.reserved);
    s.u32(f.size);
    s.u32(f.sector_mode);
    s.u32(f.erase_sector);
    s.u32(f.mode);
    s.u32(f.master);
    s.u32(f.bank);
    s.u8(f.m_bits);
    s.u8(f.device_id);
    s.u8(f.maker_id);
    s.u8(f.status);
}

}  // namespace

void flash_save_state(const flash_device& f, StateWriter& out) {
    fixedBlock(out, FLASH_STATE_SIZE, [&] { flash_fields(out, f); });
}

bool flash_load_state(flash_device& f, StateReader& in) {
    return fixedBlock(in, FLASH_STATE_SIZE, [&] { flash_fields(in, f); });
}
