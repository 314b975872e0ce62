// A password database of the test's own, for a child process: the homes it gives are the test's
// folders, never a real home, and a user can have no entry or an empty home.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace vytest {

// The uid a child runs as under the test's password file: as root one that no real user has
// (its folders are made for it), as anyone else the user itself (no other uid is open to it).
inline uid_t passwordFileUser() { return geteuid() == 0 ? 48213 : geteuid(); }

namespace detail {
inline bool writeProcFile(const char* path, const std::string& text) {
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool done = write(fd, text.data(), text.size()) == ssize_t(text.size());
    close(fd);
    return done;
}
}  // namespace detail

// In a forked child only: this process gets a mount namespace of its own in which /etc/passwd is
// the given file, then runs as passwordFileUser(). Root enters the mount namespace and changes
// user; anyone else first enters a user namespace of its own, in which it stays itself. Empty
// when done, else why not.
inline std::string enterWithPasswordFile(const std::string& passwd) {
    const uid_t uid = geteuid();
    const gid_t gid = getegid();
    const auto failed = [](const char* step) { return std::string(step) + ": " + std::strerror(errno); };
    if (uid == 0) {
        if (unshare(CLONE_NEWNS) != 0) return failed("a mount namespace");
    } else {
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return failed("a user and mount namespace");
        if (!detail::writeProcFile("/proc/self/setgroups", "deny") ||
            !detail::writeProcFile("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
            !detail::writeProcFile("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1"))
            return failed("the user namespace's maps");
    }
    if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return failed("private mounts");
    if (mount(passwd.c_str(), "/etc/passwd", nullptr, MS_BIND, nullptr) != 0) return failed("binding /etc/passwd");
    if (uid == 0) {
        const uid_t user = passwordFileUser();
        if (setgroups(0, nullptr) != 0 || setresgid(user, user, user) != 0 || setresuid(user, user, user) != 0)
            return failed("changing user");
    }
    return {};
}

}  // namespace vytest
