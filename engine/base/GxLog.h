// The program's one line log. Warnings and errors always print; the tracing lines (scene and board
// life cycles, frame rates, file paths, chip and thread events) print only at the debug level,
// which is off unless the environment variable VYRDAN_DEBUG is set to something other than "" or
// "0". Every line goes out whole, with a newline at its end even when the format has none.
//
// Header-only, so that the CPU cores and sound chips (libraries below the engine) share it; the
// level is read from the environment once. Safe from any thread.
#pragma once

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_set>

namespace g2d {

constexpr const char* kDebugLogVariable = "VYRDAN_DEBUG";

namespace log_detail {

// -1 until the environment has been read, then 0 or 1.
inline std::atomic<int>& level() {
    static std::atomic<int> value{-1};
    return value;
}

inline void writeLine(const char* format, va_list args) {
    char buffer[4096];
    int n = std::vsnprintf(buffer, sizeof buffer - 1, format, args);
    if (n < 0) return;
    size_t length = size_t(n) < sizeof buffer - 1 ? size_t(n) : sizeof buffer - 2;
    if (length == 0 || buffer[length - 1] != '\n') buffer[length++] = '\n';
    std::fwrite(buffer, 1, length, stdout);
    std::fflush(stdout);
}

}  // namespace log_detail

inline bool debugLogEnabled() {
    int on = log_detail::level().load(std::memory_order_relaxed);
    if (on < 0) {
        const char* value = std::getenv(kDebugLogVariable);
        on = value && *value && std::strcmp(value, "0") != 0 ? 1 : 0;
        log_detail::level().store(on, std::memory_order_relaxed);
    }
    return on != 0;
}

// Tests switch the level without the environment.
inline void setDebugLogEnabled(bool on) { log_detail::level().store(on ? 1 : 0, std::memory_order_relaxed); }

// A tracing line: printed at the debug level only.
__attribute__((format(printf, 1, 2))) inline void debugLog(const char* format, ...) {
    if (!debugLogEnabled()) return;
    va_list args;
    va_start(args, format);
    log_detail::writeLine(format, args);
    va_end(args);
}

// A warning that would repeat at every start or scene change: printed the first time for its key
// (a file name, say) in the life of the process. True when it printed.
__attribute__((format(printf, 2, 3))) inline bool warnOnce(const std::string& key, const char* format, ...) {
    // Never destroyed: a warning may still come while the program's statics are going away.
    static std::mutex* mutex = new std::mutex();
    static std::unordered_set<std::string>* said = new std::unordered_set<std::string>();
    {
        std::lock_guard<std::mutex> lock(*mutex);
        if (!said->insert(key).second) return false;
    }
    va_list args;
    va_start(args, format);
    log_detail::writeLine(format, args);
    va_end(args);
    return true;
}

}  // namespace g2d
