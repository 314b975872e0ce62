#include "platform/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "log/Log.h"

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

// The file a write lands in: a symbolic link (settings kept with a user's other dotfiles) is
// followed to its target, which is replaced in its own folder, so the link stays a link. False
// (errno ELOOP) for a loop of links.
bool writeTarget(const std::string& path, std::string* target) {
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            *target = current;
            return true;
        }
        char buffer[4096];
        ssize_t n = ::readlink(current.c_str(), buffer, sizeof buffer);
        if (n <= 0 || size_t(n) >= sizeof buffer) {
            if (n >= 0) errno = ENAMETOOLONG;
            return false;
        }
        std::string link(buffer, size_t(n));
        size_t slash = current.find_last_of('/');
        if (link[0] != '/' && slash != std::string::npos) link = current.substr(0, slash + 1) + link;
        current = link;
    }
    errno = ELOOP;
    return false;
}

}  // namespace

bool writeFileAtomically(const char* path, const void* data, size_t size, bool* opened) {
    if (opened) *opened = false;
    if (!path || !*path) {
        errno = ENOENT;
        return false;
    }
    std::string target;
    if (!writeTarget(path, &target)) return false;
    // mkstemp creates 0600: an existing file keeps its own mode, a new one gets the usual
    // permissions of a user's document.
    mode_t mode = 0644;
    struct stat st;
    if (::lstat(target.c_str(), &st) == 0) {
        // A link to a null device (to keep nothing) or a named pipe: the rename would put a
        // regular file in the device's place, the system's own one when run as root. A folder
        // is left to the rename, which cannot replace it and fails.
        if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
            const std::string key = "not regular " + target;
            if (target == path)
                log::warningOnce(key, "Not writing %s: it is not a regular file; it is left as it is\n", path);
            else
                log::warningOnce(key,
                                 "Not writing %s: it leads to %s, which is not a regular file; both are left as they "
                                 "are\n",
                                 path, target.c_str());
            errno = EINVAL;
            return false;
        }
        if (S_ISREG(st.st_mode)) mode = st.st_mode & 07777;
    }
    std::string tmpl = target + ".tmpXXXXXX";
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
    if (!error && std::rename(tmpl.c_str(), target.c_str()) != 0) error = errno;
    if (error) {
        ::unlink(tmpl.c_str());
        errno = error;
        return false;
    }
    syncFolderOf(target);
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

std::vector<std::string> removeStaleTemporaryFiles(const std::string& folder,
                                                   const std::function<bool(const std::string& name)>& own) {
    std::vector<std::string> removed;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return removed;
    static const char kMark[] = ".tmp";
    const size_t mark = sizeof kMark - 1, suffix = 6;
    while (const struct dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() <= mark + suffix) continue;
        const size_t at = name.size() - mark - suffix;
        if (name.compare(at, mark, kMark) != 0) continue;
        // Only a file of the program's own: "notes.txt.tmpZZZZZZ" is a user's.
        if (!own(name.substr(0, at))) continue;
        bool letters = true;
        for (size_t i = at + mark; i < name.size(); ++i) {
            const char c = name[i];
            if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) letters = false;
        }
        if (!letters) continue;
        const std::string path = folder + "/" + name;
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (::unlink(path.c_str()) == 0) removed.push_back(name);
    }
    ::closedir(dir);
    return removed;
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
