#include "tests/fuzz/FuzzTiming.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace vyfuzz {

namespace {

long long slowestMicroseconds = -1;

long long limitMicroseconds() {
    static const long long limit = [] {
        const char* ms = std::getenv("VY_FUZZ_SLOW_MS");
        return (ms && *ms ? std::atoll(ms) : 500) * 1000;
    }();
    return limit;
}

}  // namespace

InputTimer::~InputTimer() {
    long long us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start_)
                       .count();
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
        std::fprintf(stderr, "slow input: %lld us for %zu bytes\n", us, size_);
        std::abort();
    }
}

const char* scratchFolder() {
    static const std::string folder = [] {
        struct stat st;
        std::string base = stat("/dev/shm", &st) == 0 ? "/dev/shm" : "/tmp";
        std::string path = base + "/vyfuzz." + std::to_string(getpid());
        mkdir(path.c_str(), 0700);
        return path;
    }();
    return folder.c_str();
}

}  // namespace vyfuzz
