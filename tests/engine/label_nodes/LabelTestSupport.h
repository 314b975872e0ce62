// Shared by the label tests: the offscreen GL fixture with a temporary folder on the search
// paths, a clean bitmap-font cache, and glyph images and descriptions written by the test.
#pragma once

#include <string>
#include <vector>

#include "engine/base/GxFileUtils.h"
#include "engine/label_nodes/GxBMFontConfiguration.h"
#include "tests/engine/renderer/images/ImageFixtures.h"
#include "tests/engine/renderer/textures/GLFixture.h"
#include "tests/support/TestSupport.h"

namespace labeltest {

class LabelTest : public gltest::GLTest {
protected:
    void SetUp() override
    {
        gltest::GLTest::SetUp();
        g2d::GxFileUtils::sharedFileUtils()->setSearchPaths({dir.path()});
    }
    void TearDown() override
    {
        drainPool();
        g2d::FNTConfigRemoveCache();
        g2d::GxFileUtils::sharedFileUtils()->setSearchPaths({});
        g2d::GxFileUtils::sharedFileUtils()->purgeCachedEntries();
        gltest::GLTest::TearDown();
    }
    std::string write(const std::string& name, const std::string& body)
    {
        const std::string path = dir.file(name);
        EXPECT_TRUE(vytest::writeFile(path, body.data(), body.size()));
        return path;
    }
    // An opaque white w x h PNG.
    std::string writeWhitePng(const std::string& name, int w, int h)
    {
        imgtest::Picture p;
        p.width = w;
        p.height = h;
        p.rgba.assign(size_t(w) * h * 4, 255);
        const std::vector<uint8_t> bytes = imgtest::encodePNG(p, true);
        const std::string path = dir.file(name);
        EXPECT_TRUE(vytest::writeFile(path, bytes.data(), bytes.size()));
        return path;
    }

    vytest::TempDir dir;
};

}  // namespace labeltest
