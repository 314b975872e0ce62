// Start, pause, resume and stop of the emulation thread while the main thread reads frames and
// another thread presses buttons. Run under ThreadSanitizer in CI.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Emulator/config/AppConfig.h"
#include "Emulator/runtime/Emulator.h"
#include "Emulator/runtime/EmulatorHandler.h"
#include "Emulator/runtime/MainThreadQueue.h"
#include "Emulator/runtime/NetplaySession.h"
#include "tests/Emulator/runtime/FakeBoard.h"
#include "tests/support/TestSupport.h"

namespace {

struct CountingHandler : EmulatorHandler {
    std::atomic<int> events{0};
    const char* getHandlerName() override { return "Stress"; }
    void emuGameOver() override { events++; }
    void emuPause() override { events++; }
    void emuAchievement(int) override { events++; }
    void emuStart() override { events++; }
};

void musicHook(bool, bool) {}

TEST(EmulatorStressTest, PhasesPausesAndFrameReadsRunCleanTogether) {
    AppConfig::getInstance()->setEdition(7);
    AppConfig::getInstance()->setGameId(8);
    Emulator::setResumeMenuMusicFunction(&musicHook);
    FakeBoard* board = keepBoard(new FakeBoard(600.0f, 64, 32));
    // Every few frames the board raises events from the emulation thread, as a watcher would.
    board->onFrame = [](int n) {
        if (n % 7 == 0) Emulator::onAchievement(n);
        if (n % 97 == 0) Emulator::getInstance()->userPause();
    };
    // Fast frames keep many passes going in a short time.
    CountingHandler handler;
    std::string out;
    {
        vytest::StdoutCapture cap;
        Emulator::Boot(board, "vyfi");
        NetplaySession::getInstance()->startSingleplayer();
        Emulator::SetHandler(&handler);
        Emulator* e = Emulator::getInstance();
        std::atomic<bool> done{false};
        std::thread presser([&] {
            uint32_t bit = 1;
            while (!done.load()) {
                e->pressButtons(bit, 0);
                e->releaseButtons(bit, 0);
                e->clearButtons(1);
                bit = bit << 1 ? bit << 1 : 1;
                std::this_thread::yield();
            }
        });
        for (int round = 0; round < 40; ++round) {
            switch (round % 4) {
                case 0: Emulator::RunLevel(); break;
                case 1: e->pause(); break;
                case 2: e->resume(); break;
                case 3: e->stop(); break;
            }
            for (int r = 0; r < 5; ++r) {
                if (Emulator::hasNewFrame()) {
                    unsigned short* px = e->lockScreenBuffer();
                    volatile unsigned sum = 0;
                    if (px)
                        for (int i = 0; i < 64 * 32; ++i) sum += px[i];
                    e->unlockScreenBuffer();
                    Emulator::setNewFrame(false);
                }
                e->touchBegan(&r, uint64_t(r));
                e->touchEnded(&r);
                vy::drainMainThreadQueue();
                std::this_thread::sleep_for(std::chrono::milliseconds(3));
            }
        }
        e->stop();
        done = true;
        presser.join();
        Emulator::RemoveHandler(&handler);
        vy::drainMainThreadQueue();
        out = cap.take();
    }
    EXPECT_GT(board->frames.load(), 100);
    EXPECT_GT(handler.events.load(), 0);
    EXPECT_EQ(board->maxLiveThreads.load(), 1);
    EXPECT_EQ(board->maxConcurrent.load(), 1);
    Emulator::setResumeMenuMusicFunction(nullptr);
}

}  // namespace
