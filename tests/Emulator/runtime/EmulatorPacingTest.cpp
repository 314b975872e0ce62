// The emulation thread keeps the board's frame rate by sleeping, not spinning.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include "Emulator/config/AppConfig.h"
#include "Emulator/runtime/Emulator.h"
#include "Emulator/runtime/NetplaySession.h"
#include "tests/Emulator/runtime/FakeBoard.h"
#include "tests/support/TestSupport.h"

namespace {

double cpuSeconds() {
    struct rusage u;
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// A busy machine can only make the paced loop late, never early, so the test asserts what load
// cannot break: never faster than the rate, asleep most of the time, and no slower than a
// generous floor.
TEST(EmulatorPacingTest, FiveSecondsAtFiftyFourFramesPerSecond) {
    AppConfig::getInstance()->setEdition(7);
    AppConfig::getInstance()->setGameId(8);
    FakeBoard* board = keepBoard(new FakeBoard(54.0f, 320, 240));
    Emulator::Boot(board, "vyfi");
    NetplaySession::getInstance()->startSingleplayer();
    Emulator* e = Emulator::getInstance();
    double wall, cpu;
    int frames;
    {
        vytest::StdoutCapture cap;
        Emulator::RunLevel();
        ASSERT_TRUE(waitFor([&] { return board->frames.load() >= 5; }));  // past the start
        // The window opens before the first count and closes after the last, so it holds every
        // frame counted.
        double t0 = EmulatorBase::monotonicSeconds();
        double c0 = cpuSeconds();
        int startFrames = board->frames.load();
        std::this_thread::sleep_for(std::chrono::seconds(5));
        frames = board->frames.load() - startFrames;
        wall = EmulatorBase::monotonicSeconds() - t0;
        cpu = cpuSeconds() - c0;
        e->stop();
        cap.take();
    }
    // Passes start at least a period apart: a window of wall seconds holds at most 54 x wall of
    // them, plus the passes cut by its two ends.
    EXPECT_LE(frames, 54.0 * wall + 2.0) << frames << " frames in " << wall << " s";
    // A cheap board leaves the thread asleep nearly all the time.
    EXPECT_LT(cpu, 0.2 * wall) << "cpu " << cpu << " s";
    // Only a machine too busy to run the thread for half of its frames gets it below half the rate.
    EXPECT_GE(frames, 27.0 * wall) << frames << " frames in " << wall << " s";
}

}  // namespace
