// The localisation table: language choice (setting, then system language), English fallback,
// lookups, and the pairing of names and texts in a file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "engine/base/GxUserDefault.h"
#include "engine/platform/linux/GxApplication.h"
#include "game/services/StringsLoader.h"
#include "platform/Folders.h"
#include "platform/XmlFile.h"
#include "tests/game/support/ResourceFolder.h"

namespace {

class SystemLanguageApp : public g2d::GxApplication {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

std::string table(const std::string& strings) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<resources>\n" + strings + "</resources>\n";
}

std::string entry(const std::string& key, const std::string& text) {
    return "<string name=\"" + key + "\">" + text + "</string>\n";
}

class StringsLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        unsetenv("LANGUAGE");
        unsetenv("LC_ALL");
        unsetenv("LC_MESSAGES");
        g2d::GxUserDefault::sharedUserDefault()->setIntegerForKey("language", -1);
        // Every language has a table whose "title" names it.
        for (const char* code : {"en", "fr", "jp", "zh", "de", "it", "sp", "bp", "pl", "ru", "ko"})
            writeTable(code, entry("title", std::string("table ") + code));
    }
    void TearDown() override { unsetenv("LANG"); }
    void writeTable(const std::string& code, const std::string& strings) {
        resources.write("translations/yq_strings_" + code + ".xml", table(strings));
    }
    int storedLanguage() { return g2d::GxUserDefault::sharedUserDefault()->getIntegerForKey("language", -1); }

    gametest::ResourceFolder resources;
    SystemLanguageApp app;
    StringsLoader* strings = StringsLoader::getInstance();
};

TEST_F(StringsLoaderTest, UnsetLanguageFollowsTheSystemAndIsStored) {
    struct Case {
        const char* locale;
        const char* table;
        int language;
    };
    const Case cases[] = {
        {"es_ES.UTF-8", "table sp", 7}, {"pl_PL.UTF-8", "table en", 1}, {"pt_BR.UTF-8", "table bp", 8},
        {"ja_JP.UTF-8", "table jp", 3}, {"C", "table en", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        setenv("LANG", c.locale, 1);
        g2d::GxUserDefault::sharedUserDefault()->setIntegerForKey("language", -1);
        strings->load();
        EXPECT_EQ(strings->getText("title"), c.table);
        EXPECT_EQ(storedLanguage(), c.language);
        EXPECT_EQ(strings->getLanguage(), c.language);
    }
}

TEST_F(StringsLoaderTest, StoredLanguageWinsAndUnknownIdsLoadEnglish) {
    setenv("LANG", "es_ES.UTF-8", 1);
    struct Case {
        int stored;
        const char* table;
        int language;
    };
    for (const Case& c :
         {Case{2, "table fr", 2}, Case{9, "table pl", 9}, Case{0, "table en", 1}, Case{12, "table en", 1}}) {
        SCOPED_TRACE(c.stored);
        g2d::GxUserDefault::sharedUserDefault()->setIntegerForKey("language", c.stored);
        strings->load();
        EXPECT_EQ(strings->getText("title"), c.table);
        EXPECT_EQ(storedLanguage(), c.language);
    }
}

// A table that cannot be used is named once with the reason; English stands in for this run only,
// and the stored choice brings the mended table back at the next load.
TEST_F(StringsLoaderTest, AFailingTableIsNamedAndEnglishStandsInForThisRunOnly) {
    struct Case {
        int language;
        const char* code;
        std::string body;  // empty with folder: a folder in the file's place
        bool folder;
        const char* reason;
    };
    const Case cases[] = {
        {5, "de", "<resources><string name=\"title\">broken</resources>", false,
         "it is damaged: XML_ERROR_MISMATCHED_ELEMENT on line 1"},
        {6, "it", "", false, "it is empty"},
        {2, "fr", "", true, "it cannot be read: Is a directory"},
        {9, "pl", "<resources>" + std::string(vy::kXmlFileSizeLimit, ' ') + "</resources>", false,
         "it is refused: larger than 1048576 bytes"},
        {10, "ru", "", false, "it is missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const std::string file = "translations/yq_strings_" + std::string(c.code) + ".xml";
        const std::string path = resources.root() + "/" + file;
        std::remove(path.c_str());
        if (c.folder)
            vy::makeFolders(path);
        else if (c.language != 10)
            resources.write(file, c.body);
        vytest::StderrCapture out;
        strings->loadLanguage(c.language);
        const std::string said = out.take();
        EXPECT_NE(said.find("String table " + path + " not loaded: " + c.reason + "\n"), std::string::npos) << said;
        EXPECT_EQ(said.find("String table", said.find("String table") + 1), std::string::npos) << said;
        EXPECT_EQ(strings->getText("title"), "table en");
        EXPECT_EQ(strings->getLanguage(), 1);
        EXPECT_EQ(storedLanguage(), c.language);
        // Mended: the stored choice loads it again.
        if (c.folder) rmdir(path.c_str());
        writeTable(c.code, entry("title", std::string("mended ") + c.code));
        strings->load();
        EXPECT_EQ(strings->getText("title"), std::string("mended ") + c.code);
        EXPECT_EQ(strings->getLanguage(), c.language);
    }
}

// The same failing table, chosen again (at every start of the splash, from the options), is named
// once a run: a failing English table is read once for each choice, not a second time to stand in
// for itself, and the stand-in is said once for the table it stands in for. Another reason for
// the same table is named again.
TEST_F(StringsLoaderTest, AFailingTableIsNamedOnceARunForTheSameReason) {
    struct Case {
        int language;
        const char* code;
        size_t standIns;
    } cases[] = {{1, "en", 0}, {2, "fr", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const std::string file = "translations/yq_strings_" + std::string(c.code) + ".xml";
        const std::string path = resources.root() + "/" + file;
        resources.write(file, "<resources><string name=\"title\">broken</resources>");
        vytest::AllOutputCapture out;
        for (int choice = 0; choice < 3; ++choice) strings->loadLanguage(c.language);
        g2d::GxUserDefault::sharedUserDefault()->setIntegerForKey("language", c.language);
        strings->load();
        const std::string said = out.take();
        EXPECT_EQ(vytest::occurrences(said, "String table " + path + " not loaded: it is damaged"), 1u) << said;
        EXPECT_EQ(vytest::occurrences(said, "String table "), 1u) << said;
        EXPECT_EQ(vytest::occurrences(said, "strings_en.xml stands in for this run"), c.standIns) << said;
        EXPECT_EQ(strings->getLanguage(), 1);
        // Emptied: a new reason for the same table.
        resources.write(file, "");
        vytest::AllOutputCapture again;
        strings->loadLanguage(c.language);
        const std::string saidAgain = again.take();
        EXPECT_EQ(vytest::occurrences(saidAgain, "String table " + path + " not loaded: it is empty\n"), 1u) << saidAgain;
        EXPECT_EQ(vytest::occurrences(saidAgain, "stands in for this run"), 0u) << saidAgain;
        writeTable(c.code, entry("title", std::string("table ") + c.code));
    }
}

TEST_F(StringsLoaderTest, SwitchingToAShorterTableKeepsTheEnglishTexts) {
    writeTable("en", entry("title", "English") + entry("only_english", "Only in English"));
    writeTable("fr", entry("title", "Francais"));
    strings->loadLanguage(1);
    strings->loadLanguage(2);
    EXPECT_EQ(strings->getText("title"), "Francais");
    EXPECT_EQ(strings->getText("only_english"), "Only in English");
}

TEST_F(StringsLoaderTest, MissingKeysReturnTheErrorTextAfterALine) {
    writeTable("en", entry("Title_Key", "Found"));
    strings->loadLanguage(1);
    for (const char* key : {"", "title_key", "TITLE_KEY", "never_there"}) {
        SCOPED_TRACE(key);
        // The line is the table's own text, on standard output; nothing goes to standard error.
        vytest::StderrCapture err;
        vytest::StdoutCapture out;
        EXPECT_EQ(strings->getText(key), "Error loading ");
        EXPECT_EQ(out.take(), "Key not in map. (key \"" + std::string(key) + "\")\n");
        EXPECT_EQ(err.take(), "");
    }
    EXPECT_EQ(strings->getText("Title_Key"), "Found");
}

TEST_F(StringsLoaderTest, TextsPairWithNamesByOrderOfAppearance) {
    // The same key twice keeps the later text; a string without text hands its name the next
    // text, and the last name of the file gets none; a string without a name is skipped but its
    // text still counts.
    writeTable("en", entry("twice", "first") + entry("twice", "second") + "<string name=\"empty\"/>\n" +
                         entry("after_empty", "for empty") + entry("last", "for after_empty") +
                         "<string>for last</string>\n");
    strings->loadLanguage(1);
    EXPECT_EQ(strings->getText("twice"), "second");
    EXPECT_EQ(strings->getText("empty"), "for empty");
    EXPECT_EQ(strings->getText("after_empty"), "for after_empty");
    EXPECT_EQ(strings->getText("last"), "for last");
}

TEST_F(StringsLoaderTest, AFileLongerThanTheNameTableKeepsThePairingUpToItsEnd) {
    std::string body;
    const int count = StringsLoader::kMaxNames + 25;
    for (int i = 0; i < count; i++) body += entry("long_" + std::to_string(i), "text " + std::to_string(i));
    writeTable("en", body);
    vytest::AllOutputCapture out;
    strings->loadLanguage(1);
    const std::string log = out.take();
    EXPECT_EQ(strings->getText("long_0"), "text 0");
    const int last = StringsLoader::kMaxNames - 1;
    EXPECT_EQ(strings->getText("long_" + std::to_string(last)), "text " + std::to_string(last));
    // Names past the table are dropped with their texts, and the log says so.
    vytest::AllOutputCapture lookups;
    EXPECT_EQ(strings->getText("long_" + std::to_string(StringsLoader::kMaxNames)), "Error loading ");
    EXPECT_NE(log.find("25 names and 25 texts dropped"), std::string::npos) << log;
    EXPECT_NE(log.find("result parse : 1"), std::string::npos) << log;
}

}  // namespace
