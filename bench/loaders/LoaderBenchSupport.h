// What the loader benches share: a folder of the run the loaders read from, a file written whole,
// a load timed on a fresh copy of its file, and the loaders' own lines kept out of the report.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include "platform/Folders.h"

namespace vybench {

enum class UserFolders { Kept, InScratch };

// A folder of this run under /tmp ("<prefix>.<pid>", with translations/ in it), removed at exit;
// the resource folder points there, and with UserFolders::InScratch the configuration and caches
// folders too. The first call makes it and fixes its place: later calls return the same folder.
inline const std::string& scratchFolder(const std::string& prefix, UserFolders user) {
    static const std::string folder = [&] {
        std::string path = "/tmp/" + prefix + "." + std::to_string(getpid());
        vy::makeFolders(path + "/translations");
        setenv("VY_RESOURCE_DIR", path.c_str(), 1);
        if (user == UserFolders::InScratch) {
            setenv("XDG_CONFIG_HOME", (path + "/config").c_str(), 1);
            setenv("XDG_CACHE_HOME", (path + "/cache").c_str(), 1);
        }
        return path;
    }();
    // Registered once the name is complete, so the removal runs before the name is destroyed.
    static const bool removedAtExit = std::atexit([] { std::filesystem::remove_all(folder); }) == 0;
    (void)removedAtExit;
    return folder;
}

inline void write(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

// Times load() once an iteration on a fresh copy of the file: a refused file is set aside as
// "<path>.bad", so each iteration writes it again. Writing it and removing it and its copy are
// not timed.
template <typename Load>
void timeFreshLoads(benchmark::State& state, const std::string& path, const std::string& text, Load load) {
    for (auto _ : state) {
        state.PauseTiming();
        write(path, text);
        state.ResumeTiming();
        load();
        state.PauseTiming();
        std::remove(path.c_str());
        std::remove((path + ".bad").c_str());
        state.ResumeTiming();
    }
}

// The loaders say what they drop or refuse, on either stream; those lines are not what is
// measured, and the report's own output comes back after the run.
class Quiet {
public:
    Quiet() {
        std::fflush(stdout);
        std::fflush(stderr);
        savedOut_ = dup(1);
        savedErr_ = dup(2);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        close(null);
    }
    ~Quiet() {
        std::fflush(stdout);
        std::fflush(stderr);
        dup2(savedOut_, 1);
        dup2(savedErr_, 2);
        close(savedOut_);
        close(savedErr_);
    }
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;

private:
    int savedOut_;
    int savedErr_;
};

}  // namespace vybench
