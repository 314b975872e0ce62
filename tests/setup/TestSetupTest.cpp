// The test set-up keeps to the build tree: every folder a registered test is given as its home
// lies inside it, so configuring and testing need no write access anywhere else.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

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

}  // namespace
}  // namespace vytest
