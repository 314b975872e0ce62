// The main menu (backdrop, drifting clouds, bars, labels) in a 1280 x 800 window under Xvfb at 60
// frames a second for 20 s. Reported as shares of one core: the main thread's CPU time (the
// engine's own work and the GL calls it makes) and the whole process's (with Mesa's software
// renderer most of the rest is its rasteriser threads). Goal: main thread under 10%.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/Folders.h"
#include "platform/UserDefaults.h"
#include "tests/app/ProgramRun.h"
#include "tests/app/XvfbRun.h"

namespace {

void BM_MainMenuAt60Fps(benchmark::State& state) {
    const std::string missing = vytest::missingTool("Xvfb", "xvfb");
    if (!missing.empty()) {
        state.SkipWithError(missing.c_str());
        return;
    }
    // Folders of the run's own: no user's settings are read or written.
    char home[] = "/tmp/vy-bench-XXXXXX";
    if (!mkdtemp(home)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string h = home;
    setenv("HOME", home, 1);
    setenv("XDG_CONFIG_HOME", (h + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (h + "/data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (h + "/cache").c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    unsetenv("XDG_RUNTIME_DIR");
    vy::UserDefaults settings(vy::joinPath(vy::configFolder(), "settings.xml"));
    settings.setBool("fullScreen", false);
    settings.flush();

    vytest::XvfbServer x("1280x800x24");
    if (!x.running()) {
        state.SkipWithError(x.error().c_str());
        return;
    }
    double mainShare = 0, processShare = 0, fps = 0;
    for (auto _ : state) {
        vytest::ProgramRun run(x.env() + "exec '" FRONTEND_DRIVER "'", h + "/out.txt");
        if (!run.waitForOutput("menu ready")) {
            state.SkipWithError("the driver ended before its menu was ready");
            break;
        }
        run.send("measure 20");
        if (!run.waitForOutput("measured ")) {
            state.SkipWithError("the driver ended before the measure");
            break;
        }
        const std::string out = run.output();
        double seconds = 0;
        int frames = 0;
        std::sscanf(out.c_str() + out.find("measured "), "measured %lf s: main thread %lf%% of a core, process %lf%%, %d frames",
                    &seconds, &mainShare, &processShare, &frames);
        fps = seconds > 0 ? frames / seconds : 0;
        state.SetIterationTime(seconds);
    }
    state.counters["main_thread_pct_of_core"] = mainShare;
    state.counters["process_pct_of_core"] = processShare;
    state.counters["frames_per_s"] = fps;
    std::system(("rm -rf '" + h + "'").c_str());
}
BENCHMARK(BM_MainMenuAt60Fps)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
