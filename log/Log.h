// The program's one levelled line log, shared by every library from the CPU cores and sound chips
// up to the shell; it depends on nothing but the C library.
//
// - debug: tracing lines (scene and board life cycles, frame rates, file paths, chip and thread
//   events), printed on standard output at the debug level only. The debug level is off unless
//   the environment variable VYRDAN_DEBUG is set to something other than "" or "0".
// - warning and error: what went wrong (a file that cannot be read or written, a set that cannot
//   start, a sound device that cannot be opened), always printed, on standard error.
// - info: a line that the program's own texts put on standard output (the controls layout's
//   messages, the string table's "Key not in map."), always printed.
//
// Every line goes out whole in one write, with exactly one newline at its end whether or not the
// format has one; a message is cut at kMaxMessage bytes, before a UTF-8 character that would not
// fit whole. A line may carry a short tag before the message (the engine's "G2d: "). Safe from any
// thread.
#pragma once

#include <cstdarg>
#include <string>

namespace vy::log {

enum class Level { Debug, Warning, Error, Info };

constexpr const char* kDebugVariable = "VYRDAN_DEBUG";
// The longest message kept, in bytes; a longer one is cut (at a character boundary).
constexpr int kMaxMessage = 16383;

// True at the debug level; the environment is read the first time only.
bool debugEnabled();
// Tests switch the level without the environment; forgetDebugLevel makes the next call read the
// environment again.
void setDebugEnabled(bool on);
void forgetDebugLevel();

// One line at the level (a debug line only at the debug level). The tag may be null.
void vwrite(Level level, const char* tag, const char* format, va_list args);

__attribute__((format(printf, 1, 2))) void debug(const char* format, ...);
__attribute__((format(printf, 1, 2))) void warning(const char* format, ...);
__attribute__((format(printf, 1, 2))) void error(const char* format, ...);
__attribute__((format(printf, 1, 2))) void info(const char* format, ...);

// A warning that would repeat at every start or scene change: written the first time for its key
// (a file name, say) in the life of the process; one set of keys serves the whole program. True
// when it wrote the line.
bool claimOnce(const std::string& key);
__attribute__((format(printf, 2, 3))) bool warningOnce(const std::string& key, const char* format, ...);

}  // namespace vy::log
