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

}  // namespace g2d
