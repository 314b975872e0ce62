// The engine's application object on Linux: run and the frame timer, the system language from the
// environment, the path rules, the shared pointer; the line log and the alert; the worker
// thread's pool holder.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/base/GxAutoreleasePool.h"
#include "engine/base/GxEngineLog.h"
#include "engine/base/GxFileUtils.h"
#include "engine/platform/linux/GxApplication.h"
#include "engine/platform/linux/GxThread.h"
#include "tests/engine/platform/ViewAdapterSupport.h"

namespace g2d {
// Reads GxThread's m_pAutoreleasePool directly, so the thread test can see which pool is current.
struct GxThreadTestAccess {
    static GxAutoreleasePool* pool(GxThread* t) { return t->m_pAutoreleasePool; }
};
}  // namespace g2d

namespace {

using g2d::GxApplication;
using g2d::LanguageType;

// Application whose launch hook counts its calls and returns the ready flag given at construction,
// so run can be driven down both outcomes; the background and foreground hooks do nothing.
class TestApplication : public GxApplication {
public:
    explicit TestApplication(bool ready = true) : ready(ready) {}
    bool applicationDidFinishLaunching() override
    {
        ++launches;
        return ready;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}

    bool ready;
    int launches = 0;
};

class ApplicationTest : public ::testing::Test {
protected:
    // Records for each locale variable whether it was set and its value, then unsets it, so every
    // test sees only the variables it sets; then installs the fake timer as the shared frame
    // timer.
    void SetUp() override
    {
        for (const char* name : kLocaleVariables) {
            const char* value = std::getenv(name);
            saved.push_back(value ? std::make_pair(true, std::string(value)) : std::make_pair(false, std::string()));
            unsetenv(name);
        }
        g2d::GxPlatformFrameTimer::setShared(&timer);
    }
    // Uninstalls the fake timer before the fixture destroys it, then restores each variable by the
    // same index it was saved under, unsetting those that were unset.
    void TearDown() override
    {
        g2d::GxPlatformFrameTimer::setShared(nullptr);
        for (size_t i = 0; i < saved.size(); ++i) {
            if (saved[i].first)
                setenv(kLocaleVariables[i], saved[i].second.c_str(), 1);
            else
                unsetenv(kLocaleVariables[i]);
        }
    }

    // The order is used as an index both by saved and by the per-case values array in
    // LanguageFromTheEnvironment.
    static constexpr const char* kLocaleVariables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::pair<bool, std::string>> saved;
    vytest::FakeFrameTimer timer;
};

TEST_F(ApplicationTest, RunStartsTheTimerOnlyWhenTheGameIsReady)
{
    // A launch hook returning false still gives run a result of 0 and one hook call, but no call
    // reaches the timer.
    TestApplication notReady(false);
    EXPECT_EQ(notReady.run(), 0);
    EXPECT_EQ(notReady.launches, 1);
    EXPECT_TRUE(timer.calls.empty());

    TestApplication ready(true);
    EXPECT_EQ(ready.run(), 0);
    // A ready launch records exactly one startMainLoop.
    EXPECT_EQ(timer.calls, std::vector<std::string>{"startMainLoop"});

    ready.setAnimationInterval(1.0 / 60);
    ASSERT_EQ(timer.intervals.size(), 1u);
    EXPECT_DOUBLE_EQ(timer.intervals[0], 1.0 / 60);
    EXPECT_EQ(ready.getTargetPlatform(), 2);

    // Without a frame timer nothing is reached.
    g2d::GxPlatformFrameTimer::setShared(nullptr);
    // With no shared timer, neither this run nor the 0.25 interval is recorded: the two calls
    // counted are the earlier start and the 1/60 interval.
    EXPECT_EQ(ready.run(), 0);
    ready.setAnimationInterval(0.25);
    EXPECT_EQ(timer.calls.size(), 2u);
}

TEST_F(ApplicationTest, TheLastConstructedIsSharedUntilAnyIsDestroyed)
{
    // No application is alive here, since earlier fixtures' instances were destroyed.
    EXPECT_EQ(GxApplication::sharedApplication(), nullptr);
    TestApplication first;
    EXPECT_EQ(GxApplication::sharedApplication(), &first);
    {
        TestApplication second;
        EXPECT_EQ(GxApplication::sharedApplication(), &second);
    }
    // Destroying second clears the shared pointer even though first is still alive.
    EXPECT_EQ(GxApplication::sharedApplication(), nullptr);
}

TEST_F(ApplicationTest, LanguageFromTheEnvironment)
{
    const struct {
        const char* language;  // LANGUAGE
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        LanguageType expected;
    } cases[] = {
        {nullptr, nullptr, nullptr, nullptr, g2d::kLanguageEnglish},
        {nullptr, nullptr, nullptr, "C", g2d::kLanguageEnglish},
        {nullptr, nullptr, nullptr, "C.UTF-8", g2d::kLanguageEnglish},
        {nullptr, nullptr, nullptr, "POSIX", g2d::kLanguageEnglish},
        {nullptr, nullptr, nullptr, "zh_CN.UTF-8", g2d::kLanguageChinese},
        {nullptr, nullptr, nullptr, "pt_BR.UTF-8", g2d::kLanguagePortuguese},
        {nullptr, nullptr, nullptr, "sv_SE", g2d::kLanguageEnglish},
        {nullptr, nullptr, nullptr, "zh-Hans", g2d::kLanguageChinese},
        {nullptr, nullptr, nullptr, "pt-BR", g2d::kLanguagePortuguese},
        {nullptr, nullptr, nullptr, "de.UTF-8", g2d::kLanguageGerman},
        {nullptr, nullptr, nullptr, "EN_us", g2d::kLanguageEnglish},  // codes compare exactly
        {nullptr, nullptr, nullptr, "frx_FR", g2d::kLanguageEnglish},
        {nullptr, nullptr, nullptr, "f", g2d::kLanguageEnglish},
        // The first set variable wins, in the order LANGUAGE, LC_ALL, LC_MESSAGES, LANG.
        {"fr", "it_IT", "ja_JP", "de_DE", g2d::kLanguageFrench},
        {nullptr, "it_IT", "ja_JP", "de_DE", g2d::kLanguageItalian},
        {nullptr, nullptr, "ja_JP", "de_DE", g2d::kLanguageJapanese},
        {"", "", "", "ru_RU.UTF-8", g2d::kLanguageRussian},  // empty counts as unset
        // LANGUAGE lists preferences: the first one counts.
        {"ko:en", nullptr, nullptr, "de_DE", g2d::kLanguageKorean},
        {"sv:de", nullptr, nullptr, "de_DE", g2d::kLanguageEnglish},
    };
    // One application serves every case, so the result depends on the environment set just before
    // each getCurrentLanguage call.
    TestApplication app;
    for (const auto& c : cases) {
        // Listed in kLocaleVariables order so index i sets the matching variable; a null entry
        // unsets it.
        const char* values[] = {c.language, c.lcAll, c.lcMessages, c.lang};
        for (int i = 0; i < 4; ++i) {
            if (values[i])
                setenv(kLocaleVariables[i], values[i], 1);
            else
                unsetenv(kLocaleVariables[i]);
        }
        EXPECT_EQ(app.getCurrentLanguage(), c.expected)
            << (c.language ? c.language : "-") << " " << (c.lcAll ? c.lcAll : "-") << " "
            << (c.lcMessages ? c.lcMessages : "-") << " " << (c.lang ? c.lang : "-");
    }
}

TEST_F(ApplicationTest, EachLanguageCodeOfTheTable)
{
    const struct {
        const char* code;
        LanguageType expected;
    } cases[] = {
        {"en", g2d::kLanguageEnglish}, {"zh", g2d::kLanguageChinese},    {"fr", g2d::kLanguageFrench},
        {"it", g2d::kLanguageItalian}, {"de", g2d::kLanguageGerman},     {"es", g2d::kLanguageSpanish},
        {"ru", g2d::kLanguageRussian}, {"ko", g2d::kLanguageKorean},     {"ja", g2d::kLanguageJapanese},
        {"hu", g2d::kLanguageHungarian}, {"pt", g2d::kLanguagePortuguese}, {"ar", g2d::kLanguageArabic},
    };
    // Pins the numeric value of kLanguageArabic at 11.
    EXPECT_EQ(static_cast<int>(g2d::kLanguageArabic), 11);
    for (const auto& c : cases) {
        EXPECT_EQ(GxApplication::languageFromLocale(c.code), c.expected) << c.code;
        // Each code with a region and encoding suffix must map the same way; for example
        // "de_XX.UTF-8" gives German.
        const std::string full = std::string(c.code) + "_XX.UTF-8";
        EXPECT_EQ(GxApplication::languageFromLocale(full.c_str()), c.expected) << full;
    }
    // Both a null and an empty locale fall back to English.
    EXPECT_EQ(GxApplication::languageFromLocale(nullptr), g2d::kLanguageEnglish);
    EXPECT_EQ(GxApplication::languageFromLocale(""), g2d::kLanguageEnglish);
}

TEST_F(ApplicationTest, ResourceRootAndStartupScriptPaths)
{
    TestApplication app;
    g2d::GxFileUtils* fileUtils = g2d::GxFileUtils::sharedFileUtils();
    // Captured before any root is set, so the expected list can be built as the new roots followed
    // by these.
    const std::vector<std::string> before = fileUtils->getSearchPaths();
    app.setResourceRootPath("/tmp/vy-res");
    // A missing trailing slash is added.
    EXPECT_EQ(app.getResourceRootPath(), "/tmp/vy-res/");
    app.setResourceRootPath("/tmp/vy-other/");
    EXPECT_EQ(app.getResourceRootPath(), "/tmp/vy-other/");
    // Both roots stay, newest first, before what was there.
    std::vector<std::string> expected = {"/tmp/vy-other/", "/tmp/vy-res/"};
    expected.insert(expected.end(), before.begin(), before.end());
    EXPECT_EQ(fileUtils->getSearchPaths(), expected);

    // A relative root is put first as the file utilities resolve it.
    app.setResourceRootPath("res");
    EXPECT_EQ(app.getResourceRootPath(), "res/");
    // The file utilities resolve the relative root, so only its ending "res/" is checked, along
    // with one more entry in the list.
    const std::string first = fileUtils->getSearchPaths().front();
    ASSERT_GE(first.size(), 4u);
    EXPECT_EQ(first.substr(first.size() - 4), "res/");
    EXPECT_EQ(fileUtils->getSearchPaths().size(), expected.size() + 1);

    // An empty root clears the stored root but adds no search path, so the count is unchanged.
    app.setResourceRootPath("");
    EXPECT_EQ(app.getResourceRootPath(), "");
    EXPECT_EQ(fileUtils->getSearchPaths().size(), expected.size() + 1);

    // Backslashes are turned into forward slashes.
    app.setStartupScriptFilename("a\\b\\c.lua");
    EXPECT_EQ(app.getStartupScriptFilename(), "a/b/c.lua");
    app.setStartupScriptFilename("scripts/main.lua");
    EXPECT_EQ(app.getStartupScriptFilename(), "scripts/main.lua");
    // Drops the shared file utilities so the search paths added here do not carry into later
    // tests.
    g2d::GxFileUtils::purgeFileUtils();
}

// What reaches standard error's file descriptor while the call runs, without flushing anything
// on the log's behalf: a line still in a stdio buffer is not seen.
template <typename Call>
std::string writtenThrough(Call call)
{
    // Flushes first so output buffered by earlier code does not end up in the pipe.
    std::fflush(stderr);
    int fds[2];
    if (pipe(fds) != 0) return "pipe failed";
    // A non-blocking read end lets the read loop stop at the first empty read instead of waiting,
    // because the write end stays open until after the loop.
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    // Keeps the real standard error so it can be restored afterwards.
    const int saved = dup(STDERR_FILENO);
    dup2(fds[1], STDERR_FILENO);
    call();
    std::string out;
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<size_t>(n));
    std::fflush(stderr);  // anything left unflushed goes to the pipe, not the terminal
    dup2(saved, STDERR_FILENO);
    close(saved);
    close(fds[0]);
    close(fds[1]);
    return out;
}

// The engine's log lines are warnings: on standard error, whole, flushed.
TEST(EngineLogTest, LinesAreCutAtTheBufferAndFlushed)
{
    const struct {
        size_t length;
        size_t written;
    } cases[] = {{0, 0}, {10, 10}, {16383, 16383}, {16384, 16383}, {20000, 16383}};
    for (const auto& c : cases) {
        const std::string message(c.length, 'm');
        // Nothing is flushed on engineLog's behalf during the call, so a match shows the line was
        // written out by the time it returned.
        const std::string out = writtenThrough([&] { g2d::engineLog("%s", message.c_str()); });
        EXPECT_EQ(out, "G2d: " + std::string(c.written, 'm') + "\n") << c.length;
    }
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    // Formatted log lines go to standard error with the "G2d: " prefix; engineLogText and the
    // message boxes write to standard output without it. A null part of a message box is skipped,
    // and two nulls print nothing.
    g2d::engineLog("volume : %d", 3);
    g2d::engineLog("ACHIEVEMENT UNLOCKED :%i", 12);
    g2d::engineLogText("plain");
    g2d::engineMessageBox("Message", "Detail");
    g2d::engineMessageBox(nullptr, "Only detail");
    g2d::engineMessageBox("Only message", nullptr);
    g2d::engineMessageBox(nullptr, nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "G2d: volume : 3\nG2d: ACHIEVEMENT UNLOCKED :12\n");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "plain\nMessage\nDetail\nOnly detail\nOnly message\n");
}

TEST(GxThreadTest, KeepsItsThreadsPoolAndDrainsItWhenDestroyed)
{
    // Its destructor bumps a shared counter, showing exactly when a pool frees what it holds.
    class Counted : public g2d::GxObject {
    public:
        explicit Counted(int* deaths) : deaths(deaths) {}
        ~Counted() override { ++*deaths; }
        int* deaths;
    };
    int deaths = 0;
    // Runs on its own thread so the GxThread and its pools are made and destroyed away from the
    // test's thread.
    std::thread worker([&deaths] {
        g2d::GxThread* thread = new g2d::GxThread();
        // A new GxThread holds no pool until createAutoreleasePool is called.
        EXPECT_EQ(g2d::GxThreadTestAccess::pool(thread), nullptr);
        thread->createAutoreleasePool();
        g2d::GxAutoreleasePool* pool = g2d::GxThreadTestAccess::pool(thread);
        ASSERT_NE(pool, nullptr);
        pool->addObject(new Counted(&deaths));
        // A second pool drains the first.
        thread->createAutoreleasePool();
        EXPECT_EQ(deaths, 1);
        g2d::GxThreadTestAccess::pool(thread)->addObject(new Counted(&deaths));
        // Adding to the second pool frees nothing yet.
        EXPECT_EQ(deaths, 1);
        delete thread;
        // Deleting the thread drains its current pool, freeing the second object.
        EXPECT_EQ(deaths, 2);
        delete new g2d::GxThread();  // never made a pool
    });
    worker.join();
    // Checked again after join, since a failed ASSERT inside the worker only leaves the lambda.
    EXPECT_EQ(deaths, 2);
}

}  // namespace
