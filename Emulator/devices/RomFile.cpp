/*
 * Opens the path as a regular file, reads up to the requested size in a retrying loop, and maps
 * each errno or short count to a phrase the caller appends after the file name.
 */
#include "Emulator/devices/RomFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/AtomicFile.h"

const char* const kRomFileMissing = "is missing";

namespace {

std::string unreadable(int error) { return "cannot be read (" + vy::fileErrorText(error) + ")"; }

}  // namespace

std::string readRomFile(const char* path, void* out, size_t size, size_t* got) {
    // Cleared first, so a failure before the count is stored leaves 0.
    if (got) *got = 0;
    if (!path || !*path) return kRomFileMissing;
    int fd = vy::openRegularFile(path, O_RDONLY);
    if (fd < 0) {
        if (errno == ENOENT) return kRomFileMissing;
        if (errno == EISDIR) return "is a folder";
        return unreadable(errno);
    }
    char* p = static_cast<char*>(out);
    size_t done = 0;
    int error = 0;
    while (done < size) {
        ssize_t n = ::read(fd, p + done, size - done);
        // A read interrupted by a signal is retried; end of file (0) or any other error ends the
        // loop.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = errno;
        if (n <= 0) break;
        done += size_t(n);
    }
    ::close(fd);
    if (error) return unreadable(error);
    if (got) *got = done;
    // Only a short count is left to report here, and the partial bytes already sit in out.
    if (done < size) {
        char text[96];
        std::snprintf(text, sizeof text, "is %zu bytes, expected %zu", done, size);
        return text;
    }
    return std::string();
}
