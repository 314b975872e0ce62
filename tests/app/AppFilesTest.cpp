// Every file that a default run of each game asks for below the resource folder is there after the
// build: the program runs for each "gameTag" under strace, and no resource path it looks up is
// missing, apart from a board's start state (optional: a board without one runs from power-on,
// and the program says so in its log). And every track the sequels' alternative music can ask
// for exists and decodes.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Emulator/boards/korunspi/KorunSPIBoard.h"
#include "engine/base/GxUserDefault.h"
#include "tests/app/XvfbRun.h"
#include "tests/support/TestSupport.h"

namespace vytest {
namespace {

const std::string kResources = std::string(VY_BINARY_DIR) + "/resources/";

bool have(const char* tool) { return std::system((std::string("command -v ") + tool + " > /dev/null 2>&1").c_str()) == 0; }

// The resource paths a trace shows looked up and not found.
std::set<std::string> missingResources(const std::string& trace) {
    std::set<std::string> missing;
    std::istringstream lines(trace);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.find("ENOENT") == std::string::npos) continue;
        const size_t open = line.find('"');
        const size_t close = open == std::string::npos ? open : line.find('"', open + 1);
        if (close == std::string::npos) continue;
        const std::string path = line.substr(open + 1, close - open - 1);
        if (path.rfind(kResources, 0) == 0) missing.insert(path);
    }
    return missing;
}

class AppFilesTest : public ::testing::TestWithParam<int> {};

TEST_P(AppFilesTest, EveryResourceADefaultRunAsksForExists) {
    if (!XvfbServer::installed()) GTEST_SKIP() << "Xvfb is not installed";
    if (!have("strace")) GTEST_SKIP() << "strace is not installed (scripts/setup-debian.sh installs it)";
    if (std::system("strace -qq -o /dev/null true > /dev/null 2>&1") != 0) GTEST_SKIP() << "strace may not trace here";
    g2d::GxUserDefault::sharedUserDefault()->setIntegerForKey("gameTag", GetParam());
    g2d::GxUserDefault::sharedUserDefault()->flush();
    XvfbServer x("1280x1024x24");
    ASSERT_TRUE(x.running()) << x.error();
    TempDir dir;
    const std::string cmd = "cd '" + dir.path() + "' && " + x.env() + "VY_APP_EXIT_AFTER_FRAMES=60 SDL_AUDIODRIVER=dummy " +
                            "strace -f -qq -e trace=%file -o '" + dir.file("trace.txt") + "' '" APP_EXECUTABLE "' > '" +
                            dir.file("out.txt") + "' 2>&1";
    const int status = std::system(cmd.c_str());
    std::vector<uint8_t> text = readFile(dir.file("out.txt"));
    const std::string output(text.begin(), text.end());
    ASSERT_EQ(status, 0) << output;
    ASSERT_NE(output.find("Emulator::Boot"), std::string::npos) << output;
    std::vector<uint8_t> traceBytes = readFile(dir.file("trace.txt"));
    const std::string trace(traceBytes.begin(), traceBytes.end());
    ASSERT_NE(trace.find(kResources), std::string::npos) << "the trace shows no resource lookup";
    for (const std::string& path : missingResources(trace)) {
        // The start state's failed load is reported with its full path.
        if (output.find("failed to open savestate ") != std::string::npos && output.find("(" + path + ")") != std::string::npos)
            continue;
        ADD_FAILURE() << "missing after the build: " << path;
    }
}

INSTANTIATE_TEST_SUITE_P(GameTags, AppFilesTest, ::testing::Values(0, 1, 2, 3),
                         [](const ::testing::TestParamInfo<int>& info) { return "gameTag" + std::to_string(info.param); });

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
