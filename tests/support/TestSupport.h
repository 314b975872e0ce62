// Helpers shared by the unit tests.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Only the declaration: the full JSON header costs every test file seconds to compile; the few that
// read JSON include it themselves.
#include <nlohmann/json_fwd.hpp>

// Its own library (vy_opencounter): only the programs that count opens take its entry points.
#include "tests/support/OpenCounter.h"

// Skips the running test, with one line naming what is missing, when the independent test data
// at the path (below testDataDir()) is not there.
#define VY_SKIP_WITHOUT_TESTDATA(path)                                          \
    do {                                                                        \
        const std::string vyMissingData = ::vytest::missingTestData(path);      \
        if (!vyMissingData.empty()) GTEST_SKIP() << vyMissingData;              \
    } while (0)

namespace vytest {

// Folder of the independent CPU test data (read at run time, never copied into the repo).
std::string testDataDir();

// The line a test that needs the independent data prints when it skips because the file or
// folder (a path below testDataDir()) is missing; empty when it is there. CI checks beforehand
// that the data is present (.ci/run), so there these tests never skip.
std::string missingTestData(const std::string& path);

// Root of the source tree (for stand-in resources and test program sources).
std::string sourceDir();

// Calls fn for each JSON object of a gzip-compressed JSON Lines file; fn returns false to stop.
// Returns false when the file cannot be read.
bool forEachJsonLine(const std::string& gzPath, const std::function<bool(const nlohmann::json&)>& fn);

// How many times part occurs in text, without overlap (the lines a log printed for one key).
inline size_t occurrences(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); !part.empty() && at != std::string::npos; at = text.find(part, at + part.size()))
        n++;
    return n;
}

// Whole file as bytes; empty when missing.
std::vector<uint8_t> readFile(const std::string& path);
bool writeFile(const std::string& path, const void* data, size_t size);

// Runs one test of this very program (its full name, "Suite.Test", disabled ones included) in a
// new process and returns that process's exit status (-1 when it did not exit). Restart checks
// run a first and a second child on the same folders.
int runOwnTestInChild(const std::string& fullName);

// A fresh, empty temporary folder removed at destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Captures what the code under test writes on a stream between construction and take():
// StdoutCapture the tracing lines and printf's, StderrCapture the log's warnings and errors,
// AllOutputCapture both in one text (for a step whose tracing lines and warnings are read together).
class OutputCapture {
public:
    ~OutputCapture();
    OutputCapture(const OutputCapture&) = delete;
    OutputCapture& operator=(const OutputCapture&) = delete;
    std::string take();

protected:
    explicit OutputCapture(int fd, int fd2 = -1);

private:
    int fd_;
    int fd2_;
    int savedFd_ = -1;
    int savedFd2_ = -1;
    std::string path_;
    bool done_ = false;
};

class StdoutCapture : public OutputCapture {
public:
    StdoutCapture();
};

class StderrCapture : public OutputCapture {
public:
    StderrCapture();
};

class AllOutputCapture : public OutputCapture {
public:
    AllOutputCapture();
};

}  // namespace vytest
