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

FileRead readFileBytes(const char* path, std::string* data, size_t limit, int* error) {
    data->clear();
    if (error) *error = 0;
    int fd = (path && *path) ? ::open(path, O_RDONLY | O_CLOEXEC) : -1;
    if (fd < 0) {
        int e = (path && *path) ? errno : ENOENT;
        if (error) *error = e;
        return e == ENOENT ? FileRead::Missing : FileRead::Failed;
    }
    FileRead result = FileRead::Ok;
    struct stat st;
    if (fstat(fd, &st) != 0) {
        if (error) *error = errno;
        result = FileRead::Failed;
    } else if (!S_ISREG(st.st_mode)) {
        if (error) *error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        result = FileRead::Failed;
    } else {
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
    }
    ::close(fd);
    if (result != FileRead::Ok) data->clear();
    return result;
}

}  // namespace vy
