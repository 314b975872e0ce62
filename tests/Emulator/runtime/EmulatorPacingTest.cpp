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

TEST(EmulatorPacingTest, FiveSecondsAtFiftyFourFramesPerSecond) {
    AppConfig::getInstance()->setEdition(7);
    AppConfig::getInstance()->setGameId(8);
    FakeBoard* board = keepBoard(new FakeBoard(54.0f, 320, 240));
    Emulator::Boot(board, "vyfi");
    NetplaySession::getInstance()->startSingleplayer();
    Emulator* e = Emulator::getInstance();
    std::string out;
    double wall, cpu;
    int frames;
    {
        vytest::StdoutCapture cap;
        Emulator::RunLevel();
        ASSERT_TRUE(waitFor([&] { return board->frames.load() >= 5; }));  // past the start
        int startFrames = board->frames.load();
        double t0 = EmulatorBase::monotonicSeconds();
        double c0 = cpuSeconds();
        std::this_thread::sleep_for(std::chrono::seconds(5));
        frames = board->frames.load() - startFrames;
        wall = EmulatorBase::monotonicSeconds() - t0;
        cpu = cpuSeconds() - c0;
        e->stop();
        out = cap.take();
    }
    double rate = frames / wall;
    EXPECT_NEAR(rate, 54.0, 0.54) << frames << " frames in " << wall << " s";
    // A cheap board leaves the thread asleep nearly all the time.
    EXPECT_LT(cpu, 0.2 * wall) << "cpu " << cpu << " s";
    // At full rate the slow-frame message never appears.
    EXPECT_EQ(out.find("emu fps"), std::string::npos) << out;
}

}  // namespace
