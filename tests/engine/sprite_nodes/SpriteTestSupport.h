// Shared by the sprite tests: the offscreen GL fixture with clean sprite-frame and animation
// caches, textures of known pixels, and sprite sheets and property lists written to a temporary
// folder.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/renderer/GxTexture2D.h"
#include "engine/sprite_nodes/GxAnimationCache.h"
#include "engine/sprite_nodes/GxSpriteFrameCache.h"
#include "tests/engine/renderer/images/ImageFixtures.h"
#include "tests/engine/renderer/textures/GLFixture.h"
#include "tests/support/TestSupport.h"

namespace spritetest {

// A texture whose alpha flag the test chooses.
class TestTexture : public g2d::GxTexture2D {
public:
    void setPremultiplied(bool premultiplied) { m_bHasPremultipliedAlpha = premultiplied; }
};

// One RGBA colour.
using Rgba = std::array<uint8_t, 4>;

class SpriteTest : public gltest::GLTest {
protected:
    void TearDown() override
    {
        drainPool();
        g2d::GxAnimationCache::purgeSharedAnimationCache();
        g2d::GxSpriteFrameCache::purgeSharedSpriteFrameCache();
        for (g2d::GxTexture2D* t : textures)
            t->release();
        textures.clear();
        gltest::GLTest::TearDown();
    }

    // A w x h RGBA texture (released by the fixture); each pixel from colour(x, y), y = 0 the
    // top row.
    template <typename Colour>
    g2d::GxTexture2D* texture(int w, int h, Colour colour, bool premultiplied = false)
    {
        std::vector<uint8_t> data(size_t(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const Rgba c = colour(x, y);
                for (int i = 0; i < 4; ++i)
                    data[(size_t(y) * w + x) * 4 + i] = c[i];
            }
        TestTexture* t = new TestTexture();
        EXPECT_TRUE(t->initWithData(data.data(), g2d::kGxTexture2DPixelFormat_RGBA8888, w, h,
                                    g2d::GxSize(float(w), float(h))));
        t->setAliasTexParameters();
        t->setPremultiplied(premultiplied);
        textures.push_back(t);
        return t;
    }
    g2d::GxTexture2D* plainTexture(int w, int h, bool premultiplied = false)
    {
        return texture(w, h, [](int, int) { return Rgba{255, 255, 255, 255}; }, premultiplied);
    }

    // Writes a text file into the temporary folder and returns its path.
    std::string writeText(const std::string& name, const std::string& body)
    {
        const std::string path = dir.file(name);
        EXPECT_TRUE(vytest::writeFile(path, body.data(), body.size()));
        return path;
    }
    // A property list around the body of its top dictionary.
    std::string writePlist(const std::string& name, const std::string& dictBody)
    {
        return writeText(name,
                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                         "<plist version=\"1.0\"><dict>\n" +
                             dictBody + "</dict></plist>\n");
    }
    // A w x h PNG (four coloured quadrants) in the temporary folder.
    std::string writePng(const std::string& name, int w = 64, int h = 64)
    {
        const std::vector<uint8_t> bytes = imgtest::encodePNG(imgtest::quadrants(w, h), true);
        const std::string path = dir.file(name);
        EXPECT_TRUE(vytest::writeFile(path, bytes.data(), bytes.size()));
        return path;
    }

    vytest::TempDir dir;
    std::vector<g2d::GxTexture2D*> textures;
};

// Plist snippets.
inline std::string key(const std::string& k) { return "<key>" + k + "</key>"; }
inline std::string str(const std::string& s) { return "<string>" + s + "</string>"; }
inline std::string entry(const std::string& k, const std::string& v) { return key(k) + str(v); }
inline std::string dict(const std::string& body) { return "<dict>" + body + "</dict>"; }
inline std::string array(const std::string& body) { return "<array>" + body + "</array>"; }

}  // namespace spritetest
