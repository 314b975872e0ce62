// The ROM sets' file names and sizes, listed once: the path helpers (FilePaths) find the files by
// these names and the boards read them at these sizes, so the two cannot drift apart.
#pragma once

#include <cstdint>
#include <cstring>

// ---- The first game ("vyrdan") ---------------------------------------------------------------

// Its eight files, in board order (main CPU, sub CPU, sound CPU, ADPCM samples, four graphics).
inline constexpr int kVyrdanRomFileCount = 8;
inline constexpr const char* kVyrdanRomFolder = "roms/vyrdan";
inline constexpr const char* const kVyrdanRomFiles[kVyrdanRomFileCount] = {
    "vyrdan_maincpu.bin",  "vyrdan_subcpu.bin",   "vyrdan_audiocpu.bin", "vyrdan_okim6295.bin",
    "vyrdan_gfxdata1.bin", "vyrdan_gfxdata2.bin", "vyrdan_gfxdata3.bin", "vyrdan_gfxdata4.bin"};
// Each file's size in bytes; a file must hold at least this much.
inline constexpr uint32_t kVyrdanRomSizes[kVyrdanRomFileCount] = {0x60000, 0x40000, 0x20000, 0x10000,
                                                                   0x20000, 0x100000, 0x100000, 0x100000};

// ---- The sequels ("vyfi", "vyfi2", "vyjet") ----------------------------------------------------

// A set's files are "<set><suffix>" in "roms/<set>", in this order.
enum SequelRomFile {
    kSequelProgramFile,
    kSequelGfxdata1File,
    kSequelGfxdata2File,
    kSequelGfxdata3File,
    kSequelSoundromFile,
    kSequelFlash0File,
    kSequelFlash1File,
    kSequelDs2404File,
    kSequelRomFileCount
};
inline constexpr const char* const kSequelRomSuffixes[kSequelRomFileCount] = {
    "_i386.bin",     "_gfxdata1.bin", "_gfxdata2.bin", "_gfxdata3.bin",
    "_soundrom.bin", "_flash0.bin",   "_flash1.bin",   "_ds2404.bin"};

// Sizes every set shares: the i386 program, the 8x8 text tiles and the Z80's sound ROM.
inline constexpr uint32_t kSequelProgramSize = 0x200000;
inline constexpr uint32_t kSequelGfxdata1Size = 0x40000;
inline constexpr uint32_t kSequelSoundromSize = 0x280000;

// A set by game id, with the sizes of the files that are read whole (the flash and DS2404
// images are the devices' own).
struct SequelRomSetInfo {
    int gameId;
    const char* name;
    uint32_t program, gfxdata1, gfxdata2, gfxdata3, soundrom;
};
inline constexpr SequelRomSetInfo kSequelRomSets[] = {
    {8, "vyfi", kSequelProgramSize, kSequelGfxdata1Size, 0x800000, 0x1000000, kSequelSoundromSize},
    {9, "vyfi2", kSequelProgramSize, kSequelGfxdata1Size, 0x1000000, 0x1800000, kSequelSoundromSize},
    {10, "vyjet", kSequelProgramSize, kSequelGfxdata1Size, 0xC00000, 0x2000000, kSequelSoundromSize},
};

// The set of a game id, or null for any other id.
inline const SequelRomSetInfo* sequelRomSetOf(int gameId) {
    for (const SequelRomSetInfo& s : kSequelRomSets)
        if (s.gameId == gameId) return &s;
    return nullptr;
}
// The set of a name, or null for any other name (null included).
inline const SequelRomSetInfo* sequelRomSetNamed(const char* name) {
    if (!name) return nullptr;
    for (const SequelRomSetInfo& s : kSequelRomSets)
        if (!std::strcmp(s.name, name)) return &s;
    return nullptr;
}
