// Sound files the Tonal tests write for themselves.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tonaltest {

struct WavSpec {
    uint16_t formatTag = 1;  // 1 linear PCM, 2 a compressed kind
    uint16_t channels = 1;
    uint16_t bits = 16;
    uint32_t rate = 44100;
    bool bigEndian = false;  // "RIFX": every number and sample big-endian
    int64_t dataSizeClaim = -1;  // the data chunk's stated size; -1 states the real size
};

// A RIFF (or RIFX) WAV with the given sample bytes as its data chunk.
std::vector<uint8_t> wavBytes(const WavSpec& spec, const std::vector<uint8_t>& data);
bool writeWav(const std::string& path, const WavSpec& spec, const std::vector<uint8_t>& data);

// An AIFF of 16-bit big-endian samples whose header states the given (possibly fractional) rate.
bool writeAiff(const std::string& path, uint16_t channels, uint16_t bits, double rate,
               const std::vector<uint8_t>& data);

// Little-endian 16-bit samples of a square wave of the given amplitude, period in frames.
std::vector<uint8_t> square16(uint32_t frames, uint16_t channels, int16_t amplitude, uint32_t period = 100);

// Bytes 0, 1, 2, ... wrapping at 256.
std::vector<uint8_t> ramp(size_t n);

// How a run of the exit probe program (TonalExitProbe.cpp) ended.
struct ProbeRun {
    bool exited = false;  // false: killed by a signal, or the program could not be started
    int status = -1;      // exit status, or the signal number
    std::string stderrText;
};

// Runs the exit probe with the arguments, in this process's environment plus the given
// "NAME=value" settings (which replace inherited ones of the same name); waits for its end.
ProbeRun runExitProbe(const std::vector<std::string>& args, const std::vector<std::string>& env = {});

// The lines of a captured log that name the file (in double quotes, as the library prints it).
std::vector<std::string> linesNaming(const std::string& log, const std::string& path);

}  // namespace tonaltest
