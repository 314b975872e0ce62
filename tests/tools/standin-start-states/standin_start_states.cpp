// standin-start-states: writes the start save states of the stand-in ROM sets, so that a game on a
// stand-in set starts from a state file as it would on the real sets, instead of reporting the
// file missing.
//
//   standin-start-states <resource root> <set> ...
//
// For each set (vyrdan, vyfi, vyfi2, vyjet) found in <resource root>/roms/<set>/, every start the
// board can ask for (players, slave mode, stage or carrier start, difficulty) is booted with the
// settings that choose it, and the machine as the boot leaves it (reset, the start's credits and
// lives written, no frame run) is saved under the name the board loads it by: the board's state
// stream with nothing added, as the program itself saves a state file. The stand-in programs
// read their start values from memory at their first instruction, so a game started from these
// states runs as one started from power-on.
//
// The run has its own empty settings and data folders: no setting or high score of whoever builds
// ends up in a state. The boards' own lines (among them the missing states being made) are not
// shown; a set the board refuses is reported and skipped.
#include <stdlib.h>
#include <unistd.h>

#include <fcntl.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Emulator/boards/korunspi/KorunSPIBoard.h"
#include "Emulator/boards/korunspi/KorunSPIEmulator.h"
#include "Emulator/boards/vyrdan/VyrdanBoard.h"
#include "Emulator/boards/vyrdan/VyrdanEmulator.h"
#include "Emulator/config/AppConfig.h"
#include "Emulator/runtime/Emulator.h"
#include "engine/base/GxUserDefault.h"
#include "tests/support/SilentAudio.h"

namespace {

namespace fs = std::filesystem;

FILE* report = stderr;

struct Start {
    int players;
    bool slave;  // the sequels' "slaveMode" setting
    bool stage;  // the first game: a mission started at a stage rather than the carrier start
    int difficulty;
};

// The name the board loads the start by (roms/<set>/...).
std::string stateName(const std::string& set, const Start& s) {
    std::string name = "roms/" + set + "/" + set;
    if (s.players == 2) name += "_2p";
    if (set == "vyrdan") {
        name += s.stage ? "_saveState" : "_porte_avion";
    } else {
        if (s.slave) name += "_slave";
        name += "_saveState";
    }
    return name + (s.difficulty == 0 ? "_medium" : "_very_hard");
}

std::vector<Start> startsOf(const std::string& set) {
    std::vector<Start> starts;
    for (int players : {1, 2})
        for (int difficulty : {0, 1}) {
            if (set == "vyrdan") {
                for (bool stage : {false, true}) starts.push_back({players, false, stage, difficulty});
            } else {
                starts.push_back({players, false, false, difficulty});
                // The first sequel has no slave mode.
                if (set != "vyfi") starts.push_back({players, true, false, difficulty});
            }
        }
    return starts;
}

bool writeState(const std::string& path, EmulatorBase& board) {
    std::vector<unsigned char> state(size_t(board.getStateSize()), 0);
    int length = int(state.size());
    if (!board.saveState(state.data(), &length, 1, nullptr) || length < 0 || size_t(length) > state.size()) {
        std::fprintf(report, "standin-start-states: the board did not save %s\n", path.c_str());
        return false;
    }
    // Written beside the file and renamed over it, so that a stopped build leaves no short state.
    const std::string temporary = path + ".new";
    FILE* f = std::fopen(temporary.c_str(), "wb");
    bool ok = f && std::fwrite(state.data(), 1, size_t(length), f) == size_t(length);
    if (f) ok = std::fclose(f) == 0 && ok;
    ok = ok && std::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) {
        std::remove(temporary.c_str());
        std::fprintf(report, "standin-start-states: cannot write %s\n", path.c_str());
    }
    return ok;
}

// 0 when every start of the set was written or the set was skipped, 1 on a write failure.
int writeSet(const std::string& root, const std::string& set) {
    const bool sequel = set != "vyrdan";
    g2d::GxUserDefault* settings = g2d::GxUserDefault::sharedUserDefault();
    vytest::SilentAudio audio;
    if (!sequel) vyrdan_set_audio_output(&audio);
    int status = 0;
    for (const Start& s : startsOf(set)) {
        settings->setIntegerForKey("nb_simultaneous_players", s.players);
        settings->setBoolForKey("slaveMode", s.slave);
        AppConfig::getInstance()->setPlayMode(s.stage ? 1 : 0);
        Emulator::StageSelect(s.stage ? 1 : 0);
        Emulator::SetDifficulty(s.difficulty);
        VyrdanEmulator vyrdan;
        KorunSPIEmulator korunspi;
        EmulatorBase& board = sequel ? static_cast<EmulatorBase&>(korunspi) : vyrdan;
        Emulator::Boot(&board, set.c_str());
        if (!board.isReady()) {
            Emulator::Boot(nullptr, "");
            std::fprintf(report, "standin-start-states: the set %s was refused; no start states written for it\n",
                         set.c_str());
            break;
        }
        if (!writeState(fs::path(root) / stateName(set, s), board)) status = 1;
        Emulator::Boot(nullptr, "");
    }
    if (!sequel) vyrdan_set_audio_output(nullptr);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: standin-start-states <resource root> <set> ...\n");
        return 2;
    }
    const std::string root = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string set = argv[i];
        if (set != "vyrdan" && set != "vyfi" && set != "vyfi2" && set != "vyjet") {
            std::fprintf(stderr, "standin-start-states: unknown set %s\n", set.c_str());
            return 2;
        }
    }

    // Settings, progress and caches of this run only.
    char home[] = "/tmp/standin-start-states-XXXXXX";
    if (!mkdtemp(home)) {
        std::perror("standin-start-states: temporary folder");
        return 1;
    }
    for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        setenv(variable, home, 1);
    setenv("VY_RESOURCE_DIR", root.c_str(), 1);
    // The sequels' board opens its own sound output at boot; no device is wanted here.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    AppConfig::getInstance()->setEdition(7);
    FILE* own = nullptr;
    const int saved = dup(2);
    if (saved >= 0 && (own = fdopen(saved, "w")) != nullptr) {
        report = own;
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            std::fflush(stdout);
            dup2(null, 1);
            dup2(null, 2);
            close(null);
        }
    }

    int status = 0;
    for (int i = 2; i < argc; ++i)
        if (writeSet(root, argv[i]) != 0) status = 1;

    std::error_code ec;
    fs::remove_all(home, ec);
    std::fflush(stdout);
    if (own) std::fclose(own);
    return status;
}
