// Shared by the widget tests that draw: the offscreen GL fixture, a temporary folder first on
// the search paths (with an "extensions" folder for the colour pickers' sheet), textures and PNG
// files of known pixels, a stage for touches, and frames stepped through the director's scheduler.
#pragma once

#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/base/GxFileUtils.h"
#include "engine/scene/GxScheduler.h"
#include "engine/sprite_nodes/GxSprite.h"
#include "engine/sprite_nodes/GxSpriteFrameCache.h"
#include "tests/engine/misc_nodes/OffscreenNodeFixture.h"
#include "tests/engine/renderer/images/ImageFixtures.h"
#include "tests/extensions/ControlTestSupport.h"
#include "tests/support/TestSupport.h"

namespace widgettest {

using nodetest::Rgba;

class WidgetGLTest : public nodetest::OffscreenNodeTest {
protected:
    void SetUp() override
    {
        OffscreenNodeTest::SetUp();
        mkdir(dir.file("extensions").c_str(), 0755);
        g2d::GxFileUtils::sharedFileUtils()->setSearchPaths({dir.path()});
        stage = new controltest::Stage();
    }
    void TearDown() override
    {
        delete stage;
        drainPool();
        g2d::GxSpriteFrameCache::purgeSharedSpriteFrameCache();
        g2d::GxFileUtils::sharedFileUtils()->setSearchPaths({});
        g2d::GxFileUtils::sharedFileUtils()->purgeCachedEntries();
        OffscreenNodeTest::TearDown();
    }
    // Steps the director's scheduler (and with it the actions) for that long in 1/100 s frames.
    void run(float seconds)
    {
        for (int i = 0; i < int(seconds * 100 + 0.5f); ++i)
            director->getScheduler()->update(0.01f);
    }
    // A w x h PNG in the temporary folder; each pixel from colour(x, y), y = 0 the top row.
    std::string writePng(const std::string& name, int w, int h, std::function<Rgba(int, int)> colour)
    {
        imgtest::Picture p;
        p.width = w;
        p.height = h;
        p.rgba.resize(size_t(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const Rgba c = colour(x, y);
                for (int i = 0; i < 4; ++i)
                    p.rgba[(size_t(y) * w + x) * 4 + i] = c[i];
            }
        const std::vector<uint8_t> bytes = imgtest::encodePNG(p, true);
        const std::string path = dir.file(name);
        EXPECT_TRUE(vytest::writeFile(path, bytes.data(), bytes.size()));
        return path;
    }
    std::string writePlain(const std::string& name, int w, int h, Rgba c)
    {
        return writePng(name, w, h, [c](int, int) { return c; });
    }
    // A sprite of a plain texture of that size.
    g2d::GxSprite* sprite(int w, int h, Rgba c = {255, 255, 255, 255})
    {
        return g2d::GxSprite::createWithTexture(plain(w, h, c));
    }
    void draw(g2d::GxNode* node)
    {
        clearWindow();
        node->visit();
    }

    vytest::TempDir dir;
    controltest::Stage* stage = nullptr;
};

inline bool near(const Rgba& a, const Rgba& b, int tolerance = 3)
{
    return nodetest::near(a, b, tolerance);
}

}  // namespace widgettest
