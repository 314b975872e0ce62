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

// The folder of this process for the files a target hands to a loader (under /dev/shm when
// there). It exists only while a ScratchFile does: libFuzzer ends without running exit handlers.
const char* scratchFolder();

// The input as a file below the scratch folder, for the time of one input.
class ScratchFile {
public:
    ScratchFile(const char* relative, const void* data, size_t size);
    ~ScratchFile();
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
};

}  // namespace vyfuzz
