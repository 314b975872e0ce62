/*
 * Thin wrappers that send the engine's messages to the shared log module under one fixed tag, at
 * warning or debug level, plus two direct writes to standard output for raw text and alerts.
 */
#include "engine/base/GxEngineLog.h"

#include <cstdarg>
#include <cstdio>

#include "log/Log.h"

namespace g2d {

namespace {

constexpr const char* kTag = "G2d: ";

}  // namespace

void engineLog(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vy::log::vwrite(vy::log::Level::Warning, kTag, format, args);
    va_end(args);
}

void engineDebugLog(const char* format, ...) {
    // Checked before the argument list is opened, so with the debug level off vwrite is never
    // called at all.
    if (!vy::log::debugEnabled()) return;
    va_list args;
    va_start(args, format);
    vy::log::vwrite(vy::log::Level::Debug, kTag, format, args);
    va_end(args);
}

bool engineLogOnce(const std::string& name, const char* format, ...) {
    // claimOnce decides per name: for a name already claimed nothing is written and false comes
    // back.
    if (!vy::log::claimOnce(name)) return false;
    va_list args;
    va_start(args, format);
    vy::log::vwrite(vy::log::Level::Warning, kTag, format, args);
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
