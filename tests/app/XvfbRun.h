// A virtual X server of the test's own for the window tests, started once per test and ended with
// it. The server picks a free display number itself (-displayfd), so tests run side by side never
// share or guess one, and it runs with -noreset: SDL opens a probe connection and closes it, and a
// server that resets once its last client has gone refuses the next connection while it resets.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/app/RequiredTool.h"

namespace vytest {

class XvfbServer {
public:
    // Starts the server with one screen ("<width>x<height>x<depth>") and waits until it takes clients;
    // a named extension (e.g. "RANDR") is left out of the server. Without the server installed it
    // is not running and its error names the package.
    explicit XvfbServer(const std::string& screen, const std::string& disabledExtension = std::string()) {
        error_ = missingTool("Xvfb", "xvfb");
        if (!error_.empty()) return;
        char log[] = "/tmp/vy-xvfb-XXXXXX";
        const int logFd = mkstemp(log);
        if (logFd >= 0) logPath_ = log;
        int ready[2];
        if (pipe2(ready, O_CLOEXEC) != 0) {
            error_ = "pipe failed";
            if (logFd >= 0) close(logFd);
            return;
        }
        const std::string fd = std::to_string(ready[1]);
        pid_ = fork();
        if (pid_ == 0) {
            // The write end stays open across exec: the server writes its display number there
            // once it accepts connections.
            fcntl(ready[1], F_SETFD, 0);
            if (logFd >= 0) {
                dup2(logFd, 1);
                dup2(logFd, 2);
            }
            if (!disabledExtension.empty())
                execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-nolisten", "tcp", "-extension",
                       disabledExtension.c_str(), "-screen", "0", screen.c_str(), (char*)nullptr);
            else
                execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-nolisten", "tcp", "-screen", "0",
                       screen.c_str(), (char*)nullptr);
            _exit(127);
        }
        close(ready[1]);
        if (logFd >= 0) close(logFd);
        if (pid_ < 0) {
            error_ = "fork failed";
            close(ready[0]);
            return;
        }
        // No time limit of its own: a busy machine only makes the wait longer, and a server that
        // fails closes the pipe as it ends.
        std::string number;
        char c = 0;
        for (;;) {
            const ssize_t n = read(ready[0], &c, 1);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0 || c == '\n') break;
            number += c;
        }
        close(ready[0]);
        if (!number.empty() && c == '\n') {
            display_ = std::atoi(number.c_str());
            return;
        }
        error_ = "Xvfb did not start: " + readLog();
        stop();
    }
    ~XvfbServer() {
        stop();
        if (!logPath_.empty()) std::remove(logPath_.c_str());
    }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool running() const { return display_ >= 0; }
    // The reason the server is not running.
    const std::string& error() const { return error_; }
    // "DISPLAY=:<n> ", to put before a shell command.
    std::string env() const { return "DISPLAY=" + name() + " "; }
    // ":<n>"
    std::string name() const { return ":" + std::to_string(display_); }

private:
    void stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        // A server that ignores the request is killed; its display number is free again after.
        bool ended = false;
        for (int i = 0; i < 500 && !ended; ++i) {
            ended = waitpid(pid_, nullptr, WNOHANG) == pid_;
            if (!ended) usleep(20000);
        }
        if (!ended) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
        display_ = -1;
    }
    std::string readLog() const {
        std::string text;
        if (FILE* f = std::fopen(logPath_.c_str(), "r")) {
            char buffer[512];
            size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
            std::fclose(f);
        }
        return text;
    }

    pid_t pid_ = -1;
    int display_ = -1;
    std::string error_;
    std::string logPath_;
};

}  // namespace vytest
