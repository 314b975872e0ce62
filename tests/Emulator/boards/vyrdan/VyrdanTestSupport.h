// Helpers for the first board's tests: a ROM set written into a temporary resource folder; the
// event recorder is in EmulatorRecorders.h and the sound output that keeps every frame's samples
// in SilentAudio.h.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "Emulator/boards/vyrdan/VyrdanBoard.h"
#include "Emulator/boards/vyrdan/VyrdanEmulator.h"
#include "Emulator/config/AppConfig.h"
#include "Emulator/runtime/AudioSystem.h"
#include "Emulator/runtime/Emulator.h"
#include "tests/support/EmulatorRecorders.h"
#include "tests/support/SilentAudio.h"
#include "tests/support/TestSupport.h"

namespace vytest {

// A full-size ROM set: every file zero-filled, then the given bytes placed at file offsets.
struct RomSet {
    std::vector<uint8_t> files[VYRDAN_ROM_COUNT];
    RomSet() {
        for (int i = 0; i < VYRDAN_ROM_COUNT; i++) files[i].assign(vyrdan_rom_size[i], 0);
    }
    void put(int rom, uint32_t offset, const std::vector<uint8_t>& bytes) {
        std::copy(bytes.begin(), bytes.end(), files[rom].begin() + offset);
    }
    // Writes resourceRoot/roms/vyrdan/<name> for each file.
    void write(const std::string& resourceRoot) const {
        std::string dir = resourceRoot + "/roms";
        std::system(("mkdir -p '" + dir + "/vyrdan'").c_str());
        for (int i = 0; i < VYRDAN_ROM_COUNT; i++)
            writeFile(dir + "/vyrdan/" + vyrdan_rom_file[i], files[i].data(), files[i].size());
    }
};

}  // namespace vytest
