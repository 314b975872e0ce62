/*
 * Tests the engine's decompression entry points: in-memory zlib/gzip inflation, gzip and CCZ files
 * read from disk, and zip archives read through ZipFile and GxFileUtils. The inputs come from the
 * zip fixture. Each test checks that valid input reads back byte-for-byte, and that damaged,
 * truncated, misdeclared or non-regular input fails with a null buffer. Returned buffers are freed
 * through take(), which copies them into a std::string. The fuzz loops compare nothing: they only
 * need the reads to return and free without a memory fault.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include "engine/base/GxFileUtils.h"
#include "engine/base/ZipUtils.h"
#include "tests/engine/base/foundation/ZipFixture.h"
#include "tests/support/TestSupport.h"

using namespace g2d;

namespace {

// Copies an engine-allocated buffer into a string and releases it with delete[]; a size of zero or
// below (the failure return) yields an empty string, and a null buffer is fine to delete.
std::string take(unsigned char* buffer, long size) {
    std::string s = size > 0 ? std::string(reinterpret_cast<char*>(buffer), size_t(size)) : std::string();
    delete[] buffer;
    return s;
}

// Gives the engine's non-const unsigned-char interface a pointer into the string's own storage.
unsigned char* bytes(std::string& s) { return reinterpret_cast<unsigned char*>(&s[0]); }

TEST(InflateMemory, ZlibAndGzipStreamsInflatePastTheSizeHint) {
    // 10 bytes, 300 KiB and 1100 KiB, each run through both zlib and gzip framing, so the output
    // must grow past whatever initial size hint the inflater uses.
    for (size_t size : {size_t(10), size_t(300 * 1024), size_t(1100 * 1024)}) {
        std::string plain = fixture::sampleBytes(size, unsigned(size));
        for (std::string packed : {fixture::zlibCompress(plain), fixture::gzipCompress(plain)}) {
            unsigned char* out = nullptr;
            int n = inflateMemory(bytes(packed), int(packed.size()), &out);
            ASSERT_NE(out, nullptr);
            EXPECT_EQ(take(out, n), plain) << size;
        }
    }
}

TEST(InflateMemory, TruncatedCorruptAndRawInputsFailCleanly) {
    std::string plain = fixture::sampleBytes(400 * 1024, 3);
    std::string packed = fixture::zlibCompress(plain);
    for (size_t cut : {size_t(0), size_t(1), size_t(2), size_t(10), packed.size() / 2, packed.size() - 4,
                       packed.size() - 1}) {
        std::string part = packed.substr(0, cut);
        part.reserve(1);
        // Preset to a non-null sentinel so the following check proves a failure resets the out
        // pointer to nullptr rather than leaving it untouched.
        unsigned char* out = reinterpret_cast<unsigned char*>(1);
        EXPECT_EQ(inflateMemory(bytes(part), int(cut), &out), 0) << cut;
        EXPECT_EQ(out, nullptr);
    }
    // A bare deflate stream has no header the inflater can recognise, so it must be refused.
    std::string raw = fixture::deflateRaw(plain);  // no zlib or gzip header
    unsigned char* out = nullptr;
    EXPECT_EQ(inflateMemory(bytes(raw), int(raw.size()), &out), 0);
    unsigned int length = 7;
    // A negative input length must return a non-Z_OK code and leave out null.
    EXPECT_NE(inflateMemoryWithHint(bytes(packed), -1, &out, &length, 16), Z_OK);
    EXPECT_EQ(out, nullptr);
    // A tiny or missing hint still grows to the full output.
    EXPECT_EQ(inflateMemoryWithHint(bytes(packed), int(packed.size()), &out, &length, 0), Z_OK);
    EXPECT_EQ(take(out, length), plain);

    std::mt19937 rng(5);
    std::string small = fixture::gzipCompress(fixture::sampleBytes(5000, 9));
    // 1500 rounds cut the gzip stream to a random length of 1..size bytes and overwrite up to
    // three random bytes; copying into an exactly sized heap block means any read past the end
    // falls outside the allocation.
    for (int round = 0; round < 1500; ++round) {
        std::string mutated = small;
        mutated.resize(rng() % (small.size() + 1) + 1);
        int edits = int(rng() % 4);
        for (int e = 0; e < edits; ++e) mutated[rng() % mutated.size()] = char(rng());
        std::unique_ptr<unsigned char[]> exact(new unsigned char[mutated.size()]);
        std::memcpy(exact.get(), mutated.data(), mutated.size());
        out = nullptr;
        int n = inflateMemory(exact.get(), int(mutated.size()), &out);
        take(out, n);
    }
}

class CompressedFiles : public ::testing::Test {
protected:
    // The shared file utilities are purged on both sides, so each test starts with a fresh
    // instance and leaves none behind.
    void SetUp() override { GxFileUtils::purgeFileUtils(); }
    void TearDown() override { GxFileUtils::purgeFileUtils(); }
    std::string write(const std::string& name, const std::string& data) {
        std::string path = dir.file(name);
        EXPECT_TRUE(vytest::writeFile(path, data.data(), data.size()));
        return path;
    }
    vytest::TempDir dir;
};

TEST_F(CompressedFiles, GzipFilesReadWholeAndTruncationFails) {
    // Sizes include empty input and straddle 512 KiB (524288 vs 524289), up to 3 MiB, and each
    // must come back whole.
    for (size_t size : {size_t(0), size_t(1000), size_t(524288), size_t(524289), size_t(3u << 20)}) {
        std::string plain = fixture::sampleBytes(size, 17);
        std::string path = write("f.gz", fixture::gzipCompress(plain));
        unsigned char* out = nullptr;
        int n = inflateGZipFile(path.c_str(), &out);
        ASSERT_EQ(n, int(size));
        EXPECT_EQ(take(out, n), plain);
    }
    std::string packed = fixture::gzipCompress(fixture::sampleBytes(100000, 2));
    // Cuts from inside the gzip header (5 bytes) through mid-stream to just short of the 8-byte
    // trailer must all return -1 with out null.
    for (size_t cut : {size_t(5), size_t(20), packed.size() / 2, packed.size() - 3}) {
        std::string path = write("cut.gz", packed.substr(0, cut));
        unsigned char* out = reinterpret_cast<unsigned char*>(1);
        EXPECT_EQ(inflateGZipFile(path.c_str(), &out), -1) << cut;
        EXPECT_EQ(out, nullptr);
    }
    unsigned char* out = nullptr;
    EXPECT_EQ(inflateGZipFile(dir.file("missing.gz").c_str(), &out), -1);
    // A null path is refused like a missing file.
    EXPECT_EQ(inflateGZipFile(nullptr, &out), -1);
}

// Header layout: 4-byte signature, big-endian 16-bit type, big-endian 16-bit version, 4 zero
// bytes, then the big-endian 32-bit uncompressed length, 16 bytes in all before the zlib stream.
// For example, declared 70000 = 0x00011170 gives bytes 00 01 11 70.
std::string ccz(const std::string& plain, uint16_t type, uint16_t version, uint32_t declared, const char* sig = "CCZ!") {
    std::string s(sig, 4);
    s += char(type >> 8);
    s += char(type & 0xFF);
    s += char(version >> 8);
    s += char(version & 0xFF);
    s += std::string(4, '\0');
    for (int shift = 24; shift >= 0; shift -= 8) s += char((declared >> shift) & 0xFF);
    return s + fixture::zlibCompress(plain);
}

TEST_F(CompressedFiles, CczContainerChecksEveryHeaderField) {
    std::string plain = fixture::sampleBytes(70000, 4);
    uint32_t n = uint32_t(plain.size());
    // Versions 0, 1 and 2 with type 0 are accepted; the cases below show version 3 and type 1 are
    // not.
    for (uint16_t version : {0, 1, 2}) {
        std::string path = write("ok.ccz", ccz(plain, 0, version, n));
        unsigned char* out = nullptr;
        ASSERT_EQ(inflateCCZFile(path.c_str(), &out), int(n));
        EXPECT_EQ(take(out, n), plain);
    }
    std::string valid = ccz(plain, 0, 2, n);
    // The declared length must match the inflated length exactly, off by one either way fails. A
    // 15-byte file is shorter than the header, and a 16-byte file has the header but no stream.
    struct Bad { const char* what; std::string file; } cases[] = {
        {"signature", ccz(plain, 0, 2, n, "CCZ?")},
        {"version 3", ccz(plain, 0, 3, n)},
        {"type 1", ccz(plain, 1, 2, n)},
        {"short file", valid.substr(0, 15)},
        {"empty file", std::string()},
        {"stream longer than declared", ccz(plain, 0, 2, n - 1)},
        {"stream shorter than declared", ccz(plain, 0, 2, n + 1)},
        {"absurd declared size", ccz(plain, 0, 2, 0xFFFFFFF0u)},
        {"truncated stream", valid.substr(0, valid.size() - 10)},
        {"header only", valid.substr(0, 16)},
    };
    for (const Bad& c : cases) {
        std::string path = write("bad.ccz", c.file);
        unsigned char* out = reinterpret_cast<unsigned char*>(1);
        EXPECT_EQ(inflateCCZFile(path.c_str(), &out), -1) << c.what;
        EXPECT_EQ(out, nullptr) << c.what;
    }
    unsigned char* out = nullptr;
    EXPECT_EQ(inflateCCZFile(dir.file("missing.ccz").c_str(), &out), -1);
}

TEST_F(CompressedFiles, TruncatedAndMutatedCczAndGzipFilesNeverFault) {
    std::string plain = fixture::sampleBytes(3000, 8);
    std::string files[] = {ccz(plain, 0, 2, uint32_t(plain.size())), fixture::gzipCompress(plain)};
    std::mt19937 rng(21);
    for (int round = 0; round < 400; ++round) {
        for (int kind = 0; kind < 2; ++kind) {
            // Each round truncates the CCZ and gzip files to a random length and applies up to two
            // random byte edits; a negative result must leave out null, and any other result is
            // freed unchecked.
            std::string data = files[kind].substr(0, rng() % (files[kind].size() + 1));
            for (int e = int(rng() % 3); e > 0 && !data.empty(); --e) data[rng() % data.size()] = char(rng());
            std::string path = write(kind ? "fuzz.gz" : "fuzz.ccz", data);
            unsigned char* out = nullptr;
            int n = kind ? inflateGZipFile(path.c_str(), &out) : inflateCCZFile(path.c_str(), &out);
            if (n < 0) {
                EXPECT_EQ(out, nullptr);
            } else {
                take(out, n);
            }
        }
    }
}

class ZipArchive : public CompressedFiles {
protected:
    void SetUp() override {
        CompressedFiles::SetUp();
        // The fixture covers a deflated entry, a stored entry, one outside the filter, a directory
        // entry, a 300-character name, and a name that differs from images/a.png only in case.
        longName = "images/" + std::string(300, 'n') + ".png";
        entries = {
            {"images/a.png", fixture::sampleBytes(50000, 1), true},
            {"images/b.png", "stored bytes", false},
            {"data/c.txt", "text", true},
            {"images/", "", false},
            {longName, "long", true},
            {"Images/a.png", "other case", true},
        };
        path = dir.file("pack.zip");
        ASSERT_TRUE(fixture::writeZip(path, entries));
    }
    std::string path, longName;
    std::vector<fixture::ZipEntry> entries;
};

TEST_F(ZipArchive, EntriesAreListedThroughTheFilterAndReadByName) {
    ZipFile zip(path, "images/");
    for (const auto& e : entries) {
        // Visibility is predicted with a case-sensitive prefix test, so "Images/a.png" and
        // "data/c.txt" must stay hidden behind the "images/" filter.
        bool expected = e.name.compare(0, 7, "images/") == 0;
        EXPECT_EQ(zip.fileExists(e.name), expected) << e.name;
        // Preset to 99 so a miss is shown to reset the size to 0.
        unsigned long size = 99;
        unsigned char* data = zip.getFileData(e.name, &size);
        if (expected) {
            ASSERT_NE(data, nullptr) << e.name;
            EXPECT_EQ(take(data, long(size)), e.data);
        } else {
            EXPECT_EQ(data, nullptr);
            EXPECT_EQ(size, 0u);
        }
    }
    // Clearing the filter succeeds on an open archive and exposes entries outside "images/"; on a
    // missing archive setFilter returns false.
    EXPECT_TRUE(zip.setFilter(""));
    EXPECT_TRUE(zip.fileExists("data/c.txt"));
    EXPECT_EQ(zip.getFileData("", nullptr), nullptr);

    ZipFile none(dir.file("missing.zip"));
    EXPECT_FALSE(none.setFilter(""));
    EXPECT_FALSE(none.fileExists("images/a.png"));
    EXPECT_EQ(none.getFileData("images/a.png", nullptr), nullptr);

    // The file utilities read single entries too, matching names case-sensitively.
    GxFileUtils* fu = GxFileUtils::sharedFileUtils();
    unsigned long size = 5;
    // The exact-case name finds the distinct "Images/a.png" entry; the upper-case variant below
    // finds nothing and zeroes the size, as do an empty or null archive path and a null entry
    // name.
    unsigned char* data = fu->getFileDataFromZip(path.c_str(), "Images/a.png", &size);
    EXPECT_EQ(take(data, long(size)), "other case");
    EXPECT_EQ(fu->getFileDataFromZip(path.c_str(), "IMAGES/A.PNG", &size), nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(fu->getFileDataFromZip("", "images/a.png", &size), nullptr);
    EXPECT_EQ(fu->getFileDataFromZip(nullptr, "images/a.png", &size), nullptr);
    EXPECT_EQ(fu->getFileDataFromZip(path.c_str(), nullptr, &size), nullptr);
}

// A named pipe (no program writes to it: an open of it would wait for ever), a link to one or a
// folder in an archive's place reads as a missing archive, at once.
TEST_F(CompressedFiles, ArchivesThatAreNotRegularFilesAreRefusedWithoutWaiting) {
    // A FIFO, a symlink to it and a directory each stand where an archive would be, and every
    // reader must fail at once without blocking on the FIFO.
    const std::string pipe = dir.file("pipe.gz"), link = dir.file("link.zip"), folder = dir.file("folder.zip");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    ASSERT_EQ(symlink(pipe.c_str(), link.c_str()), 0);
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    for (const std::string& path : {pipe, link, folder}) {
        SCOPED_TRACE(path);
        unsigned char* out = nullptr;
        EXPECT_EQ(inflateGZipFile(path.c_str(), &out), -1);
        EXPECT_EQ(out, nullptr);
        ZipFile zip(path, "");
        EXPECT_FALSE(zip.fileExists("images/a.png"));
        unsigned long size = 5;
        EXPECT_EQ(GxFileUtils::sharedFileUtils()->getFileDataFromZip(path.c_str(), "images/a.png", &size), nullptr);
        EXPECT_EQ(size, 0u);
    }
}

// Each archive is opened once and read through what was opened: zlib or minizip opening the name
// again after the check would find whatever was put there in between (a named pipe waits for
// ever), so a second open of the file is the fault.
TEST_F(ZipArchive, EachArchiveIsOpenedOnceAndReadThroughThatOpen) {
    const std::string plain = fixture::sampleBytes(3000, 9);
    const std::string gz = write("once.gz", fixture::gzipCompress(plain));
    // Each case pairs the path being watched with a lambda that reads through one API; the gzip
    // case expects the plain text and the zip cases expect entries[0] (images/a.png).
    const struct {
        const char* what;
        std::string path;
        std::function<std::string()> read;
    } cases[] = {
        {"gzip file", gz,
         [&] {
             unsigned char* out = nullptr;
             const int n = inflateGZipFile(gz.c_str(), &out);
             return take(out, n);
         }},
        {"zip file", path,
         [&] {
             ZipFile zip(path, "images/");
             unsigned long size = 0;
             unsigned char* data = zip.getFileData("images/a.png", &size);
             return take(data, long(size));
         }},
        {"entry of a zip file", path,
         [&] {
             unsigned long size = 0;
             unsigned char* data =
                 GxFileUtils::sharedFileUtils()->getFileDataFromZip(path.c_str(), "images/a.png", &size);
             return take(data, long(size));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The counter watches opens of c.path during the read, and exactly one is allowed.
        vytest::OpenCounter counter(c.path);
        EXPECT_TRUE(c.read() == (c.path == gz ? plain : entries[0].data));
        EXPECT_EQ(counter.opens(), 1);
    }
}

TEST_F(ZipArchive, EntriesWhoseDeclaredSizeLiesAreRefused) {
    std::string text = fixture::sampleBytes(20000, 6);
    std::string lying = dir.file("lying.zip");
    // Declared sizes 100 bytes too large, 100 too small, three billion (beyond 32-bit signed
    // range) and exact; only the exact one may be read, and the refused ones must zero the size.
    ASSERT_TRUE(fixture::writeZip(lying, {{"short", text, true, (long long)text.size() + 100},
                                          {"long", text, true, (long long)text.size() - 100},
                                          {"huge", text, true, 3000000000ll},
                                          {"exact", text, true, (long long)text.size()}}));
    ZipFile zip(lying);
    unsigned long size = 0;
    for (const char* name : {"short", "long", "huge"}) {
        EXPECT_EQ(zip.getFileData(name, &size), nullptr) << name;
        EXPECT_EQ(GxFileUtils::sharedFileUtils()->getFileDataFromZip(lying.c_str(), name, &size), nullptr) << name;
        EXPECT_EQ(size, 0u);
    }
    unsigned char* exact = zip.getFileData("exact", &size);
    EXPECT_EQ(take(exact, long(size)), text);
}

// Fails only under ASan (or on a crash): the damaged archives are read and nothing is compared.
TEST_F(ZipArchive, TruncatedAndMutatedArchivesNeverFaultUnderASan) {
    std::string original(reinterpret_cast<const char*>(vytest::readFile(path).data()), vytest::readFile(path).size());
    std::mt19937 rng(99);
    std::string fuzzPath = dir.file("fuzz.zip");
    for (int round = 0; round < 300; ++round) {
        // Every third round truncates the archive to a random length shorter than the original;
        // the rest keep its full length. Then up to five random bytes are overwritten.
        std::string data = original.substr(0, round % 3 == 0 ? rng() % original.size() : original.size());
        for (int e = int(rng() % 6); e > 0 && !data.empty(); --e) data[rng() % data.size()] = char(rng());
        ASSERT_TRUE(vytest::writeFile(fuzzPath, data.data(), data.size()));
        ZipFile zip(fuzzPath, "");
        for (const auto& e : entries) {
            unsigned long size = 0;
            // Both readers are tried for every fixture entry and their results freed without
            // comparison; deleting a null result does nothing.
            delete[] zip.getFileData(e.name, &size);
            delete[] GxFileUtils::sharedFileUtils()->getFileDataFromZip(fuzzPath.c_str(), e.name.c_str(), &size);
        }
    }
}

}  // namespace
