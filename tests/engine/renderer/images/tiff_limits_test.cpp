// libtiff sizes its buffers by what a file's directory claims. A TIFF of a few hundred bytes that
// claims thousands of 16-bit samples a pixel, a picture larger than the engine holds, or more
// than its bytes can decode to, is refused with the image's usual failure line, and its decode
// asks for no large block and touches no more than a few megabytes, whatever its compression;
// TIFFs of each layout and compression the engine reads, however tightly packed, still decode.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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

// A picture declared as given, whose every tile, or plane in one strip, holds `piece`: tiles of any
// size, which libtiff's writer would need the whole tile in memory to write. A second sample is
// alpha; Group 3 is coded in two dimensions.
struct Declared {
    uint32_t width, height;
    uint32_t tileWidth, tileLength;  // 0: one strip
    uint32_t bits, samples, photometric, compression;
    bool separate;
    std::vector<uint8_t> piece;
};
std::vector<uint8_t> declared(const Declared& d) {
    std::vector<imgtest::TiffEntry> entries = {{TIFFTAG_IMAGEWIDTH, 4, {d.width}},
                                               {TIFFTAG_IMAGELENGTH, 4, {d.height}},
                                               {TIFFTAG_BITSPERSAMPLE, 3, {d.bits}},
                                               {TIFFTAG_COMPRESSION, 3, {d.compression}},
                                               {TIFFTAG_PHOTOMETRIC, 3, {d.photometric}},
                                               {TIFFTAG_SAMPLESPERPIXEL, 3, {d.samples}},
                                               {TIFFTAG_PLANARCONFIG, 3,
                                                {uint32_t(d.separate ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG)}}};
    if (d.samples == 2) entries.push_back({TIFFTAG_EXTRASAMPLES, 3, {EXTRASAMPLE_UNASSALPHA}});
    if (d.compression == COMPRESSION_CCITTFAX3) entries.push_back({TIFFTAG_GROUP3OPTIONS, 4, {GROUP3OPT_2DENCODING}});
    uint32_t pieces = d.separate ? d.samples : 1;
    if (d.tileWidth)
        pieces *= (d.width + d.tileWidth - 1) / d.tileWidth * ((d.height + d.tileLength - 1) / d.tileLength);
    std::vector<uint32_t> offsets, counts;
    std::vector<uint8_t> data;
    for (uint32_t i = 0; i < pieces; ++i) {
        offsets.push_back(uint32_t(8 + data.size()));
        counts.push_back(uint32_t(d.piece.size()));
        data.insert(data.end(), d.piece.begin(), d.piece.end());
    }
    if (d.tileWidth) {
        entries.push_back({TIFFTAG_TILEWIDTH, 4, {d.tileWidth}});
        entries.push_back({TIFFTAG_TILELENGTH, 4, {d.tileLength}});
        entries.push_back({TIFFTAG_TILEOFFSETS, 4, offsets});
        entries.push_back({TIFFTAG_TILEBYTECOUNTS, 4, counts});
    } else {
        entries.push_back({TIFFTAG_STRIPOFFSETS, 4, offsets});
        entries.push_back({TIFFTAG_ROWSPERSTRIP, 4, {d.height}});
        entries.push_back({TIFFTAG_STRIPBYTECOUNTS, 4, counts});
    }
    return imgtest::handMadeTIFF(entries, data);
}

// A picture whose directory claims the given size and samples a pixel (photometric RGB) in one
// strip, or one tile as large as the picture, of dataBytes zero bytes.
struct Claim {
    uint32_t width, height, bits, samples, compression;
    bool tiled;
    uint32_t dataBytes;
};
std::vector<uint8_t> claimed(const Claim& c) {
    return declared({c.width, c.height, c.tiled ? c.width : 0, c.tiled ? c.height : 0, c.bits, c.samples,
                     PHOTOMETRIC_RGB, c.compression, false, std::vector<uint8_t>(c.dataBytes, 0)});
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

// A picture of one value a sample, written by libtiff in one strip, or one tile, a plane: flat
// pictures are the ones each codec packs tightest.
struct Flat {
    uint32_t width, height;
    uint16_t samples;      // grey, grey + alpha or another sample, RGB, RGBA
    bool alpha;            // the last sample is unassociated alpha
    uint16_t bits;         // 1, 8, 16 (every sample at its most), or 32 (a float luminance, for SGILog)
    bool separate;         // a plane a sample
    uint32_t tileSide;     // 0: strips; the edge tiles are padded
    uint16_t compression;
    uint8_t value, alphaValue;
};
std::vector<uint8_t> flatTIFF(const Flat& f, const std::string& scratchPath) {
    TIFF* tif = TIFFOpen(scratchPath.c_str(), "w");
    if (!tif) return {};
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, f.width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, f.height);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, f.samples);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, f.bits);
    const bool luminance = f.bits == 32;
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC,
                 luminance ? PHOTOMETRIC_LOGL : f.samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, f.separate ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, f.compression);
    if (luminance) {
        TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_IEEEFP);
        TIFFSetField(tif, TIFFTAG_SGILOGDATAFMT, SGILOGDATAFMT_FLOAT);
    }
    // The fastest LZMA preset packs a flat picture as tightly as the strongest.
    if (f.compression == COMPRESSION_LZMA) TIFFSetField(tif, TIFFTAG_LZMAPRESET, 0);
    const uint16_t colours = f.samples >= 3 ? 3 : 1;
    if (f.samples > colours) {
        uint16_t extra = f.alpha ? EXTRASAMPLE_UNASSALPHA : EXTRASAMPLE_UNSPECIFIED;
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    const uint32_t planes = f.separate ? f.samples : 1;
    const uint32_t rowSamples = f.separate ? 1 : f.samples;
    auto sampleByte = [&](uint32_t sample) {
        const uint8_t v = f.alpha && sample + 1 == f.samples ? f.alphaValue : f.value;
        return f.bits == 8 ? v : uint8_t(v ? 0xff : 0);
    };
    // A luminance of value / 255 (1.0 reads back as white).
    auto fill = [&](std::vector<uint8_t>& bytes, uint32_t plane) {
        if (luminance) {
            const float y = f.value / 255.0f;
            for (size_t i = 0; i + 4 <= bytes.size(); i += 4) std::memcpy(&bytes[i], &y, 4);
            return;
        }
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = sampleByte(f.separate ? plane : i % rowSamples);
    };
    bool ok = true;
    if (f.tileSide) {
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, f.tileSide);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, f.tileSide);
        std::vector<uint8_t> tile(size_t(TIFFTileSize(tif)));
        for (uint32_t plane = 0; plane < planes && ok; ++plane) {
            fill(tile, plane);
            for (uint32_t y = 0; y < f.height && ok; y += f.tileSide)
                for (uint32_t x = 0; x < f.width && ok; x += f.tileSide)
                    ok = TIFFWriteTile(tif, tile.data(), x, y, 0, uint16_t(plane)) >= 0;
        }
    } else {
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, f.height);
        std::vector<uint8_t> row(size_t(TIFFScanlineSize(tif)));
        for (uint32_t plane = 0; plane < planes && ok; ++plane) {
            fill(row, plane);
            for (uint32_t y = 0; y < f.height && ok; ++y)
                ok = TIFFWriteScanline(tif, row.data(), y, uint16_t(plane)) >= 0;
        }
    }
    TIFFClose(tif);
    return ok ? vytest::readFile(scratchPath) : std::vector<uint8_t>();
}

// A grey picture in one strip whose every row is coded as `row`: NeXT's and ThunderScan's runs,
// which libtiff cannot write.
std::vector<uint8_t> handMadeRuns(uint32_t width, uint32_t height, uint32_t bits, uint32_t compression,
                                  const std::vector<uint8_t>& row) {
    std::vector<uint8_t> data;
    for (uint32_t y = 0; y < height; ++y) data.insert(data.end(), row.begin(), row.end());
    return imgtest::handMadeTIFF({{TIFFTAG_IMAGEWIDTH, 4, {width}},
                                  {TIFFTAG_IMAGELENGTH, 4, {height}},
                                  {TIFFTAG_BITSPERSAMPLE, 3, {bits}},
                                  {TIFFTAG_COMPRESSION, 3, {compression}},
                                  {TIFFTAG_PHOTOMETRIC, 3, {PHOTOMETRIC_MINISBLACK}},
                                  {TIFFTAG_SAMPLESPERPIXEL, 3, {1}},
                                  {TIFFTAG_STRIPOFFSETS, 4, {8}},
                                  {TIFFTAG_ROWSPERSTRIP, 4, {height}},
                                  {TIFFTAG_STRIPBYTECOUNTS, 4, {uint32_t(data.size())}}},
                                 data);
}

// White rows in Group 4: each the same as the (white) row above, one bit.
std::vector<uint8_t> group4WhiteRows(uint32_t rows) { return std::vector<uint8_t>((rows + 7) / 8, 0xff); }
// White rows in two-dimensional Group 3: an end of line, the bit for a 2D row, and that bit.
std::vector<uint8_t> group3WhiteRows(uint32_t rows) {
    std::vector<uint8_t> out((rows * 14 + 7) / 8, 0);
    for (uint32_t r = 0; r < rows; ++r)
        for (const uint32_t bit : {r * 14 + 11, r * 14 + 13}) out[bit / 8] |= uint8_t(0x80 >> (bit % 8));
    return out;
}
// `count` bytes of `value` as one Zstandard frame of run blocks of 128 KiB: four bytes a block.
std::vector<uint8_t> zstdRun(uint64_t count, uint8_t value) {
    std::vector<uint8_t> out = {0x28, 0xb5, 0x2f, 0xfd, 0x00, 7 << 3};  // no content size, a 128 KiB window
    while (count) {
        const uint32_t n = uint32_t(std::min<uint64_t>(count, 128 << 10));
        count -= n;
        const uint32_t header = n << 3 | 1 << 1 | (count == 0 ? 1 : 0);
        out.insert(out.end(), {uint8_t(header), uint8_t(header >> 8), uint8_t(header >> 16), value});
    }
    return out;
}

// A refused small file: the image's usual failure line, no large block asked for, little memory
// touched.
void expectRefusedCheaply(const std::string& path, const Outcome& out) {
    ASSERT_EQ(out.ended, "") << "the load ended the process";
    EXPECT_FALSE(out.report.decoded);
    EXPECT_EQ(out.log, "G2d: image \"" + path + "\" not loaded: not a picture that can be decoded\n");
    EXPECT_LE(out.report.largestAsk, kSmallFileBytes);
    EXPECT_LE(out.report.residentGrowthKB, long(kSmallFileBytes / 1024));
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
        expectRefusedCheaply(path, out);
    }
}

// libtiff zero-fills a strip as large as the claim before its codec reads a byte, so a file of a
// few hundred bytes must be refused before that whatever its compression: each one libtiff reads
// here, claiming the largest picture in eight 16-bit samples (1 GB) or three 8-bit ones (192 MB),
// in one strip of 64 junk bytes.
TEST(TiffLimits, SmallFilesOfEveryCompressionAreRefusedCheaply) {
    vytest::TempDir dir;
    std::vector<uint8_t> junk(64);
    for (size_t i = 0; i < junk.size(); ++i) junk[i] = uint8_t(i * 151 + 17);
    TIFFCodec* codecs = TIFFGetConfiguredCODECs();
    ASSERT_NE(codecs, nullptr);
    for (const TIFFCodec* codec = codecs; codec->name; ++codec) {
        for (const uint32_t samples : {8u, 3u}) {
            const uint32_t bits = samples == 8 ? 16 : 8;
            SCOPED_TRACE(std::string(codec->name) + ", " + std::to_string(samples) + " samples of " +
                         std::to_string(bits) + " bits");
            std::vector<uint8_t> bytes = claimed({8192, 8192, bits, samples, codec->scheme, false, 64});
            std::copy(junk.begin(), junk.end(), bytes.begin() + 8);
            EXPECT_LT(bytes.size(), 300u);
            const std::string path = dir.file(std::to_string(codec->scheme) + "-" + std::to_string(samples) + ".tif");
            ASSERT_TRUE(vytest::writeFile(path, bytes.data(), bytes.size()));
            expectRefusedCheaply(path, loadInChild(path));
        }
    }
    _TIFFfree(codecs);
}

// Pictures the file's bytes can hold load whatever their layout and compression: samples in
// planes of their own (the reader then holds four strips or tiles of a plane at once), and flat
// pictures packed as tightly as each codec the engine reads can pack them.
TEST(TiffLimits, EveryLayoutAndCodecTheFileCanHoldDecodes) {
    vytest::TempDir dir;
    const struct Case {
        const char* what;
        Flat flat;
        uint8_t expected[4];  // the premultiplied pixel
        std::vector<uint8_t> handMade;  // for the codecs libtiff cannot write: the file, of flat's size
    } cases[] = {
        {"grey and alpha planes, 2100 x 2100 uncompressed strips",
         {2100, 2100, 2, true, 8, true, 0, COMPRESSION_NONE, 200, 128},
         {100, 100, 100, 128}, {}},
        {"grey and alpha planes, 2100 x 2100 uncompressed tiles",
         {2100, 2100, 2, true, 8, true, 2112, COMPRESSION_NONE, 200, 128},
         {100, 100, 100, 128}, {}},
        {"grey and alpha planes, 4096 x 4096 PackBits",
         {4096, 4096, 2, true, 8, true, 0, COMPRESSION_PACKBITS, 200, 128},
         {100, 100, 100, 128}, {}},
        {"grey and alpha planes, 4096 x 4096 deflate",
         {4096, 4096, 2, true, 8, true, 0, COMPRESSION_ADOBE_DEFLATE, 200, 128},
         {100, 100, 100, 128}, {}},
        {"grey and alpha planes, 4096 x 4096 Zstandard tiles",
         {4096, 4096, 2, true, 8, true, 4096, COMPRESSION_ZSTD, 200, 128},
         {100, 100, 100, 128}, {}},
        {"grey and another sample in planes, 4096 x 4096 Zstandard",
         {4096, 4096, 2, false, 8, true, 0, COMPRESSION_ZSTD, 200, 0},
         {200, 200, 200, 255}, {}},
        {"RGB planes, 2048 x 2048 LZW", {2048, 2048, 3, false, 8, true, 0, COMPRESSION_LZW, 90, 0}, {90, 90, 90, 255},
         {}},
        {"grey, 8192 x 8192 in one LZMA strip", {8192, 8192, 1, false, 8, false, 0, COMPRESSION_LZMA, 77, 0},
         {77, 77, 77, 255}, {}},
        {"bilevel, 4096 x 4096 Group 4 fax", {4096, 4096, 1, false, 1, false, 0, COMPRESSION_CCITTFAX4, 255, 0},
         {255, 255, 255, 255}, {}},
        {"bilevel, 4096 x 4096 Group 3 fax", {4096, 4096, 1, false, 1, false, 0, COMPRESSION_CCITTFAX3, 255, 0},
         {255, 255, 255, 255}, {}},
        {"RGB, 2048 x 2048 PixarLog", {2048, 2048, 3, false, 8, false, 0, COMPRESSION_PIXARLOG, 255, 0},
         {255, 255, 255, 255}, {}},
        {"luminance, 2048 x 2048 SGILog", {2048, 2048, 1, false, 32, false, 0, COMPRESSION_SGILOG, 255, 0},
         {255, 255, 255, 255}, {}},
        // Ten runs of 63 white pixels a row.
        {"2-bit grey, 630 x 512 NeXT",
         {630, 512, 1, false, 2, false, 0, COMPRESSION_NEXT, 255, 0}, {255, 255, 255, 255},
         handMadeRuns(630, 512, 2, COMPRESSION_NEXT, {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff})},
        // A white pixel, a run of 61 and two white pixels more: libtiff's reader drops a run ending a row.
        {"4-bit grey, 64 x 512 ThunderScan", {64, 512, 1, false, 4, false, 0, COMPRESSION_THUNDERSCAN, 255, 0},
         {255, 255, 255, 255}, handMadeRuns(64, 512, 4, COMPRESSION_THUNDERSCAN, {0xcf, 0x3d, 0xcf, 0xcf})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.file("flat.tif");
        const std::vector<uint8_t> bytes = c.handMade.empty() ? flatTIFF(c.flat, path) : c.handMade;
        ASSERT_FALSE(bytes.empty());
        if (!c.handMade.empty()) {
            ASSERT_TRUE(vytest::writeFile(path, bytes.data(), bytes.size()));
        }
        const Outcome out = loadInChild(path);
        ASSERT_EQ(out.ended, "") << "the load ended the process";
        ASSERT_TRUE(out.report.decoded) << bytes.size() << " bytes";
        EXPECT_EQ(out.log, "");
        EXPECT_EQ(out.report.width, int(c.flat.width));
        EXPECT_EQ(out.report.height, int(c.flat.height));
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(out.report.topLeft[k], c.expected[k], 1) << "channel " << k;
            EXPECT_NEAR(out.report.topRight[k], c.expected[k], 1) << "channel " << k;
        }
    }
}

// A tile may be larger than its picture, and libtiff sizes the tile's buffers and the fax
// decoder's run arrays by the tile, filling them before it reads the tile's bytes: a small or thin
// picture declared in huge tiles, or with huge samples, is refused as cheaply as one declaring a
// huge picture, however well its bytes decode; the tiles common tools write around a small or
// thin picture, larger ones a tool is told to write that decode within 16 MB each, and tiles
// padded at the edges, still decode.
TEST(TiffLimits, APictureCostsWhatItsOwnPixelsNeedWhateverItsTilesClaim) {
    vytest::TempDir dir;
    const uint32_t bilevel = PHOTOMETRIC_MINISWHITE, grey = PHOTOMETRIC_MINISBLACK, rgb = PHOTOMETRIC_RGB;
    const uint32_t g3 = COMPRESSION_CCITTFAX3, g4 = COMPRESSION_CCITTFAX4, zstd = COMPRESSION_ZSTD;
    // 8192 x 7680 bytes, 63 MB, in 1926 bytes.
    const std::vector<uint8_t> tile63MB = zstdRun(uint64_t(8192) * 7680, 200);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        uint8_t expected[4];  // the premultiplied pixel of one that decodes; refused otherwise
        bool decodes;
    } cases[] = {
        {"16 x 16 bilevel in one Group 4 tile 2^28 x 32",
         declared({16, 16, 1u << 28, 32, 1, 1, bilevel, g4, false, group4WhiteRows(32)}), {}, false},
        {"16 x 16 bilevel in one Group 4 tile 2^27 x 32",
         declared({16, 16, 1u << 27, 32, 1, 1, bilevel, g4, false, group4WhiteRows(32)}), {}, false},
        {"16 x 16 bilevel in one Group 3 tile 2^27 x 32",
         declared({16, 16, 1u << 27, 32, 1, 1, bilevel, g3, false, group3WhiteRows(32)}), {}, false},
        {"16 x 7820 bilevel in 340 Group 4 tiles 2^25 x 23",
         declared({16, 7820, 1u << 25, 23, 1, 1, bilevel, g4, false, group4WhiteRows(23)}), {}, false},
        // Each tile's buffers within what a small picture may ask, but 1 GB decoded in all.
        {"16 x 7820 bilevel in 245 Group 4 tiles 2^20 x 32",
         declared({16, 7820, 1u << 20, 32, 1, 1, bilevel, g4, false, group4WhiteRows(32)}), {}, false},
        // 16 MB of tiles in all, but the fax decoder's arrays for a row of 2^23 pixels are 64 MB.
        {"16 x 16 bilevel in 16 Group 4 tiles 2^23 x 1",
         declared({16, 16, 1u << 23, 1, 1, 1, bilevel, g4, false, group4WhiteRows(1)}), {}, false},
        {"16 x 16 grey in one Zstandard tile of 8192 x 7680",
         declared({16, 16, 8192, 7680, 8, 1, grey, zstd, false, tile63MB}), {}, false},
        {"16 x 16 grey and alpha in a Zstandard tile of 8192 x 7680 a plane",
         declared({16, 16, 8192, 7680, 8, 2, grey, zstd, true, tile63MB}), {}, false},
        {"16 x 16 grey in one Zstandard tile 16 wide and 2^22 long",
         declared({16, 16, 16, 1u << 22, 8, 1, grey, zstd, false, zstdRun(uint64_t(16) << 22, 200)}), {}, false},
        {"16 x 16 RGBA of 16 bits in one Zstandard tile of 2048 x 2048",
         declared({16, 16, 2048, 2048, 16, 4, rgb, zstd, false, zstdRun(uint64_t(2048) * 2048 * 8, 255)}), {}, false},
        {"64 x 64 of 15360 samples a pixel in one Zstandard strip",
         declared({64, 64, 0, 0, 8, 15360, rgb, zstd, false, tile63MB}), {}, false},
        // Thin pictures counted at their own bits a pixel: tiles of a size no tool writes for
        // them decode to far more than the picture's own tiles of 512 would (4 MB bilevel).
        {"65535 x 1 bilevel in one Group 4 tile 2^25 x 512",
         declared({65535, 1, 1u << 25, 512, 1, 1, bilevel, g4, false, group4WhiteRows(512)}), {}, false},
        {"65535 x 1 bilevel in one Group 3 tile 2^24 x 256",
         declared({65535, 1, 1u << 24, 256, 1, 1, bilevel, g3, false, group3WhiteRows(256)}), {}, false},
        {"65535 x 1 bilevel in one Group 4 tile 2^20 x 512",
         declared({65535, 1, 1u << 20, 512, 1, 1, bilevel, g4, false, group4WhiteRows(512)}), {}, false},
        {"65535 x 1024 bilevel in 64 Group 4 tiles 2^24 x 16",
         declared({65535, 1024, 1u << 24, 16, 1, 1, bilevel, g4, false, group4WhiteRows(16)}), {}, false},
        {"1 x 8192 grey in one Zstandard tile of 15360 x 8192",
         declared({1, 8192, 15360, 8192, 8, 1, grey, zstd, false, zstdRun(uint64_t(15360) * 8192, 200)}), {}, false},
        {"1 x 8192 grey and alpha in a Zstandard tile of 8000 x 8192 a plane",
         declared({1, 8192, 8000, 8192, 8, 2, grey, zstd, true, zstdRun(uint64_t(8000) * 8192, 200)}), {}, false},
        // Tiles larger than common are taken only as far as they fit an allocation of a small picture.
        {"16 x 16 grey and alpha of 16 bits in a Zstandard tile of 4096 x 4096 a plane (32 MB)",
         declared({16, 16, 4096, 4096, 16, 2, grey, zstd, true, zstdRun(uint64_t(4096) * 4096 * 2, 200)}), {}, false},
        {"1 x 1 grey and alpha in a Zstandard tile of 4096 x 4096 a plane (the reader's four: 64 MB)",
         declared({1, 1, 4096, 4096, 8, 2, grey, zstd, true, zstdRun(4096 * 4096, 200)}), {}, false},
        // Tiles wider or longer than tools write pad nothing: a thin picture of rich pixels in one
        // is held to its own bytes, not to 512 rows or columns of them (192 MB a tile here).
        {"65535 x 1 RGBA of 16 bits in one Zstandard tile of 65536 x 384",
         declared({65535, 1, 65536, 384, 16, 4, rgb, zstd, false, zstdRun(uint64_t(65536) * 384 * 8, 255)}), {},
         false},
        {"65535 x 1 of 16 samples of 8 bits in one Zstandard tile of 65536 x 192",
         declared({65535, 1, 65536, 192, 8, 16, rgb, zstd, false, zstdRun(uint64_t(65536) * 192 * 16, 255)}), {},
         false},
        {"1 x 65535 RGBA of 16 bits in one Zstandard tile of 384 x 65536",
         declared({1, 65535, 384, 65536, 16, 4, rgb, zstd, false, zstdRun(uint64_t(384) * 65536 * 8, 255)}), {},
         false},
        {"16 x 16 bilevel in one Group 4 tile of 256 x 256",
         declared({16, 16, 256, 256, 1, 1, bilevel, g4, false, group4WhiteRows(256)}), {255, 255, 255, 255}, true},
        {"16 x 16 grey and alpha in a Zstandard tile of 256 x 256 a plane",
         flatTIFF({16, 16, 2, true, 8, true, 256, zstd, 200, 128}, dir.file("small.zstd.tif")), {100, 100, 100, 128},
         true},
        {"16 x 16 RGBA in one uncompressed tile of 256 x 256",
         flatTIFF({16, 16, 4, true, 8, false, 256, COMPRESSION_NONE, 90, 255}, dir.file("small.tif")),
         {90, 90, 90, 255}, true},
        {"300 x 200 bilevel in Group 4 tiles of 256 x 256",
         flatTIFF({300, 200, 1, false, 1, false, 256, g4, 255, 0}, dir.file("edges.g4.tif")), {255, 255, 255, 255},
         true},
        {"300 x 200 RGB in Zstandard tiles of 256 x 256 a plane",
         flatTIFF({300, 200, 3, false, 8, true, 256, zstd, 60, 0}, dir.file("edges.zstd.tif")), {60, 60, 60, 255},
         true},
        // Tiles far longer than a thin picture is wide, as tools write them whatever the picture.
        {"15 x 20000 RGBA in Zstandard tiles of 512 x 512 (42 MB)",
         flatTIFF({15, 20000, 4, true, 8, false, 512, zstd, 200, 128}, dir.file("thin.tif")), {100, 100, 100, 128},
         true},
        {"5000 x 1 RGBA of 16 bits in deflate tiles of 512 x 512 (20 MB)",
         flatTIFF({5000, 1, 4, true, 16, false, 512, COMPRESSION_ADOBE_DEFLATE, 255, 255}, dir.file("wide.tif")),
         {255, 255, 255, 255}, true},
        // Thin pictures as tools write them: tiles of 512 by default, or larger when told.
        {"65535 x 1 bilevel in 128 Group 4 tiles of 512 x 512",
         declared({65535, 1, 512, 512, 1, 1, bilevel, g4, false, group4WhiteRows(512)}), {255, 255, 255, 255}, true},
        {"65535 x 1 bilevel in one Group 4 tile of 65536 x 512",
         declared({65535, 1, 65536, 512, 1, 1, bilevel, g4, false, group4WhiteRows(512)}), {255, 255, 255, 255},
         true},
        {"65535 x 1 grey in 128 Zstandard tiles of 512 x 512 (32 MB)",
         declared({65535, 1, 512, 512, 8, 1, grey, zstd, false, zstdRun(512 * 512, 200)}), {200, 200, 200, 255}, true},
        {"1 x 8192 grey in 16 Zstandard tiles of 512 x 512",
         declared({1, 8192, 512, 512, 8, 1, grey, zstd, false, zstdRun(512 * 512, 200)}), {200, 200, 200, 255}, true},
        {"5000 x 1 grey in two Zstandard tiles of 4096 x 4096 (32 MB)",
         declared({5000, 1, 4096, 4096, 8, 1, grey, zstd, false, zstdRun(4096 * 4096, 200)}), {200, 200, 200, 255},
         true},
        {"5000 x 1 grey of 16 bits in three Zstandard tiles of 2048 x 2048 (24 MB)",
         declared({5000, 1, 2048, 2048, 16, 1, grey, zstd, false, zstdRun(2048 * 2048 * 2, 200)}),
         {200, 200, 200, 255}, true},
        {"15 x 20000 grey in five Zstandard tiles of 4096 x 4096 (80 MB)",
         declared({15, 20000, 4096, 4096, 8, 1, grey, zstd, false, zstdRun(4096 * 4096, 200)}), {200, 200, 200, 255},
         true},
        // Rich pixels in tiles tools write when told, padded beyond the picture's own bytes, and
        // thin pictures in one tile of the picture's length within the floor of an allocation.
        {"1000 x 700 RGBA of 16 bits in one Zstandard tile of 2048 x 2048 (32 MB)",
         declared({1000, 700, 2048, 2048, 16, 4, rgb, zstd, false, zstdRun(uint64_t(2048) * 2048 * 8, 255)}),
         {255, 255, 255, 255}, true},
        {"65535 x 1 RGBA of 16 bits in one Zstandard tile of 65536 x 16",
         declared({65535, 1, 65536, 16, 16, 4, rgb, zstd, false, zstdRun(uint64_t(65536) * 16 * 8, 255)}),
         {255, 255, 255, 255}, true},
        {"1 x 65535 RGBA of 16 bits in one Zstandard tile of 16 x 65536",
         declared({1, 65535, 16, 65536, 16, 4, rgb, zstd, false, zstdRun(uint64_t(16) * 65536 * 8, 255)}),
         {255, 255, 255, 255}, true},
        {"65535 x 1 of 16 samples of 8 bits in 32 Zstandard tiles of 2048 x 16",
         declared({65535, 1, 2048, 16, 8, 16, rgb, zstd, false, zstdRun(uint64_t(2048) * 16 * 16, 255)}),
         {255, 255, 255, 255}, true},
        {"300 x 200 RGBA in uncompressed tiles of 256 x 256",
         flatTIFF({300, 200, 4, true, 8, false, 256, COMPRESSION_NONE, 200, 128}, dir.file("edges.tif")),
         {100, 100, 100, 128}, true},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.bytes.empty());
        const std::string path = dir.file("tiles" + std::to_string(i) + ".tif");
        ASSERT_TRUE(vytest::writeFile(path, c.bytes.data(), c.bytes.size()));
        const Outcome out = loadInChild(path);
        if (!c.decodes) {
            EXPECT_LE(c.bytes.size(), 8192u);
            expectRefusedCheaply(path, out);
            continue;
        }
        ASSERT_EQ(out.ended, "") << "the load ended the process";
        ASSERT_TRUE(out.report.decoded);
        EXPECT_EQ(out.log, "");
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(out.report.topLeft[k], c.expected[k], 1) << "channel " << k;
            EXPECT_NEAR(out.report.topRight[k], c.expected[k], 1) << "channel " << k;
        }
    }
}

}  // namespace
