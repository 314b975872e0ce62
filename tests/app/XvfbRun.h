// Running the program under a virtual X server for the window tests.
#pragma once

#include <unistd.h>

#include <string>

// The xvfb-run prefix of one attempt. Each test process takes its own server number (from its
// process id and the attempt): with -a, runs started together can pick the same free number, and
// the loser cannot open its display.
inline std::string xvfbRun(int attempt) {
    const int server = 100 + int((long(getpid()) * 7 + attempt * 997) % 30000);
    return "xvfb-run -n " + std::to_string(server) + " -s '-screen 0 1280x1024x24' ";
}

// Whether a run failed because its X server did not come up (the attempt is made again).
inline bool xServerFailed(const std::string& output) {
    return output.find("Couldn't open X11 display") != std::string::npos ||
           output.find("xvfb-run: error") != std::string::npos;
}
