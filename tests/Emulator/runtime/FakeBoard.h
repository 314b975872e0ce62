// A board for the runner's tests: cheap frames, a log of the operations the runner calls, and
// hooks that let a test act inside a frame as a board watcher would.
#pragma once

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Emulator/runtime/Emulator.h"
#include "Emulator/runtime/EmulatorBase.h"
#include "Emulator/runtime/NetplaySession.h"

class FakeBoard : public EmulatorBase {
public:
    explicit FakeBoard(float rate = 60.0f, int width = 8, int height = 4) : rate_(rate), width_(width), height_(height) {}

    int getBytesPerPixel() override { return 2; }
    int getHeight() override { return height_; }
    int getWidth() override { return width_; }
    unsigned getPixelFormat() override { return 6407; }
    unsigned getPixelType() override { return 33635; }
    float getFrameRate() override { return rate_; }
    void onThreadEnd() override {
        liveThreads.fetch_sub(1);
        note("onThreadEnd");
    }
    void pauseAudio() override { pauseAudioCalls++; }
    void resetAudio() override { note("resetAudio"); }
    // Called first on each emulation thread; with onThreadEnd it tracks how many threads run.
    void playAudio() override {
        int live = liveThreads.fetch_add(1) + 1;
        if (live > maxLiveThreads.load()) maxLiveThreads.store(live);
        note("playAudio");
    }
    void onStop() override { note("onStop"); }
    void init(const char* gameName, int sampleRate) override {
        note(std::string("init ") + gameName + " " + std::to_string(sampleRate));
        Emulator::getInstance()->getFrameBuffer()->init(width_, height_);
        NetplaySession::getInstance()->startSingleplayer();
    }
    void shutdown() override { note("shutdown"); }
    void remapRoms() override { note("remapRoms"); }
    int getPointerRange() override { return 255; }
    void setPlayerInput(int player, uint32_t buttons) override {
        if (player == 1) input1 = buttons;
        if (player == 2) input2 = buttons;
    }
    void runFrame(int render, int middle, int fillAudio) override {
        int inside = concurrent.fetch_add(1) + 1;
        if (inside > maxConcurrent.load()) maxConcurrent.store(inside);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            threads_.push_back(std::this_thread::get_id());
            frameArgs_.push_back(render * 100 + middle * 10 + fillAudio);
        }
        int n = frames.fetch_add(1) + 1;
        if (onFrame) onFrame(n);
        concurrent.fetch_sub(1);
    }
    void render(uint16_t* pixels, int rowLength) override {
        uint16_t v = uint16_t(frames.load());
        for (int i = 0; i < rowLength * height_; ++i) pixels[i] = v;
        renders++;
    }
    bool startIntro() override { return hasIntro; }
    bool startHowToPlay() override { return hasHowToPlay; }
    bool startGameOver() override { return hasGameOver; }
    void startLevel(int stage, int c1, int c2, int difficulty) override {
        note("startLevel " + std::to_string(stage) + " " + std::to_string(c1) + " " + std::to_string(c2) + " " +
             std::to_string(difficulty));
    }
    int getStateSize() override { return stateSize; }
    bool loadState(const unsigned char* data, int size, int flag, void* record) override {
        std::lock_guard<std::mutex> lock(mutex_);
        loaded.assign(data, data + size);
        loadCalls++;
        return acceptLoad;
    }
    bool saveState(unsigned char* buffer, int* size, int flag, void* record) override {
        if (int(state.size()) > *size) return false;
        if (!state.empty()) std::memcpy(buffer, state.data(), state.size());
        *size = int(state.size());
        return true;
    }

    // The two-machine start state: mpStateBytes bytes of 0x5A, refused when they would not fit.
    bool saveMPState(StateWriter& out) override {
        mpStateBound = int(out.remaining());
        if (mpStateBytes < 0 || !out.has(size_t(mpStateBytes))) return false;
        for (int i = 0; i < mpStateBytes; ++i) out.u8(0x5A);
        return true;
    }

    void drawOverlay() override { note("drawOverlay"); }
    void playerLeft(int player) override { note("playerLeft " + std::to_string(player)); }

    void note(const std::string& s) {
        std::lock_guard<std::mutex> lock(mutex_);
        log_.push_back(s);
    }
    std::vector<std::string> log() {
        std::lock_guard<std::mutex> lock(mutex_);
        return log_;
    }
    int count(const std::string& s) {
        int n = 0;
        for (auto& l : log())
            if (l == s) ++n;
        return n;
    }
    std::vector<std::thread::id> threads() {
        std::lock_guard<std::mutex> lock(mutex_);
        return threads_;
    }
    std::vector<int> frameArgs() {
        std::lock_guard<std::mutex> lock(mutex_);
        return frameArgs_;
    }

    float rate_;
    int width_, height_;
    bool hasIntro = true, hasHowToPlay = true, hasGameOver = true;
    int stateSize = 4096;
    bool acceptLoad = true;
    std::vector<unsigned char> state{1, 2, 3, 4, 5};
    std::vector<unsigned char> loaded;
    int loadCalls = 0;
    int mpStateBytes = 0;
    int mpStateBound = -1;  // the room the last saveMPState was given
    std::atomic<uint32_t> input1{0}, input2{0};
    std::atomic<int> frames{0}, renders{0}, pauseAudioCalls{0};
    std::atomic<int> concurrent{0}, maxConcurrent{0}, liveThreads{0}, maxLiveThreads{0};
    // Called inside runFrame on the emulation thread with the board's frame number (from 1).
    std::function<void(int)> onFrame;

private:
    std::mutex mutex_;
    std::vector<std::string> log_;
    std::vector<std::thread::id> threads_;
    std::vector<int> frameArgs_;
};

// Boards stay alive for the whole process: the runner shuts the old board down at the next boot.
template <typename Board>
Board* keepBoard(Board* board) {
    static auto* boards = new std::vector<std::unique_ptr<EmulatorBase>>();
    boards->emplace_back(board);
    return board;
}

// Waits up to timeoutSeconds for cond; true when it held.
inline bool waitFor(const std::function<bool()>& cond, double timeoutSeconds = 5.0) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (std::chrono::steady_clock::now() < until) {
        if (cond()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return cond();
}

// Puts the runner back to a stopped state with no handler, whatever a test left.
inline void quiesceRunner() {
    Emulator* e = Emulator::getInstance();
    e->stop();
    e->pause();
}
