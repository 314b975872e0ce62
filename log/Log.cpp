#include "log/Log.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_set>

namespace vy::log {

namespace {

// -1 until the environment has been read, then 0 or 1.
std::atomic<int> g_debug{-1};

constexpr size_t kMaxTag = 32;

// Of a message cut after size bytes, the bytes up to the last whole UTF-8 character: half a
// character would make the whole line invalid text for a terminal or a log reader. Bytes that are
// not UTF-8 are kept as they are.
size_t keptLength(const char* message, size_t size) {
    size_t start = size;
    int following = 0;  // continuation bytes at the end
    while (start > 0 && following < 4 && (static_cast<unsigned char>(message[start - 1]) & 0xc0) == 0x80) {
        --start;
        ++following;
    }
    if (start == 0 || following == 4) return size;
    const unsigned char lead = static_cast<unsigned char>(message[start - 1]);
    const int whole = lead >= 0xf8 ? 0 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 0;
    return whole > following + 1 ? start - 1 : size;
}

}  // namespace

bool debugEnabled() {
    int on = g_debug.load(std::memory_order_relaxed);
    if (on < 0) {
        const char* value = std::getenv(kDebugVariable);
        on = value && *value && std::strcmp(value, "0") != 0 ? 1 : 0;
        g_debug.store(on, std::memory_order_relaxed);
    }
    return on != 0;
}

void setDebugEnabled(bool on) { g_debug.store(on ? 1 : 0, std::memory_order_relaxed); }

void forgetDebugLevel() { g_debug.store(-1, std::memory_order_relaxed); }

void vwrite(Level level, const char* tag, const char* format, va_list args) {
    if (level == Level::Debug && !debugEnabled()) return;
    char line[kMaxTag + kMaxMessage + 2];
    size_t length = 0;
    if (tag) {
        length = std::strlen(tag);
        if (length > kMaxTag) length = kMaxTag;
        std::memcpy(line, tag, length);
    }
    const int n = std::vsnprintf(line + length, kMaxMessage + 1, format ? format : "", args);
    if (n < 0) return;
    if (size_t(n) > size_t(kMaxMessage))
        length += keptLength(line + length, kMaxMessage);
    else
        length += size_t(n);
    if (length == 0 || line[length - 1] != '\n') line[length++] = '\n';
    // One fwrite holds the stream's lock for the whole line: lines from two threads never mix.
    std::FILE* stream = level == Level::Warning || level == Level::Error ? stderr : stdout;
    std::fwrite(line, 1, length, stream);
    std::fflush(stream);
}

#define VY_LOG_FORWARD(level, tag, format)   \
    do {                                     \
        va_list args;                        \
        va_start(args, format);              \
        vwrite(level, tag, format, args);    \
        va_end(args);                        \
    } while (0)

void debug(const char* format, ...) {
    if (!debugEnabled()) return;
    VY_LOG_FORWARD(Level::Debug, nullptr, format);
}

void warning(const char* format, ...) { VY_LOG_FORWARD(Level::Warning, nullptr, format); }

void error(const char* format, ...) { VY_LOG_FORWARD(Level::Error, nullptr, format); }

void info(const char* format, ...) { VY_LOG_FORWARD(Level::Info, nullptr, format); }

bool claimOnce(const std::string& key) {
    // Never destroyed: a warning may still come while the program's statics are going away.
    static std::mutex* mutex = new std::mutex();
    static std::unordered_set<std::string>* said = new std::unordered_set<std::string>();
    std::lock_guard<std::mutex> lock(*mutex);
    return said->insert(key).second;
}

bool warningOnce(const std::string& key, const char* format, ...) {
    if (!claimOnce(key)) return false;
    VY_LOG_FORWARD(Level::Warning, nullptr, format);
    return true;
}

#undef VY_LOG_FORWARD

}  // namespace vy::log
