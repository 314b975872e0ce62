// The built program in a virtual X server, from the test's fresh folders: it starts the front end
// (the splash, then tap to start), and the quit key or a closed window end it with status 0 and
// the settings written, or under a file-size limit, with the failed save said. Under strace, every
// resource it asks for is there after the build.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Emulator/boards/korunspi/KorunSPIBoard.h"
#include "platform/Folders.h"
#include "platform/UserDefaults.h"
#include "tests/app/ProgramRun.h"
#include "tests/app/XClient.h"
#include "tests/app/XvfbRun.h"
#include "tests/support/TestSupport.h"

namespace vytest {
namespace {

const std::string kResources = std::string(VY_BINARY_DIR) + "/resources/";

std::string readText(const std::string& path) {
    std::vector<uint8_t> bytes = readFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// Empty when strace can trace a child here; otherwise why not. A kernel that refuses to trace
// (a container's ptrace rules) is a limit of the machine, unlike a missing strace.
std::string whyStraceCannotTrace() {
    std::string why;
    if (FILE* p = popen("strace -qq -o /dev/null true 2>&1", "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, p)) why += buffer;
        if (pclose(p) == 0) return {};
    }
    return "strace cannot trace here: " + why;
}

// A resource as the program means it: below the resource folder, without the "resources/" a
// search path puts in front, the aspect suffix and the picture's extension, all of which it tries
// in turn until one is there.
std::string resourceKey(std::string path) {
    path = path.substr(kResources.size());
    while (path.rfind("resources/", 0) == 0) path = path.substr(10);
    for (const char* ext : {".png", ".jpg"})
        if (path.size() > 4 && path.compare(path.size() - 4, 4, ext) == 0) path.resize(path.size() - 4);
    for (const char* suffix : {"_16_10", "_16_9", "_4_3"}) {
        const size_t n = std::strlen(suffix);
        if (path.size() > n && path.compare(path.size() - n, n, suffix) == 0) path.resize(path.size() - n);
    }
    return path;
}

// From a trace of file calls: the resources looked up and never found in any of their forms.
std::set<std::string> missingResources(const std::string& trace) {
    std::set<std::string> found, missed;
    std::istringstream lines(trace);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t open = line.find('"' + kResources);
        if (open == std::string::npos) continue;
        const size_t close = line.find('"', open + 1);
        if (close == std::string::npos) continue;
        const std::string key = resourceKey(line.substr(open + 1, close - open - 1));
        (line.find("ENOENT") == std::string::npos ? found : missed).insert(key);
    }
    std::set<std::string> missing;
    for (const std::string& key : missed)
        if (!found.count(key)) missing.insert(key);
    return missing;
}

// The program itself, traced or not, from the test's folder.
std::unique_ptr<ProgramRun> startProgram(const XvfbServer& x, const std::string& dir, bool traced) {
    const std::string strace = traced ? "strace -f -qq -e trace=%file -o '" + dir + "/trace.txt' " : "";
    return std::make_unique<ProgramRun>("cd '" + dir + "' && " + x.env() + "SDL_AUDIODRIVER=dummy exec " + strace +
                                            "'" + APP_EXECUTABLE + "'",
                                        dir + "/out.txt");
}

class AppProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(x.running()) << x.error();
        ASSERT_TRUE(client.connected());
    }
    // The program's window, once it exists (0 when the program ended first).
    Window windowOf(ProgramRun& run) {
        Window w = 0;
        run.waitFor([&] { return (w = client.titled("Vyrdan Annals")) != 0; });
        return w;
    }
    XvfbServer x{"1280x800x24"};
    XClient client{x.name()};
    TempDir dir;
};

TEST_F(AppProgramTest, StartsTheFrontEndAndAsksOnlyForFilesThatExist) {
    const std::string missing = missingTool("strace", "strace");
    ASSERT_TRUE(missing.empty()) << missing;
    const std::string refused = whyStraceCannotTrace();
    // CI's own machine traces: there a refusal is a fault of the machine to mend, not a skip.
    if (!refused.empty() && std::getenv("CI")) FAIL() << refused;
    if (!refused.empty()) GTEST_SKIP() << refused;
    std::unique_ptr<ProgramRun> program = startProgram(x, dir.path(), true);
    ProgramRun& run = *program;
    ASSERT_TRUE(run.started());
    // The splash's pictures, then, 6 s of frames later, tap to start's logo.
    const bool tapToStart = run.waitFor([&] {
        const std::string trace = readText(dir.file("trace.txt"));
        const size_t splash = trace.find(kResources + "splashes/splash_1.png");
        return splash != std::string::npos && trace.find(kResources + "images/vyrdan_logo.png", splash) != std::string::npos;
    });
    ASSERT_TRUE(tapToStart) << run.output();
    const Window w = windowOf(run);
    ASSERT_NE(w, 0u);
    client.key(w, XK_q, true);
    EXPECT_EQ(run.wait(), 0) << run.output();
    EXPECT_EQ(missingResources(readText(dir.file("trace.txt"))), std::set<std::string>()) << run.output();
}

TEST_F(AppProgramTest, TheQuitKeyAndAClosedWindowEndTheRunWithZeroAndWriteTheSettings) {
    const struct {
        const char* name;
        bool closeWindow;
    } cases[] = {{"Ctrl+Q", false}, {"window closed", true}};
    const std::string settingsPath = vy::joinPath(vy::configFolder(), "settings.xml");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(settingsPath.c_str());
        std::unique_ptr<ProgramRun> program = startProgram(x, dir.path(), false);
        ProgramRun& run = *program;
        ASSERT_TRUE(run.started());
        const Window w = windowOf(run);
        ASSERT_NE(w, 0u) << run.output();
        // The splash has made its first frame: its volume line is out.
        ASSERT_TRUE(run.waitForOutput("volume :")) << run.output();
        if (c.closeWindow)
            client.close(w);
        else
            client.key(w, XK_q, true);
        EXPECT_EQ(run.wait(), 0) << run.output();
        // The first start stores the desktop's size; the exit writes it through.
        vy::UserDefaults written(settingsPath);
        EXPECT_EQ(written.getInteger("resolutionWidth", 0), 1280) << run.output();
        EXPECT_EQ(written.getInteger("resolutionHeight", 0), 800) << run.output();
    }
}

// A write past the file-size limit (a quota, "ulimit -f") is a save that fails, and says so: the
// run still ends with its own status, the settings file as it was and nothing left beside it. The
// limit's signal is at its default, which ends a process that neither catches nor ignores it.
// Control characters take twice their room written back: the exit's save must make room, keeps
// the file aside by a second link, then writes a file of some 300 KB.
TEST_F(AppProgramTest, ASaveOverTheFileSizeLimitFailsWithALineAndTheRunEndsAsUsual) {
    const std::string folder = vy::configFolder(), settingsPath = vy::joinPath(folder, vy::kSettingsFileName);
    const std::string saved = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<settings version=\"1\"><string key=\"c\">" +
                              std::string(600000, '\x01') + "</string><string key=\"name\">" +
                              std::string(300000, 'n') + "</string></settings>\n";
    ASSERT_TRUE(writeFile(settingsPath, saved.data(), saved.size()));
    // Far above the program's output, far below the new file.
    const int limit = 160 * 1024;
    struct DefaultDisposition {
        void (*was)(int) = std::signal(SIGXFSZ, SIG_DFL);
        ~DefaultDisposition() { std::signal(SIGXFSZ, was); }
    } atDefault;
    // The GL library's shader cache would meet the limit first, at start (an index of 1.3 MB).
    ProgramRun run("cd '" + dir.path() + "' && " + x.env() +
                       "SDL_AUDIODRIVER=dummy MESA_SHADER_CACHE_DISABLE=true exec prlimit --fsize=" +
                       std::to_string(limit) + " '" + APP_EXECUTABLE + "'",
                   dir.file("out.txt"));
    ASSERT_TRUE(run.started());
    const Window w = windowOf(run);
    ASSERT_NE(w, 0u) << run.output();
    ASSERT_TRUE(run.waitForOutput("volume :")) << run.output();
    client.key(w, XK_q, true);
    EXPECT_EQ(run.wait(), 0) << run.output();
    const std::string failed =
        "Settings: " + settingsPath + " could not be written (File too large); the changes are kept until the next try\n";
    EXPECT_EQ(ProgramRun::count(run.output(), failed), 1) << run.output();
    EXPECT_LT(run.output().size(), size_t(limit) / 2);
    EXPECT_TRUE(readText(settingsPath) == saved);
    std::vector<std::string> beside;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().filename() != vy::kSettingsFileName) beside.push_back(e.path().filename());
    EXPECT_EQ(beside, std::vector<std::string>());
}

// A user may put a font of their own in place of the title font; a named pipe there (no program
// writes to it) is refused as not a file, with a line, and the text falls back to the stand-in
// face as for a missing font: the tap to start screen comes up and the termination signal ends the
// run. The build's resources are linked into a folder of the test's own, the font replaced there.
TEST_F(AppProgramTest, ANamedPipeInPlaceOfTheFontReachesTapToStartAndEndsOnSIGTERM) {
    TempDir resources;
    ASSERT_EQ(std::system(("cp -rs '" + kResources + ".' '" + resources.path() + "'").c_str()), 0);
    const std::string font = resources.file("fonts/Electrofied.ttf");
    ASSERT_EQ(std::remove(font.c_str()), 0);
    ASSERT_EQ(mkfifo(font.c_str(), 0600), 0);
    static const char kScript[] = "scene TapToStart\nwait 30\nprint reached tap to start\n";
    const std::string script = dir.file("font.script");
    ASSERT_TRUE(writeFile(script, kScript, sizeof kScript - 1));
    ProgramRun run("cd '" + dir.path() + "' && " + x.env() + "SDL_AUDIODRIVER=dummy VY_RESOURCE_DIR='" +
                       resources.path() + "' VYRDAN_TEST_SCRIPT='" + script + "' exec '" + APP_EXECUTABLE + "'",
                   dir.file("font.out"));
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.waitForOutput("reached tap to start\n")) << run.output();
    const std::string line = "font file \"" + font + "\" not loaded: not a regular file; Arial is used instead\n";
    EXPECT_EQ(ProgramRun::count(run.output(), line), 1) << run.output();
    run.signal(SIGTERM);
    EXPECT_EQ(run.wait(), 0) << run.output();
}

// A copy of the program may lie under a folder of any name: one named like a picture and a packed
// file (games.pvr.png.gz/) changes nothing, each picture being read by its own name: the splash
// comes up with no picture refused, and the screen is not left black.
TEST_F(AppProgramTest, AFolderNamedLikeAPictureAboveTheResourcesChangesNothing) {
    TempDir holder;
    const std::string resources = holder.file("games.pvr.png.gz");
    ASSERT_EQ(std::system(("mkdir '" + resources + "' && cp -rs '" + kResources + ".' '" + resources + "'").c_str()),
              0);
    static const char kScript[] = "scene SplashScreen\nwait 10\nprint reached the splash\n";
    const std::string script = dir.file("folder.script");
    ASSERT_TRUE(writeFile(script, kScript, sizeof kScript - 1));
    ProgramRun run("cd '" + dir.path() + "' && " + x.env() + "SDL_AUDIODRIVER=dummy VY_RESOURCE_DIR='" + resources +
                       "' VYRDAN_TEST_SCRIPT='" + script + "' exec '" + APP_EXECUTABLE + "'",
                   dir.file("folder.out"));
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.waitForOutput("reached the splash\n")) << run.output();
    EXPECT_EQ(ProgramRun::count(run.output(), "not loaded"), 0) << run.output();
    const XClient::Shot shot = client.grab(client.geometry(client.surface()));
    ASSERT_GT(shot.width, 0);
    int lit = 0, samples = 0;
    for (int y = shot.height / 40; y < shot.height; y += shot.height / 20)
        for (int x = shot.width / 40; x < shot.width; x += shot.width / 20, ++samples) {
            const uint8_t* p = shot.at(x, y);
            if (p[0] + p[1] + p[2] > 60) ++lit;
        }
    EXPECT_GT(lit, samples / 4) << lit << " of " << samples << " points lit\n" << run.output();
    run.signal(SIGTERM);
    EXPECT_EQ(run.wait(), 0) << run.output();
}

// The sequels' alternative music is not reachable from the front end yet; the build already makes
// every track it can ask for.
TEST(StandInMusic, EveryTrackTheSequelsCanAskForIsAnOggVorbisFile) {
    int tracks = 0;
    for (int game : {KORUN_GAME_VYFI, KORUN_GAME_VYFI2, KORUN_GAME_VYJET}) {
        const std::vector<std::string> files = korunspi_music_files(game);
        EXPECT_GE(files.size(), 10u) << game;
        for (const std::string& name : files) {
            SCOPED_TRACE(name);
            SF_INFO info{};
            SNDFILE* f = sf_open((kResources + name).c_str(), SFM_READ, &info);
            ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
            EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_OGG);
            EXPECT_EQ(info.format & SF_FORMAT_SUBMASK, SF_FORMAT_VORBIS);
            EXPECT_EQ(info.samplerate, 44100);
            EXPECT_GT(info.frames, 0);
            sf_close(f);
            tracks++;
        }
    }
    EXPECT_GT(tracks, 40);
}

}  // namespace
}  // namespace vytest
