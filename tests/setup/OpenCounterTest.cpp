// The open counter that the loaders' open-once checks rely on counts every open of its file: each
// way into the C library, the libraries' own opens, every name of the file, any thread, and an
// open made while an earlier one is still open (the shape a check-then-reopen loader has when it
// keeps its check open).
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// What undoes one open; empty when the open failed.
using Closer = std::function<void()>;

Closer closing(int fd) {
    if (fd < 0) return {};
    return [fd] { close(fd); };
}

Closer closing(FILE* f) {
    if (!f) return {};
    return [f] { std::fclose(f); };
}

// freopen needs a stream to reopen: one on /dev/null, an open of another file.
FILE* reopened(FILE* (*reopen)(const char*, const char*, FILE*), const std::string& path) {
    FILE* f = std::fopen("/dev/null", "rb");
    if (!f) return nullptr;
    FILE* r = reopen(path.c_str(), "rb", f);
    if (!r) std::fclose(f);
    return r;
}

const struct Opener {
    const char* what;
    std::function<Closer(const std::string&)> open;
} kOpeners[] = {
    {"open", [](const std::string& p) { return closing(open(p.c_str(), O_RDONLY)); }},
    {"open with a mode", [](const std::string& p) { return closing(open(p.c_str(), O_RDWR | O_CREAT, 0644)); }},
    {"open64", [](const std::string& p) { return closing(open64(p.c_str(), O_RDONLY)); }},
    {"__open", [](const std::string& p) { return closing(__open(p.c_str(), O_RDONLY)); }},
    {"__open64", [](const std::string& p) { return closing(__open64(p.c_str(), O_RDONLY)); }},
    {"__open_2", [](const std::string& p) { return closing(__open_2(p.c_str(), O_RDONLY)); }},
    {"__open64_2", [](const std::string& p) { return closing(__open64_2(p.c_str(), O_RDONLY)); }},
    {"openat", [](const std::string& p) { return closing(openat(AT_FDCWD, p.c_str(), O_RDONLY)); }},
    {"openat64", [](const std::string& p) { return closing(openat64(AT_FDCWD, p.c_str(), O_RDONLY)); }},
    {"__openat_2", [](const std::string& p) { return closing(__openat_2(AT_FDCWD, p.c_str(), O_RDONLY)); }},
    {"__openat64_2", [](const std::string& p) { return closing(__openat64_2(AT_FDCWD, p.c_str(), O_RDONLY)); }},
    {"creat", [](const std::string& p) { return closing(creat(p.c_str(), 0644)); }},
    {"creat64", [](const std::string& p) { return closing(creat64(p.c_str(), 0644)); }},
    {"fopen", [](const std::string& p) { return closing(std::fopen(p.c_str(), "rb")); }},
    {"fopen64", [](const std::string& p) { return closing(fopen64(p.c_str(), "rb")); }},
    {"freopen", [](const std::string& p) { return closing(reopened(freopen, p)); }},
    {"freopen64", [](const std::string& p) { return closing(reopened(freopen64, p)); }},
    {"the C++ library's file stream",
     [](const std::string& p) -> Closer {
         auto in = std::make_shared<std::ifstream>(p, std::ios::binary);
         if (!in->is_open()) return {};
         return [in] { in->close(); };
     }},
    {"zlib's gzopen",
     [](const std::string& p) -> Closer {
         gzFile g = gzopen(p.c_str(), "rb");
         if (!g) return {};
         return [g] { gzclose(g); };
     }},
};

// A file, a symbolic and a hard link to it, and its name relative to the working folder.
struct Names {
    vytest::TempDir dir;
    std::string file = dir.file("counted.bin");
    std::string symlink = dir.file("symlink");
    std::string hardlink = dir.file("hardlink");
    std::string relative;

    Names() {
        EXPECT_TRUE(vytest::writeFile(file, "bytes", 5));
        fs::create_symlink(file, symlink);
        fs::create_hard_link(file, hardlink);
        relative = fs::relative(file, fs::current_path()).string();
    }
};

// Each way of opening, under each name: the second open made while the first is still open.
TEST(OpenCounter, CountsAnOpenMadeWhileAnEarlierOneIsOpenUnderEveryName) {
    Names names;
    const struct {
        const char* what;
        std::string name;
    } nameCases[] = {
        {"the file's own name", names.file},
        {"a symbolic link", names.symlink},
        {"a hard link", names.hardlink},
        {"a relative name", names.relative},
    };
    for (const auto& opener : kOpeners) {
        for (const auto& n : nameCases) {
            SCOPED_TRACE(std::string(opener.what) + ", " + n.what);
            // The counter is given the other name, then the file is opened under both.
            vytest::OpenCounter counter(n.name);
            const Closer first = opener.open(names.file);
            ASSERT_TRUE(first);
            const Closer second = opener.open(n.name);
            ASSERT_TRUE(second);
            EXPECT_EQ(counter.opens(), 2);
            second();
            first();
            EXPECT_EQ(counter.opens(), 2);
        }
    }
}

// An open on another thread, while this one keeps the file open, counts as well.
TEST(OpenCounter, CountsOpensOnOtherThreads) {
    Names names;
    vytest::OpenCounter counter(names.file);
    const int held = open(names.file.c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    int fromThread = -1;
    std::thread([&] { fromThread = open(names.file.c_str(), O_RDONLY); }).join();
    EXPECT_GE(fromThread, 0);
    EXPECT_EQ(counter.opens(), 2);
    close(fromThread);
    close(held);
}

// Only opens of the counted file made while the counter lives are counted; a failed open is none
// and keeps its errno; a descriptor that only names the file is no open of it.
TEST(OpenCounter, CountsOnlyItsFilesOwnOpens) {
    Names names;
    const std::string other = names.dir.file("other.bin");
    ASSERT_TRUE(vytest::writeFile(other, "x", 1));
    close(open(names.file.c_str(), O_RDONLY));  // before the counter
    vytest::OpenCounter counter(names.file);
    vytest::OpenCounter otherCounter(other);

    close(open(other.c_str(), O_RDONLY));
    const int pathOnly = open(names.file.c_str(), O_PATH);
    EXPECT_GE(pathOnly, 0);
    close(pathOnly);
    errno = 0;
    EXPECT_EQ(open(names.file.c_str(), O_RDONLY | O_DIRECTORY), -1);
    EXPECT_EQ(errno, ENOTDIR);
    errno = 0;
    EXPECT_EQ(std::fopen(names.dir.file("missing").c_str(), "rb"), nullptr);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(counter.opens(), 0);
    EXPECT_EQ(otherCounter.opens(), 1);

    {
        vytest::OpenCounter ended(names.file);
        close(open(names.file.c_str(), O_RDONLY));
        EXPECT_EQ(ended.opens(), 1);
    }
    vytest::OpenCounter fresh(names.file);
    EXPECT_EQ(fresh.opens(), 0);
    EXPECT_EQ(counter.opens(), 1);

    vytest::OpenCounter missing(names.dir.file("missing"));
    EXPECT_EQ(missing.opens(), -1);
}

}  // namespace
