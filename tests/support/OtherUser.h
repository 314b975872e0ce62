// Another user of the machine (uid and gid 65534), for the tests that show what such a user can
// do to the player's folders: it holds what it can of them as `flock -n <path> sleep` would.
// Only root can start a process as another user: run as anyone else, a test that needs one fails
// and says so (a skip would prove nothing).
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace vytest {

constexpr uid_t kOtherUser = 65534;

// Empty when this process can start another user's; otherwise the line a failing test prints.
inline std::string cannotActAsOtherUser() {
    if (geteuid() == 0) return {};
    return "acting as another user (uid 65534) takes root: run this test as root, as CI does";
}

// A child process of the other user's that takes an exclusive flock on each path it can open
// (for reading, else for writing: any descriptor holds a flock) and keeps them until the object
// ends.
class OtherUserLocks {
public:
    explicit OtherUserLocks(const std::vector<std::string>& paths) {
        error_ = cannotActAsOtherUser();
        if (!error_.empty()) return;
        int report[2], hold[2];
        error_ = "cannot make a pipe";
        if (pipe2(report, O_CLOEXEC) != 0) return;
        if (pipe2(hold, O_CLOEXEC) != 0) {
            close(report[0]);
            close(report[1]);
            return;
        }
        error_.clear();
        std::vector<const char*> names;
        for (const std::string& p : paths) names.push_back(p.c_str());
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            close(report[0]);
            close(hold[1]);
            const bool other = setgroups(0, nullptr) == 0 && setresgid(kOtherUser, kOtherUser, kOtherUser) == 0 &&
                               setresuid(kOtherUser, kOtherUser, kOtherUser) == 0;
            char byte = other ? 'u' : 'x';
            if (write(report[1], &byte, 1) != 1 || !other) _exit(1);
            for (const char* name : names) {
                int fd = open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY);
                if (fd < 0) fd = open(name, O_WRONLY | O_NONBLOCK | O_NOCTTY);
                byte = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 ? '1' : '0';
                if (write(report[1], &byte, 1) != 1) _exit(1);
            }
            // Held until the parent closes its end.
            while (read(hold[0], &byte, 1) > 0) {
            }
            _exit(0);
        }
        close(report[1]);
        close(hold[0]);
        hold_ = hold[1];
        char byte = 0;
        if (pid_ < 0 || read(report[0], &byte, 1) != 1 || byte != 'u') {
            error_ = "cannot start a process as uid 65534";
        } else {
            for (size_t i = 0; i < paths.size() && read(report[0], &byte, 1) == 1; ++i) held_.push_back(byte == '1');
            if (held_.size() != paths.size()) error_ = "the other user's process ended early";
        }
        close(report[0]);
    }
    ~OtherUserLocks() {
        if (hold_ >= 0) close(hold_);
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
    }
    OtherUserLocks(const OtherUserLocks&) = delete;
    OtherUserLocks& operator=(const OtherUserLocks&) = delete;

    // Empty once the other user holds what it could.
    const std::string& error() const { return error_; }
    // By path: whether the other user holds it.
    const std::vector<bool>& held() const { return held_; }

private:
    pid_t pid_ = -1;
    int hold_ = -1;
    std::string error_;
    std::vector<bool> held_;
};

}  // namespace vytest
