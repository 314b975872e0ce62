// libtiff sizes its buffers by what a file's directory claims. A TIFF of a few hundred bytes that
// claims thousands of 16-bit samples a pixel, or a picture larger than the engine holds, is
// refused with the image's usual failure line, and its decode asks for no large block and
// touches no more than a few megabytes; TIFFs of each layout the engine reads still decode.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <tiffio.h>

#include "engine/renderer/GxImage.h"
#include "tests/engine/renderer/images/AllocationProbe.h"
#include "tests/engine/renderer/images/ImageFixtures.h"
#include "tests/support/TestSupport.h"

namespace {

// The most a refused small file may cost: the largest block asked for, and the growth of the
// resident memory. The files below made the decoder ask for 2.8 GB and 34 GB.
const size_t kSmallFileBytes = size_t(32) << 20;

// The process's peak resident memory in KB (a forked child starts from its resident memory at
// the fork).
long peakResidentKB() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmHWM:", 6) == 0) kb = std::atol(line + 6);
    std::fclose(f);
    return kb;
}

struct Report {
    bool decoded;
    int width, height;
    uint8_t topLeft[4], topRight[4];  // the centre pixels of the top quadrants
    size_t largestAsk;
    long residentGrowthKB;
};

struct Outcome {
    std::string ended;  // how the child ended when it did not report
    Report report{};
    std::string log;
};

// Loads the file in a child process: the peak resident memory measured is the load's own, and a
// load that ends the process (the sanitizers end it when a block cannot be had) ends the child.
Outcome loadInChild(const std::string& path) {
    Outcome out;
    int fds[2];
    if (pipe(fds) != 0) {
        out.ended = "no pipe";
        return out;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        Report report{};
        std::string log;
        {
            vytest::StderrCapture capture;
            g2d::GxImage* image = new g2d::GxImage();
            const long before = peakResidentKB();
            {
                imgtest::AllocationProbe probe;
                report.decoded = image->initWithImageFile(path.c_str(), g2d::kGxImageFormatTIFF);
                report.largestAsk = probe.largest();
            }
            report.residentGrowthKB = peakResidentKB() - before;
            if (report.decoded) {
                report.width = image->getWidth();
                report.height = image->getHeight();
                const size_t y = report.height / 4, stride = size_t(report.width) * 4;
                std::memcpy(report.topLeft, image->getData() + y * stride + (report.width / 4) * 4, 4);
                std::memcpy(report.topRight, image->getData() + y * stride + (report.width * 3 / 4) * 4, 4);
            }
            image->release();
            log = capture.take();
        }
        bool sent = write(fds[1], &report, sizeof report) == ssize_t(sizeof report);
        sent = sent && write(fds[1], log.data(), log.size()) == ssize_t(log.size());
        _exit(sent ? 0 : 1);
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        out.ended = "no child process";
        return out;
    }
    std::string received;
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) != 0;) {
        if (n > 0) received.append(buffer, size_t(n));
        else if (errno != EINTR) break;
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || received.size() < sizeof(Report)) {
        out.ended = WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status))
                                        : "exit status " + std::to_string(WEXITSTATUS(status));
        return out;
    }
    std::memcpy(&out.report, received.data(), sizeof(Report));
    out.log = received.substr(sizeof(Report));
    return out;
}

// A 4 x 65297 RGB picture of 16-bit samples whose directory claims the given number of samples a
// pixel, in one deflate strip of 64 bytes that is no deflate data.
std::vector<uint8_t> manySamples(uint32_t samples) {
    return imgtest::handMadeTIFF({{TIFFTAG_IMAGEWIDTH, 4, {4}},
                                  {TIFFTAG_IMAGELENGTH, 4, {65297}},
                                  {TIFFTAG_BITSPERSAMPLE, 3, {16}},
                                  {TIFFTAG_COMPRESSION, 3, {COMPRESSION_ADOBE_DEFLATE}},
                                  {TIFFTAG_PHOTOMETRIC, 3, {PHOTOMETRIC_RGB}},
                                  {TIFFTAG_STRIPOFFSETS, 4, {8}},
                                  {TIFFTAG_SAMPLESPERPIXEL, 3, {samples}},
                                  {TIFFTAG_ROWSPERSTRIP, 4, {65297}},
                                  {TIFFTAG_STRIPBYTECOUNTS, 4, {64}}},
                                 std::vector<uint8_t>(64, 0));
}

// An uncompressed RGB picture of the given size whose one strip holds 64 bytes.
std::vector<uint8_t> claimedSize(uint32_t width, uint32_t height) {
    return imgtest::handMadeTIFF({{TIFFTAG_IMAGEWIDTH, 4, {width}},
                                  {TIFFTAG_IMAGELENGTH, 4, {height}},
                                  {TIFFTAG_BITSPERSAMPLE, 3, {8}},
                                  {TIFFTAG_COMPRESSION, 3, {COMPRESSION_NONE}},
                                  {TIFFTAG_PHOTOMETRIC, 3, {PHOTOMETRIC_RGB}},
                                  {TIFFTAG_STRIPOFFSETS, 4, {8}},
                                  {TIFFTAG_SAMPLESPERPIXEL, 3, {3}},
                                  {TIFFTAG_ROWSPERSTRIP, 4, {height}},
                                  {TIFFTAG_STRIPBYTECOUNTS, 4, {64}}},
                                 std::vector<uint8_t>(64, 0));
}

imgtest::TiffLayout layout(int bits, bool alpha, bool palette, int tileSide, int rowsPerStrip, int compression) {
    imgtest::TiffLayout l;
    l.bits = bits;
    l.alpha = alpha;
    l.palette = palette;
    l.tileSide = tileSide;
    l.rowsPerStrip = rowsPerStrip;
    l.compression = compression;
    return l;
}

TEST(TiffLimits, SmallFilesClaimingHugeBuffersAreRefusedCheaplyAndValidLayoutsDecode) {
    vytest::TempDir dir;
    const imgtest::Picture small = imgtest::quadrants(48, 32);
    // One strip of 1536 x 1536 RGBA 16-bit samples is 18 MB, more than a small picture may ask.
    const imgtest::Picture large = imgtest::quadrants(1536, 1536);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool decodes;
        int width;
        uint8_t topRight[4];  // the top-left quadrant is opaque red in each picture
    } cases[] = {
        {"5360 samples a pixel (a 2.8 GB strip)", manySamples(5360), false, 0, {}},
        {"65535 samples a pixel (a 34 GB strip)", manySamples(65535), false, 0, {}},
        {"65535 x 65535 pixels, more than the engine holds", claimedSize(65535, 65535), false, 0, {}},
        {"RGBA strips", imgtest::encodeTIFF(small, true, dir.file("strips.tif")), true, 48, {0, 128, 0, 128}},
        {"RGBA 16-bit tiles",
         imgtest::encodeTIFFLayout(small, layout(16, true, false, 16, 0, COMPRESSION_NONE), dir.file("tiles.tif")), true,
         48, {0, 128, 0, 128}},
        {"palette", imgtest::encodeTIFFLayout(small, layout(8, false, true, 0, 8, COMPRESSION_LZW), dir.file("pal.tif")),
         true, 48, {0, 255, 0, 255}},
        {"RGBA 16-bit, one deflate strip of 18 MB",
         imgtest::encodeTIFFLayout(large, layout(16, true, false, 0, 0, COMPRESSION_ADOBE_DEFLATE), dir.file("big.tif")),
         true, 1536, {0, 128, 0, 128}},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.bytes.empty());
        const std::string path = dir.file("case" + std::to_string(i) + ".tif");
        ASSERT_TRUE(vytest::writeFile(path, c.bytes.data(), c.bytes.size()));
        const Outcome out = loadInChild(path);
        ASSERT_EQ(out.ended, "") << "the load ended the process";
        const Report& r = out.report;
        ASSERT_EQ(r.decoded, c.decodes);
        if (c.decodes) {
            EXPECT_EQ(out.log, "");
            EXPECT_EQ(r.width, c.width);
            EXPECT_EQ(std::vector<int>(r.topLeft, r.topLeft + 4), (std::vector<int>{255, 0, 0, 255}));
            for (int k = 0; k < 4; ++k) EXPECT_NEAR(r.topRight[k], c.topRight[k], 1) << "channel " << k;
            continue;
        }
        EXPECT_LT(c.bytes.size(), 300u);
        EXPECT_EQ(out.log, "G2d: image \"" + path + "\" not loaded: not a picture that can be decoded\n");
        EXPECT_LE(r.largestAsk, kSmallFileBytes);
        EXPECT_LE(r.residentGrowthKB, long(kSmallFileBytes / 1024));
    }
}

}  // namespace
