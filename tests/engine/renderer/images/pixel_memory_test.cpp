// A full-screen picture's pixels (16 MB) are decoded at every game start and menu and freed once
// uploaded: they must not stay in the C library's heap, whose holes the next blocks do not fit
// (the program's resident memory rose by 16 MB steps game after game). Decoded again and again
// with small blocks made in between, as a running program makes them, each format's picture
// leaves the heap no larger and the resident memory where it was. The buffers come from the
// allocator, so that in the sanitizer builds a read past one or a leak of one is reported.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/renderer/GxImage.h"
#include "platform/LargeBlocks.h"
#include "tests/engine/renderer/images/ImageFixtures.h"
#include "tests/support/TestSupport.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VY_ADDRESS_SANITIZER 1
#endif
#if __has_feature(thread_sanitizer)
#define VY_OWN_ALLOCATOR 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VY_ADDRESS_SANITIZER 1
#endif
#if defined(VY_ADDRESS_SANITIZER) || defined(__SANITIZE_THREAD__)
#define VY_OWN_ALLOCATOR 1
#endif

namespace {

// The bytes the main heap holds from the system.
size_t heapBytes() { return mallinfo2().arena; }

// The process's resident memory in KB.
long residentKB() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmRSS:", 6) == 0) kb = std::atol(line + 6);
    std::fclose(f);
    return kb;
}

struct LargePictureCase {
    const char* name;
    g2d::GxImageFormat format;
};

const LargePictureCase kLargePictures[] = {
    {"PNG", g2d::kGxImageFormatPNG},
    {"JPEG", g2d::kGxImageFormatJPEG},
    {"TIFF", g2d::kGxImageFormatTIFF},
    {"WebP", g2d::kGxImageFormatWEBP},
};

TEST(PixelMemory, AFullScreenPictureDecodedAgainAndAgainLeavesNothingBehind) {
#if defined(VY_OWN_ALLOCATOR)
    GTEST_SKIP() << "the sanitizer's allocator stands in for the C library's heap that this checks";
#endif
    // As the program's main does first.
    vy::pinLargeBlockBound();
    vytest::TempDir dir;
    const imgtest::Picture picture = imgtest::quadrants(2560, 1600);
    // A process that has freed one large block, as the program has long before its first game:
    // with its own bound the C library would then serve blocks up to that size from its heap.
    {
        std::unique_ptr<char[]> block(new char[20 << 20]);
        std::memset(block.get(), 1, 20 << 20);
    }
    std::vector<std::unique_ptr<char[]>> kept;
    for (const LargePictureCase& c : kLargePictures) {
        SCOPED_TRACE(c.name);
        const std::string name = c.name;
        std::vector<uint8_t> bytes = name == "PNG"    ? imgtest::encodePNG(picture, true)
                                     : name == "JPEG" ? imgtest::encodeJPEG(picture)
                                     : name == "TIFF" ? imgtest::encodeTIFF(picture, true, dir.file("big.tif"))
                                                      : imgtest::encodeWebP(picture);
        ASSERT_FALSE(bytes.empty());
        const size_t heapBefore = heapBytes();
        const long residentBefore = residentKB();
        for (int round = 0; round < 3; ++round) {
            g2d::GxImage* image = new g2d::GxImage();
            ASSERT_TRUE(image->initWithImageData(bytes.data(), static_cast<int>(bytes.size()), c.format, 0, 0, 8));
            ASSERT_EQ(image->getWidth(), 2560);
            ASSERT_EQ(image->getHeight(), 1600);
            // The top-left quadrant is red.
            EXPECT_GE(image->getData()[0], 250);
            // A block made while the picture is held stays after it: in the heap, it would sit
            // above the picture's hole.
            kept.emplace_back(new char[4096]);
            image->release();
        }
        const double heapGrowthMB = (double(heapBytes()) - double(heapBefore)) / (1 << 20);
        const double residentGrowthMB = (residentKB() - residentBefore) / 1024.0;
        // The decoders' own scratch blocks may leave a few MB; the picture would leave 15.6.
        EXPECT_LT(heapGrowthMB, 8) << "the heap kept the pixels";
        EXPECT_LT(residentGrowthMB, 8) << "the pixels' pages were not given back";
    }
}

// The buffers themselves, on both sides of the allocator's mmap bound: each written whole and
// freed by its size.
TEST(PixelMemory, BuffersOfEverySizeAreWritableAndFreed) {
    for (size_t bytes : {size_t(1), size_t(4096), vy::kLargeBlockBytes - 1, vy::kLargeBlockBytes, size_t(16384000)}) {
        SCOPED_TRACE(bytes);
        unsigned char* data = g2d::allocatePixelMemory(bytes);
        ASSERT_NE(data, nullptr);
        std::memset(data, 0xab, bytes);
        EXPECT_EQ(data[bytes - 1], 0xab);
        g2d::freePixelMemory(data, bytes);
    }
    EXPECT_EQ(g2d::allocatePixelMemory(0), nullptr);
    g2d::freePixelMemory(nullptr, 16384000);
}

#if defined(VY_ADDRESS_SANITIZER)
// A read one byte past a picture buffer is reported, a large one's too (a 700 x 450 picture is
// 1.2 MB; a full-screen one 16 MB): no buffer is kept out of the sanitizer's sight.
TEST(PixelMemoryDeathTest, AReadPastAPictureBufferIsReported) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (size_t bytes : {size_t(4096), vy::kLargeBlockBytes, size_t(700 * 450 * 4), size_t(2560 * 1600 * 4)}) {
        SCOPED_TRACE(bytes);
        unsigned char* data = g2d::allocatePixelMemory(bytes);
        ASSERT_NE(data, nullptr);
        EXPECT_DEATH(static_cast<void>(*static_cast<volatile unsigned char*>(data + bytes)), "heap-buffer-overflow");
        g2d::freePixelMemory(data, bytes);
    }
}
#endif

}  // namespace
