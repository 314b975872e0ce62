// The engine's and the game's names for the program's one levelled log (log/Log.h): tracing lines
// at the debug level on standard output, warnings always, on standard error.
#pragma once

#include <cstdarg>
#include <string>

#include "log/Log.h"

namespace g2d {

constexpr const char* kDebugLogVariable = vy::log::kDebugVariable;

inline bool debugLogEnabled() { return vy::log::debugEnabled(); }

// Tests switch the level without the environment.
inline void setDebugLogEnabled(bool on) { vy::log::setDebugEnabled(on); }

// A tracing line: printed at the debug level only.
__attribute__((format(printf, 1, 2))) inline void debugLog(const char* format, ...) {
    if (!vy::log::debugEnabled()) return;
    va_list args;
    va_start(args, format);
    vy::log::vwrite(vy::log::Level::Debug, nullptr, format, args);
    va_end(args);
}

// A warning that would repeat at every start or scene change: printed the first time for its key
// (a file name, say) in the life of the process. True when it printed.
__attribute__((format(printf, 2, 3))) inline bool warnOnce(const std::string& key, const char* format, ...) {
    if (!vy::log::claimOnce(key)) return false;
    va_list args;
    va_start(args, format);
    vy::log::vwrite(vy::log::Level::Warning, nullptr, format, args);
    va_end(args);
    return true;
}

}  // namespace g2d
