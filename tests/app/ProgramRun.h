// A program started by a window test in its own process group, its standard input a pipe the test
// writes commands to, its output in a file the test reads while it runs. Killed with the test
// when still running.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TestSupport.h"

namespace vytest {

class ProgramRun {
public:
    // command: a shell command line; its output goes to outFile.
    ProgramRun(const std::string& command, const std::string& outFile) : out_(outFile) {
        int in[2];
        if (pipe2(in, O_CLOEXEC) != 0) return;
        const std::string cmd = command + " > '" + out_ + "' 2>&1";
        pid_ = fork();
        if (pid_ == 0) {
            setpgid(0, 0);
            // A test that is itself killed takes the program with it.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            dup2(in[0], 0);
            execl("/bin/sh", "sh", "-c", cmd.c_str(), (char*)nullptr);
            _exit(127);
        }
        close(in[0]);
        input_ = in[1];
    }
    ~ProgramRun() {
        if (input_ >= 0) close(input_);
        if (pid_ > 0 && !ended_) {
            kill(-pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    bool started() const { return pid_ > 0; }
    // One command line to the program.
    void send(const std::string& line) {
        const std::string text = line + "\n";
        if (input_ >= 0 && write(input_, text.data(), text.size()) < 0) {}
    }
    // Polls until the condition holds (true) or the program has ended (false). No limit of its
    // own: a busy machine only makes the wait longer, and ctest's timeout ends a hung run.
    template <typename Condition>
    bool waitFor(Condition condition) {
        for (;;) {
            if (condition()) return true;
            if (ended()) return condition();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    // Until the output holds the text at least n times.
    bool waitForOutput(const std::string& text, int n = 1) {
        return waitFor([&] { return count(output(), text) >= n; });
    }
    // The exit status once the program has ended by itself, -1 after a signal.
    int wait() {
        waitFor([] { return false; });
        return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
    }
    // A signal to the program's process group, as a session ending sends it.
    void signal(int number) {
        if (pid_ > 0 && !ended()) kill(-pid_, number);
    }
    // Ends a program that no longer moves (its process group killed); its status reads -1.
    void stop() {
        if (pid_ <= 0 || ended()) return;
        kill(-pid_, SIGKILL);
        waitpid(pid_, &status_, 0);
        ended_ = true;
    }
    std::string output() const {
        std::vector<uint8_t> bytes = readFile(out_);
        return std::string(bytes.begin(), bytes.end());
    }
    static int count(const std::string& text, const std::string& what) {
        int n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }

private:
    bool ended() {
        if (!ended_ && waitpid(pid_, &status_, WNOHANG) == pid_) ended_ = true;
        return ended_;
    }
    std::string out_;
    int input_ = -1;
    pid_t pid_ = -1;
    bool ended_ = false;
    int status_ = 0;
};

// Starts a shell command line (its output already sent to outFile) in its own process group and
// waits until the output holds the text; -1 when the command ended first. Unlike a ProgramRun the
// caller owns the process: it signals the group and waits for it itself. The wait has no limit of
// its own: ctest's timeout ends a program that never gets there.
inline pid_t startUntilOutput(const std::string& command, const std::string& outFile, const std::string& text) {
    const pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        execl("/bin/sh", "sh", "-c", command.c_str(), (char*)nullptr);
        _exit(127);
    }
    for (;;) {
        std::vector<uint8_t> bytes = readFile(outFile);
        if (std::string(bytes.begin(), bytes.end()).find(text) != std::string::npos) return pid;
        if (waitpid(pid, nullptr, WNOHANG) == pid) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace vytest
