/*
 * Keeps each achievement as a record built from the constant tables. The constructor reads its
 * title and its unlocked bit from the achievements file, unlock sets that bit and reports to the
 * game service, and getTitle reloads the title when the language changes. The list is a
 * function-local static that the free functions index by achievement number.
 */
#include "game/services/Achievement.h"

#include "engine/base/GxEngineLog.h"
#include "game/services/SaveFiles.h"
#include "game/services/SocialManager.h"
#include "game/services/StringsLoader.h"
#include "platform/Folders.h"

const char* const kAchievementGameCenterIds[kAchievementCount] = {
    "ZIZ_AR_001", "ZIZ_AR_002", "ZIZ_AR_003", "ZIZ_AR_004", "ZIZ_AR_005", "ZIZ_AR_006", "ZIZ_AR_007", "ZIZ_AR_008",
    "ZIZ_AR_009", "ZIZ_AR_010", "ZIZ_AR_011", "ZIZ_AR_012", "ZIZ_AR_013", "ZIZ_AR_014", "ZIZ_AR_015",
};
const char* const kAchievementTitleKeys[kAchievementCount] = {
    "vyrdan_annals_001", "vyrdan_annals_002", "vyrdan_annals_003", "vyrdan_annals_004", "vyrdan_annals_005",
    "vyrdan_annals_006", "vyrdan_annals_007", "vyrdan_annals_008", "vyrdan_annals_009", "vyrdan_annals_010",
    "vyrdan_annals_011", "vyrdan_annals_012", "vyrdan_annals_013", "vyrdan_annals_014", "vyrdan_annals_015",
};
const char* const kAchievementIcons[kAchievementCount] = {
    "yq_001", "yq_002", "yq_003", "yq_004", "yq_005", "yq_006", "yq_007", "yq_008",
    "yq_009", "yq_010", "yq_011", "yq_012", "yq_013", "yq_014", "yq_015",
};
const int32_t kAchievementPoints[kAchievementCount] = {10, 10, 10, 10, 10, 30, 50, 30, 30, 30, 30, 100, 100, 100, 100};

namespace {

// All achievements share one file, and achievement i is bit i.
const char* const kFile = vy::kAchievementsFileName;

}  // namespace

Achievement::Achievement(int index, const char* gameCenterId, const char* titleKey, int points, const char* iconName)
    : titleKey_(titleKey), index_(index), gameCenterId_(gameCenterId), points_(points), iconName_(iconName) {
    StringsLoader* strings = StringsLoader::getInstance();
    title_ = strings->getText(titleKey_);
    titleLanguage_ = strings->getLanguage();
    // An achievement already unlocked in an earlier run is reported again here but not marked new,
    // since only unlock sets newlyUnlocked_.
    locked_ = !readSaveFileBit(index_, kFile);
    if (!locked_) report();
    newlyUnlocked_ = false;
}

// The id and percent are set on the shared SocialManager first, because reportAchievement takes no
// arguments.
void Achievement::report() const {
    SocialManager* social = SocialManager::getInstance();
    social->setAchievementId(gameCenterId_);
    social->setAchievementPercent(100);
    social->reportAchievement();
}

void Achievement::unlock() {
    // Only the first unlock writes the bit and reports; later calls return here.
    if (!locked_) return;
    locked_ = false;
    newlyUnlocked_ = true;
    setSaveFileBit(index_, kFile);
    report();
}

std::string Achievement::getTitle() {
    StringsLoader* strings = StringsLoader::getInstance();
    if (strings->getLanguage() != titleLanguage_) {
        title_ = strings->getText(titleKey_);
        titleLanguage_ = strings->getLanguage();
    }
    // Example: a 40-byte title whose byte 28 continues a two-byte character begun at byte 27 is
    // cut to 27 bytes plus "...".
    if (title_.size() <= kMaxTitleBytes) return title_;
    // Cut before a character whose bytes do not all fit: never inside a UTF-8 sequence.
    size_t cut = kCutTitleBytes;
    while (cut > 0 && (static_cast<unsigned char>(title_[cut]) & 0xC0) == 0x80) cut--;
    return title_.substr(0, cut) + "...";
}

std::vector<Achievement*>& AchievementList() {
    static std::vector<Achievement*> list;
    return list;
}

void unlockAchievement(int index) {
    std::vector<Achievement*>& list = AchievementList();
    const int size = static_cast<int>(list.size());
    // An index outside the built list, including any call made before the splash fills it, is
    // logged and ignored.
    if (index < 0 || index >= size) {
        g2d::engineLog("invalid achievement ID %i - size is %i", index, size);
        return;
    }
    g2d::engineDebugLog("ACHIEVEMENT UNLOCKED :%i", index);
    list[index]->unlock();
}

// True while any achievement has been unlocked since the last clearNewAchievementFlags call.
bool hasNewAchievements() {
    for (const Achievement* achievement : AchievementList())
        if (achievement->isNew()) return true;
    return false;
}

void clearNewAchievementFlags() {
    for (Achievement* achievement : AchievementList()) achievement->clearNew();
}

