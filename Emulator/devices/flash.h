// Flash memory chip of the sequel board: a cell array behind the command state machine that
// answers both the Intel-style command set and the AMD-style unlock sequences.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Emulator/common/StateStream.h"

enum flash_mode : uint32_t {
    FM_NORMAL = 0,
    FM_READID = 1,
    FM_READSTATUS = 2,
    FM_WRITEPART1 = 3,
    FM_CLEARPART1 = 4,
    FM_SETMASTER = 5,
    FM_READAMDID1 = 6,
    FM_READAMDID2 = 7,
    FM_READAMDID3 = 8,
    FM_ERASEAMD1 = 9,
    FM_ERASEAMD2 = 10,
    FM_ERASEAMD3 = 11,
    FM_ERASING = 12,
    FM_BYTEPROGRAM = 13,
    FM_BANKSELECT = 14,
};

struct flash_device {
    std::vector<uint8_t> data;   // the cells; its length bounds every access
    uint32_t reserved = 0;
    uint32_t size = 0;           // nominal size in bytes, carried in the state stream
    uint8_t m_bits = 8;          // data width: 8 or 16
    uint8_t device_id = 0;
    uint8_t maker_id = 0;
    uint32_t sector_mode = 0;    // non-zero: sector erases clear 4 KB instead of 64 KB
    uint8_t status = 0;
    uint32_t erase_sector = 0;
    uint32_t mode = FM_NORMAL;
    uint32_t master = 0;
    uint32_t bank = 0;           // times 0x10000, added to every position
};

constexpr uint32_t FLASH_SIZE = 0x100000;
constexpr uint32_t FLASH_STATE_SIZE = 32;

// 1 MB, 8 bits, device 0xA2, maker 0x89, status 0x80, read-array mode. The cells start at 0.
void flash_create(flash_device& f);
void flash_destroy(flash_device& f);

// Fills the cells from the start of the file; a shorter file leaves the rest 0. Returns false
// (with a message naming the file and what is wrong with it, also put in *why when given) when
// the file is missing, unreadable or a folder (cells untouched) or shorter than the chip.
bool flash_load(flash_device& f, const char* path, std::string* why = nullptr);

uint32_t flash_read(flash_device& f, uint32_t address);
void flash_write(flash_device& f, uint32_t address, uint8_t value);

// The 32-byte block of the state stream. A short block is refused: false, the device unchanged
// and the reader failed.
void flash_save_state(const flash_device& f, StateWriter& out);
bool flash_load_state(flash_device& f, StateReader& in);
