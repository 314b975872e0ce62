#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Emulator/config/AppConfig.h"
#include "Emulator/config/EmulatorSettings.h"
#include "Emulator/config/FilePaths.h"
#include "Emulator/config/ScreenInfo.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(ScreenInfo, FirstInitWins) {
    ScreenInfo* s = ScreenInfo::getInstance();
    s->init(1280, 800, 800, 1280);
    s->init(1024, 768, 768, 1024);
    int w = 0, h = 0;
    s->getLandscapeSize(&w, &h);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 800);
    s->setPortraitSize(600, 900);
    s->getPortraitSize(&w, &h);
    EXPECT_EQ(w, 600);
    EXPECT_EQ(h, 900);
    EXPECT_FALSE(s->callsBoardPauseHooks());
}

TEST(EmulatorSettings, Defaults) {
    EmulatorSettings* e = EmulatorSettings::getInstance();
    e->init(ScreenInfo::getInstance());
    EXPECT_EQ(e->getSampleRate(), 44100);
    EXPECT_EQ(e->getNetplayFrameDelay(), 3);
    EXPECT_FALSE(e->getFrameSkip());
}

TEST(AppConfig, Construction) {
    AppConfig* c = AppConfig::getInstance();
    EXPECT_EQ(c->getPlayMode(), 0);
    EXPECT_EQ(c->isLandscapeLayout(), 1);
    EXPECT_EQ(c->isLandscapeScreen(), 1);
}

class PathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("VY_RESOURCE_DIR", res_.path().c_str(), 1);
        setenv("XDG_DATA_HOME", data_.path().c_str(), 1);
    }
    void TearDown() override { unsetenv("VY_RESOURCE_DIR"); }
    vytest::TempDir res_;
    vytest::TempDir data_;
};

TEST_F(PathsTest, JoinWithOneSeparator) {
    char* p = getDocumentsFilePath("achievements");
    EXPECT_EQ(std::string(p), data_.path() + "/vyrdan-annals/achievements");
    std::free(p);
    setenv("VY_RESOURCE_DIR", (res_.path() + "/").c_str(), 1);
    p = getResourceFilePath("shaders/default.vsh");
    EXPECT_EQ(std::string(p), res_.path() + "/shaders/default.vsh");
    std::free(p);
}

TEST_F(PathsTest, SequelRomSet) {
    std::filesystem::create_directories(res_.path() + "/roms/vyfi2");
    ASSERT_TRUE(vytest::writeFile(res_.file("roms/vyfi2/vyfi2_i386.bin"), "x", 1));

    SequelRomSet set;
    set.program = "untouched";
    AppConfig::getInstance()->setGameId(7);
    getSequelRomSet(&set);
    EXPECT_EQ(set.program, "untouched");
    EXPECT_EQ(set.programSize, 0u);

    AppConfig::getInstance()->setGameId(9);
    getSequelRomSet(&set);
    EXPECT_EQ(set.program, res_.file("roms/vyfi2/vyfi2_i386.bin"));
    EXPECT_EQ(set.flash0, "");  // missing files give no path
    EXPECT_EQ(set.gfxdata2Size, 0x1000000u);
    EXPECT_EQ(set.gfxdata3Size, 0x1800000u);
    EXPECT_EQ(set.soundromSize, 0x280000u);
    EXPECT_EQ(set.name, "vyfi2");
    EXPECT_EQ(set.folder, res_.file("roms/vyfi2"));

    // Another game's set, whatever the current id.
    SequelRomSet other;
    getSequelRomSetOf(10, &other);
    EXPECT_EQ(other.name, "vyjet");
    EXPECT_EQ(other.program, "");
    EXPECT_EQ(other.gfxdata3Size, 0x2000000u);
}

TEST_F(PathsTest, VyrdanRomPathsInBoardOrder) {
    std::filesystem::create_directories(res_.path() + "/roms/vyrdan");
    ASSERT_TRUE(vytest::writeFile(res_.file("roms/vyrdan/vyrdan_audiocpu.bin"), "x", 1));
    std::string paths[8];
    getVyrdanRomPaths(paths);
    EXPECT_EQ(paths[2], res_.file("roms/vyrdan/vyrdan_audiocpu.bin"));
    EXPECT_EQ(paths[0], "");
}

}  // namespace
