// libtiff sizes its buffers by what a file's directory claims. A TIFF of a few hundred bytes that
// claims thousands of 16-bit samples a pixel, a picture larger than the engine holds, or more
// than its bytes can decode to, is refused with the image's usual failure line, and its decode
// asks for no large block and touches no more than a few megabytes; TIFFs of each layout the
// engine reads, however tightly packed, still decode.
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
// resident memory. The files below made the decoder ask for up to 34 GB, or fill 1 GB.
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

// A picture whose directory claims the given size and samples a pixel (photometric RGB) in one
// strip, or one tile as large as the picture, of dataBytes zero bytes.
struct Claim {
    uint32_t width, height, bits, samples, compression;
    bool tiled;
    uint32_t dataBytes;
};
std::vector<uint8_t> claimed(const Claim& c) {
    std::vector<imgtest::TiffEntry> entries = {{TIFFTAG_IMAGEWIDTH, 4, {c.width}},
                                               {TIFFTAG_IMAGELENGTH, 4, {c.height}},
                                               {TIFFTAG_BITSPERSAMPLE, 3, {c.bits}},
                                               {TIFFTAG_COMPRESSION, 3, {c.compression}},
                                               {TIFFTAG_PHOTOMETRIC, 3, {PHOTOMETRIC_RGB}},
                                               {TIFFTAG_SAMPLESPERPIXEL, 3, {c.samples}}};
    if (c.tiled) {
        entries.push_back({TIFFTAG_TILEWIDTH, 4, {c.width}});
        entries.push_back({TIFFTAG_TILELENGTH, 4, {c.height}});
        entries.push_back({TIFFTAG_TILEOFFSETS, 4, {8}});
        entries.push_back({TIFFTAG_TILEBYTECOUNTS, 4, {c.dataBytes}});
    } else {
        entries.push_back({TIFFTAG_STRIPOFFSETS, 4, {8}});
        entries.push_back({TIFFTAG_ROWSPERSTRIP, 4, {c.height}});
        entries.push_back({TIFFTAG_STRIPBYTECOUNTS, 4, {c.dataBytes}});
    }
    return imgtest::handMadeTIFF(entries, std::vector<uint8_t>(c.dataBytes, 0));
}

// A 4 x 65297 picture of 16-bit samples in one deflate strip of 64 bytes that is no deflate data.
std::vector<uint8_t> manySamples(uint32_t samples) {
    return claimed({4, 65297, 16, samples, COMPRESSION_ADOBE_DEFLATE, false, 64});
}

// The largest picture the engine holds (8192 x 8192) of 16-bit samples, in 8 bytes: a strip of
// eight samples a pixel is 1 GB, of four 512 MB.
std::vector<uint8_t> largestIn8Bytes(uint32_t samples, uint32_t compression, bool tiled = false) {
    return claimed({8192, 8192, 16, samples, compression, tiled, 8});
}

imgtest::Picture opaqueWhite(int width, int height) {
    imgtest::Picture p;
    p.width = width;
    p.height = height;
    p.rgba.assign(size_t(width) * height * 4, 255);
    return p;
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
        uint8_t topLeft[4], topRight[4];
    } cases[] = {
        {"5360 samples a pixel (a 2.8 GB strip)", manySamples(5360), false, 0, {}, {}},
        {"65535 samples a pixel (a 34 GB strip)", manySamples(65535), false, 0, {}, {}},
        {"65535 x 65535 pixels, more than the engine holds",
         claimed({65535, 65535, 8, 3, COMPRESSION_NONE, false, 64}), false, 0, {}, {}},
        {"RGBA strips", imgtest::encodeTIFF(small, true, dir.file("strips.tif")), true, 48, {255, 0, 0, 255},
         {0, 128, 0, 128}},
        {"RGBA 16-bit tiles",
         imgtest::encodeTIFFLayout(small, layout(16, true, false, 16, 0, COMPRESSION_NONE), dir.file("tiles.tif")), true,
         48, {255, 0, 0, 255}, {0, 128, 0, 128}},
        {"palette", imgtest::encodeTIFFLayout(small, layout(8, false, true, 0, 8, COMPRESSION_LZW), dir.file("pal.tif")),
         true, 48, {255, 0, 0, 255}, {0, 255, 0, 255}},
        {"RGBA 16-bit, one deflate strip of 18 MB",
         imgtest::encodeTIFFLayout(large, layout(16, true, false, 0, 0, COMPRESSION_ADOBE_DEFLATE), dir.file("big.tif")),
         true, 1536, {255, 0, 0, 255}, {0, 128, 0, 128}},
        {"8 deflate bytes claiming eight samples (1 GB)", largestIn8Bytes(8, COMPRESSION_ADOBE_DEFLATE), false, 0, {},
         {}},
        {"8 deflate bytes claiming four samples (512 MB)", largestIn8Bytes(4, COMPRESSION_ADOBE_DEFLATE), false, 0, {},
         {}},
        {"8 PackBits bytes claiming 1 GB", largestIn8Bytes(8, COMPRESSION_PACKBITS), false, 0, {}, {}},
        {"8 LZW bytes claiming 1 GB", largestIn8Bytes(8, COMPRESSION_LZW), false, 0, {}, {}},
        {"8 Zstandard bytes claiming 1 GB", largestIn8Bytes(8, COMPRESSION_ZSTD), false, 0, {}, {}},
        {"8 uncompressed bytes claiming 1 GB", largestIn8Bytes(8, COMPRESSION_NONE), false, 0, {}, {}},
        {"one tile of 8 deflate bytes claiming 1 GB", largestIn8Bytes(8, COMPRESSION_ADOBE_DEFLATE, true), false, 0,
         {}, {}},
        // Real pictures packed as tightly as their codec can: a strip of 4 MB of one byte value
        // deflates about 1026:1 (at most 1032:1) and packs 64:1 (PackBits' most).
        {"opaque white, one deflate strip of 4 MB",
         imgtest::encodeTIFFLayout(opaqueWhite(1024, 1024), layout(8, true, false, 0, 0, COMPRESSION_ADOBE_DEFLATE),
                                   dir.file("white.zip.tif")),
         true, 1024, {255, 255, 255, 255}, {255, 255, 255, 255}},
        {"opaque white, one PackBits strip of 4 MB",
         imgtest::encodeTIFFLayout(opaqueWhite(1024, 1024), layout(8, true, false, 0, 0, COMPRESSION_PACKBITS),
                                   dir.file("white.packbits.tif")),
         true, 1024, {255, 255, 255, 255}, {255, 255, 255, 255}},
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
            EXPECT_EQ(std::vector<int>(r.topLeft, r.topLeft + 4), std::vector<int>(c.topLeft, c.topLeft + 4));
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
