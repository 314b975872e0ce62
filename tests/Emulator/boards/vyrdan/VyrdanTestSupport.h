// Helpers for the first board's tests: a ROM set written into a temporary resource folder and an
// event recorder; the sound output that keeps every frame's samples is in SilentAudio.h.
#pragma once

#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "Emulator/boards/vyrdan/VyrdanBoard.h"
#include "Emulator/boards/vyrdan/VyrdanEmulator.h"
#include "Emulator/config/AppConfig.h"
#include "Emulator/runtime/AudioSystem.h"
#include "Emulator/runtime/Emulator.h"
#include "Emulator/runtime/EmulatorHandler.h"
#include "tests/support/SilentAudio.h"
#include "tests/support/TestSupport.h"

namespace vytest {

struct RecordedEvents : public EmulatorHandler {
    std::mutex m;
    std::vector<int> achievements;
    std::vector<std::pair<int, int>> highScores;  // score, player
    int gameOvers = 0;
    const char* getHandlerName() override { return "VyrdanTest"; }
    void emuAchievement(int code) override {
        std::lock_guard<std::mutex> l(m);
        achievements.push_back(code);
    }
    void emuHighScore(int score, int player) override {
        std::lock_guard<std::mutex> l(m);
        highScores.push_back({score, player});
    }
    void emuGameOver() override { gameOvers++; }
    void emuStart() override {}
    void emuEndIntro(bool) override {}
    void emuEndHowToPlay(bool) override {}
    void emuExit() override {}
    void emuPause() override {}
    void emuConnect(const char*, int) override {}
    void emuOnMP() override {}
    void emuMPSetupFailed() override {}
    void clear() {
        achievements.clear();
        highScores.clear();
        gameOvers = 0;
    }
};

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
