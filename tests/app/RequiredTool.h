// The programs the window and end-to-end tests run (the virtual X server, strace) are installed by
// scripts/setup-debian.sh. A test that finds one missing fails with the Debian package to install:
// it never skips, since a skip counts as a pass and a machine without the tool would prove nothing.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace vytest {

// Empty when the program is on PATH; otherwise the line a failing test prints, naming the package.
inline std::string missingTool(const std::string& program, const std::string& package) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    size_t at = 0;
    while (at <= dirs.size()) {
        size_t end = dirs.find(':', at);
        if (end == std::string::npos) end = dirs.size();
        // An empty entry is the current folder, as for the shell.
        const std::string dir = end > at ? dirs.substr(at, end - at) : ".";
        if (access((dir + "/" + program).c_str(), X_OK) == 0) return {};
        at = end + 1;
    }
    return program + " is not installed: install the Debian package " + package + " (scripts/setup-debian.sh)";
}

}  // namespace vytest
