/*
 * Builds test sound files byte by byte and runs the exit probe program. put16, put32 and putTag
 * append numbers and four-character tags to a growing vector, in big- or little-endian order.
 * wavBytes and writeAiff lay out headers with them, and square16 and ramp make sample data.
 * runExitProbe spawns the probe with stdout discarded and stderr captured through a temporary file
 * that is read back and removed.
 */
#include "tests/Tonal/TonalTestFiles.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "tests/support/TestSupport.h"

namespace tonaltest {

namespace {

// Appends only the low 16 bits of x; higher bits are dropped.
void put16(std::vector<uint8_t>& v, uint32_t x, bool be) {
    if (be) {
        v.push_back(uint8_t(x >> 8));
        v.push_back(uint8_t(x));
    } else {
        v.push_back(uint8_t(x));
        v.push_back(uint8_t(x >> 8));
    }
}

// Made from two put16 calls whose order follows the byte order: 0x0001AC44 gives 00 01 AC 44
// big-endian and 44 AC 01 00 little-endian.
void put32(std::vector<uint8_t>& v, uint32_t x, bool be) {
    if (be) {
        put16(v, x >> 16, true);
        put16(v, x & 0xFFFF, true);
    } else {
        put16(v, x & 0xFFFF, false);
        put16(v, x >> 16, false);
    }
}

// Copies exactly four bytes, so the tag needs at least four characters.
void putTag(std::vector<uint8_t>& v, const char* tag) { v.insert(v.end(), tag, tag + 4); }

}  // namespace

std::vector<uint8_t> wavBytes(const WavSpec& s, const std::vector<uint8_t>& data) {
    const bool be = s.bigEndian;
    std::vector<uint8_t> v;
    putTag(v, be ? "RIFX" : "RIFF");
    // The RIFF size counts everything after this field: "WAVE" (4), the fmt header and body (8+16)
    // and the data header (8) make 36, then the samples.
    put32(v, uint32_t(36 + data.size()), be);
    putTag(v, "WAVE");
    putTag(v, "fmt ");
    put32(v, 16, be);
    put16(v, s.formatTag, be);
    put16(v, s.channels, be);
    put32(v, s.rate, be);
    // Bytes per frame, with bits rounded up to whole bytes: 2 channels of 16 bits give 4, and 12
    // bits still take 2 bytes.
    uint32_t blockAlign = uint32_t(s.channels) * ((s.bits + 7) / 8);
    put32(v, s.rate * blockAlign, be);
    put16(v, blockAlign, be);
    put16(v, s.bits, be);
    putTag(v, "data");
    // A non-negative claim is written as given, so the header can state more or fewer bytes than
    // follow.
    put32(v, s.dataSizeClaim < 0 ? uint32_t(data.size()) : uint32_t(s.dataSizeClaim), be);
    v.insert(v.end(), data.begin(), data.end());
    return v;
}

bool writeWav(const std::string& path, const WavSpec& spec, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> v = wavBytes(spec, data);
    return vytest::writeFile(path, v.data(), v.size());
}

bool writeAiff(const std::string& path, uint16_t channels, uint16_t bits, double rate,
               const std::vector<uint8_t>& data) {
    std::vector<uint8_t> v;
    uint32_t frameBytes = uint32_t(channels) * ((bits + 7) / 8);
    // A trailing partial frame is left out of the frame count.
    uint32_t frames = uint32_t(data.size() / frameBytes);
    putTag(v, "FORM");
    // FORM size: "AIFF" 4, COMM header 8 and body 18, SSND header 8 plus its offset and block-size
    // fields 8, then the samples.
    put32(v, uint32_t(4 + 8 + 18 + 8 + 8 + data.size()), true);
    putTag(v, "AIFF");
    putTag(v, "COMM");
    put32(v, 18, true);
    put16(v, channels, true);
    put32(v, frames, true);
    put16(v, bits, true);
    // 80-bit extended: sign and 15-bit exponent, then a 64-bit mantissa with its integer bit.
    int exp = 0;
    double m = std::frexp(rate, &exp);  // rate = m * 2^exp, m in [0.5, 1)
    // Example: 44100 = 0.6729 * 2^16, so exp is 16 and the field is 16383 + 15 = 16398. Because m
    // is at least 0.5, scaling it by 2^64 sets the top bit, which is the explicit integer bit.
    put16(v, uint32_t(16383 + exp - 1), true);
    uint64_t mant = uint64_t(std::ldexp(m, 64));
    put32(v, uint32_t(mant >> 32), true);
    put32(v, uint32_t(mant), true);
    putTag(v, "SSND");
    put32(v, uint32_t(8 + data.size()), true);
    put32(v, 0, true);
    put32(v, 0, true);
    v.insert(v.end(), data.begin(), data.end());
    return vytest::writeFile(path, v.data(), v.size());
}

std::vector<uint8_t> square16(uint32_t frames, uint16_t channels, int16_t amplitude, uint32_t period) {
    std::vector<uint8_t> v;
    v.reserve(size_t(frames) * channels * 2);
    for (uint32_t i = 0; i < frames; ++i) {
        // The first half of each period is high: period 100 gives 50 frames at +amplitude and 50
        // at -amplitude, while period 5 gives 2 high and 3 low.
        int16_t s = (i % period) < period / 2 ? amplitude : int16_t(-amplitude);
        for (uint16_t c = 0; c < channels; ++c) put16(v, uint16_t(s), false);
    }
    return v;
}

std::vector<uint8_t> ramp(size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t(i);
    return v;
}

std::vector<std::string> linesNaming(const std::string& log, const std::string& path) {
    std::vector<std::string> lines;
    const std::string quoted = "\"" + path + "\"";
    size_t start = 0;
    // Splits on '\n', keeping a last line without a newline; the quotes make a path that only
    // prefixes a longer one not match.
    while (start < log.size()) {
        size_t end = log.find('\n', start);
        if (end == std::string::npos) end = log.size();
        std::string line = log.substr(start, end - start);
        if (line.find(quoted) != std::string::npos) lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

ProbeRun runExitProbe(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    ProbeRun run;
    std::vector<std::string> argv = {TONAL_EXIT_PROBE};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> envp;
    for (char** e = environ; *e; ++e) {
        const char* eq = std::strchr(*e, '=');
        // The length includes '=', so a setting "HOME=x" replaces HOME but not HOMEDIR; an entry
        // without '=' is compared whole.
        size_t nameLength = eq ? size_t(eq - *e) + 1 : std::strlen(*e);
        bool replaced = false;
        for (const std::string& own : env) replaced = replaced || own.compare(0, nameLength, *e, nameLength) == 0;
        if (!replaced) envp.push_back(*e);
    }
    envp.insert(envp.end(), env.begin(), env.end());
    auto pointers = [](std::vector<std::string>& v) {
        std::vector<char*> p;
        // The pointers point into argv and envp, and stay valid only while those vectors are left
        // unchanged through posix_spawn.
        for (std::string& s : v) p.push_back(&s[0]);
        p.push_back(nullptr);
        return p;
    };
    std::vector<char*> argp = pointers(argv), envpp = pointers(envp);

    char errPath[] = "/tmp/vyprobe.XXXXXX";
    int errFd = mkstemp(errPath);
    // Without a capture file the default run is returned: not exited, status -1.
    if (errFd < 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, errFd, STDERR_FILENO);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envpp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(errFd);
    if (spawned == 0) {
        int status = 0;
        // Retries waitpid when a signal interrupts it.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        run.exited = WIFEXITED(status);
        run.status = run.exited ? WEXITSTATUS(status) : WTERMSIG(status);
    }
    // Read even when the spawn failed, in which case the file is empty.
    std::vector<uint8_t> text = vytest::readFile(errPath);
    run.stderrText.assign(text.begin(), text.end());
    std::remove(errPath);
    return run;
}

}  // namespace tonaltest
