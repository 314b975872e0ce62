// A second copy of the shell while the first holds the instance lock and the keyboard and pointer
// (as a copy in full screen does): the alert could never be answered, so the second copy ends on
// its own with the single-instance status and says why on standard error.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/app/XvfbRun.h"
#include "tests/support/TestSupport.h"

namespace vytest {
namespace {

std::string readText(const std::string& path) {
    std::vector<uint8_t> bytes = readFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// The stand-in to its end (or killed after a generous minute: a copy waiting on an alert nobody
// can answer never ends); its exit status, its standard error and output in the files.
int runSecondCopy(const XvfbServer& x, const std::string& err, const std::string& out) {
    const std::string cmd = x.env() + "VY_SHELL_TICKS=30 SDL_AUDIODRIVER=dummy timeout -s KILL 60 '" SHELL_STANDIN
                            "' > '" + out + "' 2> '" + err + "'";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SingleInstanceTest, ASecondCopyEndsOnItsOwnWhenTheFirstHoldsTheInput) {
    XvfbServer x("1280x800x24");
    ASSERT_TRUE(x.running()) << x.error();
    TempDir dir;
    // The first copy: the instance lock, and the keyboard and pointer grabbed.
    const std::string lock = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/vyrdan-annals.lock";
    const int fd = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    Display* display = XOpenDisplay(x.name().c_str());
    ASSERT_NE(display, nullptr);
    const Window root = DefaultRootWindow(display);
    ASSERT_EQ(XGrabKeyboard(display, root, False, GrabModeAsync, GrabModeAsync, CurrentTime), GrabSuccess);
    ASSERT_EQ(XGrabPointer(display, root, False, 0, GrabModeAsync, GrabModeAsync, None, None, CurrentTime),
              GrabSuccess);
    XSync(display, False);

    const std::string err = dir.file("err.txt"), out = dir.file("out.txt");
    EXPECT_EQ(runSecondCopy(x, err, out), 255) << readText(out) << readText(err);
    EXPECT_NE(readText(err).find("Single instance only: the alert cannot be answered, another program holds the "
                                 "keyboard and the pointer"),
              std::string::npos)
        << readText(err);
    EXPECT_NE(readText(out).find("Error: You are not allowed to run multiple instances of this application."),
              std::string::npos)
        << readText(out);
    EXPECT_EQ(readText(out).find("running"), std::string::npos) << readText(out);

    XCloseDisplay(display);
    close(fd);
}

}  // namespace
}  // namespace vytest
