// The stand-in sets' start states as the build makes them: every start a board can ask for (players,
// slave mode, stage or carrier start, difficulty) finds its state, and a game started from it is the
// machine a start from power-on gives, so the stand-ins play as they did without states.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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
#include "tests/support/TestSupport.h"

namespace vytest {
namespace {

namespace fs = std::filesystem;

// Whatever the boot prints, on either stream.
class OutputCapture {
public:
    explicit OutputCapture(const std::string& path) : path_(path) {
        std::fflush(stdout);
        std::fflush(stderr);
        FILE* f = std::fopen(path.c_str(), "w");
        if (!f) std::abort();
        savedOut_ = dup(1);
        savedErr_ = dup(2);
        dup2(fileno(f), 1);
        dup2(fileno(f), 2);
        std::fclose(f);
    }
    std::string take() {
        std::fflush(stdout);
        std::fflush(stderr);
        dup2(savedOut_, 1);
        dup2(savedErr_, 2);
        close(savedOut_);
        close(savedErr_);
        std::ifstream in(path_, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }

private:
    std::string path_;
    int savedOut_ = -1, savedErr_ = -1;
};

struct Start {
    const char* set;
    int players;
    bool slave;
    bool stage;  // mission mode at stage 1, else arcade mode
    int difficulty;
};

std::vector<Start> everyStart() {
    std::vector<Start> starts;
    for (const char* set : {"vyrdan", "vyfi", "vyfi2", "vyjet"})
        for (int players : {1, 2})
            for (bool choice : {false, true})
                for (int difficulty : {0, 1}) {
                    // The first game's start depends on the stage, the sequels' on slave mode.
                    const bool first = std::string(set) == "vyrdan";
                    starts.push_back({set, players, !first && choice, first && choice, difficulty});
                }
    return starts;
}

class StandInStartStatesTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* env = std::getenv("VY_RESOURCE_DIR");
        ASSERT_NE(env, nullptr);
        built_ = env;
        AppConfig::getInstance()->setEdition(7);
        vyrdan_set_audio_output(&audio_);
    }
    void TearDown() override {
        vyrdan_set_audio_output(nullptr);
        setenv("VY_RESOURCE_DIR", built_.c_str(), 1);
        Emulator::SetDifficulty(0);
        AppConfig::getInstance()->setPlayMode(0);
        Emulator::StageSelect(-1);
    }

    // Boots the start on the given resource root; returns what it printed and the machine's stream.
    std::string boot(const Start& s, const std::string& root, std::vector<unsigned char>* stream) {
        setenv("VY_RESOURCE_DIR", root.c_str(), 1);
        g2d::GxUserDefault* settings = g2d::GxUserDefault::sharedUserDefault();
        settings->setIntegerForKey("nb_simultaneous_players", s.players);
        settings->setBoolForKey("slaveMode", s.slave);
        AppConfig::getInstance()->setPlayMode(s.stage ? 1 : 0);
        Emulator::StageSelect(s.stage ? 1 : 0);
        Emulator::SetDifficulty(s.difficulty);
        const bool sequel = std::string(s.set) != "vyrdan";
        VyrdanEmulator vyrdan;
        KorunSPIEmulator korunspi;
        EmulatorBase& board = sequel ? static_cast<EmulatorBase&>(korunspi) : vyrdan;
        OutputCapture out(dir_.file("boot.out"));
        Emulator::Boot(&board, s.set);
        std::string printed = out.take();
        stream->assign(sequel ? korunspi_state_size() : size_t(vyrdan_state_size()), 0);
        int length = int(stream->size());
        EXPECT_TRUE(board.isReady()) << printed;
        EXPECT_TRUE(board.isReady() && board.saveState(stream->data(), &length, 1, nullptr));
        stream->resize(size_t(length));
        Emulator::Boot(nullptr, "");
        return printed;
    }

    // A resource root holding the built set's ROM files and no start state.
    std::string withoutStates(const std::string& set) {
        const fs::path folder = fs::path(dir_.path()) / "bare" / "roms" / set;
        fs::create_directories(folder);
        for (const fs::directory_entry& e : fs::directory_iterator(fs::path(built_) / "roms" / set))
            if (e.path().extension() == ".bin" && !fs::exists(folder / e.path().filename()))
                fs::create_symlink(e.path(), folder / e.path().filename());
        return (fs::path(dir_.path()) / "bare").string();
    }

    std::string built_;
    TempDir dir_;
    SilentAudio audio_;
};

TEST_F(StandInStartStatesTest, EveryStartLoadsItsStateAndStartsAsFromPowerOn) {
    for (const Start& s : everyStart()) {
        SCOPED_TRACE(std::string(s.set) + " players " + std::to_string(s.players) + (s.slave ? " slave" : "") +
                     (s.stage ? " stage 1" : " arcade") + " difficulty " + std::to_string(s.difficulty));
        std::vector<unsigned char> fromState, fromPowerOn;
        const std::string printed = boot(s, built_, &fromState);
        EXPECT_EQ(printed.find("savestate"), std::string::npos) << printed;
        boot(s, withoutStates(s.set), &fromPowerOn);
        ASSERT_FALSE(fromState.empty());
        EXPECT_TRUE(fromState == fromPowerOn) << "the start state changed the machine at the start";
    }
}

}  // namespace
}  // namespace vytest
