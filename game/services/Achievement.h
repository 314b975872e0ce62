// The fifteen achievements: one record each in the process-wide list, the unlocked state kept in
// the "achievements" bit-set file, and every unlock reported to the game service. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int kAchievementCount = 15;

// The constant tables the list is built from; entry i is achievement i.
extern const char* const kAchievementGameCenterIds[kAchievementCount];
extern const char* const kAchievementTitleKeys[kAchievementCount];
extern const char* const kAchievementIcons[kAchievementCount];
extern const int32_t kAchievementPoints[kAchievementCount];

class Achievement {
public:
    // Reads the title and the unlocked state; an achievement already unlocked is reported again.
    Achievement(int index, const char* gameCenterId, const char* titleKey, int points, const char* iconName);

    void unlock();
    bool isUnlocked() const { return !locked_; }
    bool isNew() const { return newlyUnlocked_; }
    const char* getGameCenterId() const { return gameCenterId_; }
    int32_t getPoints() const { return points_; }
    const char* getIconName() const { return iconName_; }
    int32_t getIndex() const { return index_; }
    // The title in the current language; one longer than 32 bytes is cut to its whole characters
    // within 28 bytes, followed by "...".
    std::string getTitle();
    void clearNew() { newlyUnlocked_ = false; }

    static constexpr size_t kMaxTitleBytes = 32;
    static constexpr size_t kCutTitleBytes = 28;

private:
    void report() const;

    const char* titleKey_;
    int32_t index_;
    const char* gameCenterId_;
    int32_t points_;
    const char* iconName_;
    bool locked_ = true;
    bool newlyUnlocked_ = false;
    std::string title_;
    int32_t titleLanguage_ = 0;
};

// The process-wide list, in index order. The records live until the process ends.
std::vector<Achievement*>& AchievementList();

void unlockAchievement(int index);
bool hasNewAchievements();
void clearNewAchievementFlags();
