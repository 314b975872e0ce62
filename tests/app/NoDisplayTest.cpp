// The built program started where no X display can be opened (from a console, over ssh), on a
// terminal of the test's own: it says so on standard error, naming DISPLAY, and ends with a
// non-zero status; the terminal gets nothing but its lines (no alternate screen, title or mouse
// reporting), nothing at all when the output goes to files; the settings stay as they were.
// What it does before it looks for the display, the start-up clean-up, is seen there too.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/Folders.h"
#include "platform/UserDefaults.h"
#include "tests/app/XClient.h"
#include "tests/support/OtherUser.h"
#include "tests/support/TestSupport.h"

extern char** environ;

namespace vytest {
namespace {

// A display number far above those the test servers take (each the lowest free one), checked to
// answer nobody.
std::string absentDisplay() {
    for (int n = 59000; n < 59100; ++n) {
        const std::string name = ":" + std::to_string(n);
        if (!XClient(name).connected()) return name;
    }
    return {};
}

struct ProgramEnd {
    int status = -1;       // the exit status; -1 when the program did not exit by itself
    std::string terminal;  // what reached the terminal
    std::string out, err;  // the files, when the output went there
};

// The program on a new pseudo-terminal (its controlling terminal and standard input), TERM=xterm,
// its output on the terminal or in out.txt and err.txt. display or driver null: that variable unset.
ProgramEnd runProgram(const TempDir& dir, const char* display, const char* driver, bool toFiles) {
    std::vector<std::string> vars;
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        if (v.rfind("DISPLAY=", 0) != 0 && v.rfind("SDL_VIDEODRIVER=", 0) != 0 && v.rfind("TERM=", 0) != 0)
            vars.push_back(v);
    }
    vars.push_back("TERM=xterm");
    if (display) vars.push_back(std::string("DISPLAY=") + display);
    if (driver) vars.push_back(std::string("SDL_VIDEODRIVER=") + driver);
    std::vector<char*> envp;
    for (std::string& v : vars) envp.push_back(&v[0]);
    envp.push_back(nullptr);
    const std::string out = dir.file("out.txt"), err = dir.file("err.txt");
    ProgramEnd run;
    struct winsize size {};
    size.ws_row = 24;
    size.ws_col = 80;
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid < 0) return run;
    if (pid == 0) {
        if (toFiles) {
            const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0) _exit(126);
        }
        if (chdir(dir.path().c_str()) != 0) _exit(126);
        execle(APP_EXECUTABLE, APP_EXECUTABLE, (char*)nullptr, envp.data());
        _exit(127);
    }
    // Read until the terminal's last user has gone (EIO); no limit of its own, ctest's ends a hang.
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n > 0) {
            run.terminal.append(buffer, size_t(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break;
    }
    close(master);
    int status = 0;
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    if (toFiles) {
        const std::vector<uint8_t> o = readFile(out), e = readFile(err);
        run.out.assign(o.begin(), o.end());
        run.err.assign(e.begin(), e.end());
    }
    return run;
}

bool hasEscape(const std::string& text) { return text.find('\x1b') != std::string::npos; }

TEST(NoDisplay, TheProgramSaysSoNamingDisplayAndLeavesTheTerminalAndTheSettingsAlone) {
    const std::string absent = absentDisplay();
    ASSERT_FALSE(absent.empty());
    const std::string lead = "No display: cannot open the X display ";
    const std::string notSet = lead + "(DISPLAY is not set)\n";
    const struct {
        const char* what;
        const char* display;  // null: unset
        const char* driver;   // SDL_VIDEODRIVER; null: unset
        std::string line;     // on standard error
    } cases[] = {
        {"DISPLAY unset", nullptr, nullptr, notSet},
        {"DISPLAY empty", "", nullptr, lead + "(DISPLAY is empty)\n"},
        {"DISPLAY naming no server", absent.c_str(), nullptr, lead + "DISPLAY=" + absent + "\n"},
        // The text-mode driver asked for by name draws no GL either: it is not used.
        {"DISPLAY unset, the text-mode driver asked for", nullptr, "caca", notSet},
    };
    // A size that a made-up desktop of 1024x768 would not take, and a setting of the user's.
    const std::string settingsPath = vy::joinPath(vy::configFolder(), vy::kSettingsFileName);
    ASSERT_TRUE(vy::makeFolders(vy::configFolder()));
    const auto settingsText = [&] {
        const std::vector<uint8_t> bytes = readFile(settingsPath);
        return std::string(bytes.begin(), bytes.end());
    };
    TempDir dir;
    for (const auto& c : cases) {
        for (const bool toFiles : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (toFiles ? ", output to files" : ", output on the terminal"));
            std::remove(settingsPath.c_str());
            {
                vy::UserDefaults settings(settingsPath);
                settings.setInteger("resolutionWidth", 1920);
                settings.setInteger("resolutionHeight", 1080);
                settings.setString("language", "fr");
                ASSERT_TRUE(settings.flush());
            }
            const std::string settingsBefore = settingsText();
            const ProgramEnd run = runProgram(dir, c.display, c.driver, toFiles);
            const std::string all = "terminal:\n" + run.terminal + "\nout:\n" + run.out + "\nerr:\n" + run.err;
            EXPECT_GT(run.status, 0) << all;
            EXPECT_FALSE(hasEscape(run.terminal)) << all;
            if (toFiles) {
                // Nothing of the program's reaches the terminal it was started from.
                EXPECT_EQ(run.terminal, "") << all;
                EXPECT_FALSE(hasEscape(run.out)) << all;
                EXPECT_FALSE(hasEscape(run.err)) << all;
                EXPECT_EQ(occurrences(run.err, c.line), 1u) << all;
            } else {
                // The terminal ends its lines with a carriage return.
                std::string line = c.line;
                line.insert(line.size() - 1, "\r");
                EXPECT_EQ(occurrences(run.terminal, line), 1u) << all;
            }
            EXPECT_EQ(settingsText(), settingsBefore) << all;
        }
    }
}

// A folder of another user's that the player may write in (mode 0777) is one the program cannot
// lock: it runs there unguarded, and the temporary files in it may be another copy's or the other
// user's own, so the start-up clean-up leaves them, however many of the program's folders it is
// (XDG_CONFIG_HOME and XDG_DATA_HOME naming one folder).
TEST(NoDisplay, TheStartUpCleanUpLeavesTheTemporaryFilesOfAFolderItCannotLock) {
    ASSERT_EQ(cannotActAsOtherUser(), "");
    TempDir dir;
    const std::string shared = dir.file("shared"), own = dir.file("own");
    const std::string folder = shared + "/vyrdan-annals";
    const char* const leftovers[] = {"settings.xml.tmpAbC123", "achievements.tmpXy12Zw"};
    const struct {
        const char* what;
        std::string data;  // XDG_DATA_HOME; XDG_CONFIG_HOME is the shared folder
    } cases[] = {
        {"the settings and the progress files in it", shared},
        {"the settings in it, the progress files in the player's own folder", own},
    };
    const std::string configWas = std::getenv("XDG_CONFIG_HOME"), dataWas = std::getenv("XDG_DATA_HOME");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(vy::makeFolders(folder));
        ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
        ASSERT_EQ(chown(folder.c_str(), kOtherUser, kOtherUser), 0);
        for (const char* name : leftovers) {
            const std::string path = folder + "/" + name;
            ASSERT_TRUE(writeFile(path, "theirs", 6));
            ASSERT_EQ(chown(path.c_str(), kOtherUser, kOtherUser), 0);
        }
        setenv("XDG_CONFIG_HOME", shared.c_str(), 1);
        setenv("XDG_DATA_HOME", c.data.c_str(), 1);
        const ProgramEnd run = runProgram(dir, nullptr, nullptr, true);
        setenv("XDG_CONFIG_HOME", configWas.c_str(), 1);
        setenv("XDG_DATA_HOME", dataWas.c_str(), 1);
        const std::string all = "out:\n" + run.out + "\nerr:\n" + run.err;
        EXPECT_GT(run.status, 0) << all;
        for (const char* name : leftovers) EXPECT_EQ(readFile(folder + "/" + name).size(), 6u) << name;
        EXPECT_EQ(run.err.find("Removed"), std::string::npos) << all;
        EXPECT_EQ(occurrences(run.err, "Cannot take the instance lock of " + folder +
                                           ": the folder belongs to another user; running anyway\n"),
                  1u)
            << all;
    }
}

}  // namespace
}  // namespace vytest
