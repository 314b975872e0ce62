#include "platform/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vy {

namespace {

// The rename is durable only once the folder's entry is on disk too.
void syncFolderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);  // some file systems refuse it for folders; the rename itself has happened
    ::close(fd);
}

}  // namespace

bool writeFileAtomically(const char* path, const void* data, size_t size, bool* opened) {
    if (opened) *opened = false;
    if (!path || !*path) {
        errno = ENOENT;
        return false;
    }
    // mkstemp creates 0600: an existing file keeps its own mode, a new one gets the usual
    // permissions of a user's document.
    mode_t mode = 0644;
    struct stat st;
    if (::stat(path, &st) == 0 && S_ISREG(st.st_mode)) mode = st.st_mode & 07777;
    std::string tmpl = std::string(path) + ".tmpXXXXXX";
    int fd = mkstemp(&tmpl[0]);
    if (fd < 0) return false;
    if (opened) *opened = true;
    const char* p = static_cast<const char*>(data);
    size_t left = size;
    // The first step's failure is the one the caller reports; the clean-up must not replace it.
    int error = 0;
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            break;
        }
        p += n;
        left -= size_t(n);
    }
    if (!error && fchmod(fd, mode) != 0) error = errno;
    if (!error && fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && !error) error = errno;
    if (!error && std::rename(tmpl.c_str(), path) != 0) error = errno;
    if (error) {
        ::unlink(tmpl.c_str());
        errno = error;
        return false;
    }
    syncFolderOf(path);
    return true;
}

int openRegularFile(const char* path, int flags, mode_t mode) {
    if (!path || !*path) {
        errno = ENOENT;
        return -1;
    }
    // Without waiting: opening a named pipe blocks until its other end is opened.
    int fd = ::open(path, (flags & ~O_TRUNC) | O_NONBLOCK | O_CLOEXEC, mode);
    if (fd < 0) return -1;
    struct stat st;
    int error = 0;
    if (fstat(fd, &st) != 0) {
        error = errno;
    } else if (!S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    } else if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        error = errno;
    } else if ((flags & O_TRUNC) && (flags & O_ACCMODE) != O_RDONLY && ftruncate(fd, 0) != 0) {
        error = errno;
    }
    if (error) {
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

FILE* openRegularStream(const char* path, const char* mode) {
    if (!mode || !*mode) {
        errno = EINVAL;
        return nullptr;
    }
    const bool update = std::strchr(mode, '+') != nullptr;
    int flags = 0;
    switch (mode[0]) {
        case 'r': flags = update ? O_RDWR : O_RDONLY; break;
        case 'w': flags = (update ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC; break;
        case 'a': flags = (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND; break;
        default: errno = EINVAL; return nullptr;
    }
    int fd = openRegularFile(path, flags);
    if (fd < 0) return nullptr;
    FILE* f = fdopen(fd, mode);
    if (!f) {
        int error = errno;
        ::close(fd);
        errno = error;
    }
    return f;
}

std::string fileErrorText(int error) { return error == EINVAL ? "not a regular file" : std::strerror(error); }

FileRead readFileBytes(const char* path, std::string* data, size_t limit, int* error) {
    data->clear();
    if (error) *error = 0;
    int fd = openRegularFile(path, O_RDONLY);
    if (fd < 0) {
        int e = errno;
        if (error) *error = e;
        return e == ENOENT ? FileRead::Missing : FileRead::Failed;
    }
    FileRead result = FileRead::Ok;
    char buffer[65536];
    while (data->size() < limit) {
        size_t want = limit - data->size();
        if (want > sizeof buffer) want = sizeof buffer;
        ssize_t n = ::read(fd, buffer, want);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            if (error) *error = errno;
            result = FileRead::Failed;
            break;
        }
        if (n == 0) break;
        data->append(buffer, size_t(n));
    }
    ::close(fd);
    if (result != FileRead::Ok) data->clear();
    return result;
}

}  // namespace vy
