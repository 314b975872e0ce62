// The one levelled line log: the debug level comes from VYRDAN_DEBUG and is off without it;
// tracing lines print only at that level, on standard output; warnings always, on standard error;
// the engine's lines and the log's are one format with one set of once-keys.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/base/GxEngineLog.h"
#include "engine/base/GxLog.h"
#include "log/Log.h"
#include "tests/support/TestSupport.h"

namespace {

// Each case sets the variable itself and makes the log read it again.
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
        vy::log::forgetDebugLevel();
    }
    // The variable as given (null: unset), read afresh.
    static void environment(const char* value) {
        if (value)
            setenv(g2d::kDebugLogVariable, value, 1);
        else
            unsetenv(g2d::kDebugLogVariable);
        vy::log::forgetDebugLevel();
    }

private:
    bool hadValue_ = false;
    std::string saved_;
};

// The test programs run at the level a player runs the program; the few whose tests read tracing
// lines ask for the debug level themselves (a VYRDAN_DEBUG exported in the caller's shell is kept
// from the others by their ctest entries, see vy_add_test).
TEST(LogLevelTest, ATestProgramRunsAtTheDefaultLevel) {
    EXPECT_EQ(std::getenv(g2d::kDebugLogVariable), nullptr);
    EXPECT_FALSE(vy::log::debugEnabled());
}

TEST_F(GxLogTest, TracingOnStandardOutputAtTheDebugLevelWarningsOnStandardErrorAlways) {
    const struct {
        const char* value;
        bool on;
    } cases[] = {{nullptr, false}, {"", false}, {"0", false}, {"1", true}, {"yes", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        environment(c.value);
        vytest::StdoutCapture out;
        vytest::StderrCapture err;
        g2d::debugLog("emu fps: %d", 60);
        vy::log::debug("z80_init");
        g2d::engineDebugLog("volume : %d", -1);
        g2d::engineLog("image \"%s\" not loaded", "a.png");
        vy::log::warning("failed to open record file %s", "r.rec");
        vy::log::error("korunspi: %s", "no program ROM");
        EXPECT_EQ(g2d::debugLogEnabled(), c.on);
        EXPECT_EQ(out.take(), c.on ? "emu fps: 60\nz80_init\nG2d: volume : -1\n" : "");
        EXPECT_EQ(err.take(),
                  "G2d: image \"a.png\" not loaded\nfailed to open record file r.rec\nkorunspi: no program ROM\n");
    }
}

// A line that the program's own texts put on standard output is printed there at every level.
TEST_F(GxLogTest, InfoLinesOnStandardOutputAtEveryLevel) {
    for (const char* value : {static_cast<const char*>(nullptr), "1"}) {
        SCOPED_TRACE(value ? value : "(unset)");
        environment(value);
        vytest::StdoutCapture out;
        vytest::StderrCapture err;
        vy::log::info("Key not in map. (key \"%s\")", "title");
        vy::log::info("XML Parser Error\n");
        EXPECT_EQ(out.take(), "Key not in map. (key \"title\")\nXML Parser Error\n");
        EXPECT_EQ(err.take(), "");
    }
}

TEST_F(GxLogTest, EveryLineEndsWithOneNewline) {
    environment("1");
    vytest::StdoutCapture out;
    vytest::StderrCapture err;
    g2d::debugLog("I386 >> Z80 RESET");
    g2d::debugLog("z80_reset\n");
    g2d::debugLog("%s", "");
    g2d::engineDebugLog("result parse : %d\n", 1);
    g2d::engineLog("!!! WARNING empty name for item %ld\n", 3L);
    g2d::engineLog("XML Parser Error");
    EXPECT_EQ(out.take(), "I386 >> Z80 RESET\nz80_reset\n\nG2d: result parse : 1\n");
    EXPECT_EQ(err.take(), "G2d: !!! WARNING empty name for item 3\nG2d: XML Parser Error\n");
}

// A message longer than the log keeps is cut before the character that would not fit whole: 2, 3
// and 4 byte characters starting 1 to 4 bytes before the cut, with and without the engine's tag.
TEST_F(GxLogTest, ALongMessageIsCutAtACharacterBoundary) {
    environment(nullptr);
    const struct {
        const char* character;
        size_t before;  // bytes of the character that fit before the cut
        bool tagged;
    } cases[] = {
        {"\xc3\xa9", 1, false},         {"\xc3\xa9", 2, false},         {"\xe2\x82\xac", 1, false},
        {"\xe2\x82\xac", 2, false},     {"\xe2\x82\xac", 3, false},     {"\xf0\x9d\x84\x9e", 1, false},
        {"\xf0\x9d\x84\x9e", 2, false}, {"\xf0\x9d\x84\x9e", 3, false}, {"\xf0\x9d\x84\x9e", 4, false},
        {"\xe2\x82\xac", 2, true},      {"\xf0\x9d\x84\x9e", 4, true},
    };
    for (const auto& c : cases) {
        const std::string character = c.character;
        SCOPED_TRACE(std::to_string(character.size()) + " bytes, " + std::to_string(c.before) + " before the cut" +
                     (c.tagged ? ", tagged" : ""));
        const std::string lead(size_t(vy::log::kMaxMessage) - c.before, 'a');
        const std::string message = lead + character + "zzz";
        vytest::StderrCapture err;
        if (c.tagged)
            g2d::engineLog("%s", message.c_str());
        else
            vy::log::warning("%s", message.c_str());
        const std::string kept = c.before == character.size() ? lead + character : lead;
        EXPECT_EQ(err.take(), std::string(c.tagged ? "G2d: " : "") + kept + "\n");
    }
}

// One set of keys: a file the engine has reported is not reported again through the other name,
// whatever the level.
TEST_F(GxLogTest, AWarningForAKeyIsPrintedOnceWhicheverFunctionSaysIt) {
    for (const char* level : {"0", "1"}) {
        SCOPED_TRACE(level);
        environment(level);
        const std::string key = std::string("start state of set ") + level;
        vytest::StderrCapture err;
        EXPECT_TRUE(g2d::warnOnce(key, "failed to open savestate %s", "start"));
        EXPECT_FALSE(g2d::warnOnce(key, "failed to open savestate %s", "start"));
        EXPECT_FALSE(g2d::engineLogOnce(key, "failed to open savestate %s", "start"));
        EXPECT_FALSE(vy::log::warningOnce(key, "failed to open savestate %s", "start"));
        EXPECT_TRUE(g2d::engineLogOnce(key + " picture", "image \"%s\" not loaded", "b.png"));
        EXPECT_FALSE(g2d::warnOnce(key + " picture", "image \"%s\" not loaded", "b.png"));
        EXPECT_TRUE(vy::log::warningOnce(key + " again", "failed to open savestate %s\n", "other"));
        EXPECT_EQ(err.take(),
                  "failed to open savestate start\nG2d: image \"b.png\" not loaded\nfailed to open savestate other\n");
    }
}

}  // namespace
