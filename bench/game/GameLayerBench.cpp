// The game layer's frame path as the main thread runs it: each presented frame takes the newly
// published board frame (320 x 240 turned, or 224 x 256 upright) into the texture, draws the game
// quad through the "default" or the "scanline" program and the hud pass, in a 1280 x 800 window
// on Mesa's software renderer. A board that copies prepared frames publishes a new one for every
// frame at 60 Hz, and the loop presents at 60 Hz too.
//
// Reported: "Time" is the main thread's CPU time per presented frame (manual time); main_core_% is
// that as a share of one core at 60 frames per second (goal: under 20); process_core_% is the
// whole process (emulation thread and the renderer's threads included) over the same wall time;
// uploads_per_frame shows how many presented frames had a new picture.
#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Emulator/config/AppConfig.h"
#include "Emulator/config/ScreenInfo.h"
#include "Emulator/runtime/Emulator.h"
#include "Emulator/runtime/EmulatorHandler.h"
#include "engine/base/GxUserDefault.h"
#include "engine/scene/GxScene.h"
#include "game/scenes/GxGameLayer.h"
#include "tests/Emulator/runtime/FakeBoard.h"
#include "tests/game/support/SceneHarness.h"

namespace {

// Before the first GL context: the software renderer, whatever the machine has.
const bool kSoftwareGL = [] {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    return true;
}();

double cpuSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Publishes one of two prepared pictures each frame: the copy is all the emulation thread does.
class PreparedFrameBoard : public FakeBoard {
public:
    PreparedFrameBoard(int width, int height) : FakeBoard(60.0f, width, height) {
        for (int k = 0; k < 2; k++) {
            prepared_[k].resize(size_t(width) * height);
            for (int y = 0; y < height; y++)
                for (int x = 0; x < width; x++)
                    prepared_[k][size_t(y) * width + x] = uint16_t(((x >> 3) + (y >> 3) + k) & 1 ? 0x001F : 0xF800);
        }
    }
    void runFrame(int, int, int) override { frames.fetch_add(1); }
    void render(uint16_t* pixels, int rowLength) override {
        const std::vector<uint16_t>& picture = prepared_[renders.fetch_add(1) & 1];
        for (int y = 0; y < height_; y++)
            std::memcpy(pixels + size_t(y) * rowLength, picture.data() + size_t(y) * width_, size_t(width_) * 2);
    }
    void drawOverlay() override {}

private:
    std::vector<uint16_t> prepared_[2];
};

struct LevelStarter : EmulatorHandler {
    const char* getHandlerName() override { return "LevelStarter"; }
    void emuStart() override { Emulator::RunLevel(); }
};

// The scene harness outside a test: the director on the offscreen 1280 x 800 window.
class BenchWindow : public gametest::SceneHarness {
public:
    void TestBody() override {}
    void open() { SetUp(); }
    void close() { TearDown(); }
    using SceneHarness::findByTag;
    using SceneHarness::frames;
    using SceneHarness::run;
};

// Args: board width, board height, scanlines setting (0 the "default" program, 1 "scanline").
void BM_GameLayerFramePath(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    BenchWindow window;
    window.open();
    Emulator::getInstance();
    ScreenInfo::getInstance()->setLandscapeSize(gametest::SceneHarness::kWidth, gametest::SceneHarness::kHeight);
    AppConfig::getInstance()->setGameId(width == 320 ? 8 : 7);
    g2d::GxUserDefault::sharedUserDefault()->setIntegerForKey("aspectRatioState", 2);
    Emulator::SetScanlines(int(state.range(2)));
    LevelStarter starter;
    Emulator::SetHandler(&starter);
    Emulator::Boot(keepBoard(new PreparedFrameBoard(width, height)), "bench");
    Emulator::Reset();
    window.run(g2d::GxScene::create());
    window.frames(1);
    showGameLayer();
    window.frames(1);
    auto* layer = dynamic_cast<GxGameLayer*>(window.findByTag(GxGameLayer::kTag));
    for (int i = 0; layer && i < 2000 && layer->uploadCount() == 0; i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        window.frames(1);
    }
    if (!layer || layer->uploadCount() == 0) {
        state.SkipWithError("the game layer shows no frame");
    } else {
        const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        state.SetLabel(renderer ? renderer : "");
        const int uploadsBefore = layer->uploadCount();
        const double processBefore = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        const auto wallBefore = std::chrono::steady_clock::now();
        auto next = wallBefore;
        double mainCpu = 0;
        int presented = 0;
        for (auto _ : state) {
            next += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(next);
            const double t0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
            window.frames(1);
            glFinish();  // as a buffer swap would: the frame is complete before the next one
            const double spent = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - t0;
            state.SetIterationTime(spent);
            mainCpu += spent;
            presented++;
        }
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
        const double process = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processBefore;
        if (presented > 0 && wall > 0) {
            state.counters["main_ms_per_frame"] = 1000.0 * mainCpu / presented;
            state.counters["main_core_%"] = 100.0 * (mainCpu / presented) * 60.0;
            state.counters["process_core_%"] = 100.0 * process / wall;
            state.counters["uploads_per_frame"] = double(layer->uploadCount() - uploadsBefore) / presented;
        }
    }
    Emulator::RemoveHandler(&starter);
    quiesceRunner();
    Emulator::Boot(nullptr, "");
    window.close();
}

BENCHMARK(BM_GameLayerFramePath)
    ->ArgNames({"w", "h", "scanlines"})
    ->Args({320, 240, 0})
    ->Args({320, 240, 1})
    ->Args({224, 256, 0})
    ->Args({224, 256, 1})
    ->Iterations(300)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
