/*
 * Implements the input timer and the scratch files declared in the header. InputTimer reads the
 * thread's CPU clock when built and compares the time spent against the process-wide slowest input
 * and the limit when destroyed. ScratchFile writes one input below the per-process folder and
 * removes that whole folder when it goes. The targets shown build the ScratchFile before the
 * InputTimer, so the timer is destroyed first and the file's writing and removal stay out of the
 * timed span.
 */
#include "tests/fuzz/FuzzTiming.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <time.h>

#include <sys/stat.h>
#include <unistd.h>

namespace vyfuzz {

namespace {

// Starts at -1 so that the first input, even one timed at 0 µs, counts as a new slowest and is
// logged.
long long slowestMicroseconds = -1;

long long threadMicroseconds() {
    struct timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    // Seconds and nanoseconds folded into microseconds: 2 s and 500000 ns give 2000500.
    return (long long)t.tv_sec * 1000000 + t.tv_nsec / 1000;
}

long long limitMicroseconds() {
    static const long long limit = [] {
        const char* ms = std::getenv("VY_FUZZ_SLOW_MS");
        // Read once per process; unset or empty gives 500 ms, and VY_FUZZ_SLOW_MS=50 gives 50000
        // µs.
        return (ms && *ms ? std::atoll(ms) : 500) * 1000;
    }();
    return limit;
}

}  // namespace

InputTimer::InputTimer(size_t size) : size_(size), startMicroseconds_(threadMicroseconds()) {}

InputTimer::~InputTimer() {
    long long us = threadMicroseconds() - startMicroseconds_;
    // Only a new maximum is appended, so the log holds a rising series of times.
    if (us > slowestMicroseconds) {
        slowestMicroseconds = us;
        if (const char* path = std::getenv("VY_FUZZ_TIMES")) {
            if (FILE* f = std::fopen(path, "a")) {
                std::fprintf(f, "%lld %zu\n", us, size_);
                std::fclose(f);
            }
        }
    }
    if (us > limitMicroseconds()) {
        std::fprintf(stderr, "slow input: %lld us of CPU time for %zu bytes\n", us, size_);
        std::abort();
    }
}

const char* scratchFolder() {
    static const std::string folder = [] {
        struct stat st;
        std::string base = stat("/dev/shm", &st) == 0 ? "/dev/shm" : "/tmp";
        return base + "/vyfuzz." + std::to_string(getpid());
    }();
    return folder.c_str();
}

ScratchFile::ScratchFile(const char* relative, const void* data, size_t size) {
    const std::filesystem::path path = std::filesystem::path(scratchFolder()) / relative;
    std::filesystem::create_directories(path.parent_path());
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

// Removes the whole folder, not just this file; the next ScratchFile recreates it through
// create_directories.
ScratchFile::~ScratchFile() { std::filesystem::remove_all(scratchFolder()); }

}  // namespace vyfuzz
