#include "engine/base/GxEngineLog.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <unordered_set>

#include "engine/base/GxLog.h"

namespace g2d {

namespace {

void writeLine(const char* format, va_list args) {
    char buffer[16384];
    std::vsnprintf(buffer, sizeof buffer, format, args);
    std::printf("G2d: %s\n", buffer);
    std::fflush(stdout);
}

}  // namespace

void engineLog(const char* format, ...) {
    va_list args;
    va_start(args, format);
    writeLine(format, args);
    va_end(args);
}

void engineDebugLog(const char* format, ...) {
    if (!debugLogEnabled()) return;
    va_list args;
    va_start(args, format);
    writeLine(format, args);
    va_end(args);
}

bool engineLogOnce(const std::string& name, const char* format, ...) {
    // Never destroyed: a load may still fail while the program's statics are going away.
    static std::mutex* mutex = new std::mutex();
    static std::unordered_set<std::string>* said = new std::unordered_set<std::string>();
    {
        std::lock_guard<std::mutex> lock(*mutex);
        if (!said->insert(name).second) return false;
    }
    va_list args;
    va_start(args, format);
    writeLine(format, args);
    va_end(args);
    return true;
}

void engineLogText(const char* text) { std::puts(text ? text : ""); }

void engineMessageBox(const char* message, const char* detail) {
    if (message) std::printf("%s\n", message);
    if (detail) std::printf("%s\n", detail);
    std::fflush(stdout);
}

}  // namespace g2d
