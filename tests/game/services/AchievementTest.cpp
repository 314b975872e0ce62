// The achievements store: the fifteen records, the unlocked state in the "achievements" file,
// reports to the game service (a fake that records them), titles in the current language and
// cut to fit, and the log lines of unlocks by number.
#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "game/services/Achievement.h"
#include "game/services/GameCenter.h"
#include "game/services/SaveFiles.h"
#include "game/services/StringsLoader.h"
#include "tests/game/services/FakeGameCenterBackend.h"
#include "tests/game/support/ResourceFolder.h"

namespace {

using Calls = std::vector<std::string>;

// Builds one string element of the translations file. The key and text go in as they are, so
// neither may hold markup characters.
std::string entry(const std::string& key, const std::string& text) {
    return "<string name=\"" + key + "\">" + text + "</string>\n";
}

// Each test starts with no achievements save file, English titles of the form "Title i", and a
// signed-out fake backend. fake points into the backend that was handed over by unique_ptr, and it
// is read only while that backend is the shared instance.
class AchievementTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Deleting the file first keeps bits set by an earlier test from showing as unlocked when
        // the list is built.
        std::remove(getSaveFilePath("achievements").c_str());
        writeTitles("en", "");
        StringsLoader::getInstance()->loadLanguage(StringsLoader::English);
        // Never signed in: the bridge has no list of known achievements and sends every report.
        auto owned = std::make_unique<FakeGameCenterBackend>();
        owned->signedIn = false;
        owned->authError = "no player";
        fake = owned.get();
        GameCenter::replaceSharedInstance(std::move(owned));
        // Installing the backend may itself record calls, so they are cleared here and the tests
        // compare only the calls they cause.
        fake->calls.clear();
    }
    void TearDown() override {
        // buildList allocates each record with new, so the records are freed here. Clearing the
        // list also stops the next test's buildList from appending a second fifteen.
        for (Achievement* a : AchievementList()) delete a;
        AchievementList().clear();
        GameCenter::replaceSharedInstance(std::make_unique<FakeGameCenterBackend>());
    }
    // Writes translations/yq_strings_<code>.xml with every title key set to "Title <i><suffix>".
    // For example, code "fr" and suffix " (fr)" give "Title 3 (fr)" for index 3.
    void writeTitles(const std::string& code, const std::string& suffix) {
        std::string strings;
        for (int i = 0; i < kAchievementCount; i++)
            strings += entry(kAchievementTitleKeys[i], "Title " + std::to_string(i) + suffix);
        resources.write("translations/yq_strings_" + code + ".xml",
                        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<resources>\n" + strings + "</resources>\n");
    }
    // As the splash screen builds it.
    void buildList() {
        // Building a record reads its bit from the "achievements" file. The test below shows that
        // a record already unlocked is reported again at this point.
        for (int i = 0; i < kAchievementCount; i++)
            AchievementList().push_back(new Achievement(i, kAchievementGameCenterIds[i], kAchievementTitleKeys[i],
                                                        kAchievementPoints[i], kAchievementIcons[i]));
    }
    // The exact line the fake records for a report: the id followed by 100.
    static std::string report(int index) { return std::string("achievement ") + kAchievementGameCenterIds[index] + " 100"; }

    gametest::ResourceFolder resources;
    FakeGameCenterBackend* fake = nullptr;
};

TEST_F(AchievementTest, TheFifteenRecords) {
    buildList();
    ASSERT_EQ(AchievementList().size(), 15u);
    int total = 0;
    for (int i = 0; i < kAchievementCount; i++) {
        const Achievement& a = *AchievementList()[i];
        // Four bytes hold three digits and the terminator. i + 1 makes index 0 read "001" and
        // index 14 read "015".
        char number[4];
        std::snprintf(number, sizeof number, "%03d", i + 1);
        EXPECT_EQ(a.getIndex(), i);
        EXPECT_EQ(a.getGameCenterId(), std::string("ZIZ_AR_") + number);
        EXPECT_EQ(kAchievementTitleKeys[i], std::string("vyrdan_annals_") + number);
        EXPECT_EQ(a.getIconName(), std::string("yq_") + number);
        EXPECT_FALSE(a.isUnlocked());
        total += a.getPoints();
    }
    EXPECT_EQ(std::vector<int32_t>(kAchievementPoints, kAchievementPoints + 15),
              (std::vector<int32_t>{10, 10, 10, 10, 10, 30, 50, 30, 30, 30, 30, 100, 100, 100, 100}));
    // 5 x 10 + 30 + 50 + 4 x 30 + 4 x 100 = 650.
    EXPECT_EQ(total, 650);
    EXPECT_EQ(fake->calls, Calls{});
}

TEST_F(AchievementTest, BuildingTheListReportsTheUnlockedOnesAgain) {
    // Bits set before the list exists are reported in index order. hasNewAchievements stays false,
    // because unlocks read back from the file are not new.
    setSaveFileBit(2, "achievements");
    setSaveFileBit(14, "achievements");
    buildList();
    EXPECT_EQ(fake->calls, (Calls{report(2), report(14)}));
    EXPECT_TRUE(AchievementList()[2]->isUnlocked());
    EXPECT_TRUE(AchievementList()[14]->isUnlocked());
    EXPECT_FALSE(AchievementList()[3]->isUnlocked());
    EXPECT_FALSE(hasNewAchievements());
}

TEST_F(AchievementTest, AnUnlockIsStoredAndReportedOnce) {
    buildList();
    vytest::AllOutputCapture capture_;
    unlockAchievement(5);
    EXPECT_TRUE(readSaveFileBit(5, "achievements"));
    EXPECT_TRUE(AchievementList()[5]->isUnlocked());
    EXPECT_TRUE(hasNewAchievements());
    // A second unlock: the file is not written again (its removal stays), nothing is reported.
    std::remove(getSaveFilePath("achievements").c_str());
    unlockAchievement(5);
    // Valid indexes run from 0 to 14, so 15 and -1 are only logged and change nothing.
    unlockAchievement(15);
    unlockAchievement(-1);
    const std::string log = capture_.take();
    EXPECT_EQ(fake->calls, (Calls{report(5)}));
    EXPECT_FALSE(std::ifstream(getSaveFilePath("achievements")).good());
    // The unlock line for both calls (the save file's own lines may come between).
    const std::string unlocked = "G2d: ACHIEVEMENT UNLOCKED :5\n";
    // The second search starts past the first match, so the unlock line must appear twice.
    const size_t first = log.find(unlocked);
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_NE(log.find(unlocked, first + 1), std::string::npos) << log;
    EXPECT_NE(log.find("G2d: invalid achievement ID 15 - size is 15\nG2d: invalid achievement ID -1 - size is 15\n"),
              std::string::npos)
        << log;
    // Clearing resets only the new-achievement flag; the unlocked state stays.
    clearNewAchievementFlags();
    EXPECT_FALSE(hasNewAchievements());
    EXPECT_TRUE(AchievementList()[5]->isUnlocked());
}

// Titles are read in the language loaded at the time, not the one the list was built in.
TEST_F(AchievementTest, TitlesFollowTheLanguageAndAreCutAtWholeCharacters) {
    buildList();
    writeTitles("fr", " (fr)");
    StringsLoader::getInstance()->loadLanguage(StringsLoader::French);
    EXPECT_EQ(AchievementList()[3]->getTitle(), "Title 3 (fr)");

    const std::string ascii32(32, 'x');
    // Titles of up to 32 bytes are shown whole; longer ones keep at most 28 bytes plus "...". With
    // 27 'a' the euro would fill bytes 28 to 30 and is dropped. With 26 'a' the two-byte é ends at
    // byte 28 and stays, while the euro goes.
    const std::string euro = "\xE2\x82\xAC";  // three bytes
    const struct {
        std::string title, shown;
    } cases[] = {
        {ascii32, ascii32},
        {ascii32 + "y", std::string(28, 'x') + "..."},
        // The character over byte 28 is left out whole.
        {std::string(27, 'a') + euro + "bcd", std::string(27, 'a') + "..."},
        {std::string(26, 'a') + "\xC3\xA9" + euro + "bb", std::string(26, 'a') + "\xC3\xA9..."},
    };
    for (size_t i = 0; i < std::size(cases); i++) {
        StringsLoader::getInstance()->loadLanguage(StringsLoader::French);
        AchievementList()[0]->getTitle();  // read in French: the German one below is read afresh
        std::string strings;
        for (int k = 0; k < kAchievementCount; k++)
            strings += entry(kAchievementTitleKeys[k], k == 0 ? cases[i].title : "other");
        // The German file is rewritten each round, with the case's title at index 0 and "other"
        // everywhere else.
        resources.write("translations/yq_strings_de.xml",
                        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<resources>\n" + strings + "</resources>\n");
        StringsLoader::getInstance()->loadLanguage(StringsLoader::German);
        const std::string first = AchievementList()[0]->getTitle();
        const std::string second = AchievementList()[1]->getTitle();  // must not change the first
        EXPECT_EQ(first, cases[i].shown) << i;
        EXPECT_EQ(second, "other");
    }
}

}  // namespace
