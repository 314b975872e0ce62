#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <tinyxml2.h>

#include "engine/base/GxUserDefault.h"
#include "platform/Folders.h"
#include "platform/UserDefaults.h"
#include "platform/XmlFile.h"
#include "tests/platform/NoFileAccessOverride.h"
#include "tests/support/TestSupport.h"

using namespace g2d;

namespace {

class UserDefault : public ::testing::Test {
protected:
    void SetUp() override {
        ud = GxUserDefault::sharedUserDefault();
        oldPath = GxUserDefault::getOldXmlFilePath();
        std::remove(oldPath.c_str());
    }
    void TearDown() override { std::remove(oldPath.c_str()); }

    void writeOld(const std::string& body) {
        std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<userDefaultRoot>" + body + "</userDefaultRoot>\n";
        ASSERT_TRUE(vytest::writeFile(oldPath, xml.data(), xml.size()));
    }
    bool oldExists() {
        struct stat st;
        return stat(oldPath.c_str(), &st) == 0;
    }
    // Names of the old file's elements, in order.
    std::string oldKeys() {
        tinyxml2::XMLDocument doc;
        if (doc.LoadFile(oldPath.c_str()) != tinyxml2::XML_SUCCESS || !doc.RootElement()) return "(unreadable)";
        std::string keys;
        for (auto* e = doc.RootElement()->FirstChildElement(); e; e = e->NextSiblingElement())
            keys += std::string(keys.empty() ? "" : ",") + e->Name();
        return keys;
    }
    // What the settings file on disk holds for the key (after a flush).
    int flushedInteger(const char* key) {
        vy::UserDefaults onDisk(vy::joinPath(vy::configFolder(), "settings.xml"));
        return onDisk.getInteger(key, -999);
    }

    GxUserDefault* ud = nullptr;
    std::string oldPath;
};

TEST_F(UserDefault, EveryTypeRoundTripsAndNeverSetKeysGiveTheDefault) {
    EXPECT_EQ(oldPath, std::string(std::getenv("XDG_CACHE_HOME")) + "/vyrdan-annals/UserDefault.xml");
    ud->setIntegerForKey("rt.volume", 4);
    EXPECT_EQ(ud->getIntegerForKey("rt.volume", 3), 4);
    EXPECT_EQ(ud->getIntegerForKey("rt.never", -1), -1);
    EXPECT_EQ(ud->getIntegerForKey("rt.never"), 0);
    EXPECT_EQ(ud->getBoolForKey("rt.never", true), true);
    EXPECT_EQ(ud->getFloatForKey("rt.never", 1.5f), 1.5f);
    EXPECT_EQ(ud->getDoubleForKey("rt.never", 2.5), 2.5);
    EXPECT_EQ(ud->getStringForKey("rt.never"), "");
    EXPECT_EQ(ud->getStringForKey("rt.never", "dflt"), "dflt");

    ud->setBoolForKey("rt.bool", true);
    ud->setFloatForKey("rt.float", 0.3f);
    ud->setDoubleForKey("rt.double", 0.1 + 0.2);
    ud->setStringForKey("rt.string", "caf\xc3\xa9");
    EXPECT_TRUE(ud->getBoolForKey("rt.bool"));
    EXPECT_EQ(ud->getFloatForKey("rt.float"), 0.3f);
    EXPECT_EQ(ud->getDoubleForKey("rt.double"), 0.1 + 0.2);
    EXPECT_EQ(ud->getStringForKey("rt.string"), "caf\xc3\xa9");
    // A key stored with another type reads through the store's conversion.
    EXPECT_EQ(ud->getIntegerForKey("rt.bool", 7), 1);
    // Null keys are ignored.
    ud->setIntegerForKey(nullptr, 1);
    EXPECT_EQ(ud->getIntegerForKey(nullptr, 9), 9);
    // A purge keeps every value.
    GxUserDefault::purgeSharedUserDefault();
    ud = GxUserDefault::sharedUserDefault();
    EXPECT_EQ(ud->getIntegerForKey("rt.volume", 3), 4);
}

// The second half of the restart test, run in a fresh process.
TEST(UserDefaultRestart, DISABLED_ReadsWhatTheEarlierProcessWrote) {
    GxUserDefault* ud = GxUserDefault::sharedUserDefault();
    const char* tag = std::getenv("VY_RESTART_TAG");
    ASSERT_NE(tag, nullptr);
    EXPECT_TRUE(ud->getBoolForKey("restart.bool"));
    EXPECT_EQ(ud->getIntegerForKey("restart.int"), -77);
    EXPECT_EQ(ud->getFloatForKey("restart.float"), 0.1f);
    EXPECT_EQ(ud->getDoubleForKey("restart.double"), 1.0 / 3.0);
    EXPECT_EQ(ud->getStringForKey("restart.string"), tag);
    // Written by the earlier process without a flush of its own: saved at exit.
    EXPECT_EQ(ud->getIntegerForKey("restart.atexit"), 5);
}

int runChild(const std::function<void()>& body) {
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        body();
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(UserDefault, ValuesSurviveARestartAfterFlushAndAtExit) {
    const std::string tag = "tag-" + std::to_string(getpid());
    // Fresh processes: this one's store is already loaded and would not see the file.
    ASSERT_EQ(runChild([&] {
                  GxUserDefault* child = GxUserDefault::sharedUserDefault();
                  child->setBoolForKey("restart.bool", true);
                  child->setIntegerForKey("restart.int", -77);
                  child->setFloatForKey("restart.float", 0.1f);
                  child->setDoubleForKey("restart.double", 1.0 / 3.0);
                  child->setStringForKey("restart.string", tag);
                  child->flush();
                  child->setIntegerForKey("restart.atexit", 5);
                  std::exit(0);  // the store writes itself through at exit
              }),
              0);
    int code = runChild([&] {
        setenv("VY_RESTART_TAG", tag.c_str(), 1);
        char self[4096];
        ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        if (n <= 0) _exit(3);
        self[n] = 0;
        execl(self, self, "--gtest_also_run_disabled_tests",
              "--gtest_filter=UserDefaultRestart.DISABLED_ReadsWhatTheEarlierProcessWrote", (char*)nullptr);
        _exit(4);
    });
    EXPECT_EQ(code, 0);
}

TEST_F(UserDefault, OldFileValuesMoveOverAtOnceAndConvertAtTheirFirstRead) {
    writeOld("<mig.language>2</mig.language><mig.flag>TRUE</mig.flag><mig.yes>true</mig.yes>"
             "<mig.ratio>0.25</mig.ratio><mig.pi>3.5</mig.pi><mig.name> spaced </mig.name><mig.keep>1</mig.keep>");
    EXPECT_EQ(ud->getIntegerForKey("mig.language", -1), 2);
    // Every value is written through and the old file is gone after the first access.
    EXPECT_EQ(flushedInteger("mig.language"), 2);
    EXPECT_EQ(flushedInteger("mig.keep"), 1);
    EXPECT_FALSE(oldExists());
    EXPECT_EQ(ud->getIntegerForKey("mig.language", -1), 2);  // now from the store

    EXPECT_FALSE(ud->getBoolForKey("mig.flag", true));  // only the exact text "true" is true
    EXPECT_TRUE(ud->getBoolForKey("mig.yes", false));
    EXPECT_EQ(ud->getFloatForKey("mig.ratio", 0), 0.25f);
    EXPECT_EQ(ud->getDoubleForKey("mig.pi", 0), 3.5);
    EXPECT_EQ(ud->getStringForKey("mig.name", "x"), " spaced ");
    EXPECT_EQ(ud->getIntegerForKey("mig.keep", -1), 1);
}

TEST_F(UserDefault, OldValuesWinOverTheStoreUntilSetAndEmptyElementsAreDropped) {
    ud->setIntegerForKey("set.stale", 5);
    ud->setIntegerForKey("set.empty", 4);
    writeOld("<set.volume>3</set.volume><set.empty/><set.stale>7</set.stale><set.other>1</set.other>");
    ud->setIntegerForKey("set.volume", 9);
    EXPECT_FALSE(oldExists());
    EXPECT_EQ(ud->getIntegerForKey("set.volume", -1), 9);  // never the old text
    EXPECT_EQ(ud->getIntegerForKey("set.stale", -1), 7);
    EXPECT_EQ(ud->getIntegerForKey("set.empty", -1), 4);
    EXPECT_EQ(ud->getIntegerForKey("set.other", -1), 1);
}

TEST_F(UserDefault, OfAKeyWrittenTwiceTheFirstCounts) {
    writeOld("<dup.k>1</dup.k><dup.k>2</dup.k>");
    EXPECT_EQ(ud->getIntegerForKey("dup.k", -1), 1);
    EXPECT_FALSE(oldExists());
    EXPECT_EQ(ud->getIntegerForKey("dup.k", -1), 1);
}

// A file nobody asks a key of, and a large one, are read once and removed: an access never
// parses the old file again.
TEST_F(UserDefault, AnOldFileIsReadOnceWhateverItHolds) {
    writeOld("<nobody.asks>5</nobody.asks>");
    EXPECT_EQ(ud->getIntegerForKey("once.other", -1), -1);
    EXPECT_FALSE(oldExists());
    EXPECT_EQ(ud->getIntegerForKey("nobody.asks", -1), 5);

    std::string many;
    for (int i = 0; i < 20000; ++i) many += "<many." + std::to_string(i) + ">" + std::to_string(i) + "</many." +
                                            std::to_string(i) + ">";
    writeOld(many);
    vytest::StderrCapture quiet;
    EXPECT_EQ(ud->getIntegerForKey("many.0", -1), 0);
    EXPECT_FALSE(oldExists());
    for (int i = 1; i < 20000; i += 997) EXPECT_EQ(ud->getIntegerForKey(("many." + std::to_string(i)).c_str(), -1), i);
    EXPECT_EQ(quiet.take(), "");
}

// A damaged old file is named once and set aside (earlier copies kept); one that cannot be read
// is named once and left where it is.
TEST_F(UserDefault, UnreadableOldFilesAreReportedOnceByName) {
    std::remove((oldPath + ".bad").c_str());
    std::remove((oldPath + ".bad.2").c_str());
    std::remove((oldPath + ".bad.3").c_str());
    ud->setIntegerForKey("bad.v", 8);
    const std::string tooLarge = "<r>" + std::string(vy::kXmlFileSizeLimit, ' ') + "</r>";
    const std::string tooManyAttributes = [] {
        std::string e = "<r><e";
        for (int i = 0; i <= vy::kXmlAttributeLimit; ++i) e += " a" + std::to_string(i) + "=\"1\"";
        return e + "/></r>";
    }();
    struct Case {
        std::string body;
        const char* kept;
        const char* reason;
    };
    const Case cases[] = {
        {"", ".bad", "(XML_ERROR_EMPTY_DOCUMENT)"},
        {"<r><a>1</a>", ".bad.2", "(XML_ERROR_PARSING on line 1)"},
        {tooLarge, ".bad.3", "larger than"},
        {tooManyAttributes, ".bad.4", "more than 64 attributes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kept);
        ASSERT_TRUE(vytest::writeFile(oldPath, c.body.data(), c.body.size()));
        vytest::StderrCapture capture;
        EXPECT_EQ(ud->getIntegerForKey("bad.v", -1), 8);
        EXPECT_EQ(ud->getIntegerForKey("bad.v", -1), 8);
        const std::string said = capture.take();
        EXPECT_EQ(said.find("G2d: read root node error in " + oldPath + " ("), 0u) << said;
        EXPECT_NE(said.find(c.reason), std::string::npos) << said;
        EXPECT_NE(said.find("kept as " + oldPath + c.kept + "\n"), std::string::npos) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_FALSE(oldExists());
        EXPECT_EQ(vytest::readFile(oldPath + c.kept).size(), c.body.size());
    }
    for (const char* kept : {".bad", ".bad.2", ".bad.3", ".bad.4"}) std::remove((oldPath + kept).c_str());

    ASSERT_EQ(mkdir(oldPath.c_str(), 0755), 0);  // opens for reading, but cannot be read
    {
        vytest::StderrCapture capture;
        EXPECT_EQ(ud->getIntegerForKey("bad.v", -1), 8);
        EXPECT_EQ(ud->getIntegerForKey("bad.v", -1), 8);
        EXPECT_EQ(capture.take(), "G2d: can not read xml file " + oldPath + " (Is a directory); it is left as it is\n");
    }
    rmdir(oldPath.c_str());
}

// An old file whose values would make the settings file larger than the next start reads is not
// moved over: it is kept aside, and the settings stay readable.
TEST_F(UserDefault, AnOldFileTooLargeToMoveIsKeptAside) {
    std::remove((oldPath + ".bad").c_str());
    std::string many;
    for (int i = 0; i < 40000; ++i) many += "<b" + std::to_string(i) + ">1</b" + std::to_string(i) + ">";
    writeOld(many);
    {
        vytest::StderrCapture capture;
        ud->setIntegerForKey("big.kept", 6);
        EXPECT_EQ(ud->getIntegerForKey("b1", -1), -1);
        EXPECT_NE(capture.take().find(oldPath + " not moved: its values would make the settings"), std::string::npos);
    }
    EXPECT_FALSE(oldExists());
    EXPECT_TRUE(vytest::readFile(oldPath + ".bad").size() > 0);
    ud->flush();
    EXPECT_EQ(flushedInteger("big.kept"), 6);
    std::remove((oldPath + ".bad").c_str());
}

// An old file whose values leave the settings just under the bound once moved: the program's own
// keys then take them over it. What the program never asks for is left out once, the settings file
// as it was kept aside, and every change after it is saved.
TEST_F(UserDefault, AnOldFileThatLeavesTheSettingsNearTheBoundLetsChangesBeSaved) {
    vy::UserDefaults& store = vy::UserDefaults::standard();
    const std::string settings = vy::joinPath(vy::configFolder(), "settings.xml");
    std::remove((settings + ".bad").c_str());
    // The move adds a mark of where the values came from, of about this size.
    std::map<std::string, std::string> texts{{"movedOldUserDefaultXml", std::string(40, '0')}};
    const size_t alone = store.writtenSizeWith(texts);
    texts["near0000"] = std::string(1000, 'o');
    const size_t entry = store.writtenSizeWith(texts) - alone;
    const size_t count = (vy::kXmlFileSizeLimit - 300 - alone) / entry;
    std::string body;
    char key[16];
    for (size_t n = 0; n < count; ++n) {
        std::snprintf(key, sizeof key, "near%04zu", n);
        body += std::string("<") + key + ">" + std::string(1000, 'o') + "</" + key + ">";
    }
    writeOld(body);
    EXPECT_EQ(ud->getIntegerForKey("near.volume", -1), -1);
    EXPECT_FALSE(oldExists());
    struct stat st;
    ASSERT_EQ(stat(settings.c_str(), &st), 0);
    EXPECT_GT(size_t(st.st_size), vy::kXmlFileSizeLimit - 300 - entry);
    {
        vytest::StderrCapture capture;
        for (int k = 0; k < 40; ++k) ud->setIntegerForKey(("near.own" + std::to_string(k)).c_str(), k);
        ud->flush();
        const std::string said = capture.take();
        EXPECT_NE(said.find("settings that do not fit (the file as it was is kept as " + settings + ".bad)"),
                  std::string::npos)
            << said;
        ud->setIntegerForKey("near.volume", 4);
        ud->flush();
        EXPECT_EQ(capture.take(), "");
    }
    EXPECT_EQ(flushedInteger("near.own39"), 39);
    EXPECT_EQ(flushedInteger("near.volume"), 4);
    ASSERT_EQ(stat(settings.c_str(), &st), 0);
    EXPECT_LE(size_t(st.st_size), vy::kXmlFileSizeLimit);
    EXPECT_GT(vytest::readFile(settings + ".bad").size(), vy::kXmlFileSizeLimit - 300 - entry);
    // The tests after this one start from small settings again.
    for (size_t n = 0; n < count; ++n) {
        std::snprintf(key, sizeof key, "near%04zu", n);
        store.remove(key);
    }
    ud->flush();
    std::remove((settings + ".bad").c_str());
}

// The second start of the test below, in a fresh process: the old file is still there, unchanged.
TEST(UserDefaultRestart, DISABLED_AnOldFileMovedBeforeIsNotAppliedAgain) {
    vytest::NoFileAccessOverride asUser;  // the folder stays read-only for this start too
    GxUserDefault* ud = GxUserDefault::sharedUserDefault();
    vytest::StderrCapture capture;
    EXPECT_EQ(ud->getIntegerForKey("twice.v", -1), 7);
    EXPECT_EQ(ud->getIntegerForKey("twice.other", -1), 8);
    const std::string said = capture.take();
    EXPECT_NE(said.find(GxUserDefault::getOldXmlFilePath() + " was moved into the settings before"), std::string::npos)
        << said;
    struct stat st;
    EXPECT_EQ(stat(GxUserDefault::getOldXmlFilePath().c_str(), &st), 0);
}

// An old file that cannot be removed after its values were moved is not moved again at the next
// start: what the player changed since stays.
TEST_F(UserDefault, AnOldFileThatCannotBeRemovedIsMovedOnlyOnce) {
    writeOld("<twice.v>3</twice.v><twice.other>4</twice.other>");
    const std::string folder = vy::cachesFolder();
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    EXPECT_EQ(runChild([&] {
                  vytest::NoFileAccessOverride asUser;
                  vytest::StderrCapture quiet;
                  GxUserDefault* child = GxUserDefault::sharedUserDefault();
                  if (child->getIntegerForKey("twice.v", -1) != 3) _exit(1);
                  child->setIntegerForKey("twice.v", 7);
                  child->setIntegerForKey("twice.other", 8);
                  child->flush();
                  _exit(0);
              }),
              0);
    EXPECT_TRUE(oldExists());
    int code = runChild([&] {
        char self[4096];
        ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        if (n <= 0) _exit(3);
        self[n] = 0;
        execl(self, self, "--gtest_also_run_disabled_tests",
              "--gtest_filter=UserDefaultRestart.DISABLED_AnOldFileMovedBeforeIsNotAppliedAgain", (char*)nullptr);
        _exit(4);
    });
    EXPECT_EQ(code, 0);
    chmod(folder.c_str(), 0755);
}

// Values moved over but not yet written through stay in the old file when the store cannot be
// written: nothing is lost, and the next start moves them again.
TEST_F(UserDefault, TheOldFileStaysWhenTheStoreCannotBeWritten) {
    const std::string folder = vy::configFolder();
    const std::string hidden = folder + ".away";
    ASSERT_EQ(rename(folder.c_str(), hidden.c_str()), 0);
    ASSERT_TRUE(vytest::writeFile(folder, "x", 1));  // a file where the settings folder should be
    writeOld("<stay.v>3</stay.v>");
    {
        vytest::StderrCapture capture;
        EXPECT_EQ(ud->getIntegerForKey("stay.v", -1), 3);
        // Whether the store was loaded before the folder went or not, its write fails and says so.
        const std::string said = capture.take();
        EXPECT_NE(said.find("Settings: " + vy::joinPath(folder, "settings.xml")), std::string::npos) << said;
    }
    EXPECT_TRUE(oldExists());
    EXPECT_EQ(oldKeys(), "stay.v");
    std::remove(folder.c_str());
    ASSERT_EQ(rename(hidden.c_str(), folder.c_str()), 0);
}

}  // namespace
