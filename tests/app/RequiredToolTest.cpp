// A tool the window tests need and the setup script installs, when missing, is a failure that names
// the Debian package to install, never a skip (which counts as a pass).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/app/RequiredTool.h"
#include "tests/app/XvfbRun.h"
#include "tests/support/TestSupport.h"

namespace vytest {
namespace {

// PATH as the test left it, put back at the end of each case.
class RequiredToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* path = std::getenv("PATH");
        hadPath_ = path != nullptr;
        if (path) path_ = path;
    }
    void TearDown() override {
        if (hadPath_)
            setenv("PATH", path_.c_str(), 1);
        else
            unsetenv("PATH");
    }

private:
    bool hadPath_ = false;
    std::string path_;
};

TEST_F(RequiredToolTest, AMissingToolIsNamedWithItsPackage) {
    const struct {
        const char* program;
        const char* package;
        const char* said;  // empty: found
    } cases[] = {
        {"sh", "dash", ""},
        {"vy-no-such-program", "vy-no-such-package",
         "vy-no-such-program is not installed: install the Debian package vy-no-such-package (scripts/setup-debian.sh)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        EXPECT_EQ(missingTool(c.program, c.package), c.said);
    }
}

// The virtual X server the window tests start, hidden from PATH: the error they print names the
// package.
TEST_F(RequiredToolTest, AVirtualServerThatIsNotInstalledNamesItsPackage) {
    TempDir empty;
    setenv("PATH", empty.path().c_str(), 1);
    XvfbServer x("320x240x24");
    EXPECT_FALSE(x.running());
    EXPECT_EQ(x.error(), "Xvfb is not installed: install the Debian package xvfb (scripts/setup-debian.sh)");
}

}  // namespace
}  // namespace vytest
