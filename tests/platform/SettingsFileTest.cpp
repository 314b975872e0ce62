// The settings file as the store reads and writes it: texts that need encoding, entries that are
// dropped or changed at load, damaged files kept aside without losing earlier copies, and writes
// that fail saying why.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/AtomicFile.h"
#include "platform/Folders.h"
#include "platform/SettingsFile.h"
#include "platform/UserDefaults.h"
#include "platform/XmlFile.h"
#include "tests/platform/NoFileAccessOverride.h"
#include "tests/support/TestSupport.h"

namespace {

std::string settingsDocument(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<settings version=\"1\">" + body + "</settings>\n";
}

size_t lines(const std::string& text) { return size_t(std::count(text.begin(), text.end(), '\n')); }

// While not 0, link() fails with this error, as on a file system without hard links: EPERM on
// vfat, ENOSYS on a FUSE file system whose server has no link call.
int linkError = 0;

}  // namespace

extern "C" int link(const char* from, const char* to) __THROW {
    if (linkError) {
        errno = linkError;
        return -1;
    }
    return int(syscall(SYS_linkat, AT_FDCWD, from, AT_FDCWD, to, 0));
}

namespace {

TEST(SettingsFile, WhiteSpaceOnlyTextsAndKeysSurviveASave) {
    vytest::TempDir dir;
    const std::string path = dir.file("settings.xml");
    const std::string texts[] = {" ", "\t", "\n", " \t\n ", "  x  "};
    {
        vy::UserDefaults s(path);
        for (const std::string& text : texts) {
            s.setString("value" + text, text);
            s.setString(text, "key");
        }
        ASSERT_TRUE(s.flush());
    }
    vy::UserDefaults again(path);
    for (const std::string& text : texts) {
        std::string out;
        EXPECT_TRUE(again.getString("value" + text, &out));
        EXPECT_EQ(out, text);
        EXPECT_TRUE(again.getString(text, &out));
        EXPECT_EQ(out, "key");
    }
}

TEST(SettingsFile, EntriesDroppedOrChangedAtLoadAreNamedOneLineEach) {
    vytest::TempDir dir;
    const std::string path = dir.file("settings.xml");
    struct Case {
        const char* entry;
        const char* said;  // empty: read silently
    };
    const Case cases[] = {
        {"<integer key=\"good\">12</integer>", ""},
        {"<integer key=\"texty\">abc</integer>", "integer \"texty\" holds \"abc\"; read as 0"},
        {"<integer key=\"huge\">99999999999</integer>", "integer \"huge\" holds \"99999999999\"; read as 2147483647"},
        {"<bool key=\"yes\">yes</bool>", "bool \"yes\" holds \"yes\"; read as false"},
        {"<double key=\"half\">0.5x</double>", "double \"half\" holds \"0.5x\"; read as 0.5"},
        {"<string key=\"nested\">a<b/>c</string>", "string \"nested\" holds elements; dropped"},
        {"<colour key=\"c\">red</colour>", "unknown element <colour> dropped"},
        {"<integer>3</integer>", "integer without a key dropped"},
        {"<integer keyhex=\"zz\">3</integer>", "integer with the bad hexadecimal key \"zz\" dropped"},
        {"<string key=\"h\" encoding=\"hex\">4</string>", "string \"h\" with bad hexadecimal \"4\" dropped"},
    };
    std::string body;
    for (const Case& c : cases) body += std::string("\n") + c.entry;
    const std::string text = settingsDocument(body);
    ASSERT_TRUE(vytest::writeFile(path, text.data(), text.size()));
    vytest::StderrCapture capture;
    vy::UserDefaults s(path);
    const std::string said = capture.take();
    size_t expected = 0;
    for (size_t n = 0; n < sizeof cases / sizeof cases[0]; ++n) {
        if (!*cases[n].said) continue;
        ++expected;
        // The entries start on line 3 of the document.
        const std::string line = "Settings: " + path + " line " + std::to_string(n + 3) + ": " + cases[n].said + "\n";
        EXPECT_NE(said.find(line), std::string::npos) << line << said;
    }
    EXPECT_EQ(lines(said), expected) << said;
    EXPECT_EQ(s.getInteger("good", -1), 12);
    EXPECT_EQ(s.getInteger("texty", -1), 0);
    EXPECT_FALSE(s.contains("nested"));
    EXPECT_FALSE(std::filesystem::exists(path + ".bad"));
}

// Each damaged file is set aside under a name of its own; the one that cannot be renamed is said
// to stay, and stays unwritten.
TEST(SettingsFile, DamagedFilesAreKeptNumberedAndAReadOnlyFolderIsToldAsItIs) {
    vytest::TempDir dir;
    const std::string path = dir.file("settings.xml");
    const std::string damaged[] = {
        "<settings><integer key=\"a\">1</integ",
        "<other/>",
        settingsDocument("<integer key=\"big\">1</integer>" + std::string(vy::kXmlFileSizeLimit, ' ')),
    };
    const char* const keptAs[] = {".bad", ".bad.2", ".bad.3"};
    for (int n = 0; n < 3; ++n) {
        SCOPED_TRACE(keptAs[n]);
        ASSERT_TRUE(vytest::writeFile(path, damaged[n].data(), damaged[n].size()));
        vytest::StderrCapture capture;
        vy::UserDefaults s(path);
        const std::string said = capture.take();
        EXPECT_NE(said.find("the file is kept as " + path + keptAs[n] + ")"), std::string::npos) << said;
        EXPECT_EQ(lines(said), 1u) << said;
        EXPECT_FALSE(s.contains("big"));
        for (int earlier = 0; earlier <= n; ++earlier)
            EXPECT_EQ(vytest::readFile(path + keptAs[earlier]).size(), damaged[earlier].size());
    }

    ASSERT_TRUE(vytest::writeFile(path, damaged[0].data(), damaged[0].size()));
    ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
    {
        vytest::NoFileAccessOverride asUser;
        vytest::StderrCapture capture;
        vy::UserDefaults s(path);
        const std::string said = capture.take();
        EXPECT_NE(said.find("nor set aside (Permission denied)"), std::string::npos) << said;
        EXPECT_EQ(said.find("kept as"), std::string::npos) << said;
        s.setInteger("a", 2);
        vytest::StderrCapture flushing;
        EXPECT_FALSE(s.flush());
        EXPECT_EQ(flushing.take(), "Settings: " + path + " not written: it is damaged and could not be set aside\n");
    }
    chmod(dir.path().c_str(), 0755);
    EXPECT_EQ(vytest::readFile(path).size(), damaged[0].size());
}

TEST(SettingsFile, AFailedFlushNamesTheFileAndTheReason) {
    vytest::TempDir dir;
    const std::string path = dir.file("settings.xml");
    const std::string saved = settingsDocument("<integer key=\"volume\">4</integer>");
    ASSERT_TRUE(vytest::writeFile(path, saved.data(), saved.size()));
    vy::UserDefaults s(path);
    s.setInteger("volume", 1);
    ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
    {
        vytest::NoFileAccessOverride asUser;
        vytest::StderrCapture capture;
        EXPECT_FALSE(s.flush());
        EXPECT_EQ(capture.take(), "Settings: " + path +
                                      " could not be written (Permission denied); the changes are kept until the "
                                      "next try\n");
    }
    chmod(dir.path().c_str(), 0755);
    std::vector<uint8_t> after = vytest::readFile(path);
    EXPECT_EQ(std::string(after.begin(), after.end()), saved);
    EXPECT_TRUE(s.flush());  // writable again: the kept change goes out
    EXPECT_EQ(vy::UserDefaults(path).getInteger("volume", -1), 1);
}

// An integer element holding text reads as that text read as an integer by the store: the same
// white space and the same clamping.
TEST(SettingsFile, IntegerTextsReadAlikeInTheFileAndTheStore) {
    const std::string texts[] = {" 12", "\t-3", "\v12", "\f7x", "\r\n+5", "  99999999999", "-99999999999", "x1", ""};
    vytest::TempDir dir;
    const std::string path = dir.file("settings.xml");
    std::string body;
    for (size_t n = 0; n < sizeof texts / sizeof texts[0]; ++n)
        body += "<integer key=\"k" + std::to_string(n) + "\">" + texts[n] + "</integer>";
    const std::string text = settingsDocument(body);
    ASSERT_TRUE(vytest::writeFile(path, text.data(), text.size()));
    vytest::StderrCapture quiet;
    vy::UserDefaults file(path);
    vy::UserDefaults store(dir.file("other.xml"));
    for (size_t n = 0; n < sizeof texts / sizeof texts[0]; ++n) {
        SCOPED_TRACE(n);
        store.setString("s", texts[n]);
        EXPECT_EQ(file.getInteger("k" + std::to_string(n), -42), store.getInteger("s", -42));
        EXPECT_EQ(vy::textIntValue(texts[n]), store.getInteger("s", -42));
    }
    EXPECT_EQ(vy::textIntValue("\v12"), 12);
}

std::string fileText(const std::string& path) {
    std::vector<uint8_t> bytes = vytest::readFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// A file read under the bound can need more room written back (control characters become
// hexadecimal): it is never written over the bound, which the next start would refuse. What does
// not fit is left out once, the file as it was kept aside, and the changes are saved from then on.
TEST(SettingsFile, WhatCannotBeWrittenBackWithinTheBoundIsLeftOutOnceAndChangesAreSaved) {
    vytest::TempDir dir;
    const std::string path = dir.file("settings.xml");
    const std::string controls(600000, '\x01');
    const std::string saved = settingsDocument("<integer key=\"volume\">4</integer><string key=\"c\">" + controls +
                                               "</string><string key=\"name\">ab</string>");
    ASSERT_LT(saved.size(), vy::kXmlFileSizeLimit);
    ASSERT_TRUE(vytest::writeFile(path, saved.data(), saved.size()));
    {
        vytest::StderrCapture capture;
        vy::UserDefaults s(path);
        EXPECT_EQ(capture.take(), "");
        EXPECT_EQ(s.getInteger("volume", -1), 4);
        std::string c;
        EXPECT_TRUE(s.getString("c", &c));  // used for this run as it was read
        EXPECT_EQ(c, controls);
        s.setInteger("volume", 5);
        vytest::StderrCapture flushing;
        EXPECT_TRUE(s.flush());
        const std::string said = flushing.take();
        EXPECT_EQ(said.find("Settings: " + path + " would take 1200"), 0u) << said;
        EXPECT_NE(said.find(" bytes, more than 1048576: saved without the 1 settings that do not fit (the file as it "
                            "was is kept as " + path + ".bad)\n"),
                  std::string::npos)
            << said;
        EXPECT_EQ(lines(said), 1u) << said;
        EXPECT_FALSE(s.contains("c"));
        for (int change = 6; change < 9; ++change) {
            s.setInteger("volume", change);
            EXPECT_TRUE(s.flush());
        }
        EXPECT_EQ(flushing.take(), "");
    }
    EXPECT_EQ(fileText(path + ".bad"), saved);
    EXPECT_FALSE(std::filesystem::exists(path + ".bad.2"));
    vytest::StderrCapture capture;
    vy::UserDefaults next(path);
    EXPECT_EQ(capture.take(), "");
    EXPECT_EQ(next.getInteger("volume", -1), 8);
    std::string name;
    EXPECT_TRUE(next.getString("name", &name));
    EXPECT_EQ(name, "ab");
    EXPECT_FALSE(next.contains("c"));
    // Values set at run time meet the same bound, and are never left out: said once, not saved.
    vy::UserDefaults grown(dir.file("grown.xml"));
    grown.setString("big", std::string(vy::kXmlFileSizeLimit / 2 + 1, '\x02'));
    vytest::StderrCapture flushing;
    for (int n = 0; n < 3; ++n) {
        grown.setInteger("volume", n);
        EXPECT_FALSE(grown.flush());
    }
    const std::string said = flushing.take();
    EXPECT_NE(said.find("Settings: " + dir.file("grown.xml") + " not written: it would take "), std::string::npos);
    EXPECT_EQ(lines(said), 1u) << said;
    EXPECT_FALSE(std::filesystem::exists(dir.file("grown.xml")));
    EXPECT_EQ(grown.getInteger("volume", -1), 2);
}

// Settings this many bytes long, of keys "old0000", "old0001", ... holding 1000 letters each and
// "big" holding 20000 and more: what an earlier settings file of the same values leaves once moved
// in.
vy::SettingsValues oldValues(size_t size) {
    vy::SettingsValue v;
    v.type = vy::SettingsValue::Type::String;
    v.s = std::string(20000, 'o');
    vy::SettingsValues values{{"big", v}};
    const size_t alone = vy::settingsText(values).size();
    v.s = std::string(1000, 'o');
    values["old0000"] = v;
    const size_t entry = vy::settingsText(values).size() - alone;
    const size_t count = (size - alone) / entry;
    char key[16];
    for (size_t n = 1; n < count; ++n) {
        std::snprintf(key, sizeof key, "old%04zu", n);
        values[key] = v;
    }
    values["big"].s.append(size - alone - count * entry, 'o');
    EXPECT_EQ(vy::settingsText(values).size(), size);
    return values;
}

// An earlier settings file that leaves the settings just under the bound once moved in: the
// program's own keys then take the file over it. The settings that do not fit are left out once,
// the program's own kept and the file as it was set aside, and every later change is saved.
TEST(SettingsFile, SettingsNearTheBoundLeaveOutWhatTheProgramDoesNotUseOnceAndKeepSaving) {
    const size_t nearBound = 1048450;
    const vy::SettingsValues old = oldValues(nearBound);
    // Of the rest, the last in order goes first: all are as large.
    auto lastOld = std::prev(old.end());
    const std::string leftOut = lastOld->first, kept = std::prev(lastOld)->first;
    enum class Came { InTheFile, MovedInThisRun };
    for (Came came : {Came::InTheFile, Came::MovedInThisRun}) {
        SCOPED_TRACE(came == Came::InTheFile ? "in the file" : "moved in this run");
        vytest::TempDir dir;
        const std::string path = dir.file("settings.xml");
        std::string before;
        {
            std::unique_ptr<vy::UserDefaults> s;
            if (came == Came::InTheFile) {
                before = vy::settingsText(old);
                ASSERT_TRUE(vytest::writeFile(path, before.data(), before.size()));
                s.reset(new vy::UserDefaults(path));
            } else {
                s.reset(new vy::UserDefaults(path));
                for (const auto& kv : old) s->carryString(kv.first, kv.second.s);
                ASSERT_TRUE(s->flush());
                before = fileText(path);
            }
            ASSERT_EQ(before.size(), nearBound);
            // The program reads the largest, and writes its own keys.
            std::string known;
            EXPECT_TRUE(s->getString("big", &known));
            EXPECT_EQ(s->getInteger("gameTag", 0), 0);
            vytest::StderrCapture capture;
            s->setInteger("gameTag", 2);
            s->setBool("isFirstLaunch", false);
            s->setInteger("aspectRatioState", 1);
            s->setBool("comeFromGameSelect", true);
            EXPECT_TRUE(s->flush());
            const std::string said = capture.take();
            EXPECT_NE(said.find(" bytes, more than 1048576: saved without the 1 settings that do not fit (the file as "
                                "it was is kept as " + path + ".bad)\n"),
                      std::string::npos)
                << said;
            EXPECT_EQ(lines(said), 1u) << said;
            vytest::StderrCapture later;
            for (int change = 0; change < 3; ++change) {
                s->setInteger("volume", change);
                EXPECT_TRUE(s->flush());
            }
            EXPECT_EQ(later.take(), "");
        }
        EXPECT_EQ(fileText(path + ".bad"), before);
        EXPECT_FALSE(std::filesystem::exists(path + ".bad.2"));
        EXPECT_LE(fileText(path).size(), vy::kXmlFileSizeLimit);
        vytest::StderrCapture capture;
        vy::UserDefaults next(path);
        EXPECT_EQ(capture.take(), "");
        EXPECT_EQ(next.getInteger("gameTag", -1), 2);
        EXPECT_EQ(next.getBool("isFirstLaunch", true), false);
        EXPECT_EQ(next.getInteger("volume", -1), 2);
        EXPECT_TRUE(next.contains("big"));  // read by the program: its own
        EXPECT_FALSE(next.contains(leftOut)) << leftOut;
        EXPECT_TRUE(next.contains(kept)) << kept;
    }
}

// A refused flush comes at every change of a setting and at exit: each reason is said once a run.
TEST(SettingsFile, EachReasonAFlushIsRefusedIsSaidOnceARun) {
    enum class Why { NamedPipe, TooLarge, NotWritable, CannotBeSetAside };
    struct Case {
        Why why;
        const char* said;
    };
    const Case cases[] = {
        {Why::NamedPipe, " not written: it could not be read at start\n"},
        {Why::TooLarge, " not written: it would take "},
        {Why::NotWritable, " could not be written (Permission denied); the changes are kept until the next try\n"},
        // What does not fit is left out only when the file that holds it is kept.
        {Why::CannotBeSetAside, " not written: it would take 1200"},
    };
    const std::string controls = settingsDocument("<string key=\"c\">" + std::string(600000, '\x01') + "</string>");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        vytest::TempDir dir;
        const std::string path = dir.file("settings.xml");
        if (c.why == Why::NamedPipe) ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        if (c.why == Why::NotWritable) ASSERT_TRUE(vytest::writeFile(path, "<settings/>", 11));
        if (c.why == Why::CannotBeSetAside) ASSERT_TRUE(vytest::writeFile(path, controls.data(), controls.size()));
        std::unique_ptr<vy::UserDefaults> s;
        {
            vytest::StderrCapture quiet;
            s.reset(new vy::UserDefaults(path));
        }
        if (c.why == Why::TooLarge) s->setString("big", std::string(vy::kXmlFileSizeLimit, 'x'));
        if (c.why == Why::NotWritable || c.why == Why::CannotBeSetAside) ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
        {
            vytest::NoFileAccessOverride asUser;
            vytest::StderrCapture capture;
            for (int change = 0; change < 4; ++change) {
                s->setInteger("volume", change);
                EXPECT_FALSE(s->flush());
            }
            const std::string said = capture.take();
            EXPECT_EQ(said.find("Settings: " + path + c.said), 0u) << said;
            EXPECT_EQ(lines(said), 1u) << said;
        }
        chmod(dir.path().c_str(), 0755);
        if (c.why == Why::CannotBeSetAside) {
            EXPECT_EQ(fileText(path), controls);
            EXPECT_FALSE(std::filesystem::exists(path + ".bad"));
        }
    }
}

// Settings kept elsewhere through a link: the file that is set aside to make room is the link's
// target, beside it, and the link stays and is written through.
TEST(SettingsFile, ALinkedFileThatMustMakeRoomIsSetAsideBesideItsTarget) {
    vytest::TempDir dir;
    ASSERT_TRUE(std::filesystem::create_directories(dir.file("dotfiles")));
    const std::string target = dir.file("dotfiles/vyrdan.xml"), path = dir.file("settings.xml");
    const std::string saved = settingsDocument("<string key=\"c\">" + std::string(600000, '\x01') + "</string>");
    ASSERT_TRUE(vytest::writeFile(target, saved.data(), saved.size()));
    ASSERT_EQ(symlink("dotfiles/vyrdan.xml", path.c_str()), 0);
    {
        vy::UserDefaults s(path);
        s.setInteger("volume", 3);
        vytest::StderrCapture capture;
        EXPECT_TRUE(s.flush());
        EXPECT_NE(capture.take().find("(the file as it was is kept as " + target + ".bad)"), std::string::npos);
    }
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    EXPECT_EQ(fileText(target + ".bad"), saved);
    EXPECT_EQ(vy::UserDefaults(target).getInteger("volume", -1), 3);
}

// Writes past this many bytes fail (EFBIG, no signal) while the guard lives: what a full disk or a
// quota does to a write, without a mount of its own.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        if (getrlimit(RLIMIT_FSIZE, &saved_) != 0) return;
        signal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lower = saved_;
        lower.rlim_cur = bytes;
        active_ = setrlimit(RLIMIT_FSIZE, &lower) == 0;
    }
    ~FileSizeLimit() {
        if (active_) setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, signal_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool active() const { return active_; }

private:
    rlimit saved_{};
    void (*signal_)(int) = SIG_DFL;
    bool active_ = false;
};

// A file that must make room, and a write of the new one that fails: the file stays whole at its
// name (the next start reads it), nothing is kept aside, left out of memory or said to be saved.
// The next write that succeeds makes room as usual. Without hard links, or without the call to
// make one, the copy kept aside is written too, and the same bound refuses it first.
TEST(SettingsFile, AFailedWriteThatMustMakeRoomKeepsTheFileAndTheValues) {
    const size_t limit = 65536;  // below each new file, above what the capture of a line writes
    const std::string controls = settingsDocument("<string key=\"c\">" + std::string(600000, '\x01') +
                                                  "</string><string key=\"name\">" + std::string(100000, 'n') +
                                                  "</string>");
    const vy::SettingsValues nearBound = oldValues(1048450);
    struct Case {
        const char* what;
        std::string before;
        std::string leftOut;
        int linkError;  // 0: the file system has hard links
        std::string failure;  // the line after the path
    };
    const std::string notWritten = " could not be written (File too large); the changes are kept until the next try\n";
    const Case cases[] = {
        {"control characters", controls, "c", 0, notWritten},
        {"near the bound", vy::settingsText(nearBound), std::prev(nearBound.end())->first, 0, notWritten},
        {"no hard links", controls, "c", EPERM, " not written: it would take 1300"},
        {"no link call", controls, "c", ENOSYS, " not written: it would take 1300"},
    };
    struct HardLinksBack {
        ~HardLinksBack() { linkError = 0; }
    } hardLinksBack;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_LT(c.before.size(), vy::kXmlFileSizeLimit);
        vytest::TempDir dir;
        const std::string path = dir.file("settings.xml");
        ASSERT_TRUE(vytest::writeFile(path, c.before.data(), c.before.size()));
        std::unique_ptr<vy::UserDefaults> s;
        {
            vytest::StderrCapture quiet;
            s.reset(new vy::UserDefaults(path));
        }
        std::string known;
        EXPECT_TRUE(s->getString(c.leftOut == "c" ? "name" : "big", &known));  // the program's own
        s->setInteger("volume", 5);
        s->setString("lastPlayer", std::string(200, 'p'));  // takes the file near the bound over it
        const size_t inMemory = s->writtenSizeWith({});
        ASSERT_GT(inMemory, vy::kXmlFileSizeLimit);
        linkError = c.linkError;
        {
            FileSizeLimit full(limit);
            ASSERT_TRUE(full.active());
            vytest::StderrCapture capture;
            EXPECT_FALSE(s->flush());
            const std::string said = capture.take();
            EXPECT_EQ(said.find("Settings: " + path + c.failure), 0u) << said;
            EXPECT_EQ(lines(said), 1u) << said;
        }
        EXPECT_EQ(fileText(path), c.before);
        size_t files = 0;
        for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
            EXPECT_EQ(e.path().filename(), "settings.xml");
            ++files;
        }
        EXPECT_EQ(files, 1u);
        // Asked without reading a key, which would make it the program's own.
        EXPECT_EQ(s->writtenSizeWith({}), inMemory);
        {
            vytest::StderrCapture capture;
            vy::UserDefaults next(path);
            EXPECT_EQ(capture.take(), "");
            EXPECT_TRUE(next.contains(c.leftOut));
        }
        // Room again: the retry leaves out what does not fit, and keeps the file as it was.
        vytest::StderrCapture capture;
        EXPECT_TRUE(s->flush());
        linkError = 0;
        const std::string said = capture.take();
        EXPECT_NE(said.find("saved without the 1 settings that do not fit (the file as it was is kept as " + path +
                            ".bad)\n"),
                  std::string::npos)
            << said;
        EXPECT_EQ(fileText(path + ".bad"), c.before);
        EXPECT_FALSE(std::filesystem::exists(path + ".bad.2"));
        EXPECT_FALSE(s->contains(c.leftOut));
        vy::UserDefaults next(path);
        EXPECT_EQ(next.getInteger("volume", -1), 5);
        EXPECT_FALSE(next.contains(c.leftOut));
    }
}

// A save cut short (a kill, a power cut) leaves the temporary file it was writing: the settings
// file's, or where the file system has no hard links, that of the copy kept aside to make room.
// The start-up clean-up takes those away, and nothing else: the copies kept aside stay, as do
// temporary files of names the program never writes.
TEST(SettingsFile, TemporaryFilesOfASaveCutShortAreRemovedAtStartAndCopiesKeptAsideStay) {
    const std::vector<vy::OwnFiles> own = vy::filesWrittenWhole();
    const std::string folder = vy::configFolder();
    const auto settings = std::find_if(own.begin(), own.end(), [&](const vy::OwnFiles& f) { return f.folder == folder; });
    ASSERT_NE(settings, own.end());
    const struct {
        const char* name;
        bool removed;
    } cases[] = {
        {"settings.xml.tmpAb12Cd", true},
        {"settings.xml.bad.tmpXq3Zr0", true},
        {"settings.xml.bad.2.tmp000000", true},
        {"settings.xml.bad.999.tmpABCDEF", true},
        {"settings.xml.bad", false},
        {"settings.xml.bad.2", false},
        {"settings.xml.bad.17", false},
        {"settings.xml.bad.1.tmpABCDEF", false},
        {"settings.xml.bad.02.tmpABCDEF", false},
        {"settings.xml.bad.1000.tmpABCDEF", false},
        {"settings.xml.bad.-2.tmpABCDEF", false},
        {"settings.xml.bad.x.tmpABCDEF", false},
        {"settings.xml.bad..tmpABCDEF", false},
        {"settings.xml.bad2.tmpABCDEF", false},
        {"settings.xml.badly.tmpABCDEF", false},
        {"settings.xml.bad.tmpABCDE", false},
        {"settings.xml.bad.2.tmpAB-DEF", false},
        {"settings.xml.bad.tmpABCDEF.bad", false},
        {"notes.txt.bad.tmpABCDEF", false},
        {"layout_custom.xml.bad.tmpABCDEF", false},
    };
    for (const auto& c : cases) ASSERT_TRUE(vytest::writeFile(vy::joinPath(folder, c.name), "x", 1)) << c.name;
    std::vector<std::string> removed = vy::removeStaleTemporaryFiles(
        folder, [&](const std::string& name) { return settings->writes(name); });
    std::sort(removed.begin(), removed.end());
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(std::filesystem::exists(vy::joinPath(folder, c.name)), !c.removed);
        if (c.removed) expected.push_back(c.name);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(removed, expected);
}

TEST(XmlFile, LargeFilesAndElementsOfManyAttributesAreRefusedWithAReason) {
    auto attributes = [](int count) {
        std::string a;
        for (int i = 0; i < count; ++i) a += " a" + std::to_string(i) + "='=>'";
        return a;
    };
    auto element = [&](int count) { return "<e" + attributes(count) + "/>"; };
    // The reader takes attributes on a closing tag as it does on a start tag.
    auto closed = [&](int count) { return "<e>1</e" + attributes(count) + ">"; };
    struct Case {
        std::string text;
        const char* problem;  // empty: may be parsed
    };
    const Case cases[] = {
        {"<r>" + element(vy::kXmlAttributeLimit) + "</r>", ""},
        {"<r>\n\n" + element(vy::kXmlAttributeLimit + 1) + "</r>", "the element on line 3 has more than 64 attributes"},
        // Markup that holds '=' without attributes.
        {"<!-- " + element(100) + " --><r><![CDATA[" + element(100) + "]]><?p " + element(100) + "?></r>", ""},
        {"<r a=\"" + std::string(200, '=') + "\"/>", ""},
        {"<r>" + closed(vy::kXmlAttributeLimit) + "</r>", ""},
        {"<r>\n" + closed(vy::kXmlAttributeLimit + 1) + "</r>", "the element on line 2 has more than 64 attributes"},
        {"<r>" + closed(50000) + "</r>", "the element on line 1 has more than 64 attributes"},
        {std::string(vy::kXmlFileSizeLimit, ' '), ""},
        {std::string(vy::kXmlFileSizeLimit + 1, ' '), "larger than 1048576 bytes"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vy::xmlTextProblem(c.text.data(), c.text.size()), c.problem) << c.text.substr(0, 60);
    }
}

// The reader looks for the ";" of each character reference to the end of its text (3 s for 1 MB of
// "&#"): what begins no reference is refused before it reads, wherever the reader would read it.
TEST(XmlFile, CharacterReferencesThatAreNotCompleteAreRefusedWithTheirLine) {
    auto repeated = [](const std::string& unit, int count) {
        std::string text;
        for (int i = 0; i < count; ++i) text += unit;
        return text;
    };
    const std::string malformed = "is not of the form \"&#65;\" or \"&#x41;\"";
    struct Case {
        std::string text;
        int line;  // of the reference refused; 0: may be parsed
    };
    const Case cases[] = {
        {"<r>&#65;&#x41;&#X41;</r>", 1},
        {"<r>&#65;&#x41;&#x4a;&#x4A;&#0000066;&#1114111;&amp;#&lt;</r>", 0},
        {"<r a=\"&#65;\" b='&#x41;'>A &amp; B</r>", 0},
        // Where the reader keeps references as they are.
        {"<!-- &# --><r><![CDATA[&#&#x]]><?p &#?></r>", 0},
        {"<r>" + repeated("&#", 100000) + "</r>", 1},
        {"<r>\n" + repeated("&#x", 100000) + "</r>", 2},
        {"<r>\n\n" + repeated("&#Z", 100000) + ";</r>", 3},
        {"<r>&#65</r>", 1},
        {"<r>&#;</r>", 1},
        {"<r>&#x;</r>", 1},
        {"<r>&#xg;</r>", 1},
        {"<r>&#12a;</r>", 1},
        {"<r>&# 65;</r>", 1},
        {"<r>text &#", 1},
        {"&#", 1},
        {"<r>\n<e a=\"" + repeated("&#", 100000) + "\"/></r>", 2},
        {"<r>\n\n<e a='&#65;' b='&#x'/></r>", 3},
        {"<r>1</r\n a=\"&#\">", 2},
    };
    for (const Case& c : cases) {
        const std::string expected =
            c.line ? "the character reference on line " + std::to_string(c.line) + " " + malformed : "";
        EXPECT_EQ(vy::xmlTextProblem(c.text.data(), c.text.size()), expected) << c.text.substr(0, 60);
    }
}

// A settings file of such references is set aside as a damaged one is, with its reason; references
// that are complete read as their characters.
TEST(SettingsFile, ReferencesThatAreNotCompleteAreRefusedAndCompleteOnesRead) {
    vytest::TempDir dir;
    const std::string path = dir.file("settings.xml");
    const std::string valid = settingsDocument("<string key=\"&#x6b;\">&#65;&#x41;&#x4a;&#0066;</string>");
    ASSERT_TRUE(vytest::writeFile(path, valid.data(), valid.size()));
    {
        vytest::StderrCapture capture;
        vy::UserDefaults s(path);
        EXPECT_EQ(capture.take(), "");
        std::string text;
        EXPECT_TRUE(s.getString("k", &text));
        EXPECT_EQ(text, "AAJB");
    }
    std::string endless = "<string key=\"k\">";
    while (endless.size() < vy::kXmlFileSizeLimit - 100) endless += "&#";
    const std::string refused = settingsDocument("\n" + endless + "</string>");
    ASSERT_TRUE(vytest::writeFile(path, refused.data(), refused.size()));
    vytest::StderrCapture capture;
    vy::UserDefaults s(path);
    EXPECT_EQ(capture.take(), "Settings: " + path +
                                  " cannot be read (the character reference on line 3 is not of the form \"&#65;\" or "
                                  "\"&#x41;\"); starting from defaults (the file is kept as " + path + ".bad)\n");
    EXPECT_FALSE(s.contains("k"));
    EXPECT_EQ(vytest::readFile(path + ".bad").size(), refused.size());
    std::vector<std::string> notes;
    vy::SettingsValues values;
    EXPECT_FALSE(vy::parseSettings(refused.data(), refused.size(), &values, &notes));
}

}  // namespace
