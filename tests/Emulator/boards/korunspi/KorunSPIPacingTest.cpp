// The sequel board, booted on a stand-in set and run by the runner's thread, is paced at 54
// frames a second: it sleeps on the same monotonic clock as the pass start times it is given.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Emulator/boards/korunspi/KorunSPIBoard.h"
#include "Emulator/boards/korunspi/KorunSPIEmulator.h"
#include "Emulator/config/AppConfig.h"
#include "Emulator/runtime/Emulator.h"
#include "Emulator/runtime/NetplaySession.h"
#include "tests/support/TestSupport.h"

namespace {

// Waits (polling every 0.2 ms) until the runner's frame count reaches n; returns the count and
// the monotonic times just before and just after it was read, or a count of -1 on a timeout.
struct Sample {
    double before, after;
    int count;
};
Sample waitForFrame(Emulator* e, int n, double timeout) {
    double until = EmulatorBase::monotonicSeconds() + timeout;
    while (EmulatorBase::monotonicSeconds() < until) {
        double before = EmulatorBase::monotonicSeconds();
        int count = e->getFrameCount();
        if (count >= n) return {before, EmulatorBase::monotonicSeconds(), count};
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return {0.0, 0.0, -1};
}

// A busy machine can only make the board late, so the run is checked for what load cannot
// break: never faster than 54 frames a second, and no slower than a generous floor.
TEST(KorunSPIPacing, StandInSetRunsAtFiftyFourFramesPerSecond) {
    AppConfig::getInstance()->setEdition(7);
    static KorunSPIEmulator board;  // the runner never deletes its board
    std::string out;
    Sample s0, s1;
    const int first = 10, last = first + 4 * 54;
    Emulator* e = Emulator::getInstance();
    {
        vytest::StdoutCapture cap;
        Emulator::Boot(&board, "vyfi");
        ASSERT_TRUE(board.isReady());
        // The demo's game over would stop the runner after a few seconds; told that it was sent
        // already, the watcher lets the run go on whatever the demo's length.
        korunspi_flag.game_over_sent = 1;
        NetplaySession::getInstance()->startSingleplayer();
        Emulator::RunLevel();
        s0 = waitForFrame(e, first, 5.0);
        s1 = waitForFrame(e, last, 30.0);
        bool stoppedEarly = e->isPaused();
        e->stop();
        out = cap.take();
        ASSERT_FALSE(stoppedEarly) << "the demo ended inside the window";
    }
    ASSERT_GE(s0.count, 0);
    ASSERT_GE(s1.count, 0) << "only " << e->getFrameCount() << " frames";
    const int frames = s1.count - s0.count;
    // Every frame counted between the two reads ran inside [s0.before, s1.after]; passes start at
    // least a period apart, so that window holds at most 54 a second of them plus the two it cuts.
    const double outer = s1.after - s0.before;
    EXPECT_LE(frames, 54.0 * outer + 2.0) << frames << " frames in " << outer << " s";
    // Only a machine too busy to run the thread for half of its frames gets it below half the rate.
    const double inner = s1.before - s0.after;
    EXPECT_GE(frames, 27.0 * inner) << frames << " frames in " << inner << " s";
    Emulator::Boot(nullptr, "");
}

}  // namespace
