// The test set-up keeps to the build tree: every folder a registered test is given as its home
// lies inside it, so configuring and testing need no write access anywhere else.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "tests/support/TestSupport.h"

namespace vytest {
namespace {

// What `ctest --show-only=json-v1` says about the tests registered in the build tree.
nlohmann::json registeredTests() {
    const std::string cmd = std::string("cd '") + VY_BINARY_DIR + "' && '" CTEST_COMMAND "' --show-only=json-v1 2>/dev/null";
    std::string text;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
        pclose(p);
    }
    return nlohmann::json::parse(text, nullptr, false);
}

TEST(TestSetup, EveryTestHomeLiesInTheBuildTree) {
    const nlohmann::json listing = registeredTests();
    ASSERT_TRUE(listing.is_object() && listing.contains("tests")) << "ctest gave no listing";
    const std::string root = std::string(VY_BINARY_DIR) + "/";
    int folders = 0;
    for (const auto& test : listing["tests"]) {
        if (!test.contains("properties")) continue;
        for (const auto& property : test["properties"]) {
            if (property.value("name", "") != "ENVIRONMENT") continue;
            for (const auto& entry : property["value"]) {
                const std::string text = entry.get<std::string>();
                const size_t eq = text.find('=');
                const std::string key = text.substr(0, eq), value = eq == std::string::npos ? "" : text.substr(eq + 1);
                if (key != "HOME" && key.rfind("XDG_", 0) != 0) continue;
                ++folders;
                EXPECT_EQ(value.rfind(root, 0), 0u) << test["name"] << ": " << text;
                EXPECT_TRUE(std::filesystem::is_directory(value)) << test["name"] << ": " << text;
            }
        }
    }
    // The pacing test runs with its own folders; the listing must have shown them.
    EXPECT_GT(folders, 0);
}

// The folders this process was given: all inside the build tree, and (when the parent says which)
// the parent's own.
TEST(TestSetup, OwnHomeAndXdgFoldersLieInTheBuildTree) {
    const std::string root = std::filesystem::canonical(VY_BINARY_DIR).string() + "/";
    for (const char* key : {"VY_TEST_HOME", "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        SCOPED_TRACE(key);
        const char* value = std::getenv(key);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(std::filesystem::weakly_canonical(value).string().rfind(root, 0), 0u) << value;
        EXPECT_TRUE(std::filesystem::is_directory(value)) << value;
    }
    if (const char* expected = std::getenv("VY_EXPECTED_TEST_HOME"))
        EXPECT_STREQ(std::getenv("HOME"), expected);
}

// A VY_TEST_HOME already in the environment: a test program started by a test shares its parent's
// folders, and one left over from elsewhere (a real home, a folder that is gone) is not used.
TEST(TestSetup, PresetTestHomeOutsideTheBuildTreeIsNotUsed) {
    TempDir outside;  // stands for the real home
    const std::string own = std::getenv("VY_TEST_HOME");
    struct Case {
        const char* what;
        std::string preset;
        std::string expected;  // the child's HOME, when it must be this one
    } cases[] = {
        {"a real home", outside.path(), ""},
        {"a folder that is gone", outside.file("gone"), ""},
        {"the parent's folder", own, own},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string cmd = "env -u VY_EXPECTED_TEST_HOME VY_TEST_HOME='" + c.preset + "' HOME='" + outside.path() + "'";
        for (const char* xdg : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
            cmd += std::string(" ") + xdg + "='" + outside.path() + "'";
        if (!c.expected.empty()) cmd += " VY_EXPECTED_TEST_HOME='" + c.expected + "'";
        cmd += " /proc/" + std::to_string(getpid()) +
               "/exe --gtest_filter=TestSetup.OwnHomeAndXdgFoldersLieInTheBuildTree >/dev/null 2>&1";
        const int status = std::system(cmd.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
        EXPECT_TRUE(std::filesystem::is_empty(outside.path())) << "the child wrote into " << outside.path();
    }
    EXPECT_TRUE(std::filesystem::is_directory(own)) << "a child removed its parent's folders";
}

}  // namespace
}  // namespace vytest
