/*
 * Reports a failed assertion by printing the condition with the file's base name and line, then
 * exits the process. Both logging entry points discard whatever they are given.
 */
#include "Emulator/RBN/lib/RBNLib/types.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

void rbnAssertFailed(const char* condition, const char* file, int line) {
    const char* base = std::strrchr(file, '/');
    base = base ? base + 1 : file;
    std::printf("Assertion: %s @ %s:%d\n", condition, base, line);
    std::fflush(stdout);
    std::exit(-1);
}

void rbnLog(const char* fmt, ...) {
    (void)fmt;
}

void rbnLibraryLogv(const char* fmt, va_list args) {
    (void)fmt;
    (void)args;
}
