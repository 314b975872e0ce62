#include "platform/InstanceLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Folders.h"

namespace vy {

namespace {

enum class Take { Locked, Busy, Failed };

// An exclusive flock without waiting; Failed leaves the reason in errno.
Take lockDescriptor(int fd) {
    int result;
    do {
        result = flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result == 0) return Take::Locked;
    return errno == EWOULDBLOCK ? Take::Busy : Take::Failed;
}

std::string reason(int error) {
    if (error == ELOOP) return "a symbolic link";
    if (error == EINVAL) return "not a regular file";
    return std::strerror(error);
}

}  // namespace

InstanceLock::Result InstanceLock::take(const std::vector<std::string>& folders, std::vector<std::string>* unguarded) {
    release();
    struct Identity {
        dev_t dev;
        ino_t ino;
    };
    std::vector<Identity> seen;
    for (const std::string& folder : folders) {
        struct stat st;
        // Nothing can be written where there is no folder.
        if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
        bool again = false;
        for (const Identity& id : seen) again = again || (id.dev == st.st_dev && id.ino == st.st_ino);
        // A second lock of the same folder would be refused by the first.
        if (again) {
            held_.push_back({folder, -1});
            continue;
        }
        seen.push_back({st.st_dev, st.st_ino});

        // Takes the lock through fd, which it keeps when the lock is taken and closes otherwise.
        auto hold = [&](int fd, int* error) {
            const Take got = lockDescriptor(fd);
            *error = errno;
            if (got == Take::Locked)
                held_.push_back({folder, fd});
            else
                close(fd);
            return got;
        };

        int folderError = 0;
        int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) folderError = errno;
        const Take byFolder = fd >= 0 ? hold(fd, &folderError) : Take::Failed;
        if (byFolder == Take::Locked) continue;
        if (byFolder == Take::Busy) {
            release();
            return Result::HeldElsewhere;
        }

        // Not through a link (one to /dev/null would be a lock every user of the machine shares),
        // and a regular file only.
        const std::string path = joinPath(folder, kInstanceLockFileName);
        int fileError = 0;
        fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
        if (fd < 0) fileError = errno;
        struct stat file;
        if (fd >= 0 && (fstat(fd, &file) != 0 || !S_ISREG(file.st_mode))) {
            close(fd);
            fd = -1;
            fileError = EINVAL;
        }
        const Take byFile = fd >= 0 ? hold(fd, &fileError) : Take::Failed;
        if (byFile == Take::Locked) continue;
        if (byFile == Take::Busy) {
            release();
            return Result::HeldElsewhere;
        }
        if (unguarded)
            unguarded->push_back(folder + ": the folder cannot be locked (" + reason(folderError) + "), nor its " +
                                 kInstanceLockFileName + " (" + reason(fileError) + ")");
    }
    return Result::Held;
}

bool InstanceLock::guards(const std::string& folder) const {
    for (const Held& h : held_)
        if (h.folder == folder) return true;
    return false;
}

void InstanceLock::release() {
    for (const Held& h : held_)
        if (h.fd >= 0) close(h.fd);
    held_.clear();
}

}  // namespace vy
