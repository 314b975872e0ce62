// How the audio library leaves a process, seen from a parent: the program in TonalExitProbe.cpp
// runs in a child and must exit with status 0 and without OpenAL finding a device still open at
// its own cleanup (a feeder thread still calling OpenAL then aborts the process).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/Tonal/TonalTestFiles.h"
#include "tests/support/TestSupport.h"

using namespace tonaltest;

namespace {

constexpr const char* kDeviceLeft = "not closed";

class TonalShutdown : public ::testing::Test {
protected:
    void SetUp() override {
        WavSpec spec;
        spec.channels = 2;
        ASSERT_TRUE(writeWav(music, spec, square16(88200, 2, 8000)));  // 2 s
    }
    // One run of the shutdown probe; the failure names the state and the run.
    void expectCleanShutdown(const std::string& state, int delayMs, const std::vector<std::string>& env = {}) {
        ProbeRun run = runExitProbe({"shutdown", state, music, std::to_string(delayMs)}, env);
        EXPECT_TRUE(run.exited && run.status == 0)
            << state << " after " << delayMs << " ms: " << (run.exited ? "exit " : "signal ") << run.status << "\n"
            << run.stderrText;
        EXPECT_EQ(run.stderrText.find(kDeviceLeft), std::string::npos) << state << "\n" << run.stderrText;
    }

    vytest::TempDir dir;
    const std::string music = dir.file("music.wav");
};

}  // namespace

// Music playing, the shutdown, then exit: twenty runs, each ending at another moment of the music
// feeder's work.
TEST_F(TonalShutdown, ShutdownWhileMusicPlaysThenExitIsClean) {
    for (int i = 0; i < 20; ++i) expectCleanShutdown("playing", i * 3);
}

// The shutdown is safe in every state the music can be in, twice in a row, and without an output
// device; a process that exits without calling it is torn down all the same.
TEST_F(TonalShutdown, ShutdownInEveryStateAndExitWithoutIt) {
    const std::vector<std::string> noDevice = {"ALSOFT_DRIVERS=vy-no-such-backend"};
    struct Case {
        const char* state;
        bool withDevice;
    } cases[] = {
        {"paused", true},        {"stopped", true},        {"never-played", true}, {"never-created", true},
        {"twice", true},         {"no-shutdown", true},    {"playing", false},     {"never-created", false},
        {"no-shutdown", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.state) + (c.withDevice ? "" : ", no device"));
        for (int i = 0; i < 4; ++i) expectCleanShutdown(c.state, i * 7, c.withDevice ? std::vector<std::string>{} : noDevice);
    }
}

// The background creation, then a plain return from main, at once (the creation may still run)
// or after it finished: the thread is joined and the process exits 0.
TEST_F(TonalShutdown, AsynchronousCreationThenReturnFromMain) {
    for (const char* when : {"now", "wait"}) {
        for (int i = 0; i < 5; ++i) {
            ProbeRun run = runExitProbe({"async-return", when});
            EXPECT_TRUE(run.exited && run.status == 0)
                << when << ": " << (run.exited ? "exit " : "signal ") << run.status << "\n" << run.stderrText;
            EXPECT_EQ(run.stderrText.find(kDeviceLeft), std::string::npos) << run.stderrText;
        }
    }
}
