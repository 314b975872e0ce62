// Start, pause, resume and stop of the emulation thread while the main thread reads frames and
// another thread presses buttons. Run under ThreadSanitizer in CI.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "Emulator/config/AppConfig.h"
#include "Emulator/config/FilePaths.h"
#include "Emulator/runtime/Emulator.h"
#include "Emulator/runtime/EmulatorHandler.h"
#include "platform/MainThreadQueue.h"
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

// A board that notes every state load that lands while one of its frames is running.
struct LoadWatchingBoard : FakeBoard {
    LoadWatchingBoard() : FakeBoard(600.0f, 64, 32) {}
    bool loadState(const unsigned char* data, int size, int flag, void* record) override {
        if (concurrent.load() != 0) loadsInFrame++;
        return FakeBoard::loadState(data, size, flag, record);
    }
    std::atomic<int> loadsInFrame{0};
};

// A replay of frames frames (both players pressing a frame-dependent button) and a 4-byte state.
void writeReplay(const std::string& name, int frames) {
    char* path = getDocumentsFilePath(name.c_str());
    std::vector<uint8_t> f(size_t(44 + 16 * frames + 4), 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) f[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    put32(0, 1);
    put32(4, uint32_t(16 * frames));
    put32(8, uint32_t(frames));
    put32(40, 4);
    for (int i = 0; i < frames; ++i) f[size_t(44 + 16 * i)] = uint8_t(1u << (i % 8));
    ASSERT_TRUE(vytest::writeFile(path, f.data(), f.size()));
    std::free(path);
}

// RunReplay while a replay plays, asked from the main thread and from inside a frame (as a board
// watcher would): the record and the board's state are replaced only while no frame runs.
TEST(EmulatorStressTest, ReplaysStartedWhileAReplayPlaysRunClean) {
    AppConfig::getInstance()->setEdition(7);
    AppConfig::getInstance()->setGameId(8);
    Emulator::setResumeMenuMusicFunction(&musicHook);
    auto* board = new LoadWatchingBoard();
    keepBoard(board);
    writeReplay("stress.rec", 4000);
    board->onFrame = [](int n) {
        // Frames long enough for the main thread's requests to land inside them.
        std::this_thread::sleep_for(std::chrono::microseconds(300));
        if (n % 40 == 0) Emulator::RunReplay("stress.rec");
    };
    CountingHandler handler;
    int loadsBefore = 0;
    {
        vytest::StdoutCapture cap;
        Emulator::Boot(board, "vyfi");
        NetplaySession::getInstance()->startSingleplayer();
        Emulator::SetHandler(&handler);
        Emulator* e = Emulator::getInstance();
        loadsBefore = board->loadCalls;
        for (int round = 0; round < 30; ++round) {
            Emulator::RunReplay("stress.rec");
            for (int r = 0; r < 4; ++r) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                vy::drainMainThreadQueue();
            }
        }
        e->stop();
        while (vy::drainMainThreadQueue() > 0) e->stop();  // starts asked for by the last frames
        Emulator::RemoveHandler(&handler);
        cap.take();
    }
    EXPECT_GE(board->loadCalls - loadsBefore, 30);
    EXPECT_GT(board->frames.load(), 40);
    EXPECT_EQ(board->loadsInFrame.load(), 0);
    EXPECT_EQ(board->maxLiveThreads.load(), 1);
    EXPECT_EQ(board->maxConcurrent.load(), 1);
    Emulator::setResumeMenuMusicFunction(nullptr);
}

}  // namespace
