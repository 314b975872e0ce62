#include "engine/base/GxEngineLog.h"

#include <cstdarg>
#include <cstdio>

namespace g2d {

void engineLog(const char* format, ...) {
    char buffer[16384];
    std::fputs("G2d: ", stdout);
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    std::printf("%s", buffer);
    std::fputs("\n", stdout);
    std::fflush(stdout);
}

void engineLogText(const char* text) { std::puts(text ? text : ""); }

void engineMessageBox(const char* message, const char* detail) {
    if (message) std::printf("%s\n", message);
    if (detail) std::printf("%s\n", detail);
    std::fflush(stdout);
}

}  // namespace g2d
