// The lock that keeps two copies of the program off the same folders: an exclusive flock on each
// folder the program writes, held for the life of the process. The kernel lets go of it when its
// holder dies, and of two copies started together exactly one gets it. Any descriptor can hold a
// flock, so the lock is only ever taken on what no other user can open: another user's hold
// would keep the player's program from starting. A folder no other user can read is locked
// itself, through a descriptor opened for reading: that needs no file in it and no right to write
// there, so nothing that lies in the folder (a lock file made a folder, a read-only file, a link
// to a device every user shares) and no read-only folder or mount keeps a copy from being refused.
// Otherwise (a folder others can read, or one that cannot be locked itself: NFS emulates flock
// with a byte-range lock, which for an exclusive lock needs a descriptor open for writing), the
// regular file kInstanceLockFileName in it is locked, opened for writing and made for the player
// alone. A folder or lock file of another user is never taken: its owner could always hold it.
#pragma once

#include <string>
#include <vector>

namespace vy {

constexpr const char* kInstanceLockFileName = "vyrdan-annals.lock";

class InstanceLock {
public:
    enum class Result {
        Held,          // every folder that could be locked is, by this process
        HeldElsewhere  // another process holds one of them: none is kept
    };

    InstanceLock() = default;
    ~InstanceLock() { release(); }
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Locks each folder; one folder named twice, or through a link, is locked once, and guarded
    // under each of its names only when that lock was taken. A missing folder has nothing to
    // guard and is passed over. A folder that cannot be locked in either way, or that belongs to
    // another user, is left unguarded, named once in *unguarded (when given) with the reason:
    // "<folder>: <why>".
    Result take(const std::vector<std::string>& folders, std::vector<std::string>* unguarded = nullptr);
    // Whether this process holds the lock of that folder (named as it was given to take).
    bool guards(const std::string& folder) const;
    void release();

private:
    struct Held {
        std::string folder;
        int fd;  // -1: the folder is the same as one before it
    };
    std::vector<Held> held_;
};

}  // namespace vy
