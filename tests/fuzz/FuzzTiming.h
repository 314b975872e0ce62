// Times each input of a fuzz target in the CPU time of its thread (user and system): on a machine
// busy with other work, wall time measures the neighbours. A new slowest input of the process is
// appended to the file $VY_FUZZ_TIMES as "<microseconds> <bytes>", and an input slower than
// $VY_FUZZ_SLOW_MS (default 500) aborts, so that libFuzzer keeps it as a finding.
#pragma once

#include <cstddef>

namespace vyfuzz {

class InputTimer {
public:
    explicit InputTimer(size_t size);
    ~InputTimer();
    InputTimer(const InputTimer&) = delete;
    InputTimer& operator=(const InputTimer&) = delete;

private:
    size_t size_;
    long long startMicroseconds_;
};

// A folder of this process for the files a target hands to a loader (under /dev/shm when there),
// removed at exit.
const char* scratchFolder();

}  // namespace vyfuzz
