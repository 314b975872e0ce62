/*
 * Gives tests their data paths, whole-file and gzip JSON Lines reading, self-removing temporary
 * folders, capture of stdout and stderr, and a way to rerun one test of this binary in a child
 * process. OutputCapture redirects the stream's file descriptor into a temporary file until take()
 * or destruction restores it and returns the text.
 */
#include "tests/support/TestSupport.h"

#include <zlib.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

#include "Emulator/common/GuestLog.h"

namespace vytest {

std::string testDataDir() {
    // The environment variable takes precedence over the path built in at compile time.
    if (const char* env = std::getenv("VY_TESTDATA_DIR")) return env;
    return VY_TESTDATA_DIR;
}

std::string missingTestData(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) return {};
    return "independent test data missing: " + path +
           " (put the shared testdata folder beside the checkout or set VY_TESTDATA_DIR)";
}

std::string sourceDir() { return VY_SOURCE_DIR; }

bool forEachJsonLine(const std::string& gzPath, const std::function<bool(const nlohmann::json&)>& fn) {
    gzFile f = gzopen(gzPath.c_str(), "rb");
    if (!f) return false;
    std::string line;
    char buf[1 << 16];
    bool ok = true;
    for (;;) {
        int n = gzread(f, buf, sizeof buf);
        // A gzread error ends the walk with false and drops any unfinished line.
        if (n < 0) { ok = false; break; }
        if (n == 0) break;
        // Lines are assembled byte by byte, so a line may span several reads; empty lines are
        // skipped.
        for (int i = 0; i < n; ++i) {
            if (buf[i] != '\n') { line.push_back(buf[i]); continue; }
            // A walk that fn stops early still reports true, like a complete read.
            if (!line.empty() && !fn(nlohmann::json::parse(line))) { gzclose(f); return true; }
            line.clear();
        }
    }
    // A last line without a trailing newline is still handed to fn, whose answer no longer
    // matters.
    if (ok && !line.empty()) fn(nlohmann::json::parse(line));
    gzclose(f);
    return ok;
}

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

bool writeFile(const std::string& path, const void* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    return bool(out);
}

TempDir::TempDir() {
    std::string base = std::filesystem::temp_directory_path().string() + "/vytest.XXXXXX";
    std::vector<char> tmpl(base.begin(), base.end());
    tmpl.push_back('\0');
    // mkdtemp fills in the XXXXXX in place, so it needs a writable NUL-terminated copy; failing to
    // make the folder aborts the test program.
    if (!mkdtemp(tmpl.data())) std::abort();
    path_ = tmpl.data();
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

// A capture sees the guest-triggered lines of a fresh run: earlier tests of the same process do
// not use up the lines that print in full.
OutputCapture::OutputCapture(int fd, int fd2) : fd_(fd), fd2_(fd2) {
    guest_log_reset();
    // Flushing before redirecting keeps text buffered earlier out of the capture.
    std::fflush(stdout);
    std::fflush(stderr);
    char tmpl[] = "/tmp/vycapture.XXXXXX";
    int file = mkstemp(tmpl);
    if (file < 0) std::abort();
    path_ = tmpl;
    // The original descriptor is kept so take() can restore it; after dup2 the temporary file's
    // own descriptor is no longer needed.
    savedFd_ = dup(fd_);
    dup2(file, fd_);
    if (fd2_ >= 0) {
        savedFd2_ = dup(fd2_);
        dup2(file, fd2_);
    }
    close(file);
}

StdoutCapture::StdoutCapture() : OutputCapture(STDOUT_FILENO) {}

StderrCapture::StderrCapture() : OutputCapture(STDERR_FILENO) {}

AllOutputCapture::AllOutputCapture() : OutputCapture(STDOUT_FILENO, STDERR_FILENO) {}

std::string OutputCapture::take() {
    // Later calls, such as the destructor's after an explicit take(), return an empty string.
    if (done_) return {};
    // Output still buffered from the capture period must reach the file before the descriptors are
    // put back.
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(savedFd_, fd_);
    close(savedFd_);
    if (fd2_ >= 0) {
        dup2(savedFd2_, fd2_);
        close(savedFd2_);
    }
    done_ = true;
    std::ifstream in(path_, std::ios::binary);
    std::string s((std::istreambuf_iterator<char>(in)), {});
    std::remove(path_.c_str());
    return s;
}

OutputCapture::~OutputCapture() { take(); }

int runOwnTestInChild(const std::string& fullName) {
    // Flushing before fork keeps buffered stdout from being written twice, once by each process.
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        char self[4096];
        const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        // Exit codes 3 and 4 mean the child could not find or could not start this program's own
        // executable.
        if (n <= 0) _exit(3);
        self[n] = 0;
        const std::string filter = "--gtest_filter=" + fullName;
        execl(self, self, "--gtest_also_run_disabled_tests", filter.c_str(), (char*)nullptr);
        _exit(4);
    }
    if (pid < 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace vytest
