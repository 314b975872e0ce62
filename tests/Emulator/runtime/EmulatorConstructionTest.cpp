// The runner's construction: records, settings, frame buffer and controls layouts. Each case
// needs a process in which the runner was not built yet (ctest runs each case on its own).
#include <gtest/gtest.h>

#include <cstdlib>

#include "Emulator/config/AppConfig.h"
#include "Emulator/config/EmulatorSettings.h"
#include "Emulator/config/FilePaths.h"
#include "Emulator/config/ScreenInfo.h"
#include "Emulator/runtime/Emulator.h"
#include "engine/base/GxUserDefault.h"
#include "tests/support/TestSupport.h"

namespace {

bool built = false;

// Builds the runner and returns its tracing lines; its warnings go to *warnings when asked for.
std::string construct(std::string* warnings = nullptr) {
    built = true;
    vytest::StdoutCapture cap;
    vytest::StderrCapture err;
    Emulator::getInstance();
    std::string out = cap.take();
    if (warnings) *warnings = err.take();
    return out;
}

#define NEEDS_FRESH_PROCESS() \
    if (built) GTEST_SKIP() << "needs a process of its own"

TEST(EmulatorConstructionTest, LayoutOfTheScreenSizeAndDefaultsFromTheRecords) {
    NEEDS_FRESH_PROCESS();
    AppConfig::getInstance()->setEdition(7);
    g2d::GxUserDefault::sharedUserDefault()->setIntegerForKey("scanlinesID", 1);
    std::string out = construct();
    // 1024 x 768 is the runner's screen size and the bundle has that layout; no custom layout
    // is in Documents yet.
    EXPECT_EQ(out.find("failed to load controls layout"), std::string::npos) << out;
    EXPECT_NE(out.find("Failed to load custom XML from doc, using default from bundle ...\n"), std::string::npos);
    Emulator* e = Emulator::getInstance();
    EXPECT_FALSE(e->getDefaultControlsLayout()->items().empty());
    EXPECT_EQ(e->getControlsLayout()->items().size(), e->getDefaultControlsLayout()->items().size());
    EXPECT_NE(e->getControlsLayout(), e->getDefaultControlsLayout());  // the custom copy
    int w = 0, h = 0;
    ScreenInfo::getInstance()->getLandscapeSize(&w, &h);
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 768);
    EXPECT_EQ(EmulatorSettings::getInstance()->getSampleRate(), 44100);
    EXPECT_EQ(EmulatorSettings::getInstance()->getNetplayFrameDelay(), 3);
    EXPECT_EQ(e->getFrameBuffer()->getScale(), 1);
    EXPECT_FALSE(e->getFrameBuffer()->isInitialised());
    EXPECT_TRUE(e->isPaused());
    EXPECT_TRUE(e->isStopped());
    EXPECT_EQ(e->getStepState(), 1);
    EXPECT_EQ(e->getInputSize(), 8);
    EXPECT_EQ(e->getScreenProgramIndex(), 1);  // the setting itself, pattern A
    EXPECT_EQ(e->getScanlinePattern(), 0);
    EXPECT_EQ(Emulator::GetVolume(), 0);
    EXPECT_TRUE(Emulator::IsWaitingForStart());
}

TEST(EmulatorConstructionTest, AnotherScreenSizeFallsBackAndScales) {
    NEEDS_FRESH_PROCESS();
    AppConfig::getInstance()->setEdition(7);
    // The launch set the window size first; the runner's own init is ignored.
    ScreenInfo::getInstance()->init(800, 600, 600, 800);
    std::string out = construct();
    size_t failed = out.find("failed to load controls layout layout_800x600.xml\n");
    size_t density = out.find("DEVICE DENSITY = 1.000000\n");
    size_t scaled = out.find("scale factor 1.280000, density 1.000000\n");
    ASSERT_NE(failed, std::string::npos) << out;
    ASSERT_NE(density, std::string::npos) << out;
    ASSERT_NE(scaled, std::string::npos) << out;
    EXPECT_LT(failed, density);
    EXPECT_LT(density, scaled);
    int w = 0, h = 0;
    ScreenInfo::getInstance()->getLandscapeSize(&w, &h);
    EXPECT_EQ(w, 800);
    EXPECT_FALSE(Emulator::getInstance()->getDefaultControlsLayout()->items().empty());
}

TEST(EmulatorConstructionTest, NoLayoutAtAllLeavesEmptyLayouts) {
    NEEDS_FRESH_PROCESS();
    AppConfig::getInstance()->setEdition(0);
    vytest::TempDir empty;
    setenv("VY_RESOURCE_DIR", empty.path().c_str(), 1);
    std::string warnings;
    std::string out = construct(&warnings);
    EXPECT_NE(out.find("failed to load controls layout layout_1024x768.xml\n"), std::string::npos) << out;
    EXPECT_NE(warnings.find("failed to load default controls layout\n"), std::string::npos) << warnings;
    EXPECT_NE(out.find("Failed to load custom XML from doc, using default from bundle ...\n"), std::string::npos);
    EXPECT_TRUE(Emulator::getInstance()->getControlsLayout()->items().empty());
    // Edition 0 doubles the bytes per pixel.
    EXPECT_EQ(Emulator::getInstance()->getFrameBuffer()->getScale(), 2);
}

TEST(EmulatorConstructionTest, ACustomLayoutInDocumentsIsUsed) {
    NEEDS_FRESH_PROCESS();
    AppConfig::getInstance()->setEdition(7);
    std::vector<uint8_t> layout = vytest::readFile(std::string(VY_SOURCE_DIR) + "/resources/layout_768x1024.xml");
    ASSERT_FALSE(layout.empty());
    // A Documents folder of this case's own, so the other cases keep finding none.
    static vytest::TempDir data;
    setenv("XDG_DATA_HOME", data.path().c_str(), 1);
    char* path = getDocumentsFilePath("layout_custom.xml");
    ASSERT_TRUE(vytest::writeFile(path, layout.data(), layout.size()));
    std::free(path);
    std::string out = construct();
    EXPECT_EQ(out.find("Failed to load custom XML"), std::string::npos) << out;
    EXPECT_FALSE(Emulator::getInstance()->getControlsLayout()->items().empty());
}

}  // namespace
