// The engine's line log: "G2d: " and the formatted message (cut at 16 KB), a line of the program's
// one log (log/Log.h). Its lines are warnings, on standard error; the debug forms print at the
// debug level only, on standard output.
#pragma once

#include <string>

namespace g2d {

void engineLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// engineLog at the debug level: the game's tracing lines.
void engineDebugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// engineLog, but only the first time for a name (a file name, say) in the life of the process:
// a load that fails again each time a scene is rebuilt says so once. True when it wrote the line.
// Safe from any thread.
bool engineLogOnce(const std::string& name, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Writes the text and a newline, like the platform's put-line call.
void engineLogText(const char* text);
// The engine's alert: on this platform its message and its detail, each on a line of its own on
// standard output; an absent text is left out. Returns at once.
void engineMessageBox(const char* message, const char* detail);

}  // namespace g2d
