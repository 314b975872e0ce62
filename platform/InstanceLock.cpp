#include "platform/InstanceLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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
    return std::strerror(error);
}

// Whether a user other than its owner (and root) can open it: any descriptor holds a flock. A
// folder opens for reading only.
bool othersCanOpen(const struct stat& st) {
    const mode_t open = S_ISDIR(st.st_mode) ? S_IRGRP | S_IROTH : S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;
    return (st.st_mode & open) != 0;
}

}  // namespace

InstanceLock::Result InstanceLock::take(const std::vector<std::string>& folders, std::vector<std::string>* unguarded) {
    release();
    struct Identity {
        dev_t dev;
        ino_t ino;
        bool locked;  // by this call: a folder it could not lock is no more held by another name
    };
    std::vector<Identity> seen;
    const uid_t self = geteuid();
    for (const std::string& folder : folders) {
        // The folder, reached without the right to read it: the lock file of a folder the player
        // cannot read is still taken, and in this very folder even if the path changes meanwhile.
        const int at = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        // Nothing can be written where there is no folder.
        if (at < 0) continue;
        struct stat st;
        if (fstat(at, &st) != 0) {
            close(at);
            continue;
        }
        const Identity* again = nullptr;
        for (const Identity& id : seen)
            if (id.dev == st.st_dev && id.ino == st.st_ino) again = &id;
        // A second lock of the same folder would be refused by the first; the first naming said
        // why when it was left unguarded.
        if (again) {
            close(at);
            if (again->locked) held_.push_back({folder, -1});
            continue;
        }
        seen.push_back({st.st_dev, st.st_ino, false});
        // Its owner can let anyone hold its lock, or hold it, whatever its mode now: a folder
        // another user made first would keep the player out.
        if (st.st_uid != self) {
            close(at);
            if (unguarded) unguarded->push_back(folder + ": the folder belongs to another user");
            continue;
        }

        // Takes the lock through fd, which it keeps when the lock is taken and closes otherwise.
        auto hold = [&](int fd, std::string* why) {
            const Take got = lockDescriptor(fd);
            if (got == Take::Failed) *why = reason(errno);
            if (got == Take::Locked)
                held_.push_back({folder, fd});
            else
                close(fd);
            return got;
        };

        // The folder itself needs no file in it and no right to write there, but only a folder
        // no other user can read is one no other user can open (and lock) too. Folders made
        // before they were made for the player alone keep their mode, and take the lock file.
        std::string folderWhy = "other users can open it";
        Take byFolder = Take::Failed;
        if (!othersCanOpen(st)) {
            const int fd = openat(at, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd < 0) folderWhy = reason(errno);
            byFolder = fd >= 0 ? hold(fd, &folderWhy) : Take::Failed;
        }
        if (byFolder == Take::Busy) {
            close(at);
            release();
            return Result::HeldElsewhere;
        }
        // Where a folder cannot be locked itself (NFS emulates flock with a byte-range lock, which
        // for an exclusive lock needs a descriptor open for writing), its lock file, opened for
        // writing, is. Not through a link (one to /dev/null would be a lock every user of the
        // machine shares), a regular file of the player's that no other user can open.
        std::string fileWhy;
        Take byFile = Take::Failed;
        if (byFolder != Take::Locked) {
            const int fd =
                openat(at, kInstanceLockFileName, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
            struct stat file;
            if (fd < 0)
                fileWhy = reason(errno);
            else if (fstat(fd, &file) != 0)
                fileWhy = reason(errno);
            else if (!S_ISREG(file.st_mode))
                fileWhy = "not a regular file";
            else if (file.st_uid != self)
                fileWhy = "it belongs to another user";
            else if (othersCanOpen(file))
                fileWhy = "other users can open it";
            if (fd >= 0 && fileWhy.empty())
                byFile = hold(fd, &fileWhy);
            else if (fd >= 0)
                close(fd);
        }
        close(at);
        if (byFolder == Take::Locked || byFile == Take::Locked) {
            seen.back().locked = true;
            continue;
        }
        if (byFile == Take::Busy) {
            release();
            return Result::HeldElsewhere;
        }
        if (unguarded)
            unguarded->push_back(folder + ": the folder cannot be locked (" + folderWhy + "), nor its " +
                                 kInstanceLockFileName + " (" + fileWhy + ")");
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
