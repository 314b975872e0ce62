// Counting the opens of one file, for the checks that a loader opens a file once.
#pragma once

#include <string>

// The C library's own open entry points that its headers do not declare (its checked forms and the
// names it calls internally), which the counter defines too.
extern "C" {
int __open(const char* path, int flags, ...);
int __open64(const char* path, int flags, ...);
int __open_2(const char* path, int flags);
int __open64_2(const char* path, int flags);
int __openat_2(int dir, const char* path, int flags);
int __openat64_2(int dir, const char* path, int flags);
}

namespace vytest {

// Counts the opens of one file, under any of its names (links, relative names), from construction
// on: every open this process makes through the C library (the open, openat, creat, fopen and
// freopen families), by the code under test or by a library it calls, on any thread, and each one
// on its own, also while an earlier open of the file is still open. An O_PATH descriptor is no
// open of the contents and is not counted; opens by other processes are not seen.
// A loader that checks a file by name and then has a library open the name again opens it twice,
// and a named pipe put in the file's place between the two would hold the second open for ever.
// Link vy_opencounter: it defines the C library's open entry points in the test program.
class OpenCounter {
public:
    explicit OpenCounter(const std::string& path);
    ~OpenCounter();
    OpenCounter(const OpenCounter&) = delete;
    OpenCounter& operator=(const OpenCounter&) = delete;
    // -1 when the file could not be found at construction (or too many counters run at once).
    int opens() const;

private:
    int slot_ = -1;
};

}  // namespace vytest
