// The sequel board, booted on a stand-in set and run by the runner's thread, keeps 54 frames a
// second: it sleeps on the same monotonic clock as the pass start times it is given.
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

// Monotonic time at which the runner's frame count first reaches n (polled every 0.2 ms, so
// the window's ends are exact to well under 1% of four seconds).
double timeOfFrame(Emulator* e, int n, double timeout) {
    double until = EmulatorBase::monotonicSeconds() + timeout;
    while (EmulatorBase::monotonicSeconds() < until) {
        if (e->getFrameCount() >= n) return EmulatorBase::monotonicSeconds();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return -1.0;
}

TEST(KorunSPIPacing, StandInSetRunsAtFiftyFourFramesPerSecond) {
    AppConfig::getInstance()->setEdition(7);
    static KorunSPIEmulator board;  // the runner never deletes its board
    std::string out;
    double t0, t1;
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
        t0 = timeOfFrame(e, first, 5.0);
        t1 = timeOfFrame(e, last, 10.0);
        bool stoppedEarly = e->isPaused();
        e->stop();
        out = cap.take();
        ASSERT_FALSE(stoppedEarly) << "the demo ended inside the window";
    }
    ASSERT_GT(t0, 0.0);
    ASSERT_GT(t1, 0.0) << "only " << e->getFrameCount() << " frames";
    double rate = (last - first) / (t1 - t0);
    EXPECT_NEAR(rate, 54.0, 0.54) << (last - first) << " frames in " << (t1 - t0) << " s";
    Emulator::Boot(nullptr, "");
}

}  // namespace
