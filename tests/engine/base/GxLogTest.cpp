// The one line log: the debug level comes from VYRDAN_DEBUG and is off without it; tracing lines
// print only at that level, warnings always; every line ends with a newline.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/base/GxEngineLog.h"
#include "engine/base/GxLog.h"
#include "tests/support/TestSupport.h"

namespace {

// The test environment switches the level on for every test program; each case here sets the
// variable itself and makes the log read it again.
class GxLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* value = std::getenv(g2d::kDebugLogVariable);
        hadValue_ = value != nullptr;
        if (value) saved_ = value;
    }
    void TearDown() override {
        if (hadValue_)
            setenv(g2d::kDebugLogVariable, saved_.c_str(), 1);
        else
            unsetenv(g2d::kDebugLogVariable);
        g2d::log_detail::level().store(-1);
    }
    // The variable as given (null: unset), read afresh.
    static void environment(const char* value) {
        if (value)
            setenv(g2d::kDebugLogVariable, value, 1);
        else
            unsetenv(g2d::kDebugLogVariable);
        g2d::log_detail::level().store(-1);
    }

private:
    bool hadValue_ = false;
    std::string saved_;
};

TEST_F(GxLogTest, TheDebugLevelIsOffUnlessTheVariableSaysOtherwise) {
    const struct {
        const char* value;
        bool on;
    } cases[] = {{nullptr, false}, {"", false}, {"0", false}, {"1", true}, {"yes", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        environment(c.value);
        vytest::StdoutCapture cap;
        g2d::debugLog("emu fps: %d", 60);
        g2d::engineDebugLog("volume : %d", -1);
        g2d::engineLog("volume : %d", 3);  // the engine log's own lines stay on
        EXPECT_EQ(g2d::debugLogEnabled(), c.on);
        EXPECT_EQ(cap.take(), c.on ? "emu fps: 60\nG2d: volume : -1\nG2d: volume : 3\n" : "G2d: volume : 3\n");
    }
}

TEST_F(GxLogTest, EveryLineEndsWithOneNewline) {
    environment("1");
    vytest::StdoutCapture cap;
    g2d::debugLog("I386 >> Z80 RESET");
    g2d::debugLog("z80_reset\n");
    g2d::debugLog("%s", "");
    EXPECT_EQ(cap.take(), "I386 >> Z80 RESET\nz80_reset\n\n");
}

TEST_F(GxLogTest, AWarningForAKeyIsPrintedOnceWhateverTheLevel) {
    for (const char* level : {"0", "1"}) {
        SCOPED_TRACE(level);
        environment(level);
        const std::string key = std::string("start state of set ") + level;
        vytest::StdoutCapture cap;
        EXPECT_TRUE(g2d::warnOnce(key, "failed to open savestate %s", "start"));
        EXPECT_FALSE(g2d::warnOnce(key, "failed to open savestate %s", "start"));
        EXPECT_TRUE(g2d::warnOnce(key + " again", "failed to open savestate %s\n", "other"));
        EXPECT_EQ(cap.take(), "failed to open savestate start\nfailed to open savestate other\n");
    }
}

}  // namespace
