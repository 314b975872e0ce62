// Damaged input for every loader: each good file cut at many lengths, with random bytes changed,
// and pure noise behind each format's signature. Nothing may crash or read outside its buffers
// (run under ASan); a damaged file may decode only into a complete picture of a sane size.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <zlib.h>
#include "engine/renderer/GxImage.h"
#include "engine/renderer/GxTexturePVR.h"
#include "tests/engine/renderer/images/ImageFixtures.h"
#include "tests/engine/renderer/textures/GLFixture.h"
#include "tests/engine/renderer/textures/PVRFixtures.h"
#include "tests/support/TestSupport.h"

namespace {

// Each test hands every loader many damaged copies of a good file and checks only what a
// successful load leaves behind; the GL fixture gives the context that createGLTexture and
// initWithPVRFile upload into.
class LoaderFuzzTest : public gltest::GLTest {
protected:
    // A fixed seed makes every run produce the same variants, so a failure found once comes back
    // on the next run.
    std::mt19937 random{20261214};

    // Cuts at every length up to 64 bytes, then in steps; plus flipped bytes and noise.
    std::vector<std::vector<uint8_t>> variants(const std::vector<uint8_t>& good, size_t keepPrefix) {
        std::vector<std::vector<uint8_t>> out;
        // For a 4,000-byte file the step is 100: cuts at 0 to 63 bytes, then at 64, 164, 264 and
        // so on. The empty cut is included, the whole file never is.
        const size_t step = std::max<size_t>(1, good.size() / 40);
        for (size_t n = 0; n < good.size(); n += (n < 64 ? 1 : step)) out.emplace_back(good.begin(), good.begin() + n);
        for (int i = 0; i < 150; ++i) {
            std::vector<uint8_t> bad = good;
            // Between 1 and 8 overwrites. A position may be hit twice or get its own byte back, so
            // a variant can equal the good file.
            const int flips = 1 + static_cast<int>(random() % 8);
            for (int f = 0; f < flips; ++f) bad[random() % bad.size()] = static_cast<uint8_t>(random());
            out.push_back(bad);
        }
        for (int i = 0; i < 30; ++i) {
            // Keeping the signature lets noise get past each format's first check and into deeper
            // parsing; min covers a good file shorter than the prefix.
            std::vector<uint8_t> noise(good.begin(), good.begin() + std::min(keepPrefix, good.size()));
            const size_t extra = random() % 600;
            for (size_t k = 0; k < extra; ++k) noise.push_back(static_cast<uint8_t>(random()));
            out.push_back(noise);
        }
        return out;
    }

    // A failed load is not checked further. A successful one must have 4 bytes per pixel readable;
    // every 61st byte and the last are read through a volatile sum so the reads are not dropped.
    static void expectSane(g2d::GxImage* image, bool ok) {
        if (!ok) return;
        ASSERT_NE(image->getData(), nullptr);
        ASSERT_GT(image->getWidth(), 0);
        ASSERT_GT(image->getHeight(), 0);
        // The whole buffer is there (ASan reports a short one).
        const size_t size = static_cast<size_t>(image->getWidth()) * image->getHeight() * 4;
        volatile unsigned sum = 0;
        for (size_t i = 0; i < size; i += 61) sum = sum + image->getData()[i];
        sum = sum + image->getData()[size - 1];
    }
};

TEST_F(LoaderFuzzTest, ImageDecodersSurviveDamagedFiles) {
    vytest::TempDir dir;
    const imgtest::Picture picture = imgtest::quadrants(24, 16);
    struct Format {
        const char* name;
        std::vector<uint8_t> good;
        g2d::GxImageFormat format;
        size_t signature;
    } formats[] = {
        {"PNG", imgtest::encodePNG(picture, true), g2d::kGxImageFormatPNG, 8},
        {"JPEG", imgtest::encodeJPEG(picture), g2d::kGxImageFormatJPEG, 3},
        {"TIFF", imgtest::encodeTIFF(picture, true, dir.file("f.tif")), g2d::kGxImageFormatTIFF, 4},
        {"WebP", imgtest::encodeWebP(picture), g2d::kGxImageFormatWEBP, 16},
    };
    for (const Format& f : formats) {
        SCOPED_TRACE(f.name);
        for (const auto& bytes : variants(f.good, f.signature)) {
            g2d::GxImage* image = new g2d::GxImage();
            // An empty variant passes a null pointer rather than the data pointer of an empty
            // vector.
            const bool ok = image->initWithImageData(bytes.empty() ? nullptr : bytes.data(),
                                                     static_cast<int>(bytes.size()), f.format);
            expectSane(image, ok);
            image->release();
        }
    }
}

TEST_F(LoaderFuzzTest, PvrParserSurvivesDamagedHeadersAndData) {
    const std::vector<std::vector<uint8_t>> goods = {
        pvrtest::v2(8, 8, 0x12, 256 + 64 + 16 + 4),
        pvrtest::v3(8, 4, pvrtest::kRGB565, 4, 12, 64 + 16 + 8 + 8),
        pvrtest::v3(16, 16, pvrtest::kA8, 5, 0, 256 + 64 + 16 + 4 + 4),
    };
    for (const auto& good : goods) {
        for (const auto& bytes : variants(good, 4)) {
            g2d::GxTexturePVR* pvr = new g2d::GxTexturePVR();
            const unsigned len = static_cast<unsigned>(bytes.size());
            // A file counts as parsed when either unpacker accepts it; v3 is tried only when v2
            // refuses.
            const bool parsed = pvr->unpackPVRv2Data(bytes.data(), len) || pvr->unpackPVRv3Data(bytes.data(), len);
            if (parsed) {
                ASSERT_LE(pvr->getNumberOfMipmaps(), g2d::kGxPVRMipmapMax);
                for (uint32_t i = 0; i < pvr->getNumberOfMipmaps(); ++i) {
                    const g2d::GxPVRMipmap& m = pvr->getMipmap(i);
                    // Every level must lie inside the input, so the upload below cannot read past
                    // it.
                    ASSERT_GE(m.address, bytes.data());
                    ASSERT_LE(m.address + m.len, bytes.data() + bytes.size());
                }
                // The upload reads exactly what the levels promise.
                pvr->createGLTexture();
            }
            pvr->release();
        }
    }
}

TEST_F(LoaderFuzzTest, CompressedPvrContainersSurviveDamage) {
    vytest::TempDir dir;
    const std::vector<uint8_t> pvr = pvrtest::v2(8, 8, 0x13, 128 + 32 + 8 + 8);
    std::vector<uint8_t> packed(compressBound(pvr.size()));
    uLongf packedSize = packed.size();
    ASSERT_EQ(compress(packed.data(), &packedSize, pvr.data(), pvr.size()), Z_OK);
    // A 16-byte header whose last four bytes hold the unpacked size, high byte first. Here the PVR
    // is 52 + 184 = 236 bytes, so byte 15 is 236 and byte 14, set next, is 0.
    std::vector<uint8_t> ccz = {'C', 'C', 'Z', '!', 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, static_cast<uint8_t>(pvr.size())};
    ccz[14] = static_cast<uint8_t>(pvr.size() >> 8);
    ccz.insert(ccz.end(), packed.begin(), packed.begin() + packedSize);
    int round = 0;
    for (const auto& bytes : variants(ccz, 4)) {
        // Four names in rotation keep at most four files in the folder, each overwritten before it
        // is loaded.
        const std::string path = dir.file("f" + std::to_string(round++ % 4) + ".pvr.ccz");
        ASSERT_TRUE(vytest::writeFile(path, bytes.data(), bytes.size()));
        g2d::GxTexture2D* t = new g2d::GxTexture2D();
        // A file that loads must have produced a GL texture name.
        if (t->initWithPVRFile(path.c_str())) {
            EXPECT_NE(t->getName(), 0u);
        }
        t->release();
    }
}

}  // namespace
