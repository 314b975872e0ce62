// Rollback determinism of the real boards: a stand-in set runs through the runner's frame step
// with a sync-test session, which every few frames reloads the state of an earlier frame, runs
// the frames since again with the same inputs and compares what the glue saved (a difference
// ends the process with the frame's message). The same script run without a session must give
// the same events (none reported twice by the frames run again) and the same final state.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "Emulator/RBN/lib/RBNLib/rbn.h"
#include "Emulator/boards/korunspi/KorunSPIEmulator.h"
#include "Emulator/boards/vyrdan/VyrdanEmulator.h"
#include "Emulator/config/AppConfig.h"
#include "Emulator/runtime/Emulator.h"
#include "Emulator/runtime/NetplaySession.h"
#include "tests/Emulator/runtime/EmulatorTestAccess.h"
#include "tests/support/EmulatorRecorders.h"
#include "tests/support/TestSupport.h"

// Puts a sync-test session where a connection puts the peer session: player 1 is local.
struct NetplaySessionTestAccess {
    static bool startSyncTest(int checkDistance) {
        NetplaySession* n = NetplaySession::getInstance();
        RBNSessionCallbacks cb = {&NetplaySession::cbBeginGame,    &NetplaySession::cbSaveGameState,
                                  &NetplaySession::cbLoadGameState, &NetplaySession::cbLogGameState,
                                  &NetplaySession::cbFreeBuffer,    &NetplaySession::cbAdvanceFrame,
                                  &NetplaySession::cbOnEvent};
        RBNSession* s = nullptr;
        if (rbnCreateSyncTestSession(&s, &cb, "test", 2, n->getInputSize(), checkDistance) != RBN_OK || !s)
            return false;
        RBNPlayerInfo me = {16, RBN_PLAYERTYPE_LOCAL, 1, 0};
        if (rbnAddPlayer(s, &me, &n->localHandle_) != RBN_OK) return false;
        std::lock_guard<std::recursive_mutex> lock(n->mutex_);
        n->session_ = s;
        n->hasSession_.store(true);
        return true;
    }
};

namespace {

struct Outcome {
    std::vector<std::string> events;
    std::vector<unsigned char> state;
    int matches = 0;  // frames the sync test ran again and found the same
};

// Held buttons of player 1 from a frame on, and the frames with autofire on.
struct Script {
    std::map<int, uint32_t> buttons;
    int autofireFrom, autofireTo;
};

Outcome play(EmulatorBase& board, const char* set, const Script& script, int frames, int checkDistance) {
    Outcome run;
    vytest::EmulatorEventRecorder events("rollback test");
    Emulator::SetHandler(&events);
    Emulator::Boot(&board, set);
    Emulator* emu = Emulator::getInstance();
    EXPECT_TRUE(board.isReady()) << set;
    emu->getFrameBuffer()->init(board.getWidth(), board.getHeight());
    EmulatorTestAccess::setStepState(1);
    emu->setAutofirePhase(0);
    // As a level started behind a connection: the first frames run no board step.
    EmulatorTestAccess::setSilentFrames(10);
    if (checkDistance) EXPECT_TRUE(NetplaySessionTestAccess::startSyncTest(checkDistance));
    std::string out;
    {
        vytest::StdoutCapture capture;
        for (int f = 0; f < frames; f++) {
            auto b = script.buttons.find(f);
            if (b != script.buttons.end()) {
                emu->clearButtons(0);
                emu->pressButtons(b->second, 0);
            }
            Emulator::SetAutofire(f >= script.autofireFrom && f < script.autofireTo);
            EXPECT_TRUE(EmulatorTestAccess::step()) << "frame " << f;
        }
        out = capture.take();
    }
    for (size_t at = out.find(" matches.\n"); at != std::string::npos; at = out.find(" matches.\n", at + 1))
        run.matches++;
    // The ten state slots are sized by the stream's real length (not by getStateSize, 100 MB
    // for the first board), with room for the records beside it.
    if (checkDistance)
        EXPECT_LE(NetplaySession::getInstance()->statePoolBytes(), 10 * size_t(board.getStateLength() + 4096));
    NetplaySession::getInstance()->startSingleplayer();  // ends the session
    NetplaySession::getInstance()->releaseStatePool();
    Emulator::SetAutofire(false);
    run.state.resize(size_t(board.getStateLength()));
    int n = int(run.state.size());
    EXPECT_TRUE(board.saveState(run.state.data(), &n, 1, nullptr));
    run.state.resize(size_t(n));
    run.events = events.get();
    emu->clearButtons(-1);
    Emulator::Boot(nullptr, "");
    Emulator::RemoveHandler(&events);
    return run;
}

class RollbackDeterminism : public ::testing::Test {
protected:
    void SetUp() override {
        AppConfig::getInstance()->setEdition(7);
        AppConfig::getInstance()->setPlayMode(0);
        // The sync test writes a log file for every frame into the working folder.
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
    }
    void check(EmulatorBase& board, const char* set, const Script& script, int frames, int distance) {
        Outcome plain = play(board, set, script, frames, 0);
        Outcome synced = play(board, set, script, frames, distance);
        // Every frame after the silent ones was run twice and compared.
        EXPECT_GE(synced.matches, frames - 10 - 2 * distance);
        EXPECT_EQ(synced.events, plain.events);
        ASSERT_FALSE(plain.events.empty()) << "the script raises events";
        EXPECT_TRUE(synced.state == plain.state);
    }
    vytest::TempDir dir;
};

TEST_F(RollbackDeterminism, FirstBoardStandInSet) {
    // Fire, a move, autofire while the ship moves, then five lives lost on B: the game over.
    Script s{{{20, 0x100}, {22, 0}, {40, 0x6}, {90, 0x9}, {120, 0}}, 60, 110};
    for (int f = 130; f <= 170; f += 10) {
        s.buttons[f] = 0x200;
        s.buttons[f + 2] = 0;
    }
    VyrdanEmulator board;
    check(board, "vyrdan", s, 300, 6);
}

TEST_F(RollbackDeterminism, SequelStandInSet) {
    // Moves and autofire; the demo changes level, loses a life and ends the game by itself.
    Script s{{{20, 0x6}, {90, 0}, {150, 0x9}, {200, 0x100}, {230, 0}}, 100, 180};
    KorunSPIEmulator board;
    check(board, "vyfi", s, 300, 9);
}

}  // namespace
